// ProTracker's constant tables: the periods of its notes for each finetune, the vibrato and
// tremolo wave, and the speeds of the funk repeat.
#pragma once

#include <cstdint>

#include "mod_format.h"

namespace protracker {

// The PAL Amiga's sound chip clock: a period p plays this many sample points a second over p.
constexpr std::uint32_t kPaulaClock = 3546895;

// The channels ProTracker itself plays: files of more come from other trackers.
constexpr std::uint32_t kProTrackerChannels = 4;

constexpr std::uint32_t kFinetunes = 16;
using modformat::kNotes;  // C-1 to B-3; finetune 0's row is the format's kNotePeriods
constexpr std::int32_t kMinPeriod = 113;  // B-3 at finetune 0: slides up stop here
constexpr std::int32_t kMaxPeriod = 856;  // C-1 at finetune 0

// kPeriods[finetune * kRowEntries + note], finetune 0..7 and then -8..-1 as 8..15. Each
// finetune's row holds one entry more than its notes, a 0 after B-3, as ProTracker's table does:
// its lookups stop there at the latest, and an arpeggio past B-3 reads it, or runs on into the
// next finetune's row. The entries after the last row stand for the memory after ProTracker's
// table, taken as zeros, as far as an arpeggio of 15 semitones from B-3 reads.
constexpr std::uint32_t kRowEntries = kNotes + 1;
constexpr std::uint32_t kMaxSemitones = 15;
constexpr std::uint32_t kPeriodEntries = kFinetunes * kRowEntries + kMaxSemitones;
extern const std::int16_t kPeriods[kPeriodEntries];

// Half a cycle of the vibrato and tremolo sine, 0..255.
extern const std::uint8_t kVibratoSine[32];

// EFx: how fast the funk repeat moves through the loop, by x.
extern const std::uint8_t kFunkSpeeds[16];

}  // namespace protracker
