// Loading a module for a command: the module, or one line on standard error that names the file
// and says which step refused it (the wording is the engine's, shared with the window).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "load_failure.h"

// The module at path (a file, or a member of an archive: "archive.zip/inner/song.mod"), printing
// the cause on failure ("zorbu-cli: PATH: CAUSE"); the caller then exits with kExitLoadFailure.
// crunched, when given, tells whether the bytes were PowerPacker's.
std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options = {}, bool* crunched = nullptr);

// The paths with every archive among them replaced by the modules inside it, in name order. What
// inside could not be looked into, and an archive that holds no module, is printed, a line each,
// and sets refused (the command then ends with kExitLoadFailure, as for a file that does not load).
std::vector<std::string> ExpandArchives(const std::vector<std::string>& paths, bool& refused);
