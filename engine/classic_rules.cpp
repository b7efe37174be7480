// The classic player's rules for a MOD file.
#include "classic_sequencer.h"
#include "module_file.h"
#include "row_walk.h"

class ClassicRules final : public SongRules {
public:
    void Tick(CModuleFile& module) const override
    {
        ClassicSequencer(module, module.m_nRate, module.m_bLoop != 0, module).Tick();
    }
    std::uint32_t SongLength(const CModuleFile& module) const override { return module.SongData::GetSongLength(); }
    void SetPosition(CModuleFile& module, SongPosition position) const override
    {
        ClassicSequencer::SetPosition(module, module, position);
    }
    bool Ended(const CModuleFile& module) const override { return module.m_nPattern >= SongData::kEndMarker; }
    // The classic player keeps no period with the vibrato in it: the channel's own period stands
    // for it.
    ChipChannel Chip(const CModuleFile& module, std::uint32_t channel) const override
    {
        const ChannelState& ch = module.m_Channels[channel];
        return ChipChannel{static_cast<std::uint32_t>(ch.nPeriod), static_cast<std::uint32_t>(ch.nMixVolume) / 4,
                           static_cast<std::uint32_t>(ch.nSample)};
    }
    std::uint32_t RowTick(const CModuleFile& module) const override
    {
        return module.m_nSpeed - 1 - module.m_nTicksLeft;
    }
    VoiceState& Voice(PlayState& state, std::uint32_t channel) const override { return state.m_Channels[channel]; }
    std::uint64_t WalkFirstPass(const CModuleFile& module, const RowVisitor& visit) const override
    {
        PlayState walk = PlayState::AtSongStart();
        ClassicSequencer sequencer(module, module.m_nRate, false, walk);
        return WalkPass(sequencer, walk, visit);
    }
    std::uint64_t WalkPassFrom(const CModuleFile& module, std::uint32_t order, const RowVisitor& visit) const override
    {
        PlayState walk = PlayState::AtSongStart();
        ClassicSequencer::SetPosition(walk, module, order * SongData::kRowsPerPattern);
        ClassicSequencer sequencer(module, module.m_nRate, false, walk);
        return WalkPass(sequencer, walk, visit);
    }
    bool EndsFrom(const CModuleFile& module, SongPosition position) const override
    {
        PlayState walk = PlayState::AtSongStart();
        ClassicSequencer::SetPosition(walk, module, position);
        ClassicSequencer sequencer(module, module.m_nRate, false, walk);
        return ReachesEnd(sequencer);
    }
};

std::unique_ptr<SongRules> MakeClassicRules()
{
    return std::make_unique<ClassicRules>();
}
