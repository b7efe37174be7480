// XM files built in code, played through the shared trace runner: the helpers the XM tests
// share (a start from a builder, one channel's column over a run, a tone that sounds on).
#pragma once

#include <cstdint>
#include <vector>

#include "trace_runner.h"
#include "xm_builder.h"

namespace xmtest {

inline tracetest::Run Start(const xmbuild::XmBuilder& xm, bool loop = false)
{
    return tracetest::Start(xm.Bytes(), loop);
}

// One channel's column over a run of ticks.
inline std::vector<std::uint32_t> Hz(const std::vector<tracetest::Tick>& ticks, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const tracetest::Tick& t : ticks)
        out.push_back(t.channels[channel].hz);
    return out;
}

inline std::vector<std::uint32_t> Volumes(const std::vector<tracetest::Tick>& ticks, std::uint32_t channel = 0)
{
    std::vector<std::uint32_t> out;
    for (const tracetest::Tick& t : ticks)
        out.push_back(t.channels[channel].volume);
    return out;
}

// A looped square wave as an instrument's only sample: it sounds for as long as a test runs.
inline xmbuild::Instrument Tone(std::int8_t relativeNote = 0, std::int8_t finetune = 0, std::uint8_t volume = 64)
{
    xmbuild::Sample s = xmbuild::Sample::Square(64, 16);
    s.relativeNote = relativeNote;
    s.finetune = finetune;
    s.volume = volume;
    return xmbuild::Instrument::Of(s);
}

}  // namespace xmtest
