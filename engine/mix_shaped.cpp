#include "mix_shaped.h"

#include <cstring>

namespace mix {

namespace {

std::int32_t Clamp16(std::int32_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

void Put(std::uint8_t*& out, std::int32_t v, bool b16Bit)
{
    if (b16Bit) {
        const auto u = static_cast<std::uint16_t>(v);
        out[0] = static_cast<std::uint8_t>(u & 0xFF);
        out[1] = static_cast<std::uint8_t>(u >> 8);
        out += 2;
    } else {
        *out++ = static_cast<std::uint8_t>(((v >> 8) + 128) & 0xFF);
    }
}

std::int32_t Magnitude(std::int32_t v)
{
    return v < 0 ? -v : v;
}

}  // namespace

bool InFirstGroup(std::uint32_t channel, std::uint32_t channels)
{
    // With 4 channels the inner two; otherwise the even ones.
    if (channels == 4)
        return channel == 1 || channel == 2;
    return (channel & 1) == 0;
}

void WriteClamped(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                  std::int32_t heldB, std::uint32_t frames, std::uint32_t channels, bool b16Bit, bool bStereo)
{
    const auto n = std::int32_t(channels);
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int32_t A = a[k] + heldA, B = b[k] + heldB;
        if (bStereo) {
            Put(out, Clamp16((kNearWeight * A + kFarWeight * B) / (kCrossMixDivisor * n)), b16Bit);
            Put(out, Clamp16((kNearWeight * B + kFarWeight * A) / (kCrossMixDivisor * n)), b16Bit);
        } else {
            Put(out, Clamp16((A + B) / n), b16Bit);
        }
    }
}

ShapedMix::ShapedMix(std::uint32_t channels_, const PlaybackOptions& options)
    : channels(channels_), muted(options.mutedChannels)
{
    for (std::uint32_t c = 0; c < 32; ++c)
        firstGroup[c] = InFirstGroup(c, channels);
}

void ShapedMix::StartTick()
{
    std::memcpy(tickPeak, runningPeak, sizeof tickPeak);
    std::memset(runningPeak, 0, sizeof runningPeak);
}

void MixShapedBlock(ShapedMix& mix, Voice* voices, bool b16Bit, bool bStereo, bool avx2, std::uint8_t* out,
                    std::uint32_t frames)
{
    std::int32_t sums[2][kBlockFrames];
    std::int32_t held[2] = {0, 0};
    std::memset(sums[0], 0, frames * sizeof sums[0][0]);
    std::memset(sums[1], 0, frames * sizeof sums[0][0]);
    // A channel's own frames, for its level, or thrown away when it is muted: a muted channel's
    // voice moves on exactly as if it were heard.
    std::int32_t own[kBlockFrames];

    for (std::uint32_t c = 0; c < mix.channels; ++c) {
        const std::uint32_t g = mix.firstGroup[c] || !bStereo ? 0 : 1;
        const bool muted = (mix.muted >> c) & 1;
        if (!muted && !mix.metering) {
            AddVoice(voices[c], sums[g], frames, held[g], avx2);
            continue;
        }
        std::memset(own, 0, frames * sizeof own[0]);
        std::int32_t ownHeld = 0;
        AddVoice(voices[c], own, frames, ownHeld, avx2);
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
    WriteClamped(out, sums[0], sums[1], held[0], held[1], frames, mix.channels, b16Bit, bStereo);
}

}  // namespace mix
