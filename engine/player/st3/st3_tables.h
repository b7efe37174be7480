// Scream Tracker 3's numbers: the note periods, the waveforms of vibrato and tremolo, the
// finetunes of S2x, the volume changes of retrigger, and the limits of the period.
#pragma once

#include <array>
#include <cstdint>

namespace st3 {

// Periods in Scream Tracker's units (four times the Amiga's): a sample at its C2SPD plays at
// 14,317,056 / period Hz, and C-4 of an 8363 Hz sample has period 1712.
inline constexpr std::uint32_t kPeriodClock = 14317056;
inline constexpr std::uint32_t kStandardC2Speed = 8363;
inline constexpr std::array<std::uint32_t, 12> kNotePeriods
    = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};

// The period of a note (1..120, C-0..B-9) for a sample of this C2SPD; 0 when it has none.
std::int32_t NotePeriod(std::uint32_t note, std::uint32_t c2speed);

// Slides keep the period inside these; with the Amiga limits flag, inside the Amiga's three
// octaves (periods 113..856 there, four times that here).
inline constexpr std::int32_t kMinPeriod = 64;
inline constexpr std::int32_t kMaxPeriod = 32767;
inline constexpr std::int32_t kAmigaMinPeriod = 113 * 4;
inline constexpr std::int32_t kAmigaMaxPeriod = 856 * 4;

// Vibrato and tremolo: 64 steps a cycle, peak 255. S3x/S4x pick one: sine, ramp down, square,
// random.
enum class Wave : std::uint8_t { kSine, kRampDown, kSquare, kRandom };
inline constexpr std::uint8_t kWaveKept = 4; // the position is not reset by a new note
std::int32_t WaveValue(Wave wave, std::uint8_t position, std::uint32_t& randomState);

// Txx below this Scream Tracker 3.21 ignores; a song's initial tempo too.
inline constexpr std::uint32_t kMinTempo = 33;

// S2x: the C2SPD that each finetune stands for.
inline constexpr std::array<std::uint32_t, 16> kFinetuneC2Speed
    = {7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280, 8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757};

// Qxy: what each x does to the volume at a retrigger.
enum class RetrigChange : std::uint8_t { kAdd, kTwoThirds, kHalf, kThreeHalves, kDouble };
struct RetrigStep {
    RetrigChange change;
    std::int8_t amount; // for kAdd
};
inline constexpr std::array<RetrigStep, 16> kRetrigSteps = {{
    {RetrigChange::kAdd, 0},
    {RetrigChange::kAdd, -1},
    {RetrigChange::kAdd, -2},
    {RetrigChange::kAdd, -4},
    {RetrigChange::kAdd, -8},
    {RetrigChange::kAdd, -16},
    {RetrigChange::kTwoThirds, 0},
    {RetrigChange::kHalf, 0},
    {RetrigChange::kAdd, 0},
    {RetrigChange::kAdd, 1},
    {RetrigChange::kAdd, 2},
    {RetrigChange::kAdd, 4},
    {RetrigChange::kAdd, 8},
    {RetrigChange::kAdd, 16},
    {RetrigChange::kThreeHalves, 0},
    {RetrigChange::kDouble, 0},
}};

} // namespace st3
