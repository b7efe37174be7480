#include "checks.h"
#include "module_promises.h"

using fuzztrial::Trial;
using fuzztrial::Share;
using promises::Require;

namespace checks {

namespace {

// A tick's share of the song's duration: 2.5 / tempo seconds, in whole milliseconds, as the
// classic duration counts it.
std::uint64_t TickMs(std::uint32_t tempo)
{
    return 5000 / (2 * tempo);
}

}  // namespace

void WalkFirstPass(Trial& s, CModuleFile& m, Share share)
{
    // A song end of a number of passes plays on across the song's end as looping does.
    const bool restarts = m.m_bLoop != 0 && m.m_Order[0] < CModuleFile::kEndMarker;

    std::uint64_t playedMs = 0;
    bool passDone = false;
    for (std::uint32_t t = 0; t < share.ticks; ++t) {
        m.ProcessTick();
        promises::CheckVoices(m);
        if (m.m_nPasses == 0)
            playedMs += TickMs(m.m_nTempo);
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
        Require(playedMs == s.DurationMs(m), "the first pass lasts the song's duration");
}

}  // namespace checks
