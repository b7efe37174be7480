// The operations of a loaded module that hand over to the sequencer of its playback mode.
#include "module_file.h"

#include <algorithm>
#include <iterator>

#include "classic_sequencer.h"
#include "mix_shaped.h"
#include "protracker_samples.h"
#include "protracker_sequencer.h"

void CModuleFile::ProcessTick()
{
    if (IsProTracker())
        ProTrackerSequencer(*this, m_pPtSamples.get(), m_nRate, m_bLoop != 0, *this).Tick();
    else
        ClassicSequencer(*this, m_nRate, m_bLoop != 0, *this).Tick();
}

std::uint32_t CModuleFile::SampleBlockBytes() const
{
    return m_pPtSamples ? m_pPtSamples->Bytes() : 0;
}

std::uint32_t CModuleFile::GetSongLength() const
{
    return IsProTracker() ? ProTrackerSequencer::SongLength(*this) : SongData::GetSongLength();
}

void CModuleFile::SetSongPosition(SongPosition position)
{
    if (IsProTracker())
        ProTrackerSequencer::SetPosition(*this, *this, m_nRate, position);
    else
        ClassicSequencer::SetPosition(*this, *this, position);
    m_End.Restart(m_nPasses);
}

CModuleFile::~CModuleFile() = default;

void CModuleFile::SetChannelMask(std::uint32_t muted)
{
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
    if (IsProTracker())
        return m_Pt.nRowTick;
    return m_nSpeed - 1 - m_nTicksLeft;
}
