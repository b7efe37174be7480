// Plays the ProTracker behaviour cases with libxmp in its ProTracker mode and says, case by case,
// whether libxmp gives the trace the documentation gives (periods within 1, as compare_trace
// takes them). Not a test: where the two part, the
// documentation decides; this shows where libxmp's figures in compare_trace are not to be taken
// as ProTracker's.
#include <cstdio>

#include "libxmp_trace.h"
#include "pt_case.h"
#include "trace_score.h"

namespace {

constexpr std::size_t kTicks = 2000;

std::string Check(const ptcases::ChannelCase& c, const tracecmp::Trace& t)
{
    return ptcases::CheckTrace(c, t, tracecmp::kPeriodTolerance);
}

std::string Check(const ptcases::FlowCase& c, const tracecmp::Trace& t)
{
    return ptcases::CheckTrace(c, t);
}

template <typename Case>
int Run(const std::vector<Case>& cases)
{
    int differ = 0;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = ptcases::BuildModule(c).Bytes();
        const LibxmpTrace t = TraceWithLibxmp(bytes.data(), bytes.size(), kTicks);
        const std::string problem = t.loaded ? Check(c, t.trace) : "libxmp does not load it";
        std::printf("%-60s %s\n", c.name, problem.empty() ? "same" : "differs");
        if (!problem.empty()) {
            ++differ;
            std::printf("    reading: %s\n    %s\n", c.reading, problem.c_str());
        }
    }
    return differ;
}

}  // namespace

int main()
{
    const int differ = Run(ptcases::ChannelCases()) + Run(ptcases::FlowCases());
    std::printf("\n%d of %zu cases differ (libxmp %s)\n", differ,
                ptcases::ChannelCases().size() + ptcases::FlowCases().size(), LibxmpVersion());
    return 0;
}
