#include "mix_shaped.h"

#include <cstring>

#include "amiga_output_stage.h"
#include "sinc_kernel.h"

namespace mix {

namespace {

// Past this a group sum's weighted forms would overflow 32 bits; the band-limited steps can
// overshoot the sum of full-scale channels a little, never by this much.
constexpr std::int64_t kSumLimit = std::int64_t(1) << 22;

std::int32_t Magnitude(std::int32_t v)
{
    return v < 0 ? -v : v;
}

// Folds a block's plain levels into the group's steps, kStepLead frames later, and takes the
// block's finished frames out of the accumulator into `sums`.
void FinishSteps(StepAccumulator& acc, std::int32_t* sums, std::int32_t held, std::uint32_t frames)
{
    std::int64_t* a = acc.values.data();
    for (std::uint32_t k = 0; k < frames; ++k)
        a[k + kStepLead] += std::int64_t(sums[k] + held) << kStepScaleBits;
    constexpr std::int64_t kHalf = std::int64_t(1) << (kStepScaleBits - 1);
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int64_t v = (a[k] + kHalf) >> kStepScaleBits;
        sums[k] = static_cast<std::int32_t>(v < -kSumLimit ? -kSumLimit : v > kSumLimit ? kSumLimit : v);
    }
    std::memmove(a, a + frames, StepAccumulator::kCarry * sizeof a[0]);
    std::memset(a + StepAccumulator::kCarry, 0, frames * sizeof a[0]);
}

}  // namespace

Mixdown MixdownFor(std::optional<std::uint32_t> separation, std::uint32_t channels)
{
    if (!separation)
        return {kNearWeight, kFarWeight, false, channels};
    const auto p = std::int32_t(*separation > kMaxSeparation ? kMaxSeparation : *separation);
    return {kSeparationDivisor + p, kSeparationDivisor - p, true, channels};
}

bool InFirstGroup(std::optional<std::uint32_t> separation, std::uint32_t channel, std::uint32_t channels)
{
    if (separation)
        return channel % 4 == 0 || channel % 4 == 3;  // the Amiga's left: channels 1 and 4 of each four
    // The classic groups: with 4 channels the inner two, otherwise the even ones.
    if (channels == 4)
        return channel == 1 || channel == 2;
    return (channel & 1) == 0;
}

void WriteMixdown(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                  std::int32_t heldB, std::uint32_t frames, bool b16Bit, bool bStereo, const Mixdown& m)
{
    MixdownWriterFor(b16Bit, bStereo, m.separation, m.channels)(out, a, b, heldA, heldB, frames, m.nearWeight,
                                                               m.farWeight);
}

ShapedMix::ShapedMix(std::uint32_t rate, std::uint32_t channels_, const PlaybackOptions& options)
    : channels(channels_), interpolation(options.interpolation), amiga(options.amiga), separation(options.separation),
      mixdown(MixdownFor(options.separation, channels_)), muted(options.mutedChannels)
{
    for (std::uint32_t c = 0; c < 32; ++c)
        firstGroup[c] = InFirstGroup(separation, c, channels);
    // The kernels are made on first use: here, while loading, rather than in the first Render.
    if (interpolation == Interpolation::kSinc)
        SincKernelFor(0);
    if (amiga != AmigaOutput::kOff) {
        maxDmaStep = amiga::MaxDmaStep(rate);
        steps[0] = SharedStepTable(rate, amiga, false);
        steps[1] = SharedStepTable(rate, amiga, true);
        accumulators[0] = std::make_unique<StepAccumulator>();
        accumulators[1] = std::make_unique<StepAccumulator>();
    }
}

void ShapedMix::StartTick()
{
    std::memcpy(tickPeak, runningPeak, sizeof tickPeak);
    std::memset(runningPeak, 0, sizeof runningPeak);
}

void MixShapedBlock(ShapedMix& mix, Voice* voices, bool b16Bit, bool bStereo, bool led, bool avx2, std::uint8_t* out,
                    std::uint32_t frames)
{
    std::int32_t sums[2][kBlockFrames];
    std::int32_t held[2] = {0, 0};
    std::memset(sums[0], 0, frames * sizeof sums[0][0]);
    std::memset(sums[1], 0, frames * sizeof sums[0][0]);
    // A channel's own frames, for its level, or thrown away when it is muted: a muted channel's
    // voice moves on exactly as if it were heard.
    std::int32_t own[kBlockFrames];
    const bool paula = mix.amiga != AmigaOutput::kOff;
    const StepTable* table = mix.steps[led ? 1 : 0].get();

    for (std::uint32_t c = 0; c < mix.channels; ++c) {
        const std::uint32_t g = mix.firstGroup[c] || !bStereo ? 0 : 1;
        const bool muted = (mix.muted >> c) & 1;
        const bool apart = muted || mix.metering;
        std::int32_t* target = apart ? own : sums[g];
        std::int32_t ownHeld = 0;
        std::int32_t& targetHeld = apart ? ownHeld : held[g];
        if (apart)
            std::memset(own, 0, frames * sizeof own[0]);
        if (paula) {
            // A muted channel's steps stay out of the output as well as its levels.
            AddVoicePaula(voices[c], mix.memory[c], *table, mix.maxDmaStep, target,
                          mix.accumulators[g]->values.data(), frames, targetHeld, !muted, avx2);
        } else if (mix.interpolation == Interpolation::kSinc) {
            AddVoiceSinc(voices[c], mix.memory[c], target, frames, targetHeld);
        } else if (mix.interpolation == Interpolation::kNone) {
            AddVoiceNearest(voices[c], target, frames, targetHeld, avx2);
        } else {
            AddVoice(voices[c], target, frames, targetHeld, avx2);
        }
        if (!apart)
            continue;
        if (muted) {
            mix.runningPeak[c] = 0;
            continue;
        }
        std::int32_t peak = mix.runningPeak[c];
        for (std::uint32_t k = 0; k < frames; ++k) {
            const std::int32_t v = Magnitude(own[k] + ownHeld);
            peak = v > peak ? v : peak;
            sums[g][k] += own[k];
        }
        mix.runningPeak[c] = peak;
        held[g] += ownHeld;
    }

    if (paula) {
        for (std::uint32_t g = 0; g < (bStereo ? 2u : 1u); ++g)
            FinishSteps(*mix.accumulators[g], sums[g], held[g], frames);
        held[0] = held[1] = 0;
    }
    WriteMixdown(out, sums[0], sums[1], held[0], held[1], frames, b16Bit, bStereo, mix.mixdown);
}

}  // namespace mix
