// Places and time in the song as a whole: its length in orders, positioning, and its duration.
// Duration and the question whether a song ends are answered by running the sequencer itself on
// a copy of the play state, so that they follow the very rules the song plays by.
#include <algorithm>

#include "classic_sequencer.h"
#include "module_file.h"
#include "protracker_sequencer.h"
#include "row_record.h"

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;
constexpr std::uint64_t kNanosecondsPerMs = 1000000;

// Walks one pass from where the sequencer's state stands, row by row, handing visit() each row's
// place and the time at which it starts, until visit() says stop; returns the pass's whole time.
template <typename Sequencer, typename Visit>
std::uint64_t WalkPass(Sequencer& sequencer, const PlayState& state, Visit visit)
{
    const std::uint32_t passes = state.m_nPasses;
    std::uint64_t total = 0;
    std::uint32_t order = 0, row = 0;
    while (sequencer.StepRowFlow(order, row) && state.m_nPasses == passes) {
        const std::uint64_t rowNanoseconds = sequencer.RowNanoseconds();
        if (!visit(order * CModuleFile::kRowsPerPattern + row, total, rowNanoseconds))
            break;
        total += rowNanoseconds;
    }
    return total;
}

// Whether the song, without looping, reaches its end from where the state stands, rather than
// coming back to a row it has played.
template <typename Sequencer>
bool ReachesEnd(Sequencer& sequencer)
{
    RowRecord played;
    std::uint32_t order = 0, row = 0;
    while (sequencer.StepRowFlow(order, row)) {
        if (played.Visit(order, row))
            return false;
    }
    return true;
}

}  // namespace

std::uint32_t SongData::GetSongLength() const
{
    for (std::uint32_t i = 0; i < kFileOrders; ++i) {
        if (m_Order[i] >= kEndMarker)
            return i;
    }
    return kFileOrders;
}

namespace {

// WalkPass over the first pass from the start of the song, by the module's playback mode.
template <typename Visit>
std::uint64_t WalkFirstPass(const CModuleFile& module, Visit visit)
{
    if (module.IsProTracker()) {
        PlayState walk = ProTrackerSequencer::StartState(module);
        ProTrackerSequencer sequencer(module, nullptr, module.m_nRate, false, walk);
        return WalkPass(sequencer, walk, visit);
    }
    PlayState walk = PlayState::AtSongStart();
    ClassicSequencer sequencer(module, module.m_nRate, false, walk);
    return WalkPass(sequencer, walk, visit);
}

// One pass from the start of the song, in the module's playback mode.
std::uint64_t FirstPassNanoseconds(const CModuleFile& module)
{
    if (module.m_nLoadState != kLoadComplete)
        return 0;
    return WalkFirstPass(module, [](SongPosition, std::uint64_t, std::uint64_t) { return true; });
}

}  // namespace

std::uint64_t CModuleFile::GetSongDurationMs() const
{
    return FirstPassNanoseconds(*this) / kNanosecondsPerMs;
}

std::uint64_t CModuleFile::GetPlayingTimeMs() const
{
    const SongEnd& end = m_Options.end;
    const std::uint64_t pass = GetSongDurationMs();
    return end.passes == 0 ? pass : pass * end.passes + end.fadeMilliseconds;
}

std::uint64_t CModuleFile::ShownTimeMs(std::uint64_t playedMs, std::uint64_t playingMs) const
{
    if (m_bLoop && m_Options.end.passes == 0)
        return playingMs > 0 ? playedMs % playingMs : 0;
    return std::min(playedMs, playingMs);
}

std::uint32_t CModuleFile::GetSongDuration() const
{
    const std::uint64_t total = FirstPassNanoseconds(*this);
    return static_cast<std::uint32_t>((total + kNanosecondsPerSecond / 2) / kNanosecondsPerSecond);
}

std::uint32_t CModuleFile::FirstPassRows(std::uint32_t most) const
{
    if (m_nLoadState != kLoadComplete)
        return 0;
    std::uint32_t rows = 0;
    WalkFirstPass(*this, [&](SongPosition, std::uint64_t, std::uint64_t) { return ++rows < most; });
    return std::min(rows, most);
}

bool CModuleFile::SongEndsFrom(SongPosition position) const
{
    if (m_nLoadState != kLoadComplete)
        return true;
    // Without looping a ProTracker song ends where it comes back to a row it has played: every
    // pass ends, whatever its jumps.
    if (IsProTracker())
        return true;
    PlayState walk = PlayState::AtSongStart();
    ClassicSequencer::SetPosition(walk, *this, position);
    ClassicSequencer sequencer(*this, m_nRate, false, walk);
    return ReachesEnd(sequencer);
}

SongPosition CModuleFile::PositionAtTimeMs(std::uint64_t ms) const
{
    if (m_nLoadState != kLoadComplete)
        return 0;
    const std::uint64_t target = ms * kNanosecondsPerMs;
    SongPosition found = 0;
    WalkFirstPass(*this, [&](SongPosition position, std::uint64_t start, std::uint64_t length) {
        found = position;
        return start + length <= target;
    });
    return found;
}

std::uint64_t CModuleFile::TimeAtPositionMs(SongPosition position) const
{
    if (m_nLoadState != kLoadComplete)
        return 0;
    std::uint64_t at = 0;
    bool reached = false;
    const std::uint64_t total = WalkFirstPass(*this, [&](SongPosition row, std::uint64_t start, std::uint64_t) {
        reached = row >= position;
        at = start;
        return !reached;
    });
    if (!reached)
        return total / kNanosecondsPerMs;
    // The first whole millisecond of the row, so that the row playing then is this row and a
    // seek to the time given lands on it again. ProTracker's ticks are not whole milliseconds;
    // rounding down would name a moment of the row before. Every row lasts at least a tick
    // (about 10 ms at the fastest tempo), so the millisecond rounded up is still inside it.
    return (at + kNanosecondsPerMs - 1) / kNanosecondsPerMs;
}
