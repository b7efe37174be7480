#include "volume_ramp.h"

#include <algorithm>

namespace {

// 8-bit samples are unsigned about 128.
std::uint8_t Scale8(std::uint8_t sample, int gain)
{
    const int centred = int(sample) - 128;
    return static_cast<std::uint8_t>(128 + ((centred * gain) >> 16));
}

std::int16_t Scale16(std::int16_t sample, int gain)
{
    return static_cast<std::int16_t>((std::int32_t(sample) * gain) >> 16);
}

} // namespace

CVolumeRamp::CVolumeRamp(int percent)
    : m_nPercent(std::clamp(percent, 0, kMaxPercent))
    , m_nTarget(m_nPercent * kUnity / kMaxPercent)
    , m_nCurrent(m_nTarget)
{ }

void CVolumeRamp::SetPercent(int percent)
{
    m_nPercent = std::clamp(percent, 0, kMaxPercent);
    m_nTarget = m_nPercent * kUnity / kMaxPercent;
    // Rounded away from zero, so that the ramp always arrives.
    const int distance = m_nTarget - m_nCurrent;
    const int frames = int(kRampFrames);
    m_nStep = distance == 0 ? 0 : distance > 0 ? (distance + frames - 1) / frames : (distance - frames + 1) / frames;
}

void CVolumeRamp::Settle()
{
    m_nCurrent = m_nTarget;
    m_nStep = 0;
}

void CVolumeRamp::Apply(std::uint8_t* frames, std::uint32_t count, bool b16Bit, std::uint32_t channels)
{
    if (m_nStep == 0 && m_nCurrent == kUnity)
        return; // the song's own level: the frames stay as rendered, byte for byte
    for (std::uint32_t f = 0; f < count; ++f) {
        if (m_nStep != 0) {
            m_nCurrent += m_nStep;
            if ((m_nStep > 0 && m_nCurrent >= m_nTarget) || (m_nStep < 0 && m_nCurrent <= m_nTarget)) {
                m_nCurrent = m_nTarget;
                m_nStep = 0;
            }
        }
        for (std::uint32_t c = 0; c < channels; ++c) {
            const std::uint32_t i = f * channels + c;
            if (b16Bit) {
                // Little-endian, whatever the host.
                const auto sample = static_cast<std::int16_t>(frames[2 * i] | (frames[2 * i + 1] << 8));
                const std::int16_t scaled = Scale16(sample, m_nCurrent);
                frames[2 * i] = static_cast<std::uint8_t>(scaled & 0xFF);
                frames[2 * i + 1] = static_cast<std::uint8_t>((scaled >> 8) & 0xFF);
            } else {
                frames[i] = Scale8(frames[i], m_nCurrent);
            }
        }
        if (m_nStep == 0 && m_nCurrent == kUnity)
            return;
    }
}
