// ProTracker 2.3's behaviour as its public documentation describes it, written down as cases:
// a small module built in code and the trace it must give, row by row and tick by tick.
//
// Where a reading is ours (the documents leave a point open, or the trace's columns need a
// choice), the case says so in its reading.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "module_builder.h"
#include "tick_trace.h"

namespace ptcases {

// A column a case leaves open: the documents do not settle it.
inline constexpr int kAny = -1;

// One row of the trace for the watched channel: `ticks` ticks from tick 0, and for each the
// period, volume and sample. A list of one value holds for every tick of the row.
struct RowExpect {
    int order;
    int row;
    int ticks;
    std::vector<int> periods;
    std::vector<int> volumes;
    std::vector<int> samples;
};

// The samples every case module holds, by number.
enum SampleNumber : std::uint8_t {
    kFull = 1,      // looped, volume 64
    kHalf = 2,      // looped, volume 32
    kShot = 3,      // 64 bytes without a loop, volume 64: over within one tick at C-2
    kEmpty = 4,     // no data, volume 40
    kTunedUp = 5,   // looped, volume 64, finetune +1
    kTunedDown = 6, // looped, volume 64, finetune -1
    kTuned = 7,     // looped, volume 64, the finetune its case names
};

struct ChannelCase {
    const char* name;
    const char* reading;  // the rule in our words, and the document it comes from
    int speed;            // set on row 0 by channel 4 (the last one) unless 6
    std::function<void(modbuild::ModuleBuilder& m)> compose;
    unsigned channel;     // 0-based
    std::vector<RowExpect> rows;  // the trace's first rows, in order
    unsigned channels = 4;
    std::uint8_t finetune = 0;    // kTuned's, 0..15: 8..15 are -8..-1
};

// The song's flow: where the trace goes, row by row.
struct RowPlace {
    int order;
    int row;
    int ticks;
    int speed;
    std::vector<int> tempos;  // of the row's first ticks; the last holds for the ticks after
};

struct FlowCase {
    const char* name;
    const char* reading;
    void (*compose)(modbuild::ModuleBuilder& m);
    std::vector<std::uint8_t> orders;
    std::vector<RowPlace> rows;
    bool wholeSong;  // the trace ends right after these rows
};

const std::vector<ChannelCase>& ChannelCases();
const std::vector<FlowCase>& FlowCases();

// The module of a case: 4 channels (or the case's count), the sample bank above, the case's
// cells, the speed, the order list.
modbuild::ModuleBuilder BuildModule(const ChannelCase& c);
modbuild::ModuleBuilder BuildModule(const FlowCase& c);

// Holds a trace to a case: empty when it matches, else what differs first, with the ticks
// around it. periodTolerance: how far a period may be off (0 for our engine; a player that
// works pitches out by formula may land one away).
std::string CheckTrace(const ChannelCase& c, const tracecmp::Trace& trace, int periodTolerance = 0);
std::string CheckTrace(const FlowCase& c, const tracecmp::Trace& trace);

}  // namespace ptcases
