// Loading a module for a command: the module, or one line on standard error that names the file
// and says which step refused it (the wording is the engine's, shared with the window).
#pragma once

#include <memory>
#include <string>

#include "load_failure.h"

// LoadModule, printing the cause on failure ("zorbu-cli: PATH: CAUSE"); the caller then exits
// with kExitLoadFailure.
std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options = {});
