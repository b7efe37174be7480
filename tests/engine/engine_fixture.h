// Shared helpers for the engine tests: modules built in code are written to a temporary file and
// loaded through the real constructor, so every test goes through the same loader the player uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module_builder.h"
#include "module_file.h"

namespace enginetest {

// The output format and loop flag handed to the constructor.
struct Format {
    std::uint32_t rate = 44100;
    bool b16Bit = true;
    bool bStereo = true;
    bool bLoop = false;
};

inline constexpr Format kMono16{44100, true, false, false};
inline constexpr Format kStereo16{44100, true, true, false};
inline const PlaybackOptions kProTrackerMode = [] {
    PlaybackOptions options;
    options.mode = PlaybackMode::kProTracker;
    return options;
}();

// Writes the bytes to a fresh temporary file, constructs the module from it and removes the file.
std::unique_ptr<CModuleFile> LoadBytes(const std::vector<std::uint8_t>& bytes, Format format = {},
                                       const PlaybackOptions& options = {});
std::unique_ptr<CModuleFile> Load(const modbuild::ModuleBuilder& module, Format format = {},
                                  const PlaybackOptions& options = {});

// A path that names no file.
std::string MissingPath();

void Ticks(CModuleFile& module, int count);

// The sampling step of a channel: (base rate x 1024 x 427) / (output rate x period), computed wide.
std::uint32_t StepFor(std::uint32_t baseRateHz, std::uint32_t outputRate, std::uint64_t period);

// Byte offset of a cell in a 31-sample file (patterns start after the 4-byte signature).
std::size_t CellOffset(unsigned channels, unsigned pattern, unsigned row, unsigned channel);

// Every field of a channel record as text, so that a mismatch shows which field moved.
std::string Describe(const ChannelState& channel);
// The sequencer's running fields as text.
std::string DescribeRunning(const CModuleFile& module);

// The 16-bit samples of a rendered buffer (little-endian).
std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes);

// Renders `frames` frames in one call and returns the bytes; `written` receives the result.
std::vector<std::uint8_t> RenderFrames(CModuleFile& module, std::uint32_t frames, std::uint32_t* written = nullptr);

}  // namespace enginetest

namespace enginetest {

// One channel field by name, widened, for tables of expected values.
std::int64_t Field(const ChannelState& channel, const std::string& name);

// The samples most sequencer tests use:
//   1 "ramp": 2048 points, volume 48 (192), finetune 0 (8363 Hz), no loop
//   2 "flat": 1000 points of 10, volume 32 (128), finetune 1 (8413 Hz), no loop
//   3 "loop": 4096 points, volume 64 (256), finetune 0, loop 1024..3072
modbuild::ModuleBuilder SequencerSong(unsigned channels = 4);

}  // namespace enginetest
