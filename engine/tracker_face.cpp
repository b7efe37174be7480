// CModuleFile as the face of a song of the PC trackers' formats: the load through the format
// table, and the play state's fields kept up with the song's own player, so that everything
// built on the module (positions, song ends, the heard position, traces) works for it as it does
// for a MOD file.
#include <algorithm>
#include <cstring>

#include "format_table.h"
#include "module_file.h"
#include "tracker_module.h"

namespace {

// A name into one of SongData's fixed fields: cut to fit, control bytes as spaces.
void CopyName(char (&field)[32], const std::string& name)
{
    const std::size_t n = std::min(name.size(), sizeof field - 1);
    std::memset(field, 0, sizeof field);
    for (std::size_t i = 0; i < n; ++i)
        field[i] = static_cast<unsigned char>(name[i]) < 32 ? ' ' : name[i];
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
    m_nPattern = m_pTracker->Ended() ? kEndMarker : 0;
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

std::uint64_t CModuleFile::WalkTrackerPass(
    const std::function<bool(SongPosition, std::uint64_t, std::uint64_t)>& visit) const
{
    return m_pTracker->WalkFirstPass([&](const tracker::RowVisit& row) {
        // Positions are order x 64 + row, the rows of a longer pattern counted on past 63 into
        // the next order's numbers only for the walk's own use.
        return visit(row.order * kRowsPerPattern + row.row, row.startNanoseconds, row.lengthNanoseconds);
    });
}
