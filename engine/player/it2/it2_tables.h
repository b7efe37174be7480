// Impulse Tracker's tables: the waveforms of vibrato, tremolo, panbrello and the sample's own
// vibrato, pitch steps as multipliers, and the volume column's portamento speeds.
#pragma once

#include <array>
#include <cstdint>

namespace it2 {

// Pitch is stepped in 1/768 octave (1/64 semitone), the unit of the finest slide.
inline constexpr std::int32_t kUnitsPerOctave = 768;
inline constexpr std::int32_t kUnitsPerSemitone = 64;

// Multiplies a frequency (Hz x 65536) by 2^(units/768), truncating as integer steps do.
std::uint64_t StepFrequency(std::uint64_t frequency, std::int32_t units);
// 2^((note - 61) / 12) x c5 speed: the frequency (Hz x 65536) of a note 1..120 (C-5 = 61).
std::uint64_t NoteFrequency(std::uint32_t c5Speed, std::int32_t note);

enum class Wave : std::uint8_t { kSine, kRampDown, kSquare, kRandom };
inline constexpr std::uint32_t kWavePoints = 256;
// -64..64 at position 0..255; kRandom is the player's, not a table's.
std::int32_t WaveAt(Wave wave, std::uint8_t position);

// The volume column's gx: the portamento speed each x stands for.
inline constexpr std::array<std::uint8_t, 10> kVolumePortamento = {0, 1, 4, 8, 16, 32, 64, 96, 128, 255};

}  // namespace it2
