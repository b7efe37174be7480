// The end of a song after a count of passes, and its fade: a cut and a scaling of the frames
// that the mixer rendered, so that the song's own sound is untouched up to the end of its last
// pass.
#include "song_end.h"

#include <algorithm>

#include "module_file.h"

namespace {

constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr std::int32_t kEightBitZero = 128;  // 8-bit frames are unsigned around it

// Finds the first tick at which the song's last pass is over, and the first at which the song
// has ended by itself, and shows the caller's observer the ticks that will be heard.
class PassEndWatch final : public ITickObserver {
public:
    PassEndWatch(ITickObserver* caller, std::uint32_t targetPasses, bool heardOnAfterIt)
        : m_pCaller(caller), m_nTarget(targetPasses), m_bHeardOn(heardOnAfterIt)
    {
    }
    void OnTick(const CModuleFile& module, std::uint32_t frameOffset) override
    {
        if (!m_bFound && module.m_nPasses >= m_nTarget) {
            m_bFound = true;
            m_nOffset = frameOffset;
        }
        if (!m_bEnded && module.HasEnded()) {
            m_bEnded = true;
            m_nEndOffset = frameOffset;
        }
        if (m_pCaller != nullptr && (!m_bFound || m_bHeardOn))
            m_pCaller->OnTick(module, frameOffset);
    }
    const std::uint32_t* PassEnd() const { return m_bFound ? &m_nOffset : nullptr; }
    const std::uint32_t* SongEnd() const { return m_bEnded ? &m_nEndOffset : nullptr; }

private:
    ITickObserver* m_pCaller;
    std::uint32_t m_nTarget;
    bool m_bHeardOn;
    bool m_bFound = false;
    std::uint32_t m_nOffset = 0;
    bool m_bEnded = false;
    std::uint32_t m_nEndOffset = 0;
};

// Each sample times (total - k) / total for the k-th frame of the ramp, k counted on from
// done, rounded toward zero: the first frame of the fade is at full level, the frame after its
// last would be silent. Samples are 8-bit unsigned around 128 or 16-bit signed little-endian.
void Ramp(std::uint8_t* frames, std::uint32_t count, std::uint32_t samplesPerFrame, bool b16Bit, std::uint64_t done,
          std::uint64_t total)
{
    const std::uint32_t bytes = b16Bit ? 2 : 1;
    std::uint8_t* p = frames;
    for (std::uint32_t f = 0; f < count; ++f) {
        const auto gain = static_cast<std::int64_t>(total - (done + f));
        for (std::uint32_t c = 0; c < samplesPerFrame; ++c, p += bytes) {
            const std::int64_t value = b16Bit ? std::int16_t(p[0] | (p[1] << 8)) : std::int32_t(p[0]) - kEightBitZero;
            const std::int64_t scaled = value * gain / static_cast<std::int64_t>(total);
            if (b16Bit) {
                p[0] = static_cast<std::uint8_t>(scaled & 0xFF);
                p[1] = static_cast<std::uint8_t>((scaled >> 8) & 0xFF);
            } else {
                p[0] = static_cast<std::uint8_t>(scaled + kEightBitZero);
            }
        }
    }
}

}  // namespace

SongEndState::SongEndState(const SongEnd& end, std::uint32_t rate, std::uint32_t passesNow)
    : m_nPasses(end.passes), m_nFadeFrames(std::uint64_t(end.fadeMilliseconds) * rate / kMillisecondsPerSecond)
{
    Restart(passesNow);
}

void SongEndState::Stop()
{
    m_bOver = true;
}

void SongEndState::Restart(std::uint32_t passesNow)
{
    m_nTargetPasses = passesNow + m_nPasses;
    m_bFading = false;
    m_bOver = false;
    m_nFaded = 0;
}

std::uint32_t SongEndState::Finish(std::uint8_t* frames, std::uint32_t count, const std::uint32_t* passEnd,
                                   bool b16Bit, std::uint32_t channels)
{
    std::uint32_t from = 0;
    if (!m_bFading) {
        if (passEnd == nullptr)
            return count;
        if (m_nFadeFrames == 0) {
            m_bOver = true;
            return *passEnd;
        }
        m_bFading = true;
        from = *passEnd;
    }
    const std::uint32_t faded =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count - from, m_nFadeFrames - m_nFaded));
    const std::uint32_t bytesPerFrame = (b16Bit ? 2 : 1) * channels;
    Ramp(frames + std::size_t(from) * bytesPerFrame, faded, channels, b16Bit, m_nFaded, m_nFadeFrames);
    m_nFaded += faded;
    m_bOver = m_nFaded == m_nFadeFrames;
    return from + faded;
}

std::uint32_t CModuleFile::Render(std::uint8_t* buffer, std::uint32_t size, ITickObserver* observer)
{
    if (!m_End.Active())
        return MixFrames(buffer, size, observer);
    if (m_End.Over())
        return 0;
    PassEndWatch watch(observer, m_End.TargetPasses(), m_End.Fades());
    const std::uint32_t frames = MixFrames(buffer, size, &watch);
    const std::uint32_t kept = m_End.Finish(buffer, frames, m_End.Fading() ? nullptr : watch.PassEnd(), m_b16Bit != 0,
                                            m_bStereo != 0 ? 2 : 1);
    // A song that cannot go on (ProTracker's F00 where a looping song starts again, say) has no
    // more passes to play nor a fade to play them under: it stops where it ends, whatever the
    // buffers' sizes.
    if (const std::uint32_t* end = watch.SongEnd()) {
        m_End.Stop();
        return std::min(kept, *end);
    }
    return kept;
}
