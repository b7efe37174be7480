// The checks a plan can ask for (fuzzplan::Check), each spending its share of the budget. The
// first two play the module the input was first loaded as, the first pass before the script;
// the comparisons load two copies, which the second takes over from the first where it can.
#pragma once

#include <memory>
#include <optional>

#include "fuzz_trial.h"

namespace checks {

// Two copies of the file, loaded with the same options and in the same state since.
struct Twins {
    std::unique_ptr<CModuleFile> first, second;
};

// Plays the module while the position is thrown around the way the window and the command line
// throw it: extreme seeks, pattern jumps, duration walks, buffers of odd sizes, ticks run
// without rendering, channels muted and levels metered on and off mid-song.
void PlayScript(fuzztrial::Trial& s, CModuleFile& m, fuzztrial::Share share);

// Two copies, one rendered in the player's buffers and one in pieces of random size, seeking to
// the same places at the same frames, must give the same bytes; the second also meters levels
// where the first does not (or the reverse), watches its ticks, takes its mask after loading,
// and switches the vector instructions on and off between calls. The first copy is the one
// given, if one is, loaded with the plan's options and not played yet. Gives back the two
// copies when they end in the same state, still playing.
std::optional<Twins> CompareCuts(fuzztrial::Trial& s, fuzztrial::Share share, std::unique_ptr<CModuleFile> unplayed);

// A copy with channels muted keeps every channel's state, the muted ones' included, exactly as
// a copy that hears them all; with every channel muted it is silent. Plays on from the twins
// given, else from two copies of its own (the unplayed one given, if any, among them).
void CompareMuted(fuzztrial::Trial& s, fuzztrial::Share share, std::optional<Twins> twins,
                  std::unique_ptr<CModuleFile> unplayed);

// A freshly loaded song, tick by tick without rendering: its first pass lasts its duration, it
// ends only if the song says it ends, and it never ends while looping.
void WalkFirstPass(fuzztrial::Trial& s, CModuleFile& m, fuzztrial::Share share);

}  // namespace checks
