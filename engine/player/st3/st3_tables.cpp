#include "st3_tables.h"

namespace st3 {

namespace {

// A quarter of the sine, the rest by symmetry.
constexpr std::array<std::uint8_t, 16> kQuarterSine
    = {0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253};

std::int32_t Sine(std::uint8_t position)
{
    const std::uint8_t p = position & 63;
    const std::uint8_t q = p & 31;
    const std::int32_t magnitude = q == 16 ? 255 : q < 16 ? kQuarterSine[q] : kQuarterSine[32 - q];
    return p < 32 ? magnitude : -magnitude;
}

} // namespace

std::int32_t NotePeriod(std::uint32_t note, std::uint32_t c2speed)
{
    if (note == 0 || c2speed == 0)
        return 0;
    const std::uint32_t octave = (note - 1) / 12;
    const std::uint32_t semitone = (note - 1) % 12;
    // Scream Tracker's order of operations, the octave's shift before the scaling: the rounding
    // of high octaves is its own.
    const std::uint64_t period = std::uint64_t(kStandardC2Speed) * 16 * (kNotePeriods[semitone] >> octave) / c2speed;
    return std::int32_t(period > 0x7FFFFFFF ? 0x7FFFFFFF : period);
}

std::int32_t WaveValue(Wave wave, std::uint8_t position, std::uint32_t& randomState)
{
    const std::uint8_t p = position & 63;
    switch (wave) {
    case Wave::kSine:
        return Sine(p);
    case Wave::kRampDown:
        return 255 - p * 8;
    case Wave::kSquare:
        return p < 32 ? 255 : -255;
    case Wave::kRandom:
        randomState = randomState * 1103515245u + 12345u;
        return std::int32_t((randomState >> 16) & 511) - 256;
    }
    return 0;
}

} // namespace st3
