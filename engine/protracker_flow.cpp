// ProTracker mode: where the song goes. Rows, jumps, breaks, pattern loops and delays, speed and
// tempo, and where a pass of the song ends.
#include "protracker_sequencer.h"

#include <utility>

using namespace modformat;

namespace {

// Rows read in one pass before it counts as ended: pattern loops inside pattern loops could
// otherwise play rows again for ever in ever new states of their counters.
constexpr std::uint32_t kPassRowLimit = 1u << 16;

constexpr std::uint64_t kNanosecondsPerTickAtTempo1 = 2500000000;  // a tick lasts 2.5 / tempo s

// A row and the state of the channels' loop counters, as one key; 0 when no loop is under way.
std::uint64_t LoopStateKey(const ProTrackerState& pt, std::uint32_t channels, std::uint32_t order, std::uint32_t row)
{
    bool looping = false;
    std::uint64_t key = 0xCBF29CE484222325ull;
    auto mix = [&key](std::uint64_t byte) { key = (key ^ byte) * 0x100000001B3ull; };
    mix(order);
    mix(row);
    for (std::uint32_t c = 0; c < channels; ++c) {
        looping = looping || pt.channels[c].nLoopCount != 0;
        mix(pt.channels[c].nLoopCount);
    }
    return looping ? key : 0;
}

}  // namespace

// ProTracker starts every song at 125 BPM and speed 6. The byte after the song length of a
// 15-sample (Soundtracker) file, 0x78 in most of them, is no tempo ProTracker reads: our reading
// leaves it unread, as it does the restart byte of the 31-sample kind.
PlayState ProTrackerSequencer::StartState(const SongData&) { return PlayState::AtSongStart(); }

std::uint32_t ProTrackerSequencer::SongLength(const SongData& song)
{
    // ProTracker plays the orders before the header's song length. Our reading of the lengths
    // no tracker writes: 0 plays the first order alone (ProTracker goes back to it after every
    // order), and anything past 128 plays all 128.
    const std::uint32_t length = song.m_nSongLengthByte;
    return length == 0 ? 1 : length > kOrderListBytes ? kOrderListBytes : length;
}

// Before a row is read: a pass ends where the order list has run out since the last row, where
// the row was played already in this pass, or after the first tick of a row holding F00.
// ProTracker stops the song on F00 once that tick has played, its notes started. Without looping
// the song ends there; with looping it goes on as ProTracker would, on to the next order or back
// to the first, with the speed and tempo it has; after F00, or an order naming a pattern the file
// lacks, it starts again from the first order, unless that row holds F00 too: such a song cannot
// go on.
bool ProTrackerSequencer::StartRow()
{
    PlayState& p = m_play;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint32_t order = m_pt.nSongPos, row = m_pt.nPatternPos;
        // A jump's order stands one before its target until the next order is taken; a row that
        // stops the song first (F00 beside B00) leaves it there, past the list: no pattern.
        const std::uint32_t pattern = order < kOrderListBytes ? m_song.m_DeclaredOrder[order] : kFilePatterns;
        const bool present = pattern < m_song.m_nPatternCount && m_song.m_pPatterns[pattern] != nullptr;
        const bool halted = std::exchange(m_pt.bHalted, false);
        bool stops = !present || halted;
        if (present && attempt > 0) {
            for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c) {
                const std::uint8_t* cell = m_song.CellAt(pattern, row, c);
                stops = stops || (CellEffect(cell) == kSpeedTempo && CellParam(cell) == 0);
            }
        }
        // A row read again in a loop is in a new state of the loop's counter: only the same row in
        // the same state is the song coming back on itself.
        const std::uint64_t loopKey = LoopStateKey(m_pt, m_song.m_nChannels, order, row);
        const bool again = m_pt.bWrapped || m_pt.nPassRows >= kPassRowLimit ||
                           (loopKey != 0 ? m_pt.looping.Seen(loopKey) : m_pt.played.Played(order, row));
        if (!stops && !again) {
            // Once no loop is under way, a cycle through the loops' states would have to come
            // through this state too, which the rows record catches: their record can go.
            if (loopKey != 0) {
                m_pt.looping.Visit(loopKey);
            } else {
                m_pt.played.Visit(order, row);
                m_pt.looping.Clear();
            }
            m_pt.nPassRows += 1;
            p.m_nOrder = order;
            p.m_nRow = row;
            p.m_nPattern = pattern;
            return true;
        }
        // The first row the song starts again from counts in the pass it ended; one it cannot
        // play either ends the song without a pass of its own.
        if (attempt == 0)
            p.m_nPasses += 1;
        m_pt.played.Clear();
        m_pt.looping.Clear();
        m_pt.bWrapped = false;
        m_pt.nPassRows = 0;
        if (!m_bLoop)
            break;
        if (stops) {
            m_pt.nSongPos = 0;
            m_pt.nPatternPos = 0;
        }
    }
    EndSong();
    return false;
}

void ProTrackerSequencer::EndSong()
{
    m_play.m_nPattern = kEnded;
}

// The row's jumps, breaks, loops, delays, speed, tempo and filter, channel by channel: of two
// channels setting the same thing, the later one wins.
void ProTrackerSequencer::ReadRowFlow()
{
    PlayState& p = m_play;
    for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c) {
        const Cell cell = DecodeCell(m_song.CellAt(p.m_nPattern, p.m_nRow, c));
        const std::uint32_t x = cell.param >> 4, y = cell.param & 15;
        switch (cell.effect) {
        case kPositionJump:
            // The order before the target, as a byte: the step to the next order lands on it.
            m_pt.nSongPos = (cell.param - 1u) & 0xFF;
            m_pt.nBreakRow = 0;
            m_pt.bOrderJump = true;
            break;
        case kPatternBreak: {
            // The row in decimal digits; past 63 it is row 0.
            const std::uint32_t row = x * 10 + y;
            m_pt.nBreakRow = row > 63 ? 0 : row;
            m_pt.bOrderJump = true;
            break;
        }
        case kSpeedTempo:
            // ProTracker loads a tempo into the timer for its next interrupt: this tick keeps
            // the tempo it started with.
            if (cell.param >= kFirstTempo) {
                m_pt.nNextTempo = cell.param;
            } else if (cell.param == 0) {
                m_pt.bHalted = true;
            } else {
                p.m_nSpeed = cell.param;
                m_pt.nCounter = 0;
            }
            break;
        case kExtended:
            if (x == kPatternLoop) {
                CheckJumpLoop(m_pt.channels[c], cell.param);
            } else if (x == kPatternDelay) {
                // A row being repeated takes no new delay; of two on one row the later counts.
                if (m_pt.nDelayLeft == 0)
                    m_pt.nDelay = y + 1;
            } else if (x == kFilter) {
                // The low bit drives the LED line: 0 lights it and filters.
                p.m_bLedFilter = (y & 1) == 0;
            }
            break;
        default:
            break;
        }
    }
}

// On the first tick of each repeat of a delayed row, the pattern loops act again: they count
// down on every repeat.
void ProTrackerSequencer::RepeatFlow()
{
    for (std::uint32_t c = 0; c < m_song.m_nChannels; ++c) {
        const std::uint8_t* cell = m_song.CellAt(m_play.m_nPattern, m_play.m_nRow, c);
        if (CellEffect(cell) == kExtended && (CellParam(cell) >> 4) == kPatternLoop)
            CheckJumpLoop(m_pt.channels[c], CellParam(cell));
    }
}

// E6x on tick 0: E60 marks the row the loop goes back to; E6x with x > 0 goes back there x
// times. Each channel keeps one mark and one count, the mark staying from pattern to pattern: two
// loops on one channel share the count, which can make them go round for ever in ProTracker.
void ProTrackerSequencer::CheckJumpLoop(ProTrackerChannel& ch, std::uint8_t param)
{
    const std::uint8_t y = param & 15;
    if (y == 0) {
        ch.nLoopRow = static_cast<std::uint8_t>(m_play.m_nRow);
        return;
    }
    if (ch.nLoopCount == 0)
        ch.nLoopCount = y;
    else if (--ch.nLoopCount == 0)
        return;
    m_pt.nBreakRow = ch.nLoopRow;
    m_pt.bLoopJump = true;
}

// After the first tick of a row or of a repeat: on to the next row, or back to this one while
// the row has repeats to play, or to where a pattern loop goes; past the last row, to the next
// order.
void ProTrackerSequencer::AdvanceRow()
{
    m_pt.nPatternPos += 1;
    if (m_pt.nDelay != 0) {
        m_pt.nDelayLeft = m_pt.nDelay;
        m_pt.nDelay = 0;
    }
    if (m_pt.nDelayLeft != 0 && --m_pt.nDelayLeft != 0)
        m_pt.nPatternPos -= 1;
    if (m_pt.bLoopJump) {
        m_pt.bLoopJump = false;
        m_pt.nPatternPos = m_pt.nBreakRow;
        m_pt.nBreakRow = 0;
    }
    if (m_pt.nPatternPos >= kRowsPerPattern)
        NextPosition();
}

// The next order, from the row a break asked for (0 otherwise). Past the song's last order
// ProTracker goes back to the first: the order list has run out.
void ProTrackerSequencer::NextPosition()
{
    m_pt.nPatternPos = m_pt.nBreakRow;
    m_pt.nBreakRow = 0;
    m_pt.bOrderJump = false;
    m_pt.nSongPos = (m_pt.nSongPos + 1) & 127;
    if (m_pt.nSongPos >= m_nSongLength) {
        m_pt.nSongPos = 0;
        m_pt.bWrapped = true;
    }
}

bool ProTrackerSequencer::StepRowFlow(std::uint32_t& order, std::uint32_t& row)
{
    if (!StartRow())
        return false;
    order = m_play.m_nOrder;
    row = m_play.m_nRow;
    m_pt.nCounter = 0;
    m_nFirstTickTempo = m_play.m_nTempo;
    ReadRowFlow();
    TakeNextTempo();
    if (m_pt.bHalted) {
        m_nRowTicks = 1;
        m_pt.nDelay = 0;
        return true;
    }
    m_nRowTicks = m_play.m_nSpeed;
    AdvanceRow();
    if (m_pt.bOrderJump)
        NextPosition();
    while (m_pt.nDelayLeft != 0) {
        RepeatFlow();
        m_nRowTicks += m_play.m_nSpeed;
        AdvanceRow();
        if (m_pt.bOrderJump)
            NextPosition();
    }
    return true;
}

void ProTrackerSequencer::TakeNextTempo()
{
    if (m_pt.nNextTempo != 0)
        m_play.m_nTempo = std::exchange(m_pt.nNextTempo, 0u);
}

std::uint64_t ProTrackerSequencer::RowNanoseconds() const
{
    // Each tick rounded down on its own, as the ticks add up one by one; the first at the tempo
    // the row started with.
    return kNanosecondsPerTickAtTempo1 / m_nFirstTickTempo +
           std::uint64_t(m_nRowTicks - 1) * (kNanosecondsPerTickAtTempo1 / m_play.m_nTempo);
}

void ProTrackerSequencer::SetPosition(PlayState& state, const SongData& song, std::uint32_t rate,
                                      std::uint32_t position)
{
    std::uint32_t order = position >> 6;
    const std::uint32_t row = position & 63;
    if (order > kOrderListBytes - 1)
        order = 0;

    // The song's own way there, for the speed, tempo, filter and pattern loops it has when it
    // first reaches the row; a row the song never reaches keeps what is playing.
    PlayState walk = StartState(song);
    ProTrackerSequencer sequencer(song, nullptr, rate, false, walk);
    bool reached = false;
    for (;;) {
        if (walk.m_Pt.nSongPos == order && walk.m_Pt.nPatternPos == row && walk.m_Pt.nDelayLeft == 0 &&
            !walk.m_Pt.bWrapped) {
            reached = true;
            break;
        }
        std::uint32_t o = 0, r = 0;
        if (!sequencer.StepRowFlow(o, r))
            break;
    }
    if (reached) {
        state.m_nSpeed = walk.m_nSpeed;
        state.m_nTempo = walk.m_nTempo;
        state.m_bLedFilter = walk.m_bLedFilter;
        for (std::uint32_t c = 0; c < kMaxChannels; ++c) {
            state.m_Pt.channels[c].nLoopRow = walk.m_Pt.channels[c].nLoopRow;
            state.m_Pt.channels[c].nLoopCount = walk.m_Pt.channels[c].nLoopCount;
        }
    }

    ProTrackerState& pt = state.m_Pt;
    pt.nSongPos = order;
    pt.nPatternPos = row;
    pt.nCounter = state.m_nSpeed - 1;  // the next tick reads the row
    pt.nRowTick = 0;
    pt.nDelay = pt.nDelayLeft = 0;
    pt.nBreakRow = 0;
    pt.bLoopJump = pt.bOrderJump = pt.bWrapped = pt.bHalted = false;
    pt.nNextTempo = 0;
    pt.nPassRows = 0;
    pt.played.Clear();
    pt.looping.Clear();
    state.m_nOrder = order;
    state.m_nNextOrder = order;
    state.m_nRow = row;
    const std::uint32_t pattern = song.m_DeclaredOrder[order];
    state.m_nPattern = order < SongLength(song) && pattern < song.m_nPatternCount ? pattern : kEnded;
    state.m_nTickFrames = 0;
}

