// The listener's volume: a gain after the engine that is ramped, never stepped; at 100 % the
// stream is exactly the engine's; while playing, a change is heard from the frame being heard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "scripted_doc_fixture.h"
#include "volume_ramp.h"

namespace {

std::int16_t Sample16(const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    return static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

std::vector<std::uint8_t> Constant16(std::int16_t value, std::uint32_t samples)
{
    std::vector<std::uint8_t> bytes(2 * samples);
    for (std::uint32_t i = 0; i < samples; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

struct LevelCase {
    const char* name;
    int percent;
    bool b16Bit;
    int in; // a sample in: signed 16-bit, or unsigned 8-bit
    int expected; // once the ramp is over
};

class VolumeLevelTest : public testing::TestWithParam<LevelCase> { };

TEST_P(VolumeLevelTest, ScalesAboutSilenceOnceTheRampIsOver)
{
    const LevelCase& c = GetParam();
    CVolumeRamp ramp;
    ramp.SetPercent(c.percent);
    const std::uint32_t frames = 2 * CVolumeRamp::kRampFrames;
    std::vector<std::uint8_t> bytes = c.b16Bit ? Constant16(static_cast<std::int16_t>(c.in), 2 * frames)
                                               : std::vector<std::uint8_t>(2 * frames, static_cast<std::uint8_t>(c.in));
    ramp.Apply(bytes.data(), frames, c.b16Bit, 2);
    const std::size_t last = 2 * frames - 1;
    EXPECT_EQ(c.b16Bit ? Sample16(bytes, last) : bytes[last], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, VolumeLevelTest,
    testing::Values(LevelCase{"full_16", 100, true, -12345, -12345}, LevelCase{"half_16", 50, true, 20000, 10000},
        LevelCase{"half_negative_16", 50, true, -20000, -10000}, LevelCase{"silent_16", 0, true, 32767, 0},
        LevelCase{"above_full_is_full", 150, true, 30000, 30000}, LevelCase{"half_8", 50, false, 228, 178},
        LevelCase{"silent_8", 0, false, 255, 128}, LevelCase{"below_silent_is_silent", -20, false, 0, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VolumeRamp, AtFullVolumeTheFramesAreLeftAsTheyAre)
{
    std::vector<std::uint8_t> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37);
    const std::vector<std::uint8_t> before = bytes;
    CVolumeRamp ramp;
    ramp.Apply(bytes.data(), 1024, true, 2);
    EXPECT_EQ(bytes, before);
    // Down and back up: once the ramp back is over, the frames are untouched again.
    ramp.SetPercent(40);
    ramp.Settle();
    ramp.SetPercent(100);
    std::vector<std::uint8_t> ramped = before;
    ramp.Apply(ramped.data(), 1024, true, 2);
    EXPECT_NE(std::memcmp(ramped.data(), before.data(), 4 * CVolumeRamp::kRampFrames / 2), 0);
    EXPECT_EQ(std::memcmp(ramped.data() + 4 * CVolumeRamp::kRampFrames, before.data() + 4 * CVolumeRamp::kRampFrames,
                  before.size() - 4 * CVolumeRamp::kRampFrames),
        0);
}

TEST(VolumeRamp, AChangeIsAGlideNotAStep)
{
    CVolumeRamp ramp;
    ramp.SetPercent(0);
    const std::uint32_t frames = 2 * CVolumeRamp::kRampFrames;
    std::vector<std::uint8_t> bytes = Constant16(32000, frames);
    ramp.Apply(bytes.data(), frames, true, 1);
    int previous = 32000;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const int now = Sample16(bytes, i);
        EXPECT_LE(now, previous) << "frame " << i;
        // A full-scale fall spread over the ramp: about 63 a frame.
        EXPECT_LE(previous - now, 32000 / int(CVolumeRamp::kRampFrames) + 2) << "frame " << i;
        previous = now;
    }
    EXPECT_EQ(previous, 0);
}

class VolumeDocTest : public DocTest {
protected:
    static constexpr int kQuality = 3; // 11025 Hz, 16 bit, stereo
    static constexpr std::uint32_t kBufferFrames = 1102;
    void SetUp() override
    {
        DocTest::SetUp();
        settings.nQuality = kQuality;
    }
};

TEST_F(VolumeDocTest, AChangeWhilePlayingIsHeardFromTheFrameBeingHeard)
{
    OpenAndPlay(Song(4, 6));
    Play(2);
    const std::uint64_t heard = 3 * kBufferFrames + 100;
    device->nPlayedBytes = heard * 4;
    const std::size_t writes = device->written.size();
    doc.SetVolume(50);
    EXPECT_EQ(doc.Volume(), 50);
    EXPECT_EQ(device->Count("reset"), 1u);

    std::vector<std::uint8_t> after;
    for (std::size_t i = writes; i < device->written.size(); ++i)
        after.insert(after.end(), device->written[i].begin(), device->written[i].end());
    const std::vector<std::uint8_t> direct = RenderDirect(path, kQuality, false);
    ASSERT_GE(direct.size(), heard * 4 + after.size());
    // Past the ramp, every sample is the engine's halved; within it, between the two.
    for (std::size_t s = 2 * CVolumeRamp::kRampFrames; s < after.size() / 2; ++s) {
        const int engine = Sample16(direct, 2 * heard + s);
        ASSERT_EQ(Sample16(after, s), (engine * 32768) >> 16) << "sample " << s;
    }
    for (std::size_t s = 0; s < 2 * CVolumeRamp::kRampFrames; ++s) {
        const int engine = Sample16(direct, 2 * heard + s);
        ASSERT_LE(std::abs(Sample16(after, s)), std::abs(engine)) << "sample " << s;
    }
}

TEST_F(VolumeDocTest, AVolumeSetWhileStoppedStartsThereWithoutARamp)
{
    doc.SetVolume(25);
    OpenAndPlay(Song(1, 6));
    PlayToTheEnd();
    const std::vector<std::uint8_t> direct = RenderDirect(path, kQuality, false);
    const std::vector<std::uint8_t> written = Written();
    ASSERT_EQ(written.size(), direct.size());
    for (std::size_t s = 0; s < written.size() / 2; ++s)
        ASSERT_EQ(Sample16(written, s), (Sample16(direct, s) * 16384) >> 16) << "sample " << s;
}

} // namespace
