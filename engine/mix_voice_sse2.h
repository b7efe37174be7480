#pragma once

#include <cstdint>

namespace mix {

// Adds the frames of a run of the reading loop (no sample end inside the run, the position not
// passing 32 bits) to sums, eight at a time with SSE2, the x86-64 baseline, and returns how many
// it took: the run's whole groups of eight, or none for a volume outside 0..256. Linearly
// interpolated, or each frame the point its position is in. Any step.
std::uint32_t AddRunSse2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                         std::int32_t* sums, std::uint32_t frames);
std::uint32_t AddNearestRunSse2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                                std::int32_t* sums, std::uint32_t frames);

}  // namespace mix
