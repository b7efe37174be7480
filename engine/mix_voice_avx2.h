#pragma once

#include <cstdint>

namespace mix {

// Adds the frames of a run of the interpolating loop (step below 1024, no sample end inside
// the run, the position not passing 32 bits) to sums, eight at a time, and returns how many it
// took: all of them, or none if the run spans fewer than nine points. Only for processors with
// AVX2.
std::uint32_t AddRunAvx2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                         std::int32_t* sums, std::uint32_t frames);

// The same without interpolation: each frame the point its position is in.
std::uint32_t AddNearestRunAvx2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                                std::int32_t* sums, std::uint32_t frames);

}  // namespace mix
