// A song that plays one pure tone, for measuring what the mixer does to it: channel 1 holds a
// looping sine sample for the whole pattern (64 rows at speed 6, about 7.7 seconds), the other
// channels are silent.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "module_builder.h"

namespace tone {

struct ToneSongSpec {
    std::uint32_t points = 32;     // sample length, the whole loop
    std::uint32_t cycles = 1;      // sine cycles in it
    std::uint16_t period = 428;    // the note's period
    std::int8_t amplitude = 120;
    // An E0x on row 0 (x = 0 lights the LED filter, 1 puts it out); none: the song leaves it.
    std::optional<std::uint8_t> filter;
};

inline modbuild::ModuleBuilder ToneSong(const ToneSongSpec& spec)
{
    modbuild::ModuleBuilder m(4);
    modbuild::Sample sine;
    sine.name = "sine";
    for (std::uint32_t i = 0; i < spec.points; ++i) {
        const double x = 2.0 * std::numbers::pi * double(spec.cycles) * double(i) / double(spec.points);
        sine.data.push_back(static_cast<std::int8_t>(std::lround(spec.amplitude * std::sin(x))));
    }
    sine.Loop(0, spec.points);
    const int sample = m.AddSample(sine);
    m.SetCell(0, 0, 0, modbuild::Note(spec.period, std::uint8_t(sample)));
    if (spec.filter)
        m.SetCell(0, 0, 1, modbuild::Fx(modformat::kExtended, std::uint8_t(modformat::kFilter << 4 | (*spec.filter & 0x0F))));
    m.SetOrders({0});
    return m;
}

}  // namespace tone
