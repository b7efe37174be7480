// The checks a plan can ask for (fuzzplan::Check), each spending its share of the budget. The
// first two play the module the input was first loaded as, the first pass before the script;
// the comparisons load copies of their own.
#pragma once

#include "fuzz_trial.h"

namespace checks {

// Plays the module while the position is thrown around the way the window and the command line
// throw it: extreme seeks, pattern jumps, duration walks, buffers of odd sizes, ticks run
// without rendering, channels muted and levels metered on and off mid-song.
void PlayScript(fuzztrial::Trial& s, CModuleFile& m, fuzztrial::Share share);

// Two copies, one rendered in the player's buffers and one in pieces of random size, seeking to
// the same places at the same frames, must give the same bytes; the second also meters levels
// where the first does not (or the reverse), watches its ticks, takes its mask after loading,
// and switches the vector instructions on and off between calls.
void CompareCuts(fuzztrial::Trial& s, fuzztrial::Share share);

// A copy with channels muted keeps every channel's state, the muted ones' included, exactly as
// a copy that hears them all; with every channel muted it is silent.
void CompareMuted(fuzztrial::Trial& s, fuzztrial::Share share);

// A freshly loaded song, tick by tick without rendering: its first pass lasts its duration, it
// ends only if the song says it ends, and it never ends while looping.
void WalkFirstPass(fuzztrial::Trial& s, CModuleFile& m, fuzztrial::Share share);

}  // namespace checks
