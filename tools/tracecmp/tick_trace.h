// A tick trace: what `zorbu-cli trace` prints, one record per sequencer tick, held in memory so
// that two players' traces of the same song can be set side by side.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tracecmp {

// A volume a player does not tell: a trace may hold it where the player it was taken from
// stops reporting a channel's volume.
inline constexpr int kVolumeNotTold = -1;

// One channel as the sound chip holds it during a tick.
struct ChannelTick {
    // MOD traces: the Amiga period, 0 = the channel never had one; the PC trackers' formats: the
    // rate in Hz its voice steps through its sample, 0 = not sounding.
    int period = 0;
    int volume = 0;  // MOD 0..64, the PC trackers' formats 0..1024; or kVolumeNotTold
    int sample = 0;  // 1-based number of the sample the last started note plays; 0 = none yet

    bool operator==(const ChannelTick&) const = default;
};

struct Tick {
    int order = 0;
    int row = 0;
    int tick = 0;   // from 0 within the row; a delayed row counts on
    int speed = 0;  // ticks per row
    int tempo = 0;  // BPM: a tick lasts 2.5 / tempo seconds
    std::vector<ChannelTick> channels;

    bool operator==(const Tick&) const = default;
};

using Trace = std::vector<Tick>;

// Reads trace lines: tab-separated integers, `order row tick speed tempo`, then `period volume
// sample` for each channel; every line has the same number of channels. Blank lines are
// skipped. On failure returns nothing and sets error to a message naming the line.
std::optional<Trace> ReadTrace(std::istream& in, std::string& error);
std::optional<Trace> ReadTraceText(const std::string& text, std::string& error);

// One line in the same form, without its line end.
std::string FormatTick(const Tick& tick);
void WriteTrace(std::ostream& out, const Trace& trace);

// How long the trace plays, from each tick's tempo; ticks with tempo 0 count nothing.
double TraceSeconds(const Trace& trace);

}  // namespace tracecmp
