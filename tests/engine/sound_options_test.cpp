// The sound options through Render: stereo separation, the three interpolations and the Amiga
// output stage, on songs built for each. What a listener would check by ear, measured: the sides
// of the stereo image, the energy beside a pure tone, the filters' losses at high frequencies,
// and that the song's E0x switches the LED filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "amiga_output_stage.h"
#include "engine_fixture.h"
#include "mix_cpu.h"
#include "mix_kernels.h"
#include "output_stage_cases.h"
#include "tone_measure.h"

using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

constexpr std::uint32_t kRate = 44100;

PlaybackOptions Separation(std::uint32_t percent)
{
    PlaybackOptions o;
    o.separation = percent;
    return o;
}

PlaybackOptions Reading(Interpolation interpolation)
{
    PlaybackOptions o;
    o.interpolation = interpolation;
    return o;
}

PlaybackOptions Amiga(AmigaOutput model)
{
    PlaybackOptions o;
    o.amiga = model;
    return o;
}

// Stereo 16-bit frames as (first, second) pairs.
std::vector<std::pair<std::int16_t, std::int16_t>> Frames(const std::vector<std::uint8_t>& bytes)
{
    const std::vector<std::int16_t> s = Samples16(bytes);
    std::vector<std::pair<std::int16_t, std::int16_t>> frames;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        frames.emplace_back(s[i], s[i + 1]);
    return frames;
}

// A constant level on one channel of `channels`, the others silent.
ModuleBuilder LevelOn(unsigned channels, unsigned channel)
{
    ModuleBuilder m(channels);
    m.AddSample(Sample::Constant("level", 2048, 100).Loop(0, 2048));
    m.SetCell(0, 0, channel, Note(428, 1));
    m.SetOrders({0});
    return m;
}

// ---- Stereo separation -------------------------------------------------------------------------

struct PanCase {
    const char* name;
    unsigned channels;
    unsigned channel;
    std::uint32_t separation;
    std::int16_t first, second;  // level 100 x volume 256 = 25600, over the channel count
};

class StereoSeparation : public testing::TestWithParam<PanCase> {};

TEST_P(StereoSeparation, PansEachChannelByItsAmigaSide)
{
    const PanCase& c = GetParam();
    auto module = Load(LevelOn(c.channels, c.channel), kStereo16, Separation(c.separation));
    module->SetSongPosition(0);
    const auto frames = Frames(RenderFrames(*module, 2000));
    EXPECT_EQ(frames[1000], std::make_pair(c.first, c.second));
}

// (100 + P) / 100 of a channel's share on its side, (100 - P) / 100 on the other, a share being
// 25600 / channels.
INSTANTIATE_TEST_SUITE_P(
    Cases, StereoSeparation,
    testing::Values(PanCase{"FirstOfFourFullyLeft", 4, 0, 100, 12800, 0},
                    PanCase{"SecondOfFourFullyRight", 4, 1, 100, 0, 12800},
                    PanCase{"ThirdOfFourFullyRight", 4, 2, 100, 0, 12800},
                    PanCase{"FourthOfFourFullyLeft", 4, 3, 100, 12800, 0},
                    PanCase{"FifthOfEightLeftAgain", 8, 4, 100, 6400, 0},
                    PanCase{"SeventhOfEightRight", 8, 6, 100, 0, 6400},
                    PanCase{"HalfWay", 4, 0, 50, 9600, 3200},
                    PanCase{"HalfWayRight", 4, 2, 50, 3200, 9600},
                    PanCase{"Middle", 4, 1, 0, 6400, 6400},
                    PanCase{"OverHundredIsHundred", 4, 0, 250, 12800, 0}),
    [](const testing::TestParamInfo<PanCase>& info) { return info.param.name; });

// Every channel in the middle: the two sides are one, and the mono render of the same song.
TEST(StereoSeparationZero, GivesTheSameOnBothSidesAsTheMonoRender)
{
    ModuleBuilder m(6);
    m.AddSample(Sample::Square("sq", 512, 50, 90).Loop(0, 512));
    m.AddSample(Sample::Ramp("ramp", 2048).Loop(0, 2048));
    for (unsigned c = 0; c < 6; ++c)
        m.SetCell(0, 0, c, Note(std::uint16_t(300 + 40 * c), std::uint8_t(1 + c % 2)));
    m.SetOrders({0});
    auto stereo = Load(m, kStereo16, Separation(0));
    auto mono = Load(m, kMono16);
    stereo->SetSongPosition(0);
    mono->SetSongPosition(0);
    const auto frames = Frames(RenderFrames(*stereo, 20000));
    const std::vector<std::int16_t> single = Samples16(RenderFrames(*mono, 20000));
    for (std::size_t k = 0; k < frames.size(); ++k) {
        ASSERT_EQ(frames[k].first, frames[k].second) << k;
        ASSERT_EQ(frames[k].first, single[k]) << k;
    }
}

// ---- Interpolation ----------------------------------------------------------------------------

// Without interpolation each frame is the point its position is in, times the volume.
TEST(Interpolation, NoneHoldsThePointThePositionIsIn)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Ramp("ramp", 4096));
    m.SetCell(0, 0, 0, Note(300, 1));
    m.SetOrders({0});
    auto module = Load(m, kMono16, Reading(Interpolation::kNone));
    module->SetSongPosition(0);
    const std::vector<std::int16_t> out = Samples16(RenderFrames(*module, 800));
    const std::uint32_t step = StepFor(8363, kRate, 300);
    for (std::uint32_t k = 0; k < out.size(); ++k)
        ASSERT_EQ(out[k], std::int16_t(((k * step >> 10) & 127) * 256 / 4)) << k;
}

// The voices move alike whatever reads them: interpolation changes values, never positions,
// loops or the song.
// The sinc read keeps in mind that a voice came round its loop, so as to read the loop's end
// before its start. A voice the sequencer has since taken out of that loop, its position by
// chance where the last block left it (ProTracker's chip is given new runs and loop registers
// that way), reads as a run played from its start.
TEST(Interpolation, SincReadsAVoiceTakenOutOfItsLoopAsANewRun)
{
    struct Case {
        const char* what;
        std::uint32_t pos, end;  // in points; the loop is 40..56
    } cases[] = {
        {"position before the loop", 8, 56},
        {"run that is not the loop", 44, 50},
    };
    std::vector<std::int8_t> block(64);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::int8_t>(i * 2);
    for (const Case& c : cases) {
        auto mixed = [&](bool cameRound) {
            VoiceState ch{};
            ch.nPos = (c.pos << 10) + 512;  // between points, where every tap counts
            ch.nStep = 1024;
            ch.nEnd = c.end << 10;
            ch.nLoopStart = 40 << 10;
            ch.nLoopEnd = 56 << 10;
            ch.pSample = block.data();
            mix::Voice voice{&ch, block.data(), 256};
            mix::VoiceMemory memory;
            memory.lastPos = ch.nPos;
            memory.wrapped = cameRound;
            std::vector<std::int32_t> sums(4, 0);
            std::int32_t held = 0;
            mix::AddVoiceSinc(voice, memory, sums.data(), 4, held);
            return sums;
        };
        EXPECT_EQ(mixed(true), mixed(false)) << c.what;
    }
}

TEST(Interpolation, EveryReadMovesTheVoicesAlike)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Ramp("ramp", 3000).Loop(1000, 1000));
    m.AddSample(Sample::Square("short", 300, 20));
    // Every period stays above the shortest the Amiga's DMA sustains (see the next test).
    for (unsigned row = 0; row < 64; row += 4) {
        m.SetCell(0, row, row / 4 % 4, Note(std::uint16_t(300 + 30 * (row % 7)), std::uint8_t(1 + row / 4 % 2)));
        m.SetCell(0, row + 1, 0, modbuild::Fx(0x1, 0x04));
    }
    m.SetOrders({0});
    auto linear = Load(m, kStereo16);
    linear->SetSongPosition(0);
    RenderFrames(*linear, 150000);
    auto record = [](const CModuleFile& module, unsigned c) {
        return std::regex_replace(Describe(module.m_Channels[c]), std::regex(" pSample=[^ ]*"), "");
    };
    for (const PlaybackOptions& options : {Reading(Interpolation::kNone), Reading(Interpolation::kSinc),
                                           Amiga(AmigaOutput::kA500), Amiga(AmigaOutput::kA1200)}) {
        auto other = Load(m, kStereo16, options);
        other->SetSongPosition(0);
        RenderFrames(*other, 150000);
        for (unsigned c = 0; c < 4; ++c) {
            std::string a = record(*other, c), b = record(*linear, c);
            // The held value is the read's own.
            const std::regex last(" nLastOut=[^ ]*");
            EXPECT_EQ(std::regex_replace(a, last, ""), std::regex_replace(b, last, "")) << "channel " << c;
        }
    }
}

// The Amiga output takes the sample no faster than the chip's DMA brings it, two points a raster
// line: a period below 113.75 moves the voice at that rate, one above it at its own.
TEST(AmigaOutput, MovesNoFasterThanTheDmaFetches)
{
    struct Case {
        std::uint16_t period;
        bool held;  // faster than the DMA: held to its rate
    } cases[] = {{1, true}, {50, true}, {113, true}, {124, false}, {428, false}};
    constexpr std::uint32_t kFrames = 20000;  // within the first row, and short of the sample's end
    for (const Case& c : cases) {
        ModuleBuilder m(4);
        m.AddSample(Sample::Ramp("ramp", 60000).Loop(0, 60000));
        m.SetCell(0, 0, 0, Note(c.period, 1));
        m.SetOrders({0});
        auto linear = Load(m, kStereo16);
        auto paula = Load(m, kStereo16, Amiga(AmigaOutput::kA500));
        for (CModuleFile* module : {linear.get(), paula.get()}) {
            module->SetSongPosition(0);
            RenderFrames(*module, kFrames);
        }
        const std::uint32_t step = linear->m_Channels[0].nStep;
        const std::uint32_t fastest = amiga::MaxDmaStep(44100);
        EXPECT_EQ(step > fastest, c.held) << "period " << c.period;
        EXPECT_EQ(paula->m_Channels[0].nPos, kFrames * (c.held ? fastest : step)) << "period " << c.period;
    }
}

// A pure tone, played low and high: what the read adds beside the tone (images of the sample
// rate, aliases, the hold's steps) falls from none to linear to sinc.
struct ToneCase {
    const char* name;
    std::uint16_t period;
};

class InterpolationTone : public testing::TestWithParam<ToneCase> {};

double ThdPlusNoise(const tone::ToneSongSpec& spec, const PlaybackOptions& options)
{
    const tone::ToneMeasurement m = tone::MeasureToneSong(spec, options);
    EXPECT_TRUE(m.ok);
    return m.thdPlusNoiseDb;
}

tone::ToneSongSpec SixteenPointTone(std::uint16_t period)
{
    tone::ToneSongSpec spec;
    spec.points = 16;
    spec.period = period;
    return spec;
}

TEST_P(InterpolationTone, EachReadLeavesLessBesideTheTone)
{
    const tone::ToneSongSpec spec = SixteenPointTone(GetParam().period);
    const double none = ThdPlusNoise(spec, Reading(Interpolation::kNone));
    const double linear = ThdPlusNoise(spec, {});
    const double sinc = ThdPlusNoise(spec, Reading(Interpolation::kSinc));
    EXPECT_LT(linear, none - 3.0);
    EXPECT_LT(sinc, linear - 20.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterpolationTone, testing::Values(ToneCase{"Low", 856}, ToneCase{"High", 113}),
                         [](const testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

// ---- Amiga output ------------------------------------------------------------------------------

// A tone near `hz` at the shortest period the Hardware Reference Manual allows for DMA (124; the
// chip's DMA holds shorter ones near 113.75), and its level against the level Paula's held output
// has at its exact frequency (the hold's own droop is the chip's, not the filters').
tone::ToneMeasurement ModelTone(AmigaOutput model, std::optional<std::uint8_t> filter, double hz,
                                PlaybackMode mode = PlaybackMode::kClassic)
{
    tone::ToneSongSpec spec;
    spec.points = 2048;
    spec.period = 124;
    PlaybackOptions options = Amiga(model);
    options.mode = mode;
    // The cycles in the sample that put the tone nearest `hz` at the voice's rate.
    const tone::ToneMeasurement probe = tone::MeasureToneSong(spec, options);
    spec.cycles = std::uint32_t(std::lround(hz / probe.paulaRate * spec.points));
    spec.filter = filter;
    const tone::ToneMeasurement m = tone::MeasureToneSong(spec, options);
    EXPECT_TRUE(m.ok);
    return m;
}

using soundtest::ResponseCase;

class AmigaResponse : public testing::TestWithParam<ResponseCase> {};

TEST_P(AmigaResponse, FollowsTheOutputStagesFigures)
{
    const ResponseCase& c = GetParam();
    const tone::ToneMeasurement m = ModelTone(c.model, c.led ? std::optional<std::uint8_t>(0) : std::nullopt, c.hz);
    EXPECT_NEAR(m.responseDb, amiga::ResponseDb(c.model, c.led, m.hz), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, AmigaResponse, testing::ValuesIn(soundtest::ResponseCases()),
                         soundtest::ResponseCaseName);

// In every playback mode: E01 puts the LED out, as a song that never touches it leaves it, and
// both sound alike; E00 lights it, and the filter's loss is heard.
TEST(AmigaOutputLed, IsOffUnlessTheSongLightsIt)
{
    for (const PlaybackModeEntry& mode : kPlaybackModes) {
        for (AmigaOutput model : {AmigaOutput::kA500, AmigaOutput::kA1200}) {
            const tone::ToneMeasurement untouched = ModelTone(model, std::nullopt, 5000.0, mode.value);
            const tone::ToneMeasurement out = ModelTone(model, 1, 5000.0, mode.value);
            const tone::ToneMeasurement lit = ModelTone(model, 0, 5000.0, mode.value);
            EXPECT_NEAR(untouched.responseDb, out.responseDb, 0.01) << mode.name;
            EXPECT_NEAR(lit.responseDb - out.responseDb,
                        amiga::ResponseDb(model, true, lit.hz) - amiga::ResponseDb(model, false, lit.hz), 0.5)
                << mode.name;
        }
    }
}

// Played through the steps, the held output leaves next to nothing beside the tone: none of the
// images that a plain hold folds back from around the Paula rate.
TEST(AmigaOutputSteps, LeaveNoImagesOfTheHeldOutput)
{
    const tone::ToneSongSpec spec = SixteenPointTone(124);
    EXPECT_LT(ThdPlusNoise(spec, Amiga(AmigaOutput::kA1200)), ThdPlusNoise(spec, Reading(Interpolation::kNone)) - 20.0);
}

// ---- All options ------------------------------------------------------------------------------

// Every read gives the same bytes through its AVX2 loops and through the baseline's (SSE2 on
// x86-64): on a song of short loops, one-shot samples, notes far above the output rate, volume
// changes and slides, where the loops' runs start and end at every kind of edge.
TEST(AllOptions, VectorAndBaselineLoopsGiveTheSameBytes)
{
    ModuleBuilder m(8);
    m.AddSample(Sample::Ramp("ramp", 3000).Loop(1000, 1000));
    m.AddSample(Sample::Square("tiny loop", 400, 6).Loop(392, 8));
    m.AddSample(Sample::Square("shot", 300, 20));
    m.AddSample(Sample::Ramp("two", 2).Loop(0, 2));
    for (unsigned row = 0; row < 64; ++row) {
        const unsigned c = row % 8;
        const auto period = std::uint16_t(row % 3 == 0 ? 40 + 7 * row : 120 + 23 * (row % 29));
        m.SetCell(0, row, c, Note(period, std::uint8_t(1 + row % 4), row % 5 == 0 ? 0xC : 0x1, std::uint8_t(row * 5)));
        m.SetCell(0, row, (c + 3) % 8, modbuild::Fx(0x2, 0x03));
    }
    m.SetOrders({0});
    PlaybackOptions separated = Reading(Interpolation::kNone);
    separated.separation = 60;
    separated.mutedChannels = 0b100;
    struct Case {
        const char* name;
        PlaybackOptions options;
    } cases[] = {{"linear", {}},
                 {"none", Reading(Interpolation::kNone)},
                 {"sinc", Reading(Interpolation::kSinc)},
                 {"a500", Amiga(AmigaOutput::kA500)},
                 {"none, separated, muted", separated}};
    for (const Case& c : cases) {
        for (const Format& format : {kStereo16, Format{22050, false, false, false}}) {
            std::vector<std::uint8_t> bytes[2];
            for (const bool vectors : {true, false}) {
                mix::AllowVectorInstructions(vectors);
                auto module = Load(m, format, c.options);
                module->SetSongPosition(0);
                bytes[vectors ? 0 : 1] = RenderFrames(*module, 60000);
            }
            mix::AllowVectorInstructions(true);
            EXPECT_EQ(bytes[0], bytes[1]) << c.name << (format.b16Bit ? ", 16-bit stereo" : ", 8-bit mono");
        }
    }
}

// The bytes do not depend on where the caller's buffers end, whatever the options: the state
// each path keeps from call to call (steps still to come, a voice's loop) carries over exactly.
TEST(SoundOptions, RenderAlikeInBuffersOfAnySize)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Square("sq", 64, 16, 100).Loop(0, 64));
    m.AddSample(Sample::Ramp("ramp", 900));
    for (unsigned row = 0; row < 64; row += 2)
        m.SetCell(0, row, row % 4, Note(std::uint16_t(113 + 13 * row), std::uint8_t(1 + row % 3 % 2)));
    m.SetCell(0, 8, 1, modbuild::Fx(0xE, 0x00));
    m.SetCell(0, 40, 1, modbuild::Fx(0xE, 0x01));
    m.SetOrders({0});
    PlaybackOptions all;
    all.separation = 70;
    all.amiga = AmigaOutput::kA500;
    all.mutedChannels = 0b0100;
    for (const PlaybackOptions& options :
         {Reading(Interpolation::kNone), Reading(Interpolation::kSinc), Separation(30), Amiga(AmigaOutput::kA1200), all}) {
        for (const Format& format : {kStereo16, Format{22050, false, false, false}}) {
            auto whole = Load(m, format, options);
            auto pieces = Load(m, format, options);
            whole->SetSongPosition(0);
            pieces->SetSongPosition(0);
            const std::vector<std::uint8_t> expected = RenderFrames(*whole, 60000);
            std::vector<std::uint8_t> got;
            for (std::uint32_t done = 0, k = 0; done < 60000; ++k) {
                const std::uint32_t n = std::min<std::uint32_t>(60000 - done, k % 5 == 0 ? 1 : 37 * (k % 7) + 3);
                const std::vector<std::uint8_t> part = RenderFrames(*pieces, n);
                got.insert(got.end(), part.begin(), part.end());
                done += n;
            }
            EXPECT_EQ(got, expected);
        }
    }
}

}  // namespace
}  // namespace enginetest
