// `zorbu-cli render --loops N --fade S`: the engine's song end from the command line, the cap of
// --seconds over it, and the songs it lets render that never end by themselves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

using modbuild::Fx;
using modbuild::Note;
using modbuild::Sample;

std::vector<std::uint8_t> Bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

struct EndCase {
    const char* name;
    bool bJumping;                 // the song jumps back (else it ends by itself)
    std::vector<std::string> options;
    DirectRender expected;         // the engine's own render of it
};

class RenderSongEnd : public testing::TestWithParam<EndCase> {};

TEST_P(RenderSongEnd, GivesTheEnginesEndOfTheSong)
{
    const EndCase& c = GetParam();
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE((c.bJumping ? JumpingBusySong() : BusySong()).WriteTo(song));
    std::vector<std::string> args{"render", song, "--raw", "-o", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> expected = RenderDirect(song, c.expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(Bytes(r.out) == expected) << "rendered " << r.out.size() << " bytes, the engine " << expected.size();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RenderSongEnd,
    testing::Values(EndCase{"TwoPassesOfASongThatEnds", false, {"--loops", "2"}, {.end = {2, 0}}},
                    EndCase{"ThreePassesOfASongThatJumpsBack", true, {"--loops", "3"}, {.end = {3, 0}}},
                    EndCase{"OnePassAndAFade", true, {"--fade", "1.5"}, {.end = {1, 1500}}},
                    EndCase{"TwoPassesAndAFadeIn8Bit", false, {"--loops=2", "--fade=0.25", "-q", "4"},
                            {.quality = 4, .end = {2, 250}}},
                    EndCase{"FromAStartPosition", true, {"--loops", "2", "--start", "1:10"},
                            {.start = 74, .end = {2, 0}}},
                    EndCase{"SecondsCapTheEnd", true, {"--loops", "5", "--fade", "3", "--seconds", "4.5"},
                            {.limitFrames = 4 * 44100 + 22050, .end = {5, 3000}}},
                    EndCase{"AZeroFadeIsNone", false, {"--loops", "1", "--fade", "0"}, {.end = {1, 0}}}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// 16 rows at speed 6 and tempo 125 on one channel: ticks of 883 frames at 44100 Hz (the classic
// player's tick of 2.5 / 125 s, one frame longer).
modbuild::ModuleBuilder SixteenRows()
{
    modbuild::ModuleBuilder m(1);
    m.AddSample(Sample::Square("tone", 64, 60).Loop(0, 64));
    m.SetCell(0, 0, 0, Note(428, 1));
    m.SetCell(0, 15, 0, Fx(0xD, 0));
    m.SetOrders({0});
    return m;
}

TEST(RenderSongEndLength, IsThePassesAndTheFadeToTheFrame)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(SixteenRows().WriteTo(song));
    constexpr std::uint64_t kPassFrames = 16 * 6 * 883;
    const CliResult r = RunCli({"render", song, "--loops", "3", "--fade", "2", "-o", dir.File("out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> wav = ReadFileBytes(dir.File("out.wav"));
    EXPECT_EQ(wav.size(), 44 + (3 * kPassFrames + 2 * 44100) * 4);
}

}  // namespace
