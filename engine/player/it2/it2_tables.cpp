/*
 * Turns pitch distances into frequency multipliers and wave positions into signed levels, from two
 * tables filled at static initialisation and only read afterwards. Note frequencies go through the
 * same octave-and-remainder stepping as any other pitch change, so both truncate alike.
 */
#include "it2_tables.h"

#include <cmath>

namespace it2 {

namespace {

// Worked out once at start-up, before anything plays: no first use in the audio path pays for it.
std::array<std::uint32_t, kUnitsPerOctave> MakeOctaveSteps()
{
    std::array<std::uint32_t, kUnitsPerOctave> t{};
    for (std::int32_t i = 0; i < kUnitsPerOctave; ++i)
        t[std::size_t(i)] = std::uint32_t(std::lround(65536.0 * std::exp2(double(i) / kUnitsPerOctave)));
    return t;
}

std::array<std::int8_t, kWavePoints> MakeSine()
{
    std::array<std::int8_t, kWavePoints> t{};
    for (std::uint32_t i = 0; i < kWavePoints; ++i)
        t[i] = std::int8_t(std::lround(64.0 * std::sin(2.0 * M_PI * i / kWavePoints)));
    return t;
}

// 2^(i/768) x 65536 for one octave: the rest is a shift.
const std::array<std::uint32_t, kUnitsPerOctave> kOctaveSteps = MakeOctaveSteps();
const std::array<std::int8_t, kWavePoints> kSine = MakeSine();

}  // namespace

std::uint64_t StepFrequency(std::uint64_t frequency, std::int32_t units)
{
    // Rounds toward minus infinity so the remainder stays a valid index: -1 unit gives octave -1
    // and rest 767.
    std::int32_t octaves = units >= 0 ? units / kUnitsPerOctave : -((-units + kUnitsPerOctave - 1) / kUnitsPerOctave);
    const std::int32_t rest = units - octaves * kUnitsPerOctave;
    // Table entries stay below 2^17, so the product fits 64 bits while the frequency is under
    // 2^47.
    std::uint64_t f = frequency * kOctaveSteps[std::size_t(rest)] >> 16;
    // Capping the octaves keeps the shift count below the type's width.
    if (octaves >= 0)
        return octaves > 20 ? f << 20 : f << octaves;
    return -octaves > 40 ? 0 : f >> -octaves;
}

std::uint64_t NoteFrequency(std::uint32_t c5Speed, std::int32_t note)
{
    return StepFrequency(std::uint64_t(c5Speed) << 16, (note - 61) * kUnitsPerSemitone);
}

std::int32_t WaveAt(Wave wave, std::uint8_t position)
{
    switch (wave) {
    case Wave::kSine:
        return kSine[position];
    case Wave::kRampDown:
        // Falls from 64 at position 0 through 0 at 127 to -64 at 255.
        return 64 - (position + 1) / 2;
    case Wave::kSquare:
        // One-sided: the second half rests at 0, not -64.
        return position < 128 ? 64 : 0;
    case Wave::kRandom:
        break;
    }
    return 0;
}

}  // namespace it2
