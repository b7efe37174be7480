// Muted channels and per-channel levels: a muted channel adds nothing but runs on as if heard,
// levels are each channel's own peak per tick, and neither changes anything when unused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

constexpr Format kFormats[] = {
    {44100, true, true, false},
    {44100, true, false, false},
    {22050, false, true, false},
    {11025, false, false, false},
};
constexpr std::uint32_t kFrames = 44100;

// Every channel busy with its own sample and its own effects (vibrato, tremolo, slides), one
// of them on a sample without a loop that runs out and holds its last value; the song's speed
// set on channel 1 with an effect the tests keep.
ModuleBuilder BusySong(unsigned channels)
{
    ModuleBuilder m(channels);
    m.AddSample(Sample::Square("square", 512, 64, 90).Loop(0, 512));
    m.AddSample(Sample::Ramp("ramp", 2048).Loop(512, 1536));
    Sample sine;
    sine.name = "sine";
    for (int i = 0; i < 256; ++i)
        sine.data.push_back(static_cast<std::int8_t>(100.0 * std::sin(6.283185307 * i / 32.0)));
    sine.Loop(0, 256);
    m.AddSample(sine);
    m.AddSample(Sample::Ramp("oneshot", 700));
    static constexpr std::uint16_t kPeriods[] = {428, 381, 339, 320, 285, 254, 226, 214};
    for (unsigned row = 0; row < ModuleBuilder::kRows; ++row) {
        for (unsigned c = 0; c < channels; ++c) {
            Cell cell;
            if ((row + 2 * c) % 8 == 0) {
                cell.period = kPeriods[(row / 8 + c) % 8];
                cell.sample = std::uint8_t(1 + c % 4);
            } else if (row % 8 == 3) {
                cell.effect = c % 2 == 0 ? 0x4 : 0x7;  // vibrato or tremolo
                cell.param = 0x48;
            } else if (row % 8 == 5) {
                cell.effect = 0xA;
                cell.param = 0x02;
            }
            if (c == 0 && row == 0) {
                cell.effect = 0xF;
                cell.param = 0x04;
            }
            m.SetCell(0, row, c, cell);
        }
    }
    m.SetOrders({0, 0});
    return m;
}

// The same song with the notes of the given channels taken out (their effects stay): what a
// listener hears with those channels muted.
ModuleBuilder WithoutNotes(ModuleBuilder m, std::uint32_t mask)
{
    for (unsigned row = 0; row < ModuleBuilder::kRows; ++row) {
        for (unsigned c = 0; c < m.Channels(); ++c) {
            if (((mask >> c) & 1) == 0)
                continue;
            Cell cell = m.GetCell(0, row, c);
            cell.period = 0;
            cell.sample = 0;
            m.SetCell(0, row, c, cell);
        }
    }
    return m;
}

// A channel record as text, without the sample pointer, which differs between two loads.
std::string Record(const CModuleFile& module, unsigned channel)
{
    return std::regex_replace(Describe(module.m_Channels[channel]), std::regex(" pSample=[^ ]*"), "");
}

std::vector<std::uint8_t> RenderInPieces(CModuleFile& module, std::uint32_t frames, std::uint32_t piece)
{
    std::vector<std::uint8_t> bytes;
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, piece);
        const std::vector<std::uint8_t> part = RenderFrames(module, n);
        bytes.insert(bytes.end(), part.begin(), part.end());
        frames -= n;
    }
    return bytes;
}

struct MaskCase {
    const char* name;
    unsigned channels;
    std::uint32_t mask;
};

class ChannelMask : public testing::TestWithParam<MaskCase> {};

// The classic sound, and the optional paths, which keep state of their own per channel.
std::vector<PlaybackOptions> SoundChoices()
{
    PlaybackOptions sinc;
    sinc.interpolation = Interpolation::kSinc;
    PlaybackOptions amiga;
    amiga.amiga = AmigaOutput::kA500;
    amiga.separation = 80;
    return {PlaybackOptions{}, sinc, amiga};
}

TEST_P(ChannelMask, MutedChannelsSoundAsIfTheirNotesWereGone)
{
    const MaskCase& c = GetParam();
    const ModuleBuilder song = BusySong(c.channels);
    for (const PlaybackOptions& options : SoundChoices()) {
        for (const Format& format : kFormats) {
            auto muted = Load(song, format, options);
            auto without = Load(WithoutNotes(song, c.mask), format, options);
            muted->SetChannelMask(c.mask);
            muted->SetSongPosition(0);
            without->SetSongPosition(0);
            EXPECT_EQ(RenderFrames(*muted, kFrames), RenderFrames(*without, kFrames))
                << format.rate << (format.b16Bit ? " 16" : " 8") << (format.bStereo ? " stereo" : " mono")
                << " interpolation " << int(options.interpolation) << " amiga " << int(options.amiga);
        }
    }
}

// A muted channel's voice moves on: unmuted again, the song sounds as if it had never been
// muted, and every channel record is the same as in a song played all along.
TEST_P(ChannelMask, MutedChannelsRunOnAndComeBackInPlace)
{
    const MaskCase& c = GetParam();
    const ModuleBuilder song = BusySong(c.channels);
    auto muted = Load(song, kStereo16);
    auto heard = Load(song, kStereo16);
    muted->SetSongPosition(0);
    heard->SetSongPosition(0);
    muted->SetChannelMask(c.mask);
    RenderFrames(*muted, kFrames);
    RenderFrames(*heard, kFrames);
    for (unsigned ch = 0; ch < c.channels; ++ch)
        EXPECT_EQ(Record(*muted, ch), Record(*heard, ch)) << "channel " << ch;
    muted->SetChannelMask(0);
    EXPECT_EQ(RenderFrames(*muted, kFrames), RenderFrames(*heard, kFrames));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelMask,
                         testing::Values(MaskCase{"FirstOfFour", 4, 0b0001}, MaskCase{"InnerPairOfFour", 4, 0b0110},
                                         MaskCase{"SoloLastOfFour", 4, 0b0111}, MaskCase{"AllOfFour", 4, 0b1111},
                                         MaskCase{"OddOfSix", 6, 0b101010}, MaskCase{"SoloOneOfEight", 8, 0b11101111}),
                         [](const testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST(ChannelMask, BitsPastTheSongsChannelsChangeNothing)
{
    const ModuleBuilder song = BusySong(4);
    auto masked = Load(song, kStereo16);
    auto plain = Load(song, kStereo16);
    masked->SetChannelMask(0xFFFFFFF0u);
    masked->SetSongPosition(0);
    plain->SetSongPosition(0);
    EXPECT_EQ(RenderFrames(*masked, kFrames), RenderFrames(*plain, kFrames));
}

// Levels are kept beside the classic output, never in it; and the output does not depend on
// where the caller's buffers end.
TEST(LevelMetering, LeavesTheOutputAsItIs)
{
    const ModuleBuilder song = BusySong(4);
    for (const Format& format : kFormats) {
        auto metered = Load(song, format);
        auto plain = Load(song, format);
        metered->SetLevelMetering(true);
        metered->SetChannelMask(0b0100);
        plain->SetChannelMask(0b0100);
        metered->SetSongPosition(0);
        plain->SetSongPosition(0);
        EXPECT_EQ(RenderInPieces(*metered, kFrames, 333), RenderFrames(*plain, kFrames));
    }
}

// What an observer reads at each tick: the peaks of the tick before.
class PeakRecorder : public ITickObserver {
public:
    void OnTick(const CModuleFile& module, std::uint32_t) override
    {
        const std::int32_t* p = module.TickPeaks();
        ticks.emplace_back(p, p + module.m_nChannels);
    }
    std::vector<std::vector<std::int32_t>> ticks;
};

TEST(LevelMetering, ReportsEachChannelsPeakPerTick)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Constant("level", 2048, 100).Loop(0, 2048));
    m.AddSample(Sample::Constant("low", 2048, -50).Loop(0, 2048));
    m.SetCell(0, 0, 0, Note(428, 1));                      // 100 x 256 throughout
    m.SetCell(0, 0, 1, Note(428, 2, 0xA, 0x04));           // -50 x 256, sliding down 16 every tick
    m.SetCell(0, 0, 3, Note(428, 1, 0xC, 0x10));           // 100 x 64
    m.SetOrders({0});
    auto module = Load(m, kStereo16);
    module->SetLevelMetering(true);
    module->SetChannelMask(0b1000);  // a muted channel has no level
    module->SetSongPosition(0);
    PeakRecorder recorder;
    std::vector<std::uint8_t> buffer(4 * 4410);
    module->Render(buffer.data(), std::uint32_t(buffer.size()), &recorder);
    ASSERT_GE(recorder.ticks.size(), 4u);
    // The first tick's report is of the frames before it: none.
    EXPECT_EQ(recorder.ticks[0], (std::vector<std::int32_t>{0, 0, 0, 0}));
    // The slide lowers the volume from the second tick on; the peak is the tick's loudest frame.
    EXPECT_EQ(recorder.ticks[1], (std::vector<std::int32_t>{25600, 50 * 240, 0, 0}));
    EXPECT_EQ(recorder.ticks[2], (std::vector<std::int32_t>{25600, 50 * 224, 0, 0}));
    EXPECT_EQ(recorder.ticks[3], (std::vector<std::int32_t>{25600, 50 * 208, 0, 0}));
    // The tick still under way when the buffer ends, so far.
    EXPECT_EQ(module->RunningPeaks()[0], 25600);
    module->SetLevelMetering(false);
    EXPECT_EQ(module->TickPeaks()[0], 0);
    EXPECT_EQ(module->RunningPeaks()[0], 0);
}

// A channel whose sample has run out goes on adding its last value: that is its level.
TEST(LevelMetering, AChannelHoldingItsLastValueHasThatLevel)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Constant("short", 64, -80));
    m.SetCell(0, 0, 2, Note(428, 1));
    m.SetOrders({0});
    auto module = Load(m, kMono16);
    module->SetLevelMetering(true);
    module->SetSongPosition(0);
    PeakRecorder recorder;
    std::vector<std::uint8_t> buffer(2 * 4410);
    module->Render(buffer.data(), std::uint32_t(buffer.size()), &recorder);
    ASSERT_GE(recorder.ticks.size(), 4u);
    EXPECT_EQ(recorder.ticks[3][2], 80 * 256);
}

}  // namespace
}  // namespace enginetest
