// Walks of a MOD song's flow, row by row, on a sequencer running over a copy of the play state:
// the one way durations, times of rows and the question whether a song ends are answered, so
// that they follow the very rules the song plays by.
#pragma once

#include <cstdint>

#include "play_state.h"
#include "row_record.h"
#include "song.h"
#include "song_rules.h"

// One pass from where the sequencer's state stands, handing visit() each row's position and the
// time at which it starts, until visit() says stop; returns the pass's whole time.
template <typename Sequencer>
std::uint64_t WalkPass(Sequencer& sequencer, const PlayState& state, const RowVisitor& visit)
{
    const std::uint32_t passes = state.m_nPasses;
    std::uint64_t total = 0;
    std::uint32_t order = 0, row = 0;
    while (sequencer.StepRowFlow(order, row) && state.m_nPasses == passes) {
        const std::uint64_t rowNanoseconds = sequencer.RowNanoseconds();
        if (!visit(order * SongData::kRowsPerPattern + row, total, rowNanoseconds))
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
