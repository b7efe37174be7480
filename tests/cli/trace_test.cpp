// `zorbu-cli trace`: one line per tick, where it starts and where it stops.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

using modbuild::Fx;
using modbuild::Note;
using modbuild::Sample;

// Two channels at speed 3: channel 0 plays sample 1 at period 428 and slides its volume down on
// row 0; channel 1 is silent. One pattern: 192 ticks.
modbuild::ModuleBuilder TraceSong()
{
    modbuild::ModuleBuilder m(2);
    m.AddSample(Sample::Square("square", 64, 16));
    m.SetCell(0, 0, 0, Note(428, 1, 0xA, 0x01));
    m.SetCell(0, 0, 1, Fx(0xF, 3));
    return m;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        lines.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    EXPECT_EQ(from, text.size()) << "the last line has no newline";
    return lines;
}

class TraceTest : public testing::Test {
protected:
    std::string Song()
    {
        const std::string path = dir.File("song.mod");
        EXPECT_TRUE(TraceSong().WriteTo(path));
        return path;
    }
    ScratchDir dir;
};

TEST_F(TraceTest, PrintsOrderRowTickSpeedTempoThenEachChannel)
{
    const CliResult r = RunCli({"trace", Song(), "--ticks", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The classic player slides on every tick, the first included; volumes 0-64.
    const std::vector<std::string> want = {
        "0\t0\t0\t3\t125\t428\t63\t1\t0\t0\t0",
        "0\t0\t1\t3\t125\t428\t62\t1\t0\t0\t0",
        "0\t0\t2\t3\t125\t428\t61\t1\t0\t0\t0",
        "0\t1\t0\t3\t125\t428\t61\t1\t0\t0\t0",
        "0\t1\t1\t3\t125\t428\t61\t1\t0\t0\t0",
    };
    EXPECT_EQ(Lines(r.out), want);
}

// ProTracker slides from tick 1 on.
TEST_F(TraceTest, ProTrackerModeFollowsProTrackersTicks)
{
    const CliResult r = RunCli({"trace", Song(), "--ticks", "4", "--mode", "protracker"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> want = {
        "0\t0\t0\t3\t125\t428\t64\t1\t0\t0\t0",
        "0\t0\t1\t3\t125\t428\t63\t1\t0\t0\t0",
        "0\t0\t2\t3\t125\t428\t62\t1\t0\t0\t0",
        "0\t1\t0\t3\t125\t428\t62\t1\t0\t0\t0",
    };
    EXPECT_EQ(Lines(r.out), want);
}

TEST_F(TraceTest, StopsWhereTheSongEnds)
{
    struct Case {
        std::vector<std::string> options;
        std::size_t lines;
        std::string first;
    } cases[] = {
        {{}, 192, "0\t0\t0"},
        // Started past row 0, the song never meets its speed 3: rows of 6 ticks.
        {{"--start", "0:62"}, 12, "0\t62\t0"},
        {{"--start", "62"}, 12, "0\t62\t0"},
        {{"--ticks", "0"}, 0, ""},
        {{"--start", "1:0"}, 0, ""},  // past the last order: nothing to play
        {{"--mode", "classic", "--ticks", "1000"}, 192, "0\t0\t0"},
        {{"--mode", "protracker"}, 192, "0\t0\t0"},
    };
    const std::string song = Song();
    for (const Case& c : cases) {
        std::vector<std::string> args{"trace", song};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), c.lines) << testing::PrintToString(c.options);
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].rfind(c.first + "\t", 0), 0u) << lines[0];
        }
    }
}

TEST_F(TraceTest, RefusesBadValues)
{
    const std::string song = Song();
    const std::vector<std::vector<std::string>> cases = {
        {"trace", song, "--ticks", "-1"},
        {"trace", song, "--ticks", "many"},
        {"trace", song, "--start", "0:64"},
        {"trace", song, "--mode", "fast"},
        {"trace"},
    };
    for (const auto& args : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("zorbu-cli trace: "), std::string::npos) << r.err;
    }
}

}  // namespace
