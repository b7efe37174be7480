// What a fuzz input asks for besides the module file: the last bytes of every input are a plan
// that chooses the output format, the playback options, which checks run and how much sound they
// may render between them. The rest, in front, is the file.
//
// Each choice has a byte (or two) of its own at a fixed place, so that the fuzzer can change one
// without disturbing the module or the other choices, and keep what that finds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "playback_options.h"

namespace fuzzplan {

// Where each choice stands in the plan.
enum PlanByte : std::size_t {
    kQualityByte = 0,   // output format, 0..11
    kFlagsByte = 1,     // PlanFlag bits
    kChecksByte = 2,    // Check bits
    kBudgetByte = 3,    // frames (low nibble) and ticks (high nibble) to spend
    kStartByte = 4,     // 2 bytes: where playing starts (see Plan::start)
    kOptionsByte = 6,   // 2 bytes per playback option, in the order of the option table
    kSeedByte = 24,     // 8 bytes: the script's generator
    kPlanBytes = 32,
};
constexpr std::size_t kOptionSlots = (kSeedByte - kOptionsByte) / 2;

enum PlanFlag : std::uint8_t {
    kLoop = 1,         // the song restarts at its end
    kMetering = 2,     // per-channel levels on from the start
    kObserver = 4,     // the checks render with a tick observer
    kOptionsOn = 8,    // the playback options are read from their slots; else all defaults
    kWildStart = 16,   // the start position is taken as it stands, not within the song
};

// The checks an input can ask for; each spends its share of the budget.
enum Check : std::uint8_t {
    kScript = 1,  // play while the position is thrown around, in buffers of any size
    kCuts = 2,    // the same sound however the buffers are cut
    kMute = 4,    // a muted channel changes nothing else
    kPass = 8,    // the first pass, tick by tick, lasts the song's duration
};
constexpr std::uint8_t kAllChecks = kScript | kCuts | kMute | kPass;

struct Plan {
    int quality = 0;
    std::uint8_t flags = 0;
    std::uint8_t checks = 0;
    // Output frames all checks together may render, and sequencer ticks they may run without
    // rendering them.
    std::uint32_t frameBudget = 0;
    std::uint32_t tickBudget = 0;
    // Raw 16 bits; unless kWildStart, taken modulo the song's position range.
    std::uint32_t start = 0;
    PlaybackOptions options;
    std::uint64_t seed = 0;

    bool Has(PlanFlag flag) const { return (flags & flag) != 0; }
    bool Runs(Check check) const { return (checks & check) != 0; }
};

struct Input {
    const std::uint8_t* file;
    std::size_t fileSize;
    Plan plan;
};

// Splits an input into the file and the plan at its end. An input shorter than a plan is all
// plan (zeros where it is short) and an empty file.
Input Split(const std::uint8_t* data, std::size_t size);

// A plan's bytes for the seed corpus: the n-th of a series that between them choose every
// format, each playback option's values, each check, and small and large budgets.
std::array<std::uint8_t, kPlanBytes> SeedPlan(unsigned n);

}  // namespace fuzzplan
