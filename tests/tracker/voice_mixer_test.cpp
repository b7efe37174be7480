#include "voice_mixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_player.h"

namespace {

using tracker::Loop;
using tracker::LoopKind;
using tracker::VoicePool;
using trackertest::FixtureSample;

// A voice on the left alone at full volume, stepping `stepPoints` points (in 1/4) a frame at 8 kHz.
struct Mixed {
    std::vector<std::int32_t> left;
    bool active;
};

Mixed MixLeft(const tracker::Sample& sample, std::uint32_t quarterPoints, std::uint32_t frames,
              tracker::VoiceRead read = tracker::VoiceRead::kLinear, std::uint32_t offset = 0)
{
    VoicePool pool;
    pool.used = 1;
    tracker::Voice& v = pool.voices[0];
    v.Start(&sample, offset);
    v.frequency = (std::uint64_t(8000) << 16) * quarterPoints / 4;
    v.volume = tracker::Voice::kFullVolume;
    v.pan = 0;
    std::vector<std::int32_t> sums(2 * frames);
    tracker::VoiceMixSettings settings;
    settings.rate = 8000;
    settings.read = read;
    tracker::MixVoices(pool, sums.data(), frames, settings);
    Mixed m{{}, v.active};
    for (std::uint32_t f = 0; f < frames; ++f)
        m.left.push_back(sums[2 * f]);
    return m;
}

struct WalkCase {
    const char* what;
    Loop loop;
    std::uint32_t quarterPoints;
    std::uint32_t offset;
    std::vector<std::int32_t> expected;
    bool activeAfter;
};

const WalkCase kWalks[] = {
    {"no loop: the sample plays once, then silence", {}, 4, 0, {0, 1000, 2000, 3000, 0, 0}, false},
    {"forward loop: back to the loop's start after its last point", {LoopKind::kForward, 1, 4}, 4, 0,
     {0, 1000, 2000, 3000, 1000, 2000, 3000, 1000}, true},
    {"forward loop: a step over several points wraps by the loop's length", {LoopKind::kForward, 0, 4}, 12, 0,
     {0, 3000, 2000, 1000, 0}, true},
    {"ping-pong: the last point again on the way back, and the first on the way out",
     {LoopKind::kPingPong, 0, 4}, 4, 0, {0, 1000, 2000, 3000, 3000, 2000, 1000, 0, 0, 1000}, true},
    {"an offset past the end of a sample without a loop plays nothing", {}, 4, 9, {0, 0}, false},
    {"an offset past a loop's end comes back into the loop", {LoopKind::kForward, 2, 4}, 4, 5,
     {3000, 2000, 3000}, true},
};

class VoiceWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(VoiceWalk, ReadsThePointsInTheOrderTheLoopGives)
{
    const WalkCase& c = GetParam();
    const tracker::Sample s = FixtureSample({0, 1000, 2000, 3000}, c.loop);
    const Mixed m = MixLeft(s, c.quarterPoints, static_cast<std::uint32_t>(c.expected.size()),
                            tracker::VoiceRead::kLinear, c.offset);
    EXPECT_EQ(m.left, c.expected) << c.what;
    EXPECT_EQ(m.active, c.activeAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Loops, VoiceWalk, testing::ValuesIn(kWalks));

TEST(VoiceRead, LinearDrawsALineBetweenPointsAndNearestHoldsEach)
{
    const tracker::Sample s = FixtureSample({0, 1000, -1000}, {LoopKind::kForward, 0, 3});
    EXPECT_EQ(MixLeft(s, 2, 6, tracker::VoiceRead::kLinear).left, (std::vector<std::int32_t>{0, 500, 1000, 0, -1000, -1000}));
    EXPECT_EQ(MixLeft(s, 2, 6, tracker::VoiceRead::kNearest).left,
              (std::vector<std::int32_t>{0, 0, 1000, 1000, -1000, -1000}));
}

TEST(VoiceGains, PanSplitsTheVolumeSurroundInvertsTheRightAndAMutedChannelIsSilent)
{
    const tracker::Sample s = FixtureSample(std::vector<std::int16_t>(64, 1024), {LoopKind::kForward, 0, 64});
    struct Row {
        std::uint16_t pan;
        bool surround;
        std::uint32_t width;
        std::uint64_t muted;
        std::int32_t left, right;
    };
    const Row rows[] = {
        {0, false, 256, 0, 1024, 0},      {256, false, 256, 0, 0, 1024},    {128, false, 256, 0, 512, 512},
        {128, true, 256, 0, 512, -512},   {0, false, 0, 0, 512, 512},       {64, false, 128, 0, 640, 384},
        {0, false, 256, 1, 0, 0},
    };
    for (const Row& r : rows) {
        VoicePool pool;
        pool.used = 1;
        tracker::Voice& v = pool.voices[0];
        v.Start(&s);
        v.frequency = std::uint64_t(8000) << 16;
        v.volume = tracker::Voice::kFullVolume;
        v.pan = r.pan;
        v.surround = r.surround;
        std::vector<std::int32_t> sums(8);
        tracker::VoiceMixSettings settings;
        settings.rate = 8000;
        settings.width = r.width;
        settings.mutedChannels = r.muted;
        tracker::MixVoices(pool, sums.data(), 4, settings);
        EXPECT_EQ(sums[6], r.left) << "pan " << r.pan << " width " << r.width;
        EXPECT_EQ(sums[7], r.right) << "pan " << r.pan << " width " << r.width;
    }
}

TEST(VoiceGains, ARampSpreadsAChangeOverItsFramesAndThenHolds)
{
    const tracker::Sample s = FixtureSample(std::vector<std::int16_t>(64, 1024), {LoopKind::kForward, 0, 64});
    VoicePool pool;
    pool.used = 1;
    pool.rampFrames = 4;
    tracker::Voice& v = pool.voices[0];
    v.Start(&s);
    v.frequency = std::uint64_t(8000) << 16;
    v.volume = tracker::Voice::kFullVolume;
    v.pan = 0;
    std::vector<std::int32_t> sums(12);
    tracker::VoiceMixSettings settings;
    settings.rate = 8000;
    tracker::MixVoices(pool, sums.data(), 6, settings);
    std::vector<std::int32_t> left;
    for (int f = 0; f < 6; ++f)
        left.push_back(sums[2 * f]);
    EXPECT_EQ(left, (std::vector<std::int32_t>{256, 512, 768, 1024, 1024, 1024}));
}

TEST(VoiceStep, IsTheFrequencyOverTheRateIn32BitFractions)
{
    EXPECT_EQ(tracker::StepFor(std::uint64_t(44100) << 16, 44100), std::uint64_t(1) << 32);
    EXPECT_EQ(tracker::StepFor(std::uint64_t(22050) << 16, 44100), std::uint64_t(1) << 31);
    EXPECT_EQ(tracker::StepFor(std::uint64_t(8363) << 16, 0), 0u);
}

}  // namespace
