// Band-limited steps: Paula's output is a held level that changes when a channel fetches its
// next point (its period in clocks after the last) or when its volume changes. Rendered as
// it is, at the output rate, such a staircase folds everything above the output's Nyquist
// frequency back into the audible band. Here each change of level is placed at its exact time
// as a step that has been through an ideal low-pass below Nyquist and through the analogue
// filters of the machine's output stage: a table of the difference between that filtered step
// and a plain step, added on top of the plain held level.
//
// The band-limiting low-pass is symmetric (linear phase), so a step reaches back kStepLead
// frames before its time; the output is delayed by kStepLead frames to make room, so that a
// step only ever touches frames still to come. The output stage's filters decay within a few
// dozen frames, after which a filtered step is a plain step again and the table ends.
//
// Integer arithmetic throughout: the accumulated values are exact sums, so the output does not
// depend on the order in which channels and blocks add their steps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "amiga_output_stage.h"

namespace mix {

// Frames by which the output trails the steps (half the band-limiting low-pass).
constexpr std::uint32_t kStepLead = 16;
// Phases tabulated per frame; a step between two phases takes their linear blend.
constexpr std::uint32_t kStepPhases = 64;
// Fraction of a frame between a step and the first frame whose held level has it, 16 bits.
constexpr std::uint32_t kStepTimeBits = 16;
// Table values are fractions of the step with this many bits.
constexpr std::uint32_t kStepValueBits = 20;
// Longest table, in frames: the band-limiting lead and lag and the slowest filter's decay.
constexpr std::uint32_t kMaxStepLength = 112;
// Fixed-point scale of the accumulators: a level (sample x volume) of 1 is 1 << kStepScaleBits.
constexpr std::uint32_t kStepScaleBits = kStepValueBits;
// Bits of a step's time that blend the two tabulated phases around it.
constexpr std::uint32_t kStepBlendBits = kStepTimeBits - 6;
static_assert((1u << (kStepTimeBits - kStepBlendBits)) == kStepPhases);

// The filtered step minus the plain step, for one output rate and one set of filters.
// values[phase * length + k] is that difference at frame first + k for a step lying
// phase / kStepPhases of a frame before `first`, the first frame whose held level includes it.
struct StepTable {
    std::uint32_t length = 0;
    std::vector<std::int32_t> values;  // (kStepPhases + 1) rows of `length`
};

StepTable MakeStepTable(std::uint32_t rate, AmigaOutput model, bool led);
// The same, made once per program for each rate and set of filters (a few milliseconds) and
// shared by every module that asks for it afterwards. For use while loading, not rendering.
std::shared_ptr<const StepTable> SharedStepTable(std::uint32_t rate, AmigaOutput model, bool led);

// Adds to acc[0 .. table.length) a step of `delta` (a change of held level) lying `before`
// (kStepTimeBits fraction) of a frame ahead of acc[0]'s frame. acc is in accumulator units.
// Each tabulated value is blended between the two phases around the step, then scaled by the
// step: the same integers whichever loop does it. avx2: the processor has it (see mix_cpu.h).
void AddStep(std::int64_t* acc, const StepTable& table, std::uint32_t before, std::int32_t delta, bool avx2);

// AddStep's loop the plain way, and with AVX2 (only for processors that have it).
void AddStepPlain(std::int64_t* acc, const std::int32_t* row0, const std::int32_t* row1, std::uint32_t length,
                  std::int32_t blend, std::int32_t delta);
void AddStepAvx2(std::int64_t* acc, const std::int32_t* row0, const std::int32_t* row1, std::uint32_t length,
                 std::int32_t blend, std::int32_t delta);

}  // namespace mix
