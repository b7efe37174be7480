// Loading a module for a command: the module, or one line on standard error that names the file
// and says which step refused it.
#pragma once

#include <memory>
#include <string>

#include "module_file.h"
#include "quality.h"

struct LoadOutcome {
    std::unique_ptr<CModuleFile> module;  // null when the load failed
    std::string cause;                    // why, when it failed
};

LoadOutcome LoadModule(const std::string& path, const OutputFormat& format, bool bLoop,
                       const PlaybackOptions& options = {});

// LoadModule, printing the cause on failure ("zorbu-cli: PATH: CAUSE"); the caller then exits
// with kExitLoadFailure.
std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options = {});
