// CModuleFile as the face of a song of the PC trackers' formats: the load through the format
// table, and the play state's fields kept up with the song's own player, so that everything
// built on the module (positions, song ends, the heard position, traces) works for it as it does
// for a MOD file.
#include <algorithm>
#include <cstring>

#include "format_table.h"
#include "module_file.h"
#include "song_rules.h"
#include "tracker_module.h"

namespace {

// A name into one of SongData's fixed fields as the MOD loader keeps names: cut to fit, control
// and high bytes (the DOS trackers' own code page) as spaces, trailing spaces dropped.
void CopyName(char (&field)[32], const std::string& name)
{
    std::size_t n = std::min(name.size(), sizeof field - 1);
    std::memset(field, 0, sizeof field);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        field[i] = c < 32 || c > 127 ? ' ' : name[i];
    }
    while (n > 0 && field[n - 1] == ' ')
        field[--n] = 0;
}

}  // namespace

// The caller's observer sees each tick with the play state already brought up to it.
class CModuleFile::TrackerTickRelay final : public tracker::TickListener {
public:
    TrackerTickRelay(CModuleFile& module, ITickObserver* observer) : m_module(module), m_pObserver(observer) {}
    void OnTrackerTick(std::uint32_t frameOffset) override
    {
        m_module.MirrorTracker();
        if (m_pObserver != nullptr)
            m_pObserver->OnTick(m_module, frameOffset);
    }

private:
    CModuleFile& m_module;
    ITickObserver* m_pObserver;
};

void CModuleFile::LoadTracker(const tracker::FormatEntry& entry, const std::vector<std::uint8_t>& bytes)
{
    tracker::LoadOutcome outcome = entry.load(bytes.data(), bytes.size());
    if (!outcome.song) {
        m_pDamagedFormat = &entry;
        m_strFormatFailure = std::move(outcome.failure);
        m_LoadStop = LoadStop::kFormatDamaged;
        m_nFileBytes = bytes.size();
        return;
    }
    const tracker::Song& song = *outcome.song;
    CopyName(m_szNames[0], song.title);
    m_nSamples = static_cast<std::uint32_t>(std::min<std::size_t>(song.samples.size(), kMaxSamples));
    for (std::uint32_t k = 1; k <= m_nSamples; ++k)
        CopyName(m_szNames[k], song.samples[k - 1].name);

    const tracker::VoiceRead read =
        m_Options.interpolation == Interpolation::kNone ? tracker::VoiceRead::kNearest : tracker::VoiceRead::kLinear;
    const std::uint32_t width = m_Options.separation ? *m_Options.separation * 256 / kMaxSeparation : 256;
    m_pTracker = std::make_unique<tracker::TrackerModule>(
        std::move(outcome.song), entry, tracker::OutputShape{m_nRate, m_b16Bit != 0, m_bStereo != 0}, m_bLoop != 0,
        read, width);
    m_pTracker->SetMutedChannels(m_Options.mutedChannels);
    m_nChannels = std::min<std::uint32_t>(m_pTracker->TraceChannels(), 32);
    // No MOD pattern stands behind the song: what reads MOD cells finds none.
    m_nPatternCount = 0;
    m_nLoadState = kLoadComplete;
    static_cast<PlayState&>(*this) = PlayState::AtSongStart();
    MirrorTracker();
}

void CModuleFile::MirrorTracker()
{
    const tracker::TickPlace place = m_pTracker->Place();
    m_nOrder = place.order;
    m_nRow = place.row;
    m_nSpeed = place.speed;
    m_nTempo = place.tempo;
    m_nPasses = m_pTracker->Passes();
    // The pattern of the order playing, for what shows the song's cells; a tracker song's end is
    // its player's to tell, not this field's.
    const std::vector<std::uint16_t>& orders = m_pTracker->GetSong().orders;
    m_nPattern = place.order < orders.size() ? orders[place.order] : 0;
}

tracker::TraceChannel CModuleFile::GetTraceChannel(std::uint32_t channel) const
{
    if (!m_pTracker || channel >= m_pTracker->TraceChannels())
        return {};
    return m_pTracker->Trace(channel);
}

std::uint32_t CModuleFile::MixTracker(std::uint8_t* buffer, std::uint32_t frames, ITickObserver* observer)
{
    TrackerTickRelay relay(*this, observer);
    const std::uint32_t mixed = m_pTracker->Mix(buffer, frames, &relay);
    MirrorTracker();
    return mixed;
}

// A tracker song's own player and voices; the play state's fields only follow them.
class TrackerRules final : public SongRules {
public:
    void Tick(CModuleFile& module) const override
    {
        module.m_pTracker->Tick();
        module.MirrorTracker();
    }
    std::uint32_t SongLength(const CModuleFile& module) const override
    {
        const std::vector<std::uint16_t>& orders = module.m_pTracker->GetSong().orders;
        const auto end = std::find(orders.begin(), orders.end(), tracker::kOrderEnd);
        return static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(end - orders.begin(), SongData::kOrderEntries));
    }
    void SetPosition(CModuleFile& module, SongPosition position) const override
    {
        module.m_pTracker->SetPosition(position / SongData::kRowsPerPattern, position % SongData::kRowsPerPattern);
        module.MirrorTracker();
    }
    bool Ended(const CModuleFile& module) const override { return module.m_pTracker->Ended(); }
    // A tracker song's channel has no period: its rate in Hz stands in that field, its volume on
    // the sound chip's scale of 0..64.
    ChipChannel Chip(const CModuleFile& module, std::uint32_t channel) const override
    {
        const tracker::TraceChannel trace = module.GetTraceChannel(channel);
        return ChipChannel{trace.hz, trace.volume * 64 / 1024, trace.sample};
    }
    std::uint32_t RowTick(const CModuleFile& module) const override { return module.m_pTracker->Place().tick; }
    // The MOD mixer plays nothing of a tracker song: its records stay silent.
    VoiceState& Voice(PlayState& state, std::uint32_t channel) const override { return state.m_Channels[channel]; }
    std::uint64_t WalkFirstPass(const CModuleFile& module, const RowVisitor& visit) const override
    {
        return module.m_pTracker->WalkFirstPass([&](const tracker::RowVisit& row) {
            // Rows past 63 of a longer pattern (XM, IT) count as the order's last for a position.
            const std::uint32_t at = std::min<std::uint32_t>(row.row, SongData::kRowsPerPattern - 1);
            return visit(row.order * SongData::kRowsPerPattern + at, row.startNanoseconds, row.lengthNanoseconds);
        });
    }
    // Its player starts at order 0 only for now: a pass elsewhere plays no row, so that such a
    // song holds one song until its player can start at an order of its own.
    std::uint64_t WalkPassFrom(const CModuleFile& module, std::uint32_t order, const RowVisitor& visit) const override
    {
        return order == 0 ? WalkFirstPass(module, visit) : 0;
    }
    // Without looping such a song ends where it comes back to a row it has played: every pass
    // ends, whatever its jumps.
    bool EndsFrom(const CModuleFile&, SongPosition) const override { return true; }
};

std::unique_ptr<SongRules> MakeTrackerRules()
{
    return std::make_unique<TrackerRules>();
}
