#include "ft2_tables.h"

#include <cmath>

namespace ft2 {

namespace {

// The Amiga's periods of octave 0 in steps of 1/16 semitone from the finetune below C-0. A
// whole semitone is ProTracker's period times 32, as FastTracker 2 keeps it; the steps between
// follow the equal-tempered curve.
struct AmigaTable {
    std::array<std::uint16_t, kPeriodEntries> periods{};
    AmigaTable()
    {
        static constexpr std::array<std::uint16_t, 13> kSemitones
            = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428};
        for (std::uint32_t i = 0; i < kPeriodEntries; ++i) {
            const std::int32_t steps = std::int32_t(i) - std::int32_t(kNoteSteps); // from C-0
            const std::int32_t octave = steps >= 0 ? steps / 192 : -1;
            const std::int32_t within = steps - octave * 192;
            const std::int32_t semitone = within / 16;
            const double base = 32.0 * kSemitones[semitone] * std::exp2(-(within % 16) / 192.0);
            const double period = octave >= 0 ? base / double(1 << octave) : base * 2.0;
            periods[i] = std::uint16_t(std::lround(period));
        }
    }
};

// 8363 Hz x 2^(step/768) x 2^24, the rate of the linear table's periods in one octave.
struct LinearRates {
    std::array<std::uint64_t, 768> rates{};
    LinearRates()
    {
        for (std::uint32_t i = 0; i < rates.size(); ++i)
            rates[i] = std::uint64_t(std::llround(8363.0 * std::exp2(i / 768.0) * double(1 << 24)));
    }
};

struct AutoVibratoTable {
    std::array<std::int8_t, 256> values{};
    AutoVibratoTable()
    {
        for (std::uint32_t i = 0; i < values.size(); ++i)
            values[i] = std::int8_t(std::lround(-64.0 * std::sin(i * 2.0 * 3.14159265358979323846 / 256.0)));
    }
};

const AmigaTable& Amiga()
{
    static const AmigaTable table;
    return table;
}

const LinearRates& Linear()
{
    static const LinearRates table;
    return table;
}

}  // namespace

std::uint16_t NotePeriod(bool linear, std::uint32_t index)
{
    if (index >= kPeriodEntries)
        return 0;
    // Linear: 7680 for C-0 at finetune 0, 64 a semitone lower for each note above.
    return linear ? std::uint16_t(7744 - index * 4) : Amiga().periods[index];
}

std::uint64_t PeriodRate(bool linear, std::uint32_t period)
{
    if (period == 0)
        return 0;
    if (!linear)
        return (std::uint64_t(8363) * 1712 << 16) / period;
    // FastTracker 2 works the inverse period out in 16 bits and shifts by the octave with the
    // processor's five-bit count, so a period slid past the table's bottom wraps into odd rates.
    const std::uint32_t inverse = (9216 - period) & 0xFFFF;
    const std::uint32_t octave = inverse / 768;
    const std::uint32_t shift = (14 - octave) & 31;
    // rate x 2^24 >> (14 - octave) is the rate x 2^(10 + octave); x 65536 wants 2^(octave - 6).
    return Linear().rates[inverse % 768] >> shift;
}

std::uint8_t ArpeggioPart(std::uint32_t ticksLeft)
{
    if (ticksLeft < 16)
        return std::uint8_t(ticksLeft % 3);
    const std::uint8_t spilled = kVibratoSine[(ticksLeft - 16) & 31];
    return spilled == 0 ? 0 : spilled == 1 ? 1 : 2;
}

std::int8_t AutoVibratoSine(std::uint8_t position)
{
    static const AutoVibratoTable table;
    return table.values[position];
}

}  // namespace ft2
