// Impulse Tracker's resonant low-pass filter: the two-pole coefficients its mixer works out from
// a cutoff (0..127, past it with the filter envelope) and a resonance (0..127).
#pragma once

#include <cstdint>

#include "voice.h"

namespace it2 {

tracker::VoiceFilter FilterFor(std::uint32_t cutoff, std::uint32_t resonance, std::uint32_t rate);

}  // namespace it2
