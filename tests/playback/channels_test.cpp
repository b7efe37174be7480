// Each channel's level kept for what is heard, and muting channels while playing: heard at once,
// the song going on underneath; without a mask the device gets the classic bytes.
#include <gtest/gtest.h>

#include <vector>

#include "module_file.h"
#include "quality.h"
#include "scripted_doc_fixture.h"

namespace {

using modbuild::Note;

constexpr int kQuality = 0;  // 11025 Hz, 8 bit, mono: a frame is a byte
constexpr std::uint32_t kBufferFrames = 1102;
constexpr std::int8_t kLevel = 100;

// Channel 0 at full volume, channel 1 at half, channel 2 silent, channel 3 at full: each plays
// a constant level, so that its peak is exactly level x volume.
modbuild::ModuleBuilder LevelSong()
{
    modbuild::ModuleBuilder m(4);
    const auto flat = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Constant("flat", 256, kLevel).Loop(0, 256)));
    m.SetCell(0, 0, 0, Note(428, flat));
    m.SetCell(0, 0, 1, Note(428, flat, modformat::kSetVolume, 32));
    m.SetCell(0, 0, 3, Note(320, flat));
    m.SetOrders({0, 0, 0, 0});
    return m;
}

// Four channels, each its own wave and pitch, with a slide and a vibrato, over two orders.
modbuild::ModuleBuilder Quartet()
{
    modbuild::ModuleBuilder m(4);
    const auto sq = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("square", 64, 16).Loop(0, 64)));
    const auto ramp = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Ramp("ramp", 200).Loop(0, 200)));
    m.SetCell(0, 0, 0, Note(428, sq));
    m.SetCell(0, 0, 1, Note(320, ramp, modformat::kPortaDown, 2));
    m.SetCell(0, 4, 2, Note(214, sq, modformat::kVibrato, 0x46));
    m.SetCell(0, 8, 3, Note(570, ramp));
    m.SetCell(0, 32, 0, Note(254, ramp));
    m.SetOrders({0, 0});
    return m;
}

class ChannelsTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        settings.nQuality = kQuality;
    }
    void PlayBuffers(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            Play(1);
    }
    // What the device got after the first `from` writes.
    std::vector<std::uint8_t> WrittenFrom(std::size_t from) const
    {
        std::vector<std::uint8_t> all;
        for (std::size_t i = from; i < device->written.size(); ++i)
            all.insert(all.end(), device->written[i].begin(), device->written[i].end());
        return all;
    }
};

TEST_F(ChannelsTest, WithLevelsKeptTheDeviceStillGetsTheClassicBytes)
{
    doc.SetLevelMetering(true);
    OpenAndPlay(Quartet());
    PlayToTheEnd();
    EXPECT_EQ(Written(), RenderDirect(path, kQuality, false));
}

TEST_F(ChannelsTest, TheLevelHeardIsEachChannelsPeakContribution)
{
    doc.SetLevelMetering(true);
    OpenAndPlay(LevelSong());
    PlayBuffers(3);
    device->nPlayedBytes = 3 * kBufferFrames + 400;
    const TickMoment* heard = doc.HeardMoment();
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->channels[0].nLevel, kLevel * 256);
    EXPECT_EQ(heard->channels[1].nLevel, kLevel * 128);
    EXPECT_EQ(heard->channels[2].nLevel, 0);
    EXPECT_EQ(heard->channels[3].nLevel, kLevel * 256);

    // Muted, a channel adds nothing: its level is 0 from the first frame rendered again.
    doc.SetChannelMask(1u << 3);
    device->nPlayedBytes += 300;
    heard = doc.HeardMoment();
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->channels[0].nLevel, kLevel * 256);
    EXPECT_EQ(heard->channels[3].nLevel, 0);
}

TEST_F(ChannelsTest, WithoutMeteringNoLevelIsKept)
{
    OpenAndPlay(LevelSong());
    device->nPlayedBytes = 2 * kBufferFrames;
    const TickMoment* heard = doc.HeardMoment();
    ASSERT_NE(heard, nullptr);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(heard->channels[c].nLevel, 0) << "channel " << c;
}

struct MaskCase {
    const char* name;
    std::uint32_t mask;
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class MaskWhilePlayingTest : public ChannelsTest, public testing::WithParamInterface<MaskCase> {};

// The song from the frame heard on is rendered again under the mask: what the device gets next
// is the song as if the mask had been set at exactly that frame.
TEST_P(MaskWhilePlayingTest, IsHeardFromTheFrameBeingHeard)
{
    const std::uint32_t mask = GetParam().mask;
    OpenAndPlay(Quartet());
    PlayBuffers(4);
    const std::uint64_t heard = 5 * kBufferFrames + 321;
    device->nPlayedBytes = heard;
    const SongPosition row = doc.HeardPosition();
    const std::uint64_t ms = doc.HeardTimeMs();
    const std::size_t writes = device->written.size();
    doc.SetChannelMask(mask);
    EXPECT_EQ(doc.ChannelMask(), mask);
    EXPECT_EQ(device->Count("reset"), 1u);
    EXPECT_EQ(doc.HeardPosition(), row) << "the song goes on from the same row";
    EXPECT_EQ(doc.HeardTimeMs(), ms);

    // The engine on its own: unmasked up to the frame heard, masked from there.
    const OutputFormat f = QualityFormat(kQuality);
    CModuleFile direct(path.c_str(), f.nRate, f.b16Bit, f.bStereo, false);
    std::vector<std::uint8_t> before(heard);
    ASSERT_EQ(direct.Render(before.data(), static_cast<std::uint32_t>(before.size())), heard);
    direct.SetChannelMask(mask);
    const std::vector<std::uint8_t> after = WrittenFrom(writes);
    ASSERT_EQ(after.size(), CModuleDoc::kMaxBuffers * kBufferFrames);
    std::vector<std::uint8_t> expected(after.size());
    expected.resize(direct.Render(expected.data(), static_cast<std::uint32_t>(expected.size())));
    EXPECT_EQ(after, expected);

    // The completions of the buffers the reset took back count for nothing.
    DeliverPosted();
    EXPECT_EQ(device->written.size(), writes + CModuleDoc::kMaxBuffers);
    Play(1);
    EXPECT_EQ(device->written.size(), writes + CModuleDoc::kMaxBuffers + 1);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskWhilePlayingTest,
                         testing::Values(MaskCase{"mute_one", 1u << 1}, MaskCase{"solo_one", ~(1u << 2)},
                                         MaskCase{"mute_all", 0xF}, MaskCase{"bits_past_the_channels", 1u << 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelsTest, UnmutingBringsTheChannelBackWhereTheSongHasGot)
{
    path = WriteModule(Quartet());
    doc.SetFirstView(nullptr);  // no posted Play
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.SetFirstView(&view);
    doc.SetChannelMask(1u << 0);
    doc.OnModulePlay();
    PlayBuffers(6);
    device->nPlayedBytes = 8 * kBufferFrames;
    const std::size_t writes = device->written.size();
    doc.SetChannelMask(0);

    // The same song, muted and unmuted at the same frames, straight from the engine.
    const OutputFormat f = QualityFormat(kQuality);
    CModuleFile direct(path.c_str(), f.nRate, f.b16Bit, f.bStereo, false);
    direct.SetChannelMask(1u << 0);
    std::vector<std::uint8_t> muted(8 * kBufferFrames);
    direct.Render(muted.data(), static_cast<std::uint32_t>(muted.size()));
    direct.SetChannelMask(0);
    std::vector<std::uint8_t> expected(kBufferFrames);
    direct.Render(expected.data(), kBufferFrames);
    EXPECT_EQ(device->written[writes], expected);
}

TEST_F(ChannelsTest, AMaskWhileStoppedHoldsForTheNextPlayAndANewFileStartsWithEveryChannel)
{
    path = WriteModule(Quartet());
    doc.SetFirstView(nullptr);  // no posted Play
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.SetFirstView(&view);
    doc.SetChannelMask(0b0101);
    EXPECT_EQ(device->Count("reset"), 0u) << "nothing to render again";
    doc.OnModulePlay();
    const OutputFormat f = QualityFormat(kQuality);
    CModuleFile direct(path.c_str(), f.nRate, f.b16Bit, f.bStereo, false);
    direct.SetChannelMask(0b0101);
    std::vector<std::uint8_t> first(kBufferFrames);
    direct.Render(first.data(), kBufferFrames);
    ASSERT_FALSE(device->written.empty());
    EXPECT_EQ(device->written[0], first);

    OpenAndPlay(Quartet());
    EXPECT_EQ(doc.ChannelMask(), 0u);
}

}  // namespace
