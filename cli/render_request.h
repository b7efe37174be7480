// What `zorbu-cli render` is asked to do: the settings every file is rendered with, and which
// module goes to which output. One module, or a batch of them into a folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "module_file.h"
#include "playback_options.h"
#include "quality.h"

enum class OutputKind { kWav, kFlac, kRaw };

// The same for every file of a batch.
struct RenderSettings {
    OutputFormat format{};
    bool bLoop = false;
    PlaybackOptions playback;
    std::optional<std::uint64_t> limitMilliseconds;
    SongPosition start = 0;
    std::uint32_t subsong = 1;  // which of a module's songs, from 1; past 1 it sets start per file
    int volume = 100;  // percent of the song's own level, after the engine (CVolumeRamp)
};

struct RenderJob {
    std::string input;
    std::string output;  // "-" is standard output
    OutputKind kind = OutputKind::kWav;
    std::string refusal;  // why this file of a batch is not rendered; empty = it is
};

struct RenderRequest {
    RenderSettings settings;
    std::vector<RenderJob> jobs;
    bool bBatch = false;          // several modules: per-file failures do not stop the others
    std::string folder;           // the folder -o named, to create before rendering; empty = none
    unsigned parallelJobs = 1;    // -j
};

// The options render takes, for ParseArguments.
std::span<const OptionSpec> RenderOptionSpecs();

// Checks the command line; on failure prints why (a usage error) and returns nothing.
std::optional<RenderRequest> ReadRenderRequest(const ParsedArgs& parsed);

// Frames to write at most: S seconds, rounded down to a whole frame; ~0 without a limit.
std::uint64_t LimitFrames(const RenderSettings& settings);
inline constexpr std::uint64_t kNoLimit = ~0ull;

// "dir/song.mod" -> "song" + the kind's extension: the last extension gives way, a leading dot
// is not one.
std::string DefaultOutputName(const std::string& input, OutputKind kind);
