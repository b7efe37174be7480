#include "fuzz_trial.h"

#include <iterator>

#include "module_promises.h"

namespace fuzztrial {

namespace {

// Places where the position rules change: pattern edges, the last orders, the 7-bit order
// wrap, and the ends of 32 bits.
constexpr SongPosition kExtremes[] = {0, 1, 63, 64, 8127, 8128, 8191, 8192, 8197, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

// A walk steps through the flow of each row, about a quarter of what playing a tick costs; and
// every walk costs something, however short the song.
constexpr std::uint32_t kRowsPerTick = 4;
constexpr std::uint32_t kTicksPerWalk = 16;

std::uint32_t PositionRange(const CModuleFile& m)
{
    return m.GetSongLength() * CModuleFile::kRowsPerPattern;
}

}  // namespace

std::unique_ptr<CModuleFile> Trial::Load(const PlaybackOptions& options) const
{
    auto m = std::make_unique<CModuleFile>(path, format.nRate, format.b16Bit, format.bStereo, plan.Has(fuzzplan::kLoop),
                                           options);
    if (m->m_nLoadState == kLoadComplete && plan.Has(fuzzplan::kMetering))
        m->SetLevelMetering(true);
    return m;
}

std::uint64_t Trial::DurationMs(const CModuleFile& m)
{
    if (!m_durationMs) {
        m_durationMs = m.GetSongDurationMs();
        const std::uint64_t most = m.Tracker() != nullptr ? promises::kMaxTrackerDurationMs
                                   : m.IsProTracker()     ? promises::kMaxProTrackerDurationMs
                                                          : promises::kMaxDurationMs;
        promises::Require(*m_durationMs <= most, "a duration within one pass");
    }
    return *m_durationMs;
}

std::uint32_t Trial::PassRows(const CModuleFile& m)
{
    // A song whose pass is longer than that is one whose walks no share affords; counting
    // further would cost more than the whole budget.
    if (!m_passRows)
        m_passRows = m.FirstPassRows(kRowsPerTick * plan.tickBudget + 1);
    return *m_passRows;
}

bool Trial::Walks(Share& share, const CModuleFile& m, std::uint32_t walks)
{
    const std::uint64_t cost = std::uint64_t(walks) * (kTicksPerWalk + PassRows(m) / kRowsPerTick);
    if (share.ticks < cost)
        return false;
    share.ticks -= static_cast<std::uint32_t>(cost);
    return true;
}

bool Trial::Seeks(Share& share, const CModuleFile& m, std::uint32_t copies)
{
    // ProTracker mode and the trackers' players find a position by walking the song to it.
    return (!m.IsProTracker() && m.Tracker() == nullptr) || Walks(share, m, copies);
}

SongPosition Trial::Start(Share& share, const CModuleFile& m, std::uint32_t copies)
{
    return Seeks(share, m, copies) ? Start(m) : 0;
}

SongPosition Trial::Start(const CModuleFile& m) const
{
    if (plan.Has(fuzzplan::kWildStart))
        return plan.start;
    const std::uint32_t range = PositionRange(m);
    return range != 0 ? plan.start % range : 0;
}

SongPosition Trial::AnyPosition(const CModuleFile& m)
{
    const std::uint32_t range = PositionRange(m);
    switch (rng.Below(8)) {
    case 0:
        return kExtremes[rng.Below(std::size(kExtremes))];
    case 1:
        return rng.Next();
    case 2:  // the edges of the song's own range
        return range + rng.Below(64) - 1;
    default:
        return range != 0 ? rng.Below(range) : 0;
    }
}

}  // namespace fuzztrial
