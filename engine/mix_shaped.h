// The mixer's optional paths: muted channels and per-channel levels. The classic path (every
// channel heard, no levels) does not come here.
//
// Everything that lasts from one Render call to the next lives in ShapedMix, made when the
// module is loaded: nothing is allocated while rendering.
#pragma once

#include <cstdint>

#include "mix_kernels.h"
#include "playback_options.h"

namespace mix {

// Whether a channel goes into the first group, the one weighted toward the first sample of a
// stereo frame (the left).
bool InFirstGroup(std::uint32_t channel, std::uint32_t channels);

// Group sums to PCM in any of the four sample formats, each value clamped to 16 bits: the
// classic cross-mix, for the blocks that take the optional paths.
void WriteClamped(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                  std::int32_t heldB, std::uint32_t frames, std::uint32_t channels, bool b16Bit, bool bStereo);

struct ShapedMix {
    std::uint32_t channels = 0;
    bool firstGroup[32] = {};
    std::uint32_t muted = 0;  // bit c: channel c adds nothing
    bool metering = false;
    // Each channel's largest contribution (absolute sample x volume) in the tick being mixed,
    // and in the last tick completed.
    std::int32_t runningPeak[32] = {};
    std::int32_t tickPeak[32] = {};

    ShapedMix(std::uint32_t channels, const PlaybackOptions& options);

    // Whether a block can take the classic path: nothing here changes what it renders.
    bool Classic() const { return muted == 0 && !metering; }
    // A tick has begun: the running peaks become the last tick's.
    void StartTick();
};

// One block of frames between ticks through the optional paths, written out in the module's
// format.
void MixShapedBlock(ShapedMix& mix, Voice* voices, bool b16Bit, bool bStereo, bool avx2, std::uint8_t* out,
                    std::uint32_t frames);

}  // namespace mix
