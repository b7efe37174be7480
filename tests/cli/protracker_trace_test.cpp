// `zorbu-cli trace --mode protracker` against ProTracker 2.3's documented behaviour: for each
// case, a module built in code and the ticks its trace must show.
#include <string>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "pt_case.h"

namespace {

template <typename Case>
std::string TraceProblem(const Case& c)
{
    ScratchDir dir;
    const std::string path = dir.File("case.mod");
    if (!ptcases::BuildModule(c).WriteTo(path))
        return "could not write " + path;
    const CliResult r = RunCli({"trace", path, "--mode", "protracker"});
    if (r.exitCode != 0)
        return "zorbu-cli trace exited with " + std::to_string(r.exitCode) + ": " + r.err;
    std::string error;
    const auto trace = tracecmp::ReadTraceText(r.out, error);
    if (!trace)
        return "not a trace: " + error;
    return ptcases::CheckTrace(c, *trace);
}

class ProTrackerChannel : public testing::TestWithParam<ptcases::ChannelCase> {};

TEST_P(ProTrackerChannel, TraceShowsWhatProTrackerDoes)
{
    EXPECT_EQ(TraceProblem(GetParam()), "") << "reading: " << GetParam().reading;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProTrackerChannel, testing::ValuesIn(ptcases::ChannelCases()),
                         [](const testing::TestParamInfo<ptcases::ChannelCase>& info) { return info.param.name; });

class ProTrackerFlow : public testing::TestWithParam<ptcases::FlowCase> {};

TEST_P(ProTrackerFlow, TraceGoesWhereProTrackerGoes)
{
    EXPECT_EQ(TraceProblem(GetParam()), "") << "reading: " << GetParam().reading;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProTrackerFlow, testing::ValuesIn(ptcases::FlowCases()),
                         [](const testing::TestParamInfo<ptcases::FlowCase>& info) { return info.param.name; });

}  // namespace
