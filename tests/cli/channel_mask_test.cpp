// --mute and --solo on render and play: a masked render is the engine's with that mask, solo is
// every other channel muted, and a bad list is a usage error before anything is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Rendered(const std::string& song, std::vector<std::string> options)
{
    std::vector<std::string> args{"render", song, "--quality", "9", "--raw", "-o", "-"};
    args.insert(args.end(), options.begin(), options.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Bytes(r.out);
}

struct MaskCase {
    const char* name;
    std::vector<std::string> options;
    std::uint32_t mask;  // what the engine is given
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(RenderMaskTest, IsTheEnginesRenderWithThatMask)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    DirectRender how{9};
    how.sound.mutedChannels = GetParam().mask;
    const std::vector<std::uint8_t> masked = Rendered(song, GetParam().options);
    EXPECT_EQ(masked, RenderDirect(song, how));
    EXPECT_NE(masked, Rendered(song, {})) << "the mask changes the sound";
    EXPECT_EQ(masked.size(), Rendered(song, {}).size()) << "but not the song's length";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RenderMaskTest,
    testing::Values(MaskCase{"mute_one", {"--mute", "2"}, 0b0010}, MaskCase{"mute_two", {"--mute=1,4"}, 0b1001},
                    MaskCase{"solo_one", {"--solo", "3"}, ~0b0100u}, MaskCase{"solo_two", {"--solo", "1,2"}, ~0b0011u},
                    MaskCase{"solo_and_mute", {"--solo", "1,2", "--mute", "2"}, ~0b0001u},
                    MaskCase{"same_channel_twice", {"--mute", "2,2"}, 0b0010}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderMask, SoloIsEveryOtherChannelMutedAndAllMutedIsSilence)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    EXPECT_EQ(Rendered(song, {"--solo", "2"}), Rendered(song, {"--mute", "1,3,4"}));
    EXPECT_EQ(Rendered(song, {"--solo", "1,3"}), Rendered(song, {"--mute", "2,4"}));
    for (std::uint8_t b : Rendered(song, {"--mute", "1,2,3,4"}))
        ASSERT_EQ(b, 0x80) << "8-bit silence";
}

class BadListTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadListTest, IsAUsageErrorNamingTheList)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    for (const char* command : {"render", "play"}) {
        std::vector<std::string> args{command, song, "-o", dir.File("out.wav")};
        if (std::string(command) == "play")
            args = {command, song};
        args.insert(args.end(), GetParam().begin(), GetParam().end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << command << ": " << r.err;
        EXPECT_NE(r.err.find("channel numbers from 1 to 16"), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFileBytes(dir.File("out.wav")).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, BadListTest,
                         testing::Values(std::vector<std::string>{"--mute", "0"},
                                         std::vector<std::string>{"--mute", "17"},
                                         std::vector<std::string>{"--mute", "one"},
                                         std::vector<std::string>{"--solo", "1,,2"},
                                         std::vector<std::string>{"--solo", "1,"},
                                         std::vector<std::string>{"--mute="},
                                         std::vector<std::string>{"--mute", "-1"}));

}  // namespace
