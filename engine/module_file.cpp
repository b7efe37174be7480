// The operations of a loaded module that hand over to the rules it plays by.
#include "module_file.h"

#include <algorithm>
#include <iterator>

#include "mix_shaped.h"
#include "protracker_samples.h"
#include "tracker_module.h"

void CModuleFile::ProcessTick()
{
    m_pRules->Tick(*this);
}

std::uint32_t CModuleFile::SampleBlockBytes() const
{
    return m_pPtSamples ? m_pPtSamples->Bytes() : 0;
}

bool CModuleFile::HasEnded() const
{
    return m_pRules->Ended(*this);
}

std::uint32_t CModuleFile::GetSongLength() const
{
    return m_pRules->SongLength(*this);
}

void CModuleFile::SetSongPosition(SongPosition position)
{
    m_pRules->SetPosition(*this, position);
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

ChipChannel CModuleFile::GetChipChannel(std::uint32_t channel) const
{
    return m_pRules->Chip(*this, channel);
}

std::uint32_t CModuleFile::GetRowTick() const
{
    return m_pRules->RowTick(*this);
}
