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
constexpr std::int32_t kMinPeriod = 113;  // B-3 at finetune 0: slides stop here
constexpr std::int32_t kMaxPeriod = 856;  // C-1 at finetune 0

// kPeriods[finetune * 36 + note], finetune 0..7 and then -8..-1 as 8..15. ProTracker's lookups
// run past the end of a finetune's row into the next one, so the rows are one array; the few
// entries after the last row stand for the memory after ProTracker's table, taken as zeros.
constexpr std::uint32_t kPeriodEntries = kFinetunes * kNotes + 2;
extern const std::int16_t kPeriods[kPeriodEntries];

// Half a cycle of the vibrato and tremolo sine, 0..255.
extern const std::uint8_t kVibratoSine[32];

// EFx: how fast the funk repeat moves through the loop, by x.
extern const std::uint8_t kFunkSpeeds[16];

}  // namespace protracker
