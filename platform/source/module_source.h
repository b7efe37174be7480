// Where a module's bytes come from, below the engine: a file as it stands, a member of an archive
// (named "archive.zip/inner/song.mod", archives inside archives likewise), a single compressed
// file (song.mod.gz), or any of these crunched with PowerPacker. Nothing is ever written to disk:
// what is unpacked is held in memory, a member up to kMemberBytesMost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "source_refusal.h"

struct ModuleSource {
    // False: the path is a file as it stands (or nothing at all), to be loaded by its name as
    // ever; the other members are then empty.
    bool bUnpacked = false;
    std::vector<std::uint8_t> bytes;  // the module's bytes, when unpacked
    bool bCrunched = false;           // PowerPacker crunched them
    SourceRefusal refusal;            // why there are no bytes, when unpacked from something
};

ModuleSource ReadModuleSource(const std::string& path);

// Whether bytes are a module, from their first headBytes (fewer only when there are no more)
// and their whole size: the caller's probe, so that this layer knows no module formats.
struct ModuleProbe {
    std::size_t headBytes = 0;
    std::function<bool(std::span<const std::uint8_t> head, std::uint64_t size)> looksLikeModule;
};

struct SourceListing {
    // False when the path is no archive: a file as it stands (listed when it probes as a module,
    // or when it is crunched) or nothing.
    bool bArchive = false;
    std::vector<std::string> paths;  // in name order
    // What could not be looked into, once each: a damaged archive (after the members before the
    // damage), an encrypted member, one too large; each with the path it concerns.
    std::vector<std::pair<std::string, SourceRefusal>> refusals;
};

// The modules a file holds, for queueing them as a folder's are: an archive's members that probe
// as modules, archives inside it opened in turn.
SourceListing ListModuleSources(const std::string& path, const ModuleProbe& probe);

// Whether a file starts as an archive or a compressed file does, from its first bytes only: for
// sending it where folders go, to be looked into away from the window.
bool IsPackedFile(const std::string& path);

// The archives inside archives that are opened, counting the outermost.
inline constexpr int kNestingMost = 8;
