// A song that ends after a count of passes: where exactly each pass ends (the song's own end, a
// jump back), the fade after the last one, sample by sample, and the count starting again where
// the song is positioned.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine_fixture.h"

using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

constexpr std::uint32_t kSpeed = 6;

// The classic player's tick at the starting tempo of 125: 2.5 / 125 s, one frame longer.
constexpr std::uint32_t TickFrames(std::uint32_t rate)
{
    return rate * 5 / (125 * 2) + 1;
}

// A looped tone on two channels through two patterns of 16 rows (each broken after row 15).
ModuleBuilder Tones()
{
    ModuleBuilder m(2);
    m.AddSample(Sample::Square("tone", 128, 90).Loop(0, 128));
    m.SetCell(0, 0, 0, Note(428, 1));
    m.SetCell(0, 0, 1, Note(320, 1, 0xC, 40));
    m.SetCell(0, 15, 0, Fx(0xD, 0));
    m.SetCell(1, 8, 1, Note(254, 1));
    m.SetCell(1, 15, 0, Fx(0xD, 0));
    return m;
}

// Ends by itself after orders 0 and 1: 32 rows a pass.
ModuleBuilder EndingSong()
{
    ModuleBuilder m = Tones();
    m.SetOrders({0, 1});
    return m;
}

// Jumps back to order 0 from row 7 of order 1. That row starts the next pass: the first pass
// has 16 + 7 rows, every later one 1 + 16 + 7.
ModuleBuilder JumpingSong()
{
    ModuleBuilder m = Tones();
    m.SetCell(1, 7, 1, Fx(0xB, 0));
    m.SetOrders({0, 1});
    return m;
}

PlaybackOptions Passes(std::uint32_t passes, std::uint32_t fadeMs = 0)
{
    PlaybackOptions options;
    options.end = {passes, fadeMs};
    return options;
}

// Renders until Render gives nothing, in calls of bufferFrames, seeing every tick.
std::vector<std::uint8_t> RenderToEnd(CModuleFile& module, std::uint32_t bufferFrames, std::uint32_t* ticks = nullptr)
{
    struct Counter final : ITickObserver {
        std::uint32_t ticks = 0;
        void OnTick(const CModuleFile&, std::uint32_t) override { ++ticks; }
    } counter;
    std::vector<std::uint8_t> out, buffer(std::size_t(bufferFrames) * module.BytesPerFrame());
    for (;;) {
        const std::uint32_t frames = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &counter);
        if (frames == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(frames) * module.BytesPerFrame());
    }
    if (ticks != nullptr)
        *ticks = counter.ticks;
    return out;
}

struct PassCase {
    const char* name;
    ModuleBuilder (*song)();
    std::uint32_t passes;
    std::uint32_t rows;  // in those passes
};

class PassesTest : public testing::TestWithParam<PassCase> {};

TEST_P(PassesTest, EndExactlyAtTheTickTheLastPassEndsAtEveryRateAndBufferSize)
{
    const PassCase& c = GetParam();
    for (std::uint32_t rate : {11025u, 22050u, 44100u}) {
        const std::uint64_t expected = std::uint64_t(c.rows) * kSpeed * TickFrames(rate);
        std::vector<std::uint8_t> first;
        for (std::uint32_t bufferFrames : {rate / 10, 1000u, 77u}) {
            const auto module = Load(c.song(), {rate, true, true, false}, Passes(c.passes));
            ASSERT_EQ(module->m_nLoadState, kLoadComplete);
            std::uint32_t ticks = 0;
            const std::vector<std::uint8_t> out = RenderToEnd(*module, bufferFrames, &ticks);
            EXPECT_EQ(out.size(), expected * 4) << rate << " Hz, buffers of " << bufferFrames;
            // The observer sees the ticks heard, not the one the end cuts off.
            EXPECT_EQ(ticks, c.rows * kSpeed) << rate << " Hz, buffers of " << bufferFrames;
            if (first.empty())
                first = out;
            EXPECT_TRUE(out == first) << "buffers of " << bufferFrames << " differ from one buffer size to another";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, PassesTest,
                         testing::Values(PassCase{"EndingOnce", EndingSong, 1, 32},
                                         PassCase{"EndingTwice", EndingSong, 2, 64},
                                         PassCase{"EndingThrice", EndingSong, 3, 96},
                                         PassCase{"JumpingOnce", JumpingSong, 1, 23},
                                         PassCase{"JumpingTwice", JumpingSong, 2, 23 + 24},
                                         PassCase{"JumpingThrice", JumpingSong, 3, 23 + 24 + 24}),
                         [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

TEST(SongEnd, PassesPlayTheSoundOfTheLoopingSong)
{
    // Up to the end of the last pass, the sound is the looping song's own, byte for byte.
    const std::uint64_t frames = 64ull * kSpeed * TickFrames(44100);
    const auto looping = Load(EndingSong(), {44100, true, true, true});
    const std::vector<std::uint8_t> expected = RenderFrames(*looping, static_cast<std::uint32_t>(frames));
    const auto passes = Load(EndingSong(), {}, Passes(2));
    EXPECT_TRUE(RenderToEnd(*passes, 4410) == expected);
}

struct FadeCase {
    const char* name;
    Format format;
};

class FadeTest : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeTest, RampsEverySampleLinearlyToSilenceAfterTheLastPass)
{
    const Format format = GetParam().format;
    constexpr std::uint32_t kFadeMs = 250;
    const std::uint64_t passFrames = 23ull * kSpeed * TickFrames(format.rate);
    const std::uint64_t fadeFrames = std::uint64_t(kFadeMs) * format.rate / 1000;

    Format looping = format;
    looping.bLoop = true;
    const auto reference = Load(JumpingSong(), looping);
    const std::vector<std::uint8_t> plain =
        RenderFrames(*reference, static_cast<std::uint32_t>(passFrames + fadeFrames));
    const auto module = Load(JumpingSong(), format, Passes(1, kFadeMs));
    const std::vector<std::uint8_t> out = RenderToEnd(*module, 1000);

    const std::uint32_t samplesPerFrame = format.bStereo ? 2 : 1;
    const std::uint32_t bytesPerSample = format.b16Bit ? 2 : 1;
    ASSERT_EQ(out.size(), (passFrames + fadeFrames) * samplesPerFrame * bytesPerSample);
    const std::size_t passBytes = passFrames * samplesPerFrame * bytesPerSample;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + std::ptrdiff_t(passBytes), plain.begin()));
    auto sample = [&](const std::vector<std::uint8_t>& bytes, std::size_t index) -> std::int64_t {
        const std::size_t at = index * bytesPerSample;
        return format.b16Bit ? std::int16_t(bytes[at] | (bytes[at + 1] << 8)) : bytes[at] - 128;
    };
    std::uint64_t wrong = 0, audible = 0;
    for (std::uint64_t k = 0; k < fadeFrames; ++k) {
        for (std::uint32_t c = 0; c < samplesPerFrame; ++c) {
            const std::size_t index = (passFrames + k) * samplesPerFrame + c;
            const std::int64_t want = sample(plain, index) * std::int64_t(fadeFrames - k) / std::int64_t(fadeFrames);
            wrong += sample(out, index) != want ? 1 : 0;
            audible += want != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(audible, fadeFrames / 2) << "the fade should have sound to scale";
}

INSTANTIATE_TEST_SUITE_P(Formats, FadeTest,
                         testing::Values(FadeCase{"Mono8", {22050, false, false, false}},
                                         FadeCase{"Stereo8", {22050, false, true, false}},
                                         FadeCase{"Mono16", {22050, true, false, false}},
                                         FadeCase{"Stereo16", {44100, true, true, false}},
                                         FadeCase{"Stereo16At11025", {11025, true, true, false}}),
                         [](const testing::TestParamInfo<FadeCase>& info) { return info.param.name; });

TEST(SongEnd, PositioningStartsTheCountAgainAndPlaysAgainAfterTheEnd)
{
    const std::uint64_t pass = 32ull * kSpeed * TickFrames(44100);
    const auto module = Load(EndingSong(), {}, Passes(1, 100));
    const std::uint64_t fade = 4410;
    const std::vector<std::uint8_t> whole = RenderToEnd(*module, 4410);
    ASSERT_EQ(whole.size(), (pass + fade) * 4);
    EXPECT_EQ(RenderFrames(*module, 100), std::vector<std::uint8_t>(400, 0)) << "nothing after the end";

    // From the start again: a whole pass and fade. A new position lets the ticks left of the
    // row being played run first, as it always does.
    const std::uint64_t tickFrames = TickFrames(44100);
    std::uint64_t ticksLeft = module->m_nTicksLeft;
    module->SetSongPosition(0);
    EXPECT_EQ(RenderToEnd(*module, 4410).size(), (ticksLeft * tickFrames + pass + fade) * 4);

    // Half-way into the fade, a new position: the fade is undone and a whole pass from order 1 follows.
    module->SetSongPosition(0);
    RenderFrames(*module, static_cast<std::uint32_t>(pass + fade / 2));
    ticksLeft = module->m_nTicksLeft;
    module->SetSongPosition(64);
    const std::uint64_t fromOrder1 = 16ull * kSpeed * tickFrames;
    EXPECT_EQ(RenderToEnd(*module, 4410).size(), (ticksLeft * tickFrames + fromOrder1 + fade) * 4);
}

}  // namespace
}  // namespace enginetest
