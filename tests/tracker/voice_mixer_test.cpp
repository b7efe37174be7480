/*
 * Plays short hand-made samples through MixVoices and compares the left and right sums with values
 * worked out by hand, or the vector loops' sums with the plain ones'. Each test fills a voice pool
 * directly, without a player or a song: it starts a voice on a sample, sets its pitch, volume and
 * pan, then mixes. The samples are locals that live longer than the pools, since a voice is
 * started with the sample's address.
 */
#include "voice_mixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_player.h"
#include "mix_cpu.h"

namespace {

using tracker::Loop;
using tracker::LoopKind;
using tracker::VoicePool;
using trackertest::FixtureSample;

// A voice on the left alone at full volume, stepping `stepPoints` points (in 1/4) a frame at 8 kHz.
struct Mixed {
    std::vector<std::int32_t> left;
    // Whether the voice was still playing after the last frame; a sample without a loop ends it.
    bool active;
};

Mixed MixLeft(const tracker::Sample& sample, std::uint32_t quarterPoints, std::uint32_t frames,
              tracker::VoiceRead read = tracker::VoiceRead::kLinear, std::uint32_t offset = 0)
{
    VoicePool pool;
    pool.used = 1;
    tracker::Voice& v = pool.voices[0];
    v.Start(&sample, offset);
    // Frequencies carry 16 fraction bits. With the output at 8000 Hz as well, 4 quarters move one
    // point a frame, 2 half a point and 12 three points.
    v.frequency = (std::uint64_t(8000) << 16) * quarterPoints / 4;
    v.volume = tracker::Voice::kFullVolume;
    // Pan 0 sends the whole volume to the left, so the right side can be dropped.
    v.pan = 0;
    std::vector<std::int32_t> left(frames), right(frames);
    tracker::VoiceMixSettings settings;
    settings.rate = 8000;
    settings.read = read;
    tracker::MixVoices(pool, left.data(), right.data(), frames, settings);
    return Mixed{left, v.active};
}

struct WalkCase {
    const char* what;
    Loop loop;
    std::uint32_t quarterPoints;
    std::uint32_t offset;
    // The points before the gain is applied; their count is also the number of frames mixed.
    std::vector<std::int32_t> expected;
    bool activeAfter;
};

// Loop ends are one past the last point. In the 12-quarter case the positions 0, 3, 6, 9, 12 wrap
// by 4 to 0, 3, 2, 1, 0. In the last case offset 5 lies 3 past the loop's start at 2, wraps by its
// length of 2 to point 3, and reading goes on from there.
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
    // The points are multiples of 1000 (and 250 between them), each taken at a gain just below 1.0.
    std::vector<std::int32_t> expected;
    // 3000 x 65535 >> 16 is 2999, while 0 stays 0.
    for (const std::int32_t v : c.expected)
        expected.push_back((v * 65535) >> 16);
    EXPECT_EQ(m.left, expected) << c.what;
    EXPECT_EQ(m.active, c.activeAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Loops, VoiceWalk, testing::ValuesIn(kWalks));

// A side's whole gain is one below 1.0 (so that a point times it fits 32 bits): a point of 1000
// comes out at 999, -1000 at -1000 (the shift rounds down).
TEST(VoiceRead, LinearDrawsALineBetweenPointsAndNearestHoldsEach)
{
    const tracker::Sample s = FixtureSample({0, 1000, -1000}, {LoopKind::kForward, 0, 3});
    // Half a point a frame. The fourth value is midway between 1000 and -1000; the sixth, past the
    // last point, stays at -1000 and does not lean toward the loop's start.
    EXPECT_EQ(MixLeft(s, 2, 6, tracker::VoiceRead::kLinear).left, (std::vector<std::int32_t>{0, 499, 999, 0, -1000, -1000}));
    // Halfway between two points the earlier one still sounds; nothing is rounded up to the next.
    EXPECT_EQ(MixLeft(s, 2, 6, tracker::VoiceRead::kNearest).left,
              (std::vector<std::int32_t>{0, 0, 999, 999, -1000, -1000}));
}

TEST(VoiceGains, PanSplitsTheVolumeSurroundInvertsTheRightAndAMutedChannelIsSilent)
{
    // A constant sample makes each output a direct reading of the gain, and the loop keeps the
    // voice going.
    const tracker::Sample s = FixtureSample(std::vector<std::int16_t>(64, 1024), {LoopKind::kForward, 0, 64});
    struct Row {
        std::uint16_t pan;
        bool surround;
        std::uint32_t width;
        std::uint64_t muted;
        std::int32_t left, right;
    };
    // Width draws the pan toward the middle, 128: pan 64 at width 128 acts as 96, so the left gets
    // 160/256 of 1024 = 640 and the right 96/256 = 384. At width 0 a hard left pan comes out even.
    // A full side gives 1023, its gain being just under 1.0, but a half gain is exact and gives
    // 512.
    const Row rows[] = {
        {0, false, 256, 0, 1023, 0},      {256, false, 256, 0, 0, 1023},    {128, false, 256, 0, 512, 512},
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
        std::vector<std::int32_t> left(4), right(4);
        tracker::VoiceMixSettings settings;
        settings.rate = 8000;
        settings.width = r.width;
        settings.mutedChannels = r.muted;
        tracker::MixVoices(pool, left.data(), right.data(), 4, settings);
        EXPECT_EQ(left[3], r.left) << "pan " << r.pan << " width " << r.width;
        EXPECT_EQ(right[3], r.right) << "pan " << r.pan << " width " << r.width;
    }
}

TEST(VoiceGains, ARampSpreadsAChangeOverItsFramesAndThenHolds)
{
    const tracker::Sample s = FixtureSample(std::vector<std::int16_t>(64, 1024), {LoopKind::kForward, 0, 64});
    VoicePool pool;
    pool.used = 1;
    // The gain climbs from silence in quarters, the first already heard on frame 0: 1024 x 16383
    // >> 16 = 255. From the fourth frame it holds at 1023.
    pool.rampFrames = 4;
    tracker::Voice& v = pool.voices[0];
    v.Start(&s);
    v.frequency = std::uint64_t(8000) << 16;
    v.volume = tracker::Voice::kFullVolume;
    v.pan = 0;
    std::vector<std::int32_t> left(6), right(6);
    tracker::VoiceMixSettings settings;
    settings.rate = 8000;
    tracker::MixVoices(pool, left.data(), right.data(), 6, settings);
    EXPECT_EQ(left, (std::vector<std::int32_t>{255, 511, 767, 1023, 1023, 1023}));
}

// The vector loops (where the processor has them) and the plain ones give the same sums, bit for
// bit, over long runs of every read, loop kind, direction and pitch.
TEST(VoiceVectorLoops, GiveThePlainLoopsSums)
{
    std::vector<std::int16_t> points;
    for (int i = 0; i < 3000; ++i)
        points.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    // Neighbours at both ends of the 16-bit range make the widest step a line between points can
    // take; their difference, 65535, does not fit 16 bits itself.
    points[10] = -32768;
    points[11] = 32767;
    const Loop loops[] = {{}, {LoopKind::kForward, 100, 2900}, {LoopKind::kPingPong, 7, 1500}};
    for (const Loop& loop : loops) {
        const tracker::Sample s = FixtureSample(points, loop);
        for (const std::uint64_t frequency : {std::uint64_t(1) << 16, std::uint64_t(8363) << 16,
                                              (std::uint64_t(44100) << 16) + 12345, std::uint64_t(171717) << 16}) {
            for (const tracker::VoiceRead read : {tracker::VoiceRead::kLinear, tracker::VoiceRead::kNearest}) {
                // Indexed by plain or vector loops first, then by left or right.
                std::vector<std::int32_t> sides[2][2];
                for (const bool vector : {false, true}) {
                    mix::AllowVectorInstructions(vector);
                    // A new pool for each run, so that both start from the same voice positions.
                    VoicePool pool;
                    pool.used = 2;
                    // The two voices differ in start, pitch, volume, pan and surround, so that
                    // state mixed up between them would show in the sums.
                    for (int v = 0; v < 2; ++v) {
                        tracker::Voice& voice = pool.voices[v];
                        voice.Start(&s, v == 0 ? 0 : 1234);
                        voice.frequency = frequency + std::uint64_t(v) * 999;
                        voice.volume = tracker::Voice::kFullVolume - std::uint32_t(v) * 7777;
                        voice.pan = v == 0 ? 40 : 200;
                        voice.surround = v == 1;
                        voice.channel = static_cast<std::uint16_t>(v);
                    }
                    std::vector<std::int32_t>& left = sides[vector][0];
                    std::vector<std::int32_t>& right = sides[vector][1];
                    left.assign(5000, 0);
                    right.assign(5000, 0);
                    tracker::VoiceMixSettings settings;
                    settings.read = read;
                    // Blocks of uneven lengths, so that runs start and stop in every lane.
                    for (std::uint32_t done = 0, block = 1; done < 5000; done += block, block = block * 3 % 997 + 1) {
                        // Lengths run 1, 4, 13, 40, 121, 364, 96 and so on; the last, 41, is cut
                        // to the 2 frames left, which keeps the writes inside the buffers. The + 1
                        // in the step keeps a block from being empty, which would never end the
                        // loop.
                        block = std::min(block, 5000 - done);
                        tracker::MixVoices(pool, left.data() + done, right.data() + done, block, settings);
                    }
                }
                mix::AllowVectorInstructions(true);
                // Where the processor has no vector loops both runs are plain, and the comparison
                // holds trivially.
                EXPECT_EQ(sides[0][0], sides[1][0]) << "frequency " << (frequency >> 16);
                EXPECT_EQ(sides[0][1], sides[1][1]) << "frequency " << (frequency >> 16);
            }
        }
    }
}

TEST(VoiceStep, IsTheFrequencyOverTheRateIn32BitFractions)
{
    // One point a frame is 1 << 32, so half the rate gives 1 << 31.
    EXPECT_EQ(tracker::StepFor(std::uint64_t(44100) << 16, 44100), std::uint64_t(1) << 32);
    EXPECT_EQ(tracker::StepFor(std::uint64_t(22050) << 16, 44100), std::uint64_t(1) << 31);
    // A rate of 0 has to give a step of 0, not a division by zero.
    EXPECT_EQ(tracker::StepFor(std::uint64_t(8363) << 16, 0), 0u);
}

}  // namespace
