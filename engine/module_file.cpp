// The operations of a loaded module that hand over to the sequencer of its playback mode.
#include "module_file.h"

#include <algorithm>
#include <iterator>

#include "classic_sequencer.h"
#include "mix_shaped.h"
#include "protracker_samples.h"
#include "protracker_sequencer.h"
#include "tracker_module.h"

void CModuleFile::ProcessTick()
{
    if (m_pTracker) {
        m_pTracker->Tick();
        MirrorTracker();
    } else if (IsProTracker())
        ProTrackerSequencer(*this, m_pPtSamples.get(), m_nRate, m_bLoop != 0, *this).Tick();
    else
        ClassicSequencer(*this, m_nRate, m_bLoop != 0, *this).Tick();
}

std::uint32_t CModuleFile::SampleBlockBytes() const
{
    return m_pPtSamples ? m_pPtSamples->Bytes() : 0;
}

bool CModuleFile::HasEnded() const
{
    if (m_pTracker)
        return m_pTracker->Ended();
    return m_nPattern >= (IsProTracker() ? kFilePatterns : kEndMarker);
}

std::uint32_t CModuleFile::GetSongLength() const
{
    if (m_pTracker) {
        const std::vector<std::uint16_t>& orders = m_pTracker->GetSong().orders;
        const auto end = std::find(orders.begin(), orders.end(), tracker::kOrderEnd);
        return static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(end - orders.begin(), kOrderEntries));
    }
    return IsProTracker() ? ProTrackerSequencer::SongLength(*this) : SongData::GetSongLength();
}

void CModuleFile::SetSongPosition(SongPosition position)
{
    if (m_pTracker) {
        m_pTracker->SetPosition(position / kRowsPerPattern, position % kRowsPerPattern);
        MirrorTracker();
    } else if (IsProTracker())
        ProTrackerSequencer::SetPosition(*this, *this, m_nRate, position);
    else
        ClassicSequencer::SetPosition(*this, *this, position);
    m_End.Restart(m_nPasses);
}

CModuleFile::~CModuleFile() = default;

void CModuleFile::SetChannelMask(std::uint32_t muted)
{
    if (m_pTracker)
        m_pTracker->SetMutedChannels(muted);
    m_pShaped->muted = muted;
}

std::uint32_t CModuleFile::ChannelMask() const
{
    return m_pShaped->muted;
}

void CModuleFile::SetLevelMetering(bool on)
{
    if (!on) {
        std::fill(std::begin(m_pShaped->runningPeak), std::end(m_pShaped->runningPeak), 0);
        std::fill(std::begin(m_pShaped->tickPeak), std::end(m_pShaped->tickPeak), 0);
    }
    m_pShaped->metering = on;
}

const std::int32_t* CModuleFile::TickPeaks() const
{
    return m_pShaped->tickPeak;
}

const std::int32_t* CModuleFile::RunningPeaks() const
{
    return m_pShaped->runningPeak;
}

// The classic player keeps no period with the vibrato in it: the channel's own period stands for it.
ChipChannel CModuleFile::GetChipChannel(std::uint32_t channel) const
{
    // A tracker song's channel has no period: its rate in Hz stands in that field, its volume on
    // the sound chip's scale of 0..64.
    if (m_pTracker) {
        const tracker::TraceChannel trace = GetTraceChannel(channel);
        return ChipChannel{trace.hz, trace.volume * 64 / 1024, trace.sample};
    }
    if (IsProTracker()) {
        const ProTrackerChannel& pt = m_Pt.channels[channel];
        return ChipChannel{pt.nChipPeriod, pt.nChipVolume, pt.nPlaying};
    }
    const ChannelState& ch = m_Channels[channel];
    return ChipChannel{static_cast<std::uint32_t>(ch.nPeriod), static_cast<std::uint32_t>(ch.nMixVolume) / 4,
                       static_cast<std::uint32_t>(ch.nSample)};
}

std::uint32_t CModuleFile::GetRowTick() const
{
    if (m_pTracker)
        return m_pTracker->Place().tick;
    if (IsProTracker())
        return m_Pt.nRowTick;
    return m_nSpeed - 1 - m_nTicksLeft;
}
