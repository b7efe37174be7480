#include "reference_mixer.h"

namespace {

// Two groups sound mostly on opposite sides: 13/16 of a group on its own side, 3/16 on the
// other.
constexpr std::int32_t kNearWeight = 13;
constexpr std::int32_t kFarWeight = 3;

// With 4 channels the outer two (0 and 3) form one group; otherwise even and odd channels.
bool InGroupA(std::uint32_t channel, std::uint32_t channels)
{
    if (channels == 4)
        return channel == 1 || channel == 2;
    return (channel & 1) == 0;
}

// An odd channel count can push a stereo sample past 16 bits at full scale.
std::int32_t Clamp16(std::int32_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

void Write16(std::uint8_t*& out, std::int32_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    out[0] = static_cast<std::uint8_t>(u & 0xFF);
    out[1] = static_cast<std::uint8_t>(u >> 8);
    out += 2;
}

void Write8(std::uint8_t*& out, std::int32_t v)
{
    *out++ = static_cast<std::uint8_t>(((v >> 8) + 128) & 0xFF);
}

}  // namespace

std::uint32_t ReferenceRender(CModuleFile& m, std::uint8_t* buffer, std::uint32_t size)
{
    if (m.m_nLoadState != 2)
        return 0;
    const std::uint32_t frameBytes = m.BytesPerFrame();
    const std::uint32_t frames = size / frameBytes;
    if (frames == 0 || buffer == nullptr)
        return 0;

    const std::uint32_t n = m.m_nChannels;
    std::int32_t volume[32];
    const std::int8_t* data[32];
    bool groupA[32];
    auto refresh = [&] {
        for (std::uint32_t c = 0; c < n; ++c) {
            volume[c] = m.m_Channels[c].nMixVolume;
            data[c] = m.m_Channels[c].nEnd != 0 ? m.m_Channels[c].pSample : nullptr;
        }
    };
    for (std::uint32_t c = 0; c < n; ++c)
        groupA[c] = InGroupA(c, n);
    refresh();

    if (m.HasEnded())
        return 0;

    const std::int32_t divisor = std::int32_t(n);
    std::uint8_t* out = buffer;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const std::uint32_t t = m.m_nTickFrames;
        m.m_nTickFrames = t - 1;
        if (t == 0) {
            m.ProcessTick();
            refresh();
        }

        std::int32_t sumA = 0, sumB = 0;
        for (std::uint32_t c = 0; c < n; ++c) {
            ChannelState& ch = m.m_Channels[c];
            std::int32_t v = ch.nLastOut;
            if (data[c] != nullptr) {
                const std::uint32_t i = ch.nPos >> 10;
                const std::int32_t f = std::int32_t(ch.nPos & 1023);
                const std::int32_t s0 = data[c][i];
                const std::int32_t s1 = data[c][i + 1];
                v = (s0 + (((s1 - s0) * f) >> 10)) * volume[c];
                ch.nLastOut = v;
                ch.nPos += ch.nStep;
                if (ch.nPos >= ch.nEnd) {
                    // Whole points past the end are dropped: only the fraction carries over.
                    ch.nEnd = ch.nLoopEnd;
                    ch.nPos = ch.nLoopStart + (ch.nPos & 1023);
                    if (ch.nEnd == 0)
                        data[c] = nullptr;
                }
            }
            (groupA[c] ? sumA : sumB) += v;
        }

        if (m.m_bStereo) {
            const std::int32_t first = Clamp16((kNearWeight * sumA + kFarWeight * sumB) / (8 * divisor));
            const std::int32_t second = Clamp16((kNearWeight * sumB + kFarWeight * sumA) / (8 * divisor));
            if (m.m_b16Bit) {
                Write16(out, first);
                Write16(out, second);
            } else {
                Write8(out, first);
                Write8(out, second);
            }
        } else {
            const std::int32_t value = (sumA + sumB) / divisor;
            if (m.m_b16Bit)
                Write16(out, value);
            else
                Write8(out, value);
        }
    }
    return frames;
}
