// `zorbu-cli render` against the engine's own streaming loop, byte for byte.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "quality.h"

namespace {

constexpr std::size_t kHeader = 44;

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::vector<std::uint8_t> Bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

class RenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        song = dir.File("busy.mod");
        ASSERT_TRUE(BusySong().WriteTo(song));
    }
    ScratchDir dir;
    std::string song;
};

struct RawCase {
    const char* name;
    std::vector<std::string> options;
    DirectRender expected;
    unsigned channels = 4;
};

class RenderRawMatchesEngine : public testing::TestWithParam<RawCase> {};

TEST_P(RenderRawMatchesEngine, ByteForByte)
{
    const RawCase& c = GetParam();
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong(c.channels).WriteTo(song));

    std::vector<std::string> args{"render", song, "--raw", "-o", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress when standard error is not a terminal

    const std::vector<std::uint8_t> expected = RenderDirect(song, c.expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(Bytes(r.out) == expected);
}

struct VolumeCase {
    int quality;
    const char* volume;
};

class RenderVolumeTest : public testing::TestWithParam<VolumeCase> {};

// From the first frame, as the stream starts at that level: no ramp from full.
TEST_P(RenderVolumeTest, ScalesEverySampleOfTheEnginesAboutSilence)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    const int quality = GetParam().quality;
    const CliResult r = RunCli({"render", song, "--raw", "-o", "-", "-q", std::to_string(quality), "--volume", GetParam().volume});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> engine = RenderDirect(song, {quality});
    const std::vector<std::uint8_t> out = Bytes(r.out);
    ASSERT_EQ(out.size(), engine.size());
    const int gain = std::atoi(GetParam().volume) * 65536 / 100;
    if (quality & 2) {
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            const auto in = static_cast<std::int16_t>(engine[i] | (engine[i + 1] << 8));
            const auto got = static_cast<std::int16_t>(out[i] | (out[i + 1] << 8));
            ASSERT_EQ(got, (in * gain) >> 16) << "byte " << i;
        }
    } else {
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], 128 + (((engine[i] - 128) * gain) >> 16)) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderVolumeTest,
                         testing::Values(VolumeCase{11, "50"}, VolumeCase{0, "30"}, VolumeCase{3, "0"}));

constexpr std::uint64_t kFrames44k = 44100, kFrames22k = 22050, kFrames11k = 11025;

// The sound options as the engine takes them.
DirectRender Sound(int quality, std::optional<std::uint32_t> separation, Interpolation interpolation = Interpolation::kLinear,
                   AmigaOutput amiga = AmigaOutput::kOff)
{
    DirectRender how{quality};
    how.sound.separation = separation;
    how.sound.interpolation = interpolation;
    how.sound.amiga = amiga;
    return how;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderRawMatchesEngine,
    testing::Values(
        RawCase{"DefaultIsQuality11", {}, {11}},
        RawCase{"ModeClassicIsTheDefault", {"--mode", "classic"}, {11}},
        RawCase{"FullVolumeIsTheEnginesOwn", {"--volume", "100"}, {11}},
        RawCase{"Quality0", {"--quality", "0"}, {0}},
        RawCase{"Quality3", {"--quality=3"}, {3}},
        RawCase{"Quality5", {"-q", "5"}, {5}},
        RawCase{"Quality6", {"--quality", "6"}, {6}},
        RawCase{"Quality8", {"--quality", "8"}, {8}},
        RawCase{"Quality10", {"--quality", "10"}, {10}},
        RawCase{"Quality12CountsAs0", {"--quality", "12"}, {0}},
        RawCase{"QualityMinus1CountsAs0", {"--quality", "-1"}, {0}},
        RawCase{"QualityHugeCountsAs0", {"--quality", "4294967307"}, {0}},
        RawCase{"LoopPlaysOnPastTheEnd", {"--loop", "--seconds", "9"}, {11, true, 0, 9 * kFrames44k}},
        RawCase{"LoopAt22k", {"--loop", "--seconds", "6.5", "--quality", "7"}, {7, true, 0, 13 * kFrames22k / 2}},
        RawCase{"StartAtPosition", {"--start", "70"}, {11, false, 70}},
        RawCase{"StartAsOrderAndRow", {"--start", "1:6", "--quality", "2"}, {2, false, 70}},
        RawCase{"StartAtRowZeroOfOrder1", {"--start", "64"}, {11, false, 64}},
        RawCase{"StartBeyondTheOrderListGoesStraightToTheEngine", {"--start", "8197"}, {11, false, 8197}},
        RawCase{"StartInsideFirstPattern", {"--start", "0:20", "--loop", "--seconds", "3"},
                {11, true, 20, 3 * kFrames44k}},
        RawCase{"SecondsShorterThanTheSong", {"--seconds", "1", "--quality", "1"}, {1, false, 0, kFrames11k}},
        RawCase{"ThreeChannelsStereo", {"--quality", "11"}, {11}, 3},
        RawCase{"SixteenChannelsMono", {"--quality", "4"}, {4}, 16},
        RawCase{"SeparationInPercent", {"--separation", "40"}, Sound(11, 40)},
        RawCase{"SeparationWithItsSign", {"--separation=100%", "-q", "5"}, Sound(5, 100)},
        RawCase{"SeparationZero", {"--separation", "0"}, Sound(11, 0)},
        RawCase{"InterpolationLinearIsTheDefault", {"--interpolation", "linear"}, {11}},
        RawCase{"InterpolationNone", {"--interpolation", "none", "-q", "2"}, Sound(2, std::nullopt, Interpolation::kNone)},
        RawCase{"InterpolationSinc", {"--interpolation", "sinc"}, Sound(11, std::nullopt, Interpolation::kSinc)},
        RawCase{"AmigaOffIsTheDefault", {"--amiga", "off"}, {11}},
        RawCase{"AmigaA500", {"--amiga", "a500"}, Sound(11, std::nullopt, Interpolation::kLinear, AmigaOutput::kA500)},
        RawCase{"AmigaA1200WithSeparation", {"--amiga", "a1200", "--separation", "75", "-q", "9"},
                Sound(9, 75, Interpolation::kLinear, AmigaOutput::kA1200)},
        RawCase{"SincWithSixChannels", {"--interpolation", "sinc", "-q", "7"}, Sound(7, std::nullopt, Interpolation::kSinc), 6}),
    [](const testing::TestParamInfo<RawCase>& info) { return info.param.name; });

struct FormatCase {
    int quality;
    std::uint32_t rate;
    std::uint16_t channels, bits;
};

class WavHeaderForEachFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(WavHeaderForEachFormat, DescribesTheDataThatFollow)
{
    const FormatCase& c = GetParam();
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    const std::string wav = dir.File("out.wav");
    const CliResult r = RunCli({"render", song, "-o", wav, "--quality", std::to_string(c.quality)});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::vector<std::uint8_t> file = ReadFileBytes(wav);
    ASSERT_GT(file.size(), kHeader);
    const std::uint32_t blockAlign = c.channels * c.bits / 8;
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le32(file, 16), 16u);
    EXPECT_EQ(Le16(file, 20), 1u);  // PCM
    EXPECT_EQ(Le16(file, 22), c.channels);
    EXPECT_EQ(Le32(file, 24), c.rate);
    EXPECT_EQ(Le32(file, 28), c.rate * blockAlign);
    EXPECT_EQ(Le16(file, 32), blockAlign);
    EXPECT_EQ(Le16(file, 34), c.bits);
    EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
    EXPECT_EQ(Le32(file, 40), file.size() - kHeader);

    const std::vector<std::uint8_t> pcm(file.begin() + kHeader, file.end());
    EXPECT_TRUE(pcm == RenderDirect(song, {NormalizeQuality(c.quality)}));
}

INSTANTIATE_TEST_SUITE_P(
    AllQualities, WavHeaderForEachFormat,
    testing::Values(FormatCase{0, 11025, 1, 8}, FormatCase{1, 11025, 2, 8}, FormatCase{2, 11025, 1, 16},
                    FormatCase{3, 11025, 2, 16}, FormatCase{4, 22050, 1, 8}, FormatCase{5, 22050, 2, 8},
                    FormatCase{6, 22050, 1, 16}, FormatCase{7, 22050, 2, 16}, FormatCase{8, 44100, 1, 8},
                    FormatCase{9, 44100, 2, 8}, FormatCase{10, 44100, 1, 16}, FormatCase{11, 44100, 2, 16},
                    FormatCase{12, 11025, 1, 8}, FormatCase{-5, 11025, 1, 8}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        return "Quality" + std::string(info.param.quality < 0 ? "Minus" : "") + std::to_string(std::abs(info.param.quality));
    });

struct SecondsCase {
    const char* name;
    const char* seconds;
    int quality;
    bool bLoop;
    std::uint64_t frames;
};

class SecondsCutExactly : public testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsCutExactly, ToSecondsTimesRateFrames)
{
    const SecondsCase& c = GetParam();
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    std::vector<std::string> args{"render", song, "--raw", "-o", "-", "--seconds", c.seconds, "--quality",
                                  std::to_string(c.quality)};
    if (c.bLoop)
        args.push_back("--loop");
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.size(), c.frames * QualityFormat(c.quality).nBytesPerFrame);
    // The cut part is the start of what the engine renders without a limit.
    const std::vector<std::uint8_t> whole = RenderDirect(song, {c.quality, c.bLoop, 0, c.frames + 44100});
    ASSERT_GE(whole.size(), r.out.size());
    EXPECT_TRUE(std::equal(r.out.begin(), r.out.end(), whole.begin(), [](char a, std::uint8_t b) {
        return static_cast<std::uint8_t>(a) == b;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SecondsCutExactly,
    testing::Values(SecondsCase{"LessThanOneBuffer", "0.05", 11, false, 2205},
                    SecondsCase{"WholeBuffers", "2", 3, false, 22050},
                    SecondsCase{"HalfFrameRoundsDown", "1.5", 0, false, 16537},
                    SecondsCase{"Milliseconds", "0.123", 7, false, 2712},
                    SecondsCase{"ZeroWritesNothing", "0", 11, true, 0},
                    SecondsCase{"LoopBeyondOnePass", "12.25", 6, true, 270112}),
    [](const testing::TestParamInfo<SecondsCase>& info) { return info.param.name; });

TEST_F(RenderTest, SecondsLongerThanTheSongStopAtItsEnd)
{
    const CliResult r = RunCli({"render", song, "--raw", "-o", "-", "--seconds", "60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Bytes(r.out) == RenderDirect(song, {11}));
}

TEST_F(RenderTest, StartPastTheSongWritesAnEmptyWav)
{
    const std::string wav = dir.File("empty.wav");
    const CliResult r = RunCli({"render", song, "--start", "200", "-o", wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> file = ReadFileBytes(wav);
    ASSERT_EQ(file.size(), kHeader);
    EXPECT_EQ(Le32(file, 40), 0u);
    EXPECT_EQ(Le32(file, 4), 36u);
}

struct NameCase {
    const char* name;
    const char* input;     // inside the input folder
    const char* expected;  // in the working folder
};

class DefaultOutputName : public testing::TestWithParam<NameCase> {};

TEST_P(DefaultOutputName, IsTheInputsBaseNameWithWavInTheCurrentFolder)
{
    const NameCase& c = GetParam();
    ScratchDir dir;
    const std::string in = dir.File("in");
    const std::string work = dir.File("work");
    ASSERT_TRUE(std::filesystem::create_directory(in));
    ASSERT_TRUE(std::filesystem::create_directory(work));
    const std::string song = in + "/" + c.input;
    ASSERT_TRUE(BusySong().WriteTo(song));

    const CliResult r = RunCli({"render", song, "--quality", "0"}, {work});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(work))
        made.push_back(entry.path().filename().string());
    ASSERT_EQ(made, std::vector<std::string>{c.expected});
    const std::vector<std::uint8_t> file = ReadFileBytes(work + "/" + c.expected);
    ASSERT_GT(file.size(), kHeader);
    EXPECT_TRUE(std::vector<std::uint8_t>(file.begin() + kHeader, file.end()) == RenderDirect(song, {0}));
}

INSTANTIATE_TEST_SUITE_P(Names, DefaultOutputName,
                         testing::Values(NameCase{"ModExtension", "tune.mod", "tune.wav"},
                                         NameCase{"AmigaPrefix", "mod.tune", "mod.wav"},
                                         NameCase{"TwoDots", "my.song.MOD", "my.song.wav"},
                                         NameCase{"NoExtension", "tune", "tune.wav"},
                                         NameCase{"LeadingDotOnly", ".tune", ".tune.wav"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(RenderTest, DashOWritesTheSameWavToStandardOutput)
{
    const std::string wav = dir.File("out.wav");
    ASSERT_EQ(RunCli({"render", song, "-o", wav}).exitCode, 0);
    const std::vector<std::uint8_t> file = ReadFileBytes(wav);

    const CliResult toFile = RunCli({"render", song, "-o", "-"});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_TRUE(Bytes(toFile.out) == file);

    // A pipe cannot be rewound to fill in the sizes: they must be right from the start.
    const CliResult toPipe = RunCli({"render", song, "-o", "-"}, {"", StdoutMode::kPipe});
    ASSERT_EQ(toPipe.exitCode, 0) << toPipe.err;
    EXPECT_TRUE(Bytes(toPipe.out) == file);
}

TEST_F(RenderTest, StandardOutputThatAlreadyHoldsTextKeepsItAndGetsAWholeWav)
{
    const std::string wav = dir.File("out.wav");
    ASSERT_EQ(RunCli({"render", song, "-o", wav, "--quality", "5"}).exitCode, 0);
    const std::vector<std::uint8_t> file = ReadFileBytes(wav);
    const std::string expected = kEarlierOutput + std::string(file.begin(), file.end());
    for (StdoutMode mode : {StdoutMode::kAfterText, StdoutMode::kAppending}) {
        const CliResult r = RunCli({"render", song, "-o", "-", "--quality", "5"}, {"", mode});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out == expected) << (mode == StdoutMode::kAppending ? "appending" : "after text");
    }
}

TEST_F(RenderTest, RawToAPipeIsTheSameAsRawToAFile)
{
    const std::string raw = dir.File("out.pcm");
    ASSERT_EQ(RunCli({"render", song, "--raw", "-o", raw, "--quality", "9"}).exitCode, 0);
    const CliResult toPipe = RunCli({"render", song, "--raw", "-o", "-", "--quality", "9"}, {"", StdoutMode::kPipe});
    ASSERT_EQ(toPipe.exitCode, 0) << toPipe.err;
    EXPECT_TRUE(Bytes(toPipe.out) == ReadFileBytes(raw));
    EXPECT_TRUE(Bytes(toPipe.out) == RenderDirect(song, {9}));
}

TEST_F(RenderTest, OverwritesAnExistingOutputFile)
{
    const std::string wav = dir.File("out.wav");
    ASSERT_TRUE(WriteFileBytes(wav, std::vector<std::uint8_t>(3'000'000, 0xAB)));
    ASSERT_EQ(RunCli({"render", song, "-o", wav, "--quality", "0"}).exitCode, 0);
    const std::vector<std::uint8_t> file = ReadFileBytes(wav);
    ASSERT_GT(file.size(), kHeader);
    EXPECT_EQ(Le32(file, 40), file.size() - kHeader);
}

}  // namespace
