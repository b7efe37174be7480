// A voice's run of frames eight at a time with AVX2: the same values as the plain loop, bit for
// bit (the reads' fractions, the 32-bit products and their shifts are the same operations).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tracker {

// The sum of a frame is held inside this bound before its gain is applied, so that the 32-bit
// product cannot overflow: far beyond what the clamp to 16 bits lets through anyway.
inline constexpr std::int32_t kSumLimit = 1 << 22;

// Adds the frames of a run at fixed gains into the left and right sums, from `pos` moving by
// `step` (negative for a ping-pong loop's way back); linear: interpolated, else the nearest
// point. Returns how many frames it took, a multiple of eight, and moves pos past them; the rest
// are the plain loop's. `points` is the size of the block data points into: nothing at or past
// it is read.
std::uint32_t AddRunAvx2(const std::int16_t* data, std::size_t points, std::uint64_t& pos, std::int64_t step,
                         bool linear, std::int32_t gainLeft, std::int32_t gainRight, std::int32_t* left,
                         std::int32_t* right, std::uint32_t frames);

// Sums to 16-bit stereo frames at a gain in 1/256, saturated; returns the frames written (a
// multiple of eight).
std::uint32_t WriteStereo16Avx2(const std::int32_t* left, const std::int32_t* right, std::int32_t gain,
                                std::uint8_t* out, std::uint32_t frames);

}  // namespace tracker
