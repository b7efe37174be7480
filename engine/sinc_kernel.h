// The band-limited interpolator: a windowed-sinc kernel of 16 taps, tabulated for every
// position fraction the mixer can hold (10 bits), in several widths so that a voice playing
// faster than the output rate is low-passed below the output's Nyquist frequency.
//
// Integer, not floating point: coefficients are 14-bit fractions and every product and sum is
// exact, so the output does not depend on the compiler, the processor or the order in which
// the channels are summed (the mixer sums block by block, cut where the caller's buffers end),
// and renders stay bit-identical from machine to machine like the rest of the engine. The 8-bit
// samples carry about 50 dB of signal-to-noise; 14-bit coefficients err below -85 dB.
#pragma once

#include <cstdint>

namespace mix {

constexpr std::uint32_t kSincTaps = 16;
// Taps before the point a position falls in: the kernel reads points i - 7 .. i + 8.
constexpr std::uint32_t kSincTapsBefore = kSincTaps / 2 - 1;
constexpr std::uint32_t kSincPhases = 1024;     // one per position fraction
constexpr std::int32_t kSincOne = 1 << 14;     // the coefficients of each phase sum to this
constexpr std::uint32_t kSincFractionBits = 14;

// One kernel width: coefficient k of phase f weighs point i - 7 + k for a position i + f / 1024.
struct SincKernel {
    std::int16_t taps[kSincPhases][kSincTaps];
};

// The kernel for a step (1/1024 points per output frame): full band up to one point per
// frame, narrower above so that what a voice plays stays below the output's Nyquist frequency.
// The tables are made on first use (a few milliseconds) and live for the whole program.
const SincKernel& SincKernelFor(std::uint32_t step);

// The narrowing of a kernel: its cutoff is the sample's Nyquist frequency divided by this.
// Exposed for the tests that measure each kernel's response.
double SincKernelRatio(std::uint32_t step);

}  // namespace mix
