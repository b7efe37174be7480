#include "stream_timeline.h"

#include <algorithm>

namespace {

// The module keeps volumes 0..256; the view speaks the module's 0..64.
constexpr std::int32_t kVolumeScale = 4;

template <typename T>
T Narrow(std::uint32_t value, std::uint32_t max)
{
    return static_cast<T>(std::min(value, max));
}

}  // namespace

CStreamTimeline::CStreamTimeline() : m_buffers(kBuffers)
{
    for (BufferMoments& b : m_buffers)
        b.ticks.resize(kTicksPerBuffer);
}

void CStreamTimeline::Clear()
{
    m_nFirst = 0;
    m_nCount = 0;
    m_bOpen = false;
    m_bMoved = false;
}

void CStreamTimeline::MovedTo(const CModuleFile& module, SongPosition position)
{
    m_bMoved = true;
    m_nMovedTo = position;
    m_nMovedFrom = module.GetSongPosition();
}

void CStreamTimeline::Record(TickMoment& moment, const CModuleFile& module, std::uint32_t frameOffset)
{
    moment.nFrame = frameOffset;
    moment.nPosition = module.GetSongPosition();
    // The module stands one row before where it was moved to until it reads that row.
    if (m_bMoved && moment.nPosition == m_nMovedFrom)
        moment.nPosition = m_nMovedTo;
    else
        m_bMoved = false;
    moment.nPattern = Narrow<std::uint8_t>(module.m_nPattern, 0xFF);
    moment.nSpeed = Narrow<std::uint8_t>(module.m_nSpeed, 0xFF);
    moment.nTempo = Narrow<std::uint8_t>(module.m_nTempo, 0xFF);
    const std::uint32_t channels = std::min(module.m_nChannels, CModuleFile::kMaxChannels);
    moment.nChannels = static_cast<std::uint8_t>(channels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const ChannelState& ch = module.m_Channels[c];
        ChannelMoment& m = moment.channels[c];
        const bool sounding = ch.nEnd != 0 && ch.nPeriod > 0;
        m.nPeriod = sounding ? Narrow<std::uint16_t>(static_cast<std::uint32_t>(ch.nPeriod), 0xFFFF) : 0;
        m.nSample = Narrow<std::uint8_t>(ch.nSample > 0 ? static_cast<std::uint32_t>(ch.nSample) : 0, 0xFF);
        m.nVolume = Narrow<std::uint8_t>(static_cast<std::uint32_t>(std::max<std::int32_t>(ch.nMixVolume, 0)) /
                                              kVolumeScale, 64);
        m.nLevel = 0;
    }
}

void CStreamTimeline::BeginBuffer(const CModuleFile& module, std::uint64_t streamFrame, std::uint64_t clockFrame)
{
    if (m_bOpen)
        EndBuffer(0);
    if (m_nCount == kBuffers) {
        m_nFirst = (m_nFirst + 1) % kBuffers;
        --m_nCount;
    }
    BufferMoments& b = m_buffers[(m_nFirst + m_nCount) % kBuffers];
    ++m_nCount;
    m_bOpen = true;
    b.nStreamFrame = streamFrame;
    b.nFrames = 0;
    b.nClockFrame = clockFrame;
    b.nTicks = 1;
    Record(b.ticks[0], module, 0);
}

void CStreamTimeline::OnTick(const CModuleFile& module, std::uint32_t frameOffset)
{
    if (!m_bOpen)
        return;
    BufferMoments& b = m_buffers[(m_nFirst + m_nCount - 1) % kBuffers];
    // A tick at the first frame replaces the state carried over from the buffer before.
    std::uint32_t slot = b.nTicks;
    if (frameOffset <= b.ticks[b.nTicks - 1].nFrame)
        slot = b.nTicks - 1;
    else if (slot == kTicksPerBuffer)
        slot = kTicksPerBuffer - 1;
    Record(b.ticks[slot], module, frameOffset);
    b.nTicks = slot + 1;
}

void CStreamTimeline::EndBuffer(std::uint32_t frames)
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (frames == 0) {
        --m_nCount;
        return;
    }
    m_buffers[(m_nFirst + m_nCount - 1) % kBuffers].nFrames = frames;
}

const TickMoment* CStreamTimeline::At(std::uint64_t streamFrame, const BufferMoments** buffer) const
{
    // Only buffers rendered in full are heard.
    const std::uint32_t done = m_bOpen ? m_nCount - 1 : m_nCount;
    if (done == 0 || streamFrame < m_buffers[m_nFirst].nStreamFrame)
        return nullptr;
    for (std::uint32_t i = done; i-- > 0;) {
        const BufferMoments& b = m_buffers[(m_nFirst + i) % kBuffers];
        if (streamFrame < b.nStreamFrame)
            continue;
        const std::uint64_t offset = std::min<std::uint64_t>(streamFrame - b.nStreamFrame, b.nFrames - 1);
        std::uint32_t t = b.nTicks - 1;
        while (t > 0 && b.ticks[t].nFrame > offset)
            --t;
        if (buffer)
            *buffer = &b;
        return &b.ticks[t];
    }
    return nullptr;
}
