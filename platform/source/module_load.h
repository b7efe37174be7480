// Loading a module from wherever its path points: a file as it stands, by the engine's own load;
// a member of an archive, a compressed or a crunched file, from the bytes unpacked in memory.
// Either way the outcome is the engine's, a refusal of the unpacking worded as its failures are.
#pragma once

#include <string>

#include "load_failure.h"
#include "module_source.h"

struct SourcedLoad {
    LoadOutcome outcome;
    bool bCrunched = false;  // the bytes were PowerPacker's, decrunched
};

SourcedLoad LoadModuleFrom(const std::string& path, const OutputFormat& format, bool bLoop,
                           const PlaybackOptions& options = {});

// The modules in a file, by the engine's probe: an archive's, or the file itself.
SourceListing ListModulesIn(const std::string& path);
