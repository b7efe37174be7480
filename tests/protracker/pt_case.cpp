#include "pt_case.h"

#include <algorithm>
#include <cstdlib>

namespace ptcases {

namespace {

using modbuild::ModuleBuilder;
using modbuild::Sample;
using tracecmp::Tick;
using tracecmp::Trace;

constexpr std::uint8_t kSpeedEffect = 0xF;
constexpr int kDefaultSpeed = 6;

Sample Looped(const char* name, std::uint8_t volume, std::uint8_t finetune = 0)
{
    Sample s = Sample::Square(name, 2000, 32).Loop(0, 2000);
    s.volume = volume;
    s.finetune = finetune;
    return s;
}

ModuleBuilder WithSamples(unsigned channels, std::uint8_t finetune = 0)
{
    ModuleBuilder m(channels);
    m.AddSample(Looped("full", 64));
    m.AddSample(Looped("half", 32));
    m.AddSample(Sample::Square("shot", 64, 8));
    Sample empty;
    empty.name = "empty";
    empty.volume = 40;
    m.AddSample(empty);
    m.AddSample(Looped("tuned up", 64, 0x1));
    m.AddSample(Looped("tuned down", 64, 0xF));
    m.AddSample(Looped("tuned", 64, finetune));
    return m;
}

int At(const std::vector<int>& values, int tick)
{
    return values.size() == 1 ? values[0] : values.at(std::size_t(tick));
}

std::string Place(const Tick& t)
{
    return std::to_string(t.order) + ":" + std::to_string(t.row) + ":" + std::to_string(t.tick);
}

// The trace's lines from `first`, a few of them, for the message of a mismatch.
std::string Around(const Trace& trace, std::size_t at)
{
    std::string text;
    const std::size_t first = at > 3 ? at - 3 : 0;
    for (std::size_t i = first; i < std::min(trace.size(), at + 4); ++i)
        text += (i == at ? "  > " : "    ") + tracecmp::FormatTick(trace[i]) + "\n";
    return text;
}

bool Agrees(int expected, int actual)
{
    return expected == kAny || expected == actual;
}

}  // namespace

ModuleBuilder BuildModule(const ChannelCase& c)
{
    ModuleBuilder m = WithSamples(c.channels, c.finetune);
    c.compose(m);
    if (c.speed != kDefaultSpeed)
        m.SetCell(0, 0, 3, modbuild::Fx(kSpeedEffect, std::uint8_t(c.speed)));
    m.SetOrders({0});
    return m;
}

ModuleBuilder BuildModule(const FlowCase& c)
{
    ModuleBuilder m = WithSamples(4);
    c.compose(m);
    m.SetOrders(c.orders);
    return m;
}

std::string CheckTrace(const ChannelCase& c, const Trace& trace, int periodTolerance)
{
    std::size_t at = 0;
    for (const RowExpect& row : c.rows) {
        for (int tick = 0; tick < row.ticks; ++tick, ++at) {
            const std::string where = "row " + std::to_string(row.order) + ":" + std::to_string(row.row) + " tick " +
                                      std::to_string(tick) + ": ";
            if (at >= trace.size())
                return where + "the trace ends after " + std::to_string(trace.size()) + " ticks";
            const Tick& t = trace[at];
            if (t.order != row.order || t.row != row.row || t.tick != tick)
                return where + "the trace is at " + Place(t) + "\n" + Around(trace, at);
            if (c.channel >= t.channels.size())
                return where + "the trace has " + std::to_string(t.channels.size()) + " channels";
            const tracecmp::ChannelTick& ch = t.channels[c.channel];
            const int period = At(row.periods, tick), volume = At(row.volumes, tick), sample = At(row.samples, tick);
            const bool periodAgrees = period == kAny || std::abs(period - ch.period) <= periodTolerance;
            if (!periodAgrees || !Agrees(volume, ch.volume) || !Agrees(sample, ch.sample))
                return where + "expected period " + std::to_string(period) + " volume " + std::to_string(volume) +
                       " sample " + std::to_string(sample) + " on channel " + std::to_string(c.channel + 1) +
                       ", the trace has " + std::to_string(ch.period) + " " + std::to_string(ch.volume) + " " +
                       std::to_string(ch.sample) + "\n" + Around(trace, at);
        }
    }
    return "";
}

std::string CheckTrace(const FlowCase& c, const Trace& trace)
{
    std::size_t at = 0;
    for (const RowPlace& row : c.rows) {
        for (int tick = 0; tick < row.ticks; ++tick, ++at) {
            const std::string where = "row " + std::to_string(row.order) + ":" + std::to_string(row.row) + " tick " +
                                      std::to_string(tick) + ": ";
            if (at >= trace.size())
                return where + "the trace ends after " + std::to_string(trace.size()) + " ticks";
            const Tick& t = trace[at];
            const int tempo = row.tempos.at(std::min(std::size_t(tick), row.tempos.size() - 1));
            if (t.order != row.order || t.row != row.row || t.tick != tick || t.speed != row.speed ||
                t.tempo != tempo)
                return where + "expected speed " + std::to_string(row.speed) + " tempo " + std::to_string(tempo) +
                       ", the trace is at " + Place(t) + " speed " + std::to_string(t.speed) + " tempo " +
                       std::to_string(t.tempo) + "\n" + Around(trace, at);
        }
    }
    if (c.wholeSong && trace.size() != at)
        return "the song should end after " + std::to_string(at) + " ticks; the trace has " +
               std::to_string(trace.size()) + "\n" + Around(trace, at);
    return "";
}

}  // namespace ptcases
