// The analogue stage behind Paula's four digital-to-analogue converters, as the machines'
// published schematics build it, and the frequency response it gives.
//
// - A500 fixed low-pass: one RC pole, 360 ohm and 0.1 uF, -3 dB at 1 / (2 pi R C) = 4421 Hz,
//   6 dB per octave. Always in the path. (The values of Commodore's A500 schematic, as read off
//   it in the English Amiga Board's audio-filter threads, where RMAA measurements of machines
//   with the same 360 ohm put the corner near 4 kHz.)
// - The "LED" filter: a unity-gain Sallen-Key low-pass, two 10 kohm resistors with 6800 pF in
//   the feedback and 3900 pF to ground: f0 = 1 / (2 pi R sqrt(C1 C2)) = 3091 Hz and
//   Q = sqrt(C1 / C2) / 2 = 0.660, close to Butterworth (public descriptions of the machine call
//   it a 12 dB per octave Butterworth low-pass near 3.3 kHz). Switched in and out by the CIA line
//   that also dims the power LED (CIA-A port A bit 1, as the Amiga Hardware Reference Manual
//   describes), which songs drive with effect E0x.
// - The A1200 has the LED filter and a fixed low-pass of its own near 34 kHz (680 ohm, 6800 pF),
//   far above the audible band (-0.7 dB at 15 kHz); the A1200 model leaves that one out.
//
// Response in dB of the analogue figures above (what the models are measured against):
//
//   Hz      A500   A500+LED   A1200   A1200+LED
//   1000   -0.22    -0.39      0.00     -0.18
//   3000   -1.64    -5.00      0.00     -3.35
//   5000   -3.58   -12.93      0.00     -9.36
//   10000  -7.86   -28.42      0.00    -20.56
//   15000 -10.97   -38.48      0.00    -27.50
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "playback_options.h"

namespace amiga {

// Paula's clock on a PAL machine: a channel at period p fetches p clocks apart.
constexpr double kPaulaClockPal = 3546895.0;

// The fastest a channel takes in sample points. Its DMA fetches one word, two points, in the
// channel's slot of each raster line, and a PAL line lasts 227.5 of those clocks on average
// (lines of 227 and 228 alternate): a period shorter than 113.75 asks for points faster than
// they come, and Paula plays the word it holds again until the next arrives. Whatever the period,
// the sample goes by at most 2 x 3546895 / 227.5 = 31181.5 points a second: 113.75 is the
// shortest period that DMA sustains. (The Hardware Reference Manual gives 124 as the least
// period to program, with room for the other DMA; ProTracker's B-3, 113, already plays at the
// line's rate.)
constexpr std::uint64_t kDmaPointsPerLine = 2;
constexpr std::uint64_t kLineClocksTimesTwo = 455;  // 227.5 clocks

// The largest step (1/1024 points per output frame) a voice takes at an output rate.
std::uint32_t MaxDmaStep(std::uint32_t rate);

// Fixed low-pass of the A500.
constexpr double kA500LowPassOhms = 360.0;
constexpr double kA500LowPassFarads = 0.1e-6;
// LED filter.
constexpr double kLedOhms = 10e3;
constexpr double kLedFeedbackFarads = 6800e-12;
constexpr double kLedGroundFarads = 3900e-12;

double A500LowPassHz();
double LedFilterHz();
double LedFilterQ();

// The poles (radians per second) of the analogue filters in the path: none, one real pole, a
// complex pair, or all three.
std::vector<std::complex<double>> Poles(AmigaOutput model, bool led);

// The analogue response at a frequency, in dB (0 at DC).
double ResponseDb(AmigaOutput model, bool led, double hz);

}  // namespace amiga
