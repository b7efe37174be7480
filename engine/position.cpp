// Places and time in the song as a whole: its length in orders and its duration, and the times
// of its rows. Each is answered by a walk of the first pass by the song's own rules, on a copy.
#include <algorithm>

#include "module_file.h"

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;
constexpr std::uint64_t kNanosecondsPerMs = 1000000;

}  // namespace

std::uint32_t SongData::GetSongLength() const
{
    for (std::uint32_t i = 0; i < kFileOrders; ++i) {
        if (m_Order[i] >= kEndMarker)
            return i;
    }
    return kFileOrders;
}

// The first pass from the start of the song, by the rules it plays by.
std::uint64_t WalkRows(const CModuleFile& module, const RowVisitor& visit)
{
    return module.m_pRules->WalkFirstPass(module, visit);
}

namespace {

std::uint64_t FirstPassNanoseconds(const CModuleFile& module)
{
    if (module.m_nLoadState != kLoadComplete)
        return 0;
    return WalkRows(module, [](SongPosition, std::uint64_t, std::uint64_t) { return true; });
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
    WalkRows(*this, [&](SongPosition, std::uint64_t, std::uint64_t) { return ++rows < most; });
    return std::min(rows, most);
}

bool CModuleFile::SongEndsFrom(SongPosition position) const
{
    if (m_nLoadState != kLoadComplete)
        return true;
    return m_pRules->EndsFrom(*this, position);
}

OrderPass CModuleFile::PassFrom(std::uint32_t order) const
{
    OrderPass pass;
    if (m_nLoadState != kLoadComplete)
        return pass;
    pass.orders.assign(std::max<std::uint32_t>(GetSongLength(), order + 1), false);
    const auto visit = [&pass](SongPosition position, std::uint64_t, std::uint64_t) {
        const std::uint32_t played = position / kRowsPerPattern;
        if (played < pass.orders.size())
            pass.orders[played] = true;
        return true;
    };
    // Order 0 walks exactly as the first pass does, so that the first song is the song's own.
    pass.nanoseconds = order == 0 ? WalkRows(*this, visit) : m_pRules->WalkPassFrom(*this, order, visit);
    return pass;
}

std::vector<Subsong> CModuleFile::GetSubsongs() const
{
    if (m_nLoadState != kLoadComplete)
        return {Subsong{}};
    return FindSubsongs(std::max<std::uint32_t>(GetSongLength(), 1),
                        [this](std::uint32_t order) { return PassFrom(order); });
}

SongPosition CModuleFile::PositionAtTimeMs(std::uint64_t ms) const
{
    if (m_nLoadState != kLoadComplete)
        return 0;
    const std::uint64_t target = ms * kNanosecondsPerMs;
    SongPosition found = 0;
    WalkRows(*this, [&](SongPosition position, std::uint64_t start, std::uint64_t length) {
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
    const std::uint64_t total = WalkRows(*this, [&](SongPosition row, std::uint64_t start, std::uint64_t) {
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
