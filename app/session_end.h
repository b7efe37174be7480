// Turns the signals that end a desktop session or a terminal (SIGTERM, SIGHUP, SIGINT) into an
// ordinary close request on the UI thread, so that the settings are written as when the user
// closes the window.
#pragma once

#include <functional>

// Installs the handlers once; onRequest runs on the thread that called this, from its event loop.
void CloseOnSessionEnd(std::function<void()> onRequest);
