// The user's own folder for sockets and locks: <XDG_RUNTIME_DIR>/zorbu, or zorbu-<uid> in the
// temporary folder ($TMPDIR, else the system's) where the session has no runtime folder. Either is made with mode 0700 and used only when it is a
// real folder (not a link) that belongs to the user and lets no one else in, so that another
// user cannot plant a socket or a lock there.
#pragma once

#include <string>

// Empty when no such folder can be had.
std::string PrivateRuntimeFolder();
