// FastTracker 2's tables: the periods of its notes in either frequency table, the waveforms of
// vibrato, tremolo and auto-vibrato, arpeggio's tick order, and a period's rate.
#pragma once

#include <array>
#include <cstdint>

namespace ft2 {

// Notes in 1/16 semitone: index = (note from C-0) x 16 + finetune / 8 + 16, so that a note's
// finetune -128..127 reaches from half a semitone below to just under half above.
inline constexpr std::uint32_t kNoteSteps = 16;
inline constexpr std::uint32_t kPeriodEntries = 12 * 10 * kNoteSteps + kNoteSteps;
inline constexpr std::uint32_t kNotes = 120; // C-0..B-9: a note + relative note must land here

std::uint16_t NotePeriod(bool linear, std::uint32_t index);
inline std::uint32_t FinetuneStep(std::int8_t finetune)
{
    return std::uint32_t((finetune >> 3) + 16);
}

// The rate at which a period steps through a sample, Hz x 65536; 0 for period 0.
std::uint64_t PeriodRate(bool linear, std::uint32_t period);

// Vibrato and tremolo's sine, a half wave of 32 steps, 0..255.
inline constexpr std::array<std::uint8_t, 32> kVibratoSine = {0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235,
    244, 250, 253, 255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97, 74, 49, 24};

// Arpeggio's part (0 the note, 1 the first offset, else the second) by the ticks left in the row.
// FastTracker 2 reads it by its down-counting timer, so the order depends on the speed; past 15
// it reads on into the bytes after its table, the vibrato sine's.
std::uint8_t ArpeggioPart(std::uint32_t ticksLeft);

// Auto-vibrato's sine, a whole wave of 256 steps, -64..64. FastTracker 2's starts downward, as
// its square wave does: the period falls, the pitch rises first.
std::int8_t AutoVibratoSine(std::uint8_t position);

}  // namespace ft2
