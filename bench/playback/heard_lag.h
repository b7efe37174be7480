// What the heard-lag benchmarks share: the row a player shows, sampled many times a second while it
// plays into SDL's disk driver, set against the row the engine plays at the last frame the driver's
// file held at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module_file.h"

namespace heardlag {

constexpr int kQuality = 11;        // 44100 Hz, 16 bit, stereo
constexpr int kSampleEveryMs = 37;  // prime to the callback's period, so the phases spread

struct Sample {
    std::uint64_t fileBytes;               // the size of the device's file when the row was read
    SongPosition shown;                    // the row shown then
    std::optional<SongPosition> rendered;  // the row the renderer had reached, where known
};

// Points SDL at its disk driver, at real time, writing to `file`.
void UseDiskDriver(const std::string& file);
// The size of the file now (0 while it does not exist).
std::uint64_t FileBytes(const std::string& file);

// Prints how far the rows shown were from the audio at the device: in rows along the song
// (positive: shown ahead of the audio) and, from the start of the row shown, in milliseconds.
// `last` is the row shown once playing had stopped, set against the last sound in the file. False
// when no sample could be placed.
bool Report(const std::string& what, const std::string& song, const std::string& file, int seconds,
            const std::vector<Sample>& samples, std::optional<SongPosition> last = std::nullopt);

}  // namespace heardlag
