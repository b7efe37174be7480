#include "stream_timeline.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMaxVolume = 64;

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
    m_nTickRecords = 0;
}

void CStreamTimeline::Prepare(const CModuleFile& module)
{
    if (m_nCount != 0)
        return;
    for (BufferMoments& b : m_buffers)
        module.PrepareSnapshot(b.snapshot);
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
    // Past its end the song's ticks run on over rows that are not its own, to the buffer's end:
    // what is heard there is still the last row played.
    if (module.HasEnded()) {
        moment.nPosition = m_nLastPosition;
        moment.nPattern = m_nLastPattern;
    }
    m_nLastPosition = moment.nPosition;
    m_nLastPattern = moment.nPattern;
    moment.nSpeed = Narrow<std::uint8_t>(module.m_nSpeed, 0xFF);
    moment.nTempo = Narrow<std::uint8_t>(module.m_nTempo, 0xFF);
    const std::uint32_t channels = std::min(module.m_nChannels, CModuleFile::kMaxChannels);
    moment.nChannels = static_cast<std::uint8_t>(channels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const ChipChannel chip = module.GetChipChannel(c);
        ChannelMoment& m = moment.channels[c];
        m.nPeriod = Narrow<std::uint16_t>(chip.nPeriod, 0xFFFF);
        m.nSample = Narrow<std::uint8_t>(chip.nSample, 0xFF);
        m.nVolume = Narrow<std::uint8_t>(chip.nVolume, kMaxVolume);
        m.nLevel = 0;
    }
}

void CStreamTimeline::SetLevels(const std::int32_t* peaks)
{
    for (std::uint32_t r = 0; r < m_nTickRecords; ++r) {
        TickMoment& moment = *m_pTickRecords[r];
        for (std::uint32_t c = 0; c < moment.nChannels; ++c)
            moment.channels[c].nLevel =
                Narrow<std::uint16_t>(static_cast<std::uint32_t>(std::max<std::int32_t>(peaks[c], 0)), ChannelMoment::kFullLevel);
    }
}

void CStreamTimeline::BeginBuffer(const CModuleFile& module, std::uint64_t streamFrame, std::uint64_t clockFrame)
{
    if (m_bOpen)
        EndBuffer(module, 0);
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
    module.TakeSnapshot(b.snapshot);
    b.nTicks = 1;
    Record(b.ticks[0], module, 0);
    // The tick in progress goes on into this buffer.
    if (m_nTickRecords == 2)
        m_pTickRecords[0] = m_pTickRecords[1], m_nTickRecords = 1;
    m_pTickRecords[m_nTickRecords++] = &b.ticks[0];
}

void CStreamTimeline::OnTick(const CModuleFile& module, std::uint32_t frameOffset)
{
    if (!m_bOpen)
        return;
    BufferMoments& b = m_buffers[(m_nFirst + m_nCount - 1) % kBuffers];
    // The tick before has ended: its peaks are complete now.
    SetLevels(module.TickPeaks());
    // A tick at the first frame replaces the state carried over from the buffer before.
    std::uint32_t slot = b.nTicks;
    if (frameOffset <= b.ticks[b.nTicks - 1].nFrame)
        slot = b.nTicks - 1;
    else if (slot == kTicksPerBuffer)
        slot = kTicksPerBuffer - 1;
    Record(b.ticks[slot], module, frameOffset);
    b.nTicks = slot + 1;
    m_pTickRecords[0] = &b.ticks[slot];
    m_nTickRecords = 1;
}

void CStreamTimeline::EndBuffer(const CModuleFile& module, std::uint32_t frames)
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (frames == 0) {
        --m_nCount;
        m_nTickRecords = 0;
        return;
    }
    // As far as the tick in progress has got; the next tick gives it its whole peaks.
    SetLevels(module.RunningPeaks());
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
