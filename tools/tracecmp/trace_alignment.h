// Sets two traces of one song side by side, tick by tick. Ticks pair in time order; where the
// two stop telling the same place in the song (order, row, tick) - a tick one player plays and
// the other does not, a row of other length, a song that ends early - the alignment skips the
// fewest ticks on either side that bring them back in step, so one stray tick costs one tick
// and not the rest of the song.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tick_trace.h"

namespace tracecmp {

// One step of the alignment: a tick of each trace, or of only one of them.
struct AlignedTick {
    std::optional<std::size_t> ours;
    std::optional<std::size_t> theirs;

    bool operator==(const AlignedTick&) const = default;
};

struct AlignmentOptions {
    // How far ahead, in ticks on either side, to look for the place where the two agree again.
    std::size_t window = 1024;
    // How many ticks in a row must agree (or reach the end of a trace) to count as back in
    // step, so that a place that merely happens to repeat, in a pattern loop, is not taken.
    std::size_t confirm = 3;
};

// Every tick of both traces appears once, in order. Where no way back into step lies within
// the window, the ticks pair by time until one is found.
std::vector<AlignedTick> AlignTraces(const Trace& ours, const Trace& theirs, const AlignmentOptions& options = {});

}  // namespace tracecmp
