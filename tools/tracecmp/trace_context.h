// Shows a stretch of an alignment, both traces line under line, the fields that differ marked,
// so that the first place where two players part can be read at a glance.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tick_trace.h"
#include "trace_alignment.h"
#include "trace_score.h"

namespace tracecmp {

// The steps from `before` steps ahead of `step` to `after` steps past it. Each step is two
// lines, ours above theirs, "-" for a tick a side does not have; a field that differs is in
// brackets; the step itself is marked with ">".
std::string DescribeSteps(const Trace& ours, const Trace& theirs, const std::vector<AlignedTick>& alignment,
                          std::size_t step, std::size_t before, std::size_t after, const std::string& theirName,
                          const Tolerances& within = {});

}  // namespace tracecmp
