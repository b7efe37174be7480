#include <algorithm>
#include <vector>

#include "checks.h"
#include "module_promises.h"

using fuzztrial::Trial;
using fuzztrial::Share;
using promises::Require;

namespace checks {

namespace {

// A tick's share of the song's duration, in nanoseconds: 2.5 / tempo seconds, in whole
// milliseconds as the classic duration counts it, to the nanosecond in ProTracker mode and for
// the trackers' songs.
std::uint64_t TickNanoseconds(const CModuleFile& m)
{
    constexpr std::uint64_t kNsPerMs = 1000000;
    if (m.IsProTracker() || m.Tracker() != nullptr)
        return 2500000000ull / std::max<std::uint32_t>(m.m_nTempo, 1);
    return (5000 / (2 * m.m_nTempo)) * kNsPerMs;
}

}  // namespace

void WalkFirstPass(Trial& s, CModuleFile& m, Share share)
{
    // A song end of a number of passes plays on across the song's end as looping does.
    const bool restarts = m.m_bLoop != 0 && !promises::LoopingSongMayEnd(m);

    std::uint64_t playedNs = 0;
    bool passDone = false;
    for (std::uint32_t t = 0; t < share.ticks; ++t) {
        m.ProcessTick();
        promises::CheckVoices(m);
        if (m.m_nPasses == 0)
            playedNs += TickNanoseconds(m);
        else
            passDone = true;
        if (m.HasEnded()) {
            Require(!restarts, "a looping song never ends");
            Require(m.SongEndsFrom(0), "a song that ends is one that the end question says ends");
            Require(passDone, "the end of a song completes its pass");
            break;  // it stays ended
        }
    }
    if (passDone)
        Require(playedNs / 1000000 == s.DurationMs(m), "the first pass lasts the song's duration");

    // The songs the module holds: a pass from every order the first song does not reach (and
    // ProTracker mode's positioning walk before it), paid as walks.
    const std::uint32_t orders = std::max<std::uint32_t>(m.GetSongLength(), 1);
    if (!s.Walks(share, m, 2 * orders))
        return;
    const std::vector<Subsong> songs = m.GetSubsongs();
    Require(!songs.empty() && songs[0].nStartOrder == 0, "the first song starts at order 0");
    Require(songs[0].nDurationMs == s.DurationMs(m), "the first song lasts the song's duration");
    for (std::size_t i = 1; i < songs.size(); ++i) {
        Require(songs[i].nStartOrder > songs[i - 1].nStartOrder && songs[i].nStartOrder < orders,
                "further songs start at later orders of the song");
        Require(songs[i].nDurationMs <= (m.IsProTracker() ? promises::kMaxProTrackerDurationMs
                                                          : promises::kMaxDurationMs),
                "a further song lasts one pass");
    }
}

}  // namespace checks
