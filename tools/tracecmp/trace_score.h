// Scores an alignment of two traces: for how many ticks the two players agree on the place in
// the song, on speed and tempo, and on each channel's period, volume and sample. A tick that
// only one trace has counts as a disagreement in every column.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tick_trace.h"
#include "trace_alignment.h"

namespace tracecmp {

// Periods this close count as the same: one player may work a note's pitch out from its own
// formula rather than the period table and land a fraction away.
inline constexpr int kPeriodTolerance = 1;

// How near two channels' figures must be to count as the same: Amiga periods within an amount,
// or (the PC trackers' traces) rates in Hz within a share; volumes within an amount.
struct Tolerances {
    int period = kPeriodTolerance;
    int ratePerMille = 0;  // nonzero: the period column holds rates, judged by share, and not
                           // where a side tells no volume
    int volume = 0;
};

// The PC trackers' traces: rates within 0.5 %, volumes (0..1024) within 4.
inline constexpr Tolerances kRateTolerances{0, 5, 4};

struct ChannelAgreement {
    std::uint64_t period = 0;
    std::uint64_t volume = 0;
    std::uint64_t sample = 0;
    // Volumes are judged only where both sides tell one: `volume` counts out of these.
    std::uint64_t volumeJudged = 0;
};

// What agrees in one step of the alignment.
struct StepAgreement {
    bool place = false;  // order, row and tick
    bool tempo = false;  // speed and tempo
    std::vector<ChannelAgreement> channels;  // each count 0 or 1
    bool all = false;
};

// A missing tick (nullptr) agrees with nothing; a channel only one side has, likewise. A volume
// one side does not tell is not judged, and does not keep the tick from agreeing in all.
StepAgreement CompareStep(const Tick* ours, const Tick* theirs, std::size_t channels,
                          const Tolerances& within = {});

struct TraceScore {
    std::uint64_t oursTicks = 0;
    std::uint64_t theirsTicks = 0;
    std::uint64_t steps = 0;  // both traces' ticks, a pair counted once: the denominator
    std::uint64_t oursOnly = 0;
    std::uint64_t theirsOnly = 0;
    std::uint64_t place = 0;
    std::uint64_t tempo = 0;
    std::uint64_t all = 0;
    std::vector<ChannelAgreement> channels;  // per channel, out of `steps`; a module's own
    ChannelAgreement channelTotal;           // over every channel, out of `channelSteps`
    std::uint64_t channelSteps = 0;
    std::optional<std::size_t> firstDifference;  // the first step where anything differs

    // Adds another module's counts, for totals over a folder (all but the per-channel ones,
    // which mean nothing across modules of different channel counts).
    TraceScore& operator+=(const TraceScore& other);
};

TraceScore ScoreTraces(const Trace& ours, const Trace& theirs, const std::vector<AlignedTick>& alignment,
                       const Tolerances& within = {});

// The columns a difference may be looked for in.
enum Column : unsigned {
    kPlace = 1u << 0,
    kTempo = 1u << 1,  // speed and tempo
    kPeriod = 1u << 2,
    kVolume = 1u << 3,
    kSample = 1u << 4,
    kAllColumns = kPlace | kTempo | kPeriod | kVolume | kSample,
};

// The first step where one of the columns given differs, on any channel; a tick only one side
// has differs in every column.
std::optional<std::size_t> FirstDifferenceIn(const Trace& ours, const Trace& theirs,
                                             const std::vector<AlignedTick>& alignment, unsigned columns,
                                             const Tolerances& within = {});

// n out of d as a percentage; nothing when d is 0.
std::optional<double> Share(std::uint64_t n, std::uint64_t d);

}  // namespace tracecmp
