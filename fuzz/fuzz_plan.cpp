#include "fuzz_plan.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "quality.h"

namespace fuzzplan {

namespace {

std::uint16_t Word(const std::uint8_t* b)
{
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

// A value from one of the engine's tables of named choices, whose default comes first.
template <class Table>
auto Pick(const Table& table, std::uint16_t v)
{
    const auto& [value, name, description] = table[v % std::size(table)];
    return value;
}

// Each playback option from its own slot of two bytes. An option the engine gains is one more
// row here, at the end, so that the slots of the others stay where they are.
using OptionReader = void (*)(std::uint16_t value, PlaybackOptions& options);
constexpr OptionReader kOptionReaders[] = {
    [](std::uint16_t v, PlaybackOptions& o) { o.mode = Pick(kPlaybackModes, v); },
    // Half the time every channel is heard; else a mask of the first 15 (the checks that mute
    // at run time reach the rest).
    [](std::uint16_t v, PlaybackOptions& o) { o.mutedChannels = (v & 0x8000) != 0 ? v & 0x7FFFu : 0u; },
    // Half the time as the loop flag says; else one to four passes, faded out over up to a
    // quarter of a second half the time.
    [](std::uint16_t v, PlaybackOptions& o) {
        if ((v & 1) != 0)
            o.end = SongEnd{1 + ((v >> 1) & 3u), (v & 8) != 0 ? (v >> 4) % 250u : 0u};
    },
    [](std::uint16_t v, PlaybackOptions& o) { o.interpolation = Pick(kInterpolations, v); },
    [](std::uint16_t v, PlaybackOptions& o) { o.amiga = Pick(kAmigaOutputs, v); },
    // Half the time the classic cross-mix; else 0..100 %, the ends and the middle more often.
    [](std::uint16_t v, PlaybackOptions& o) {
        constexpr std::uint32_t kMarks[] = {0, 50, kMaxSeparation};
        if ((v & 1) != 0)
            o.separation = (v & 2) != 0 ? kMarks[(v >> 2) % std::size(kMarks)] : (v >> 2) % (kMaxSeparation + 1);
    },
};
static_assert(std::size(kOptionReaders) <= kOptionSlots, "one slot per option");

// Output frames and ticks for each nibble of the budget byte: half the inputs get the least, a
// quarter twice that, and so on to sixteen times in one of sixteen. From 1024 frames (a
// fortieth of a second at 44.1 kHz) to 16384 (a second and a half at 11 kHz), and from 64
// ticks (about 10 rows at speed 6) to 1024.
constexpr std::uint32_t kLeastFrames = 1024;
constexpr std::uint32_t kLeastTicks = 64;

std::uint32_t Doublings(std::uint32_t nibble)
{
    return static_cast<std::uint32_t>(std::countr_zero(nibble | 16u));
}

std::uint64_t SplitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

Input Split(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t b[kPlanBytes] = {};
    const std::size_t fileSize = size > kPlanBytes ? size - kPlanBytes : 0;
    std::copy(data + fileSize, data + size, b);

    Plan plan;
    plan.quality = b[kQualityByte] % kQualityCount;
    plan.flags = b[kFlagsByte];
    plan.checks = b[kChecksByte] & kAllChecks;
    plan.frameBudget = kLeastFrames << Doublings(b[kBudgetByte] & 15);
    plan.tickBudget = kLeastTicks << Doublings(b[kBudgetByte] >> 4);
    plan.start = Word(b + kStartByte);
    if (plan.Has(kOptionsOn)) {
        for (std::size_t i = 0; i < std::size(kOptionReaders); ++i)
            kOptionReaders[i](Word(b + kOptionsByte + 2 * i), plan.options);
    }
    for (std::size_t i = 0; i < 8; ++i)
        plan.seed |= std::uint64_t(b[kSeedByte + i]) << (8 * i);
    return Input{data, fileSize, plan};
}

std::array<std::uint8_t, kPlanBytes> SeedPlan(unsigned n)
{
    std::array<std::uint8_t, kPlanBytes> b{};
    std::uint64_t r = SplitMix(n);
    for (std::size_t i = 0; i < kPlanBytes; ++i) {
        if (i % 8 == 0)
            r = SplitMix(r);
        b[i] = static_cast<std::uint8_t>(r >> (8 * (i % 8)));
    }
    b[kQualityByte] = static_cast<std::uint8_t>(n % kQualityCount);
    // Each set of checks in turn, at a budget as a random plan has it, from the start of the
    // song: the fuzzer finds the rest from there. The options are on in three seeds of four.
    // (With every check on in every seed, most of the corpus would run them all.)
    b[kChecksByte] = static_cast<std::uint8_t>(1 + (n * 7) % kAllChecks);
    b[kFlagsByte] = static_cast<std::uint8_t>((b[kFlagsByte] & ~(kOptionsOn | kWildStart)) | (n % 4 != 0 ? kOptionsOn : 0));
    b[kStartByte] = b[kStartByte + 1] = 0;
    return b;
}

}  // namespace fuzzplan
