// The mixer's optional paths: stereo separation, the nearest-point and windowed-sinc reads, the
// Amiga's output stage, muted channels and per-channel levels. The classic path (linear
// interpolation, the fixed cross-mix, every channel heard, no levels) does not come here.
//
// Everything that lasts from one Render call to the next lives in ShapedMix, made when the
// module is loaded: nothing is allocated while rendering.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "band_limited_step.h"
#include "mix_kernels.h"
#include "playback_options.h"

namespace mix {

// How group sums become the two sides (or the one): a group's weight on its own side and on the
// other, over 8 x channels, or 100 x channels with a separation; in mono the sum over the
// channel count. The classic cross-mix is 13 and 3.
struct Mixdown {
    std::int32_t nearWeight;
    std::int32_t farWeight;
    bool separation;
    std::uint32_t channels;
};

// The classic cross-mix, or a separation of 0..100 %.
Mixdown MixdownFor(std::optional<std::uint32_t> separation, std::uint32_t channels);
// Whether a channel goes into the first group, the one weighted toward the first sample of a
// stereo frame (the left): the classic groups, or with a separation the Amiga's left channels.
bool InFirstGroup(std::optional<std::uint32_t> separation, std::uint32_t channel, std::uint32_t channels);

// Group sums to PCM in any of the four sample formats, each value clamped to 16 bits.
void WriteMixdown(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                  std::int32_t heldB, std::uint32_t frames, bool b16Bit, bool bStereo, const Mixdown& mixdown);

// The Amiga output's steps for one group, in output frames counted from the block being mixed:
// what the block's frames and those after it have received so far.
struct StepAccumulator {
    static constexpr std::uint32_t kCarry = kStepLead + kMaxStepLength + 1;
    std::array<std::int64_t, kBlockFrames + kCarry> values{};
};

struct ShapedMix {
    std::uint32_t channels = 0;
    Interpolation interpolation = Interpolation::kLinear;
    AmigaOutput amiga = AmigaOutput::kOff;
    std::optional<std::uint32_t> separation;
    Mixdown mixdown{};
    bool firstGroup[32] = {};
    std::uint32_t muted = 0;  // bit c: channel c adds nothing
    bool metering = false;
    VoiceMemory memory[32] = {};
    // Each channel's largest contribution (absolute sample x volume) in the tick being mixed,
    // and in the last tick completed.
    std::int32_t runningPeak[32] = {};
    std::int32_t tickPeak[32] = {};
    // Amiga output: the step tables with the LED filter off and on, and each group's steps.
    std::shared_ptr<const StepTable> steps[2];
    std::uint32_t maxDmaStep = 0;
    std::unique_ptr<StepAccumulator> accumulators[2];

    ShapedMix(std::uint32_t rate, std::uint32_t channels, const PlaybackOptions& options);

    // Whether a block can take the classic path: nothing here changes what it renders.
    bool Classic() const
    {
        return interpolation == Interpolation::kLinear && amiga == AmigaOutput::kOff && !separation && muted == 0 &&
               !metering;
    }
    // A tick has begun: the running peaks become the last tick's.
    void StartTick();
};

// One block of frames between ticks through the optional paths, written out in the module's
// format. led: the song has the LED filter on.
void MixShapedBlock(ShapedMix& mix, Voice* voices, bool b16Bit, bool bStereo, bool led, bool avx2, std::uint8_t* out,
                    std::uint32_t frames);

}  // namespace mix
