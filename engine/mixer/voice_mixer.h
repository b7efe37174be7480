// The mixer of the PC trackers' voices: every sounding voice of a pool walked through its sample
// (runs up to the next loop end, forward and ping-pong loops, sustain loops while held), read by
// a kernel (nearest point or linear), optionally filtered, and added into interleaved stereo
// sums, one per side, at its left and right gains, changes of gain ramped where the player asks for it.
#pragma once

#include <cstdint>

#include "voice.h"

namespace tracker {

enum class VoiceRead : std::uint8_t { kNearest, kLinear };

struct VoiceMixSettings {
    std::uint32_t rate = 44100;
    VoiceRead read = VoiceRead::kLinear;
    // Stereo width in 1/256: 256 plays every pan as the player set it, 0 puts every voice in the
    // middle.
    std::uint32_t width = 256;
    std::uint64_t mutedChannels = 0;  // bit c: voices of pattern channel c add nothing
};

// The step through a sample for a frequency (Hz x 65536) at an output rate, in 32.32 points.
std::uint64_t StepFor(std::uint64_t frequency, std::uint32_t rate);

// Adds `frames` frames of every voice in [0, pool.used) into the left and right sums, moving
// each voice on; a voice whose sample ends stops. Values are at the scale of a 16-bit point at
// full gain. With AVX2 (see mix_cpu.h) the runs go eight frames at a time, to the same values.
void MixVoices(VoicePool& pool, std::int32_t* left, std::int32_t* right, std::uint32_t frames,
               const VoiceMixSettings& settings);
// Moves every voice on by `frames` frames as MixVoices would, adding nothing: for traces.
void SkipVoices(VoicePool& pool, std::uint32_t frames, const VoiceMixSettings& settings);

}  // namespace tracker
