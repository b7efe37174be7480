// ProTracker 2.3's rules for a MOD file.
#include "module_file.h"
#include "protracker_sequencer.h"
#include "row_walk.h"

class ProTrackerRules final : public SongRules {
public:
    void Tick(CModuleFile& module) const override
    {
        ProTrackerSequencer(module, module.m_pPtSamples.get(), module.m_nRate, module.m_bLoop != 0, module).Tick();
    }
    std::uint32_t SongLength(const CModuleFile& module) const override
    {
        return ProTrackerSequencer::SongLength(module);
    }
    void SetPosition(CModuleFile& module, SongPosition position) const override
    {
        ProTrackerSequencer::SetPosition(module, module, module.m_nRate, position);
    }
    bool Ended(const CModuleFile& module) const override { return module.m_nPattern >= SongData::kFilePatterns; }
    ChipChannel Chip(const CModuleFile& module, std::uint32_t channel) const override
    {
        const ProTrackerChannel& pt = module.m_Pt.channels[channel];
        return ChipChannel{pt.nChipPeriod, pt.nChipVolume, pt.nPlaying};
    }
    std::uint32_t RowTick(const CModuleFile& module) const override { return module.m_Pt.nRowTick; }
    VoiceState& Voice(PlayState& state, std::uint32_t channel) const override { return state.m_Pt.channels[channel]; }
    std::uint64_t WalkFirstPass(const CModuleFile& module, const RowVisitor& visit) const override
    {
        PlayState walk = ProTrackerSequencer::StartState(module);
        ProTrackerSequencer sequencer(module, nullptr, module.m_nRate, false, walk);
        return WalkPass(sequencer, walk, visit);
    }
    // Positioned as a fresh start there: an order the song's own way never reaches keeps the
    // speed and tempo a song starts with.
    std::uint64_t WalkPassFrom(const CModuleFile& module, std::uint32_t order, const RowVisitor& visit) const override
    {
        PlayState walk = ProTrackerSequencer::StartState(module);
        ProTrackerSequencer::SetPosition(walk, module, module.m_nRate, order * SongData::kRowsPerPattern);
        ProTrackerSequencer sequencer(module, nullptr, module.m_nRate, false, walk);
        return WalkPass(sequencer, walk, visit);
    }
    // Without looping a ProTracker song ends where it comes back to a row it has played: every
    // pass ends, whatever its jumps.
    bool EndsFrom(const CModuleFile&, SongPosition) const override { return true; }
};

std::unique_ptr<SongRules> MakeProTrackerRules()
{
    return std::make_unique<ProTrackerRules>();
}
