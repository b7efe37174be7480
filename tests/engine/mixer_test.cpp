// Render: refusals, the four sample formats, channel groups and their cross-mix, interpolation,
// loop wrap, held values, tick timing inside the frame loop and the end of the song.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

// Differs from both silence bytes (0x80 and 0) that the tests expect, so a byte still holding it
// was not written by Render.
constexpr std::uint8_t kFill = 0xA5;

// A looping constant sample: every frame of a note on it mixes level x 256.
Sample Level(std::int8_t level)
{
    // The loop spans all 2048 points, so the note never runs out, and interpolating between equal
    // points returns the same level at whatever position the channel stands.
    return Sample::Constant("level", 2048, level).Loop(0, 2048);
}

// Gives the unsigned 8-bit byte for a signed 16-bit mix. The shift floors, so 3048 gives 11 + 128
// = 139, while -16 gives -1 + 128 = 127 and not 128. -32768 maps to 0.
std::uint8_t To8Bit(std::int32_t value16)
{
    return static_cast<std::uint8_t>(((value16 >> 8) + 128) & 255);
}

// ---- Refusals and frame size ------------------------------------------------------------------------

TEST(Mixer, RefusesNullBufferAndLessThanAFrame)
{
    ModuleBuilder m(4);
    m.AddSample(Level(100));
    m.SetCell(0, 0, 0, Note(428, 1));
    auto mod = Load(m, kStereo16);
    EXPECT_EQ(mod->Render(nullptr, 4000), 0u);
    std::vector<std::uint8_t> buf(8, kFill);
    // With 4 bytes to a stereo 16-bit frame, these are the sizes that hold no whole frame.
    for (std::uint32_t size : {0u, 1u, 2u, 3u})
        EXPECT_EQ(mod->Render(buf.data(), size), 0u) << size;
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::uint8_t b) { return b == kFill; }));
    // Nothing ran: the first frame rendered afterwards still runs the first tick.
    EXPECT_EQ(DescribeRunning(*mod), "speed=6 tempo=125 ticksLeft=0 tickFrames=0 pattern=0 order=0 nextOrder=0 row=63");
}

TEST(Mixer, WritesOnlyWholeFrames)
{
    ModuleBuilder m(4);
    m.AddSample(Level(100));
    m.SetCell(0, 0, 0, Note(428, 1));
    auto mod = Load(m, kStereo16);
    // Ten frames of 4 bytes plus 3 bytes that cannot hold an eleventh.
    std::vector<std::uint8_t> buf(4 * 10 + 3, kFill);
    EXPECT_EQ(mod->Render(buf.data(), static_cast<std::uint32_t>(buf.size())), 10u);
    // Byte 39 is the high byte of the last frame's second sample. Level 100 on channel 0 of four
    // gives 25600 x 13 / 32 = 10400 = 0x28A0, so a written byte is 0x28 and cannot be mistaken for
    // the fill.
    EXPECT_NE(buf[39], kFill);
    for (std::size_t i = 40; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], kFill) << i;
}

TEST(Mixer, RefusesModuleThatDidNotLoad)
{
    // A module with zero patterns is refused at load, which leaves load state 1. The object still
    // exists, and Render has to cope with it.
    std::vector<std::uint8_t> bytes = ModuleBuilder(4).SetPatternCount(0).Bytes();
    auto unloaded = LoadBytes(bytes);
    ASSERT_EQ(unloaded->m_nLoadState, 1u);
    std::vector<std::uint8_t> buf(400, kFill);
    EXPECT_EQ(unloaded->Render(buf.data(), 400), 0u);
    // The second way to have no module: the path does not exist. The same buffer serves both
    // refusals, so the fill check below covers the two together.
    CModuleFile missing(MissingPath().c_str(), 44100, true, true, false);
    EXPECT_EQ(missing.Render(buf.data(), 400), 0u);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::uint8_t b) { return b == kFill; }));
}

struct FormatCase {
    bool b16Bit;
    bool bStereo;
    std::uint32_t bytesPerFrame;
    std::uint8_t silenceLow;  // every byte of silence: 0x80 for 8 bits, 0 for 16
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, FrameSizeAndSilence)
{
    const FormatCase& c = GetParam();
    // No sample and no cell is set, so no channel ever starts and the output is pure silence in
    // the chosen format.
    auto mod = Load(ModuleBuilder(4), Format{22050, c.b16Bit, c.bStereo, false});
    EXPECT_EQ(mod->BytesPerFrame(), c.bytesPerFrame);
    // Room for one byte short of another frame.
    std::vector<std::uint8_t> buf(1001 * c.bytesPerFrame - 1, kFill);
    // For one-byte frames the buffer is exactly 1000 bytes and the tail loop below has nothing to
    // check. For 4-byte frames it is 4003 bytes, with 3 left over.
    EXPECT_EQ(mod->Render(buf.data(), static_cast<std::uint32_t>(buf.size())), 1000u);
    for (std::size_t i = 0; i < 1000 * c.bytesPerFrame; ++i)
        ASSERT_EQ(buf[i], c.silenceLow) << i;
    for (std::size_t i = 1000 * c.bytesPerFrame; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], kFill) << i;
}

INSTANTIATE_TEST_SUITE_P(Mixer, FormatTest, testing::Values(
    FormatCase{false, false, 1, 0x80}, FormatCase{false, true, 2, 0x80},
    FormatCase{true, false, 2, 0x00}, FormatCase{true, true, 4, 0x00}));

// ---- Groups and cross-mix ------------------------------------------------------------------------------

struct GroupCase {
    unsigned channels;
    std::vector<unsigned> sounding;  // channels given the note
    std::int8_t level;
    // The channel values of the two groups are weighted 13 and 3, and the sum is divided by 8 x
    // channels. A full-volume 127 is 32512, so one channel of four gives 32512 x 3 / 32 = 3048 on
    // the far side and 32512 x 13 / 32 = 13208 on the near side.
    std::int32_t first;   // stereo, 16-bit
    std::int32_t second;
    // Mono ignores the groups: the sum of the channels divided by their count, so 32512 / 4 = 8128
    // for one channel of four.
    std::int32_t mono;
};

class GroupTest : public testing::TestWithParam<GroupCase> {};

// Puts the same note on row 0 of the listed channels. The others never start and add zero, but
// they still count in the divisor.
std::unique_ptr<CModuleFile> GroupModule(const GroupCase& c, Format format)
{
    ModuleBuilder m(c.channels);
    m.AddSample(Level(c.level));
    for (unsigned ch : c.sounding)
        m.SetCell(0, 0, ch, Note(428, 1));
    return Load(m, format);
}

TEST_P(GroupTest, Stereo16)
{
    auto mod = GroupModule(GetParam(), Format{44100, true, true, false});
    // 2000 frames take in the ticks at frames 0, 883 and 1766, so the comparison also shows that a
    // tick without effects leaves the level alone.
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 2000));
    for (std::size_t f = 0; f < 2000; ++f) {
        ASSERT_EQ(s[2 * f], GetParam().first) << "frame " << f;
        ASSERT_EQ(s[2 * f + 1], GetParam().second) << "frame " << f;
    }
}

TEST_P(GroupTest, Stereo8)
{
    auto mod = GroupModule(GetParam(), Format{44100, false, true, false});
    const std::vector<std::uint8_t> b = RenderFrames(*mod, 2000);
    for (std::size_t f = 0; f < 2000; ++f) {
        // The byte comes from the finished 16-bit sample, after cross-mix, division and clamping.
        // The expected values of the 16-bit test therefore serve here too.
        ASSERT_EQ(b[2 * f], To8Bit(GetParam().first)) << "frame " << f;
        ASSERT_EQ(b[2 * f + 1], To8Bit(GetParam().second)) << "frame " << f;
    }
}

TEST_P(GroupTest, Mono16)
{
    auto mod = GroupModule(GetParam(), Format{44100, true, false, false});
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 2000));
    for (std::size_t f = 0; f < 2000; ++f)
        ASSERT_EQ(s[f], GetParam().mono) << "frame " << f;
}

TEST_P(GroupTest, Mono8)
{
    auto mod = GroupModule(GetParam(), Format{44100, false, false, false});
    const std::vector<std::uint8_t> b = RenderFrames(*mod, 2000);
    for (std::size_t f = 0; f < 2000; ++f)
        ASSERT_EQ(b[f], To8Bit(GetParam().mono)) << "frame " << f;
}

// The truncation shows with 6 channels and level -1: -256 x 13 / 48 is -69.33 and gives -69, where
// a floor would give -70. Clamping shows with a single channel at 127: 32512 x 13 / 8 = 52832
// becomes 32767, while the other side, 12192, fits.
INSTANTIATE_TEST_SUITE_P(Mixer, GroupTest, testing::Values(
    // Four channels: 1 and 2 lean to the first sample, 0 and 3 to the second.
    GroupCase{4, {0}, 127, 3048, 13208, 8128},
    GroupCase{4, {3}, 127, 3048, 13208, 8128},
    GroupCase{4, {1}, 127, 13208, 3048, 8128},
    GroupCase{4, {2}, 127, 13208, 3048, 8128},
    GroupCase{4, {0}, -128, -3072, -13312, -8192},
    GroupCase{4, {0, 1, 2, 3}, 127, 32512, 32512, 32512},
    GroupCase{4, {0, 3}, -128, -6144, -26624, -16384},
    // Other counts: even channels lean first, odd ones second; divisions truncate toward zero.
    GroupCase{2, {0}, 127, 26416, 6096, 16256},
    GroupCase{2, {1}, 127, 6096, 26416, 16256},
    GroupCase{6, {0}, -128, -8874, -2048, -5461},
    GroupCase{6, {5}, 127, 2032, 8805, 5418},
    GroupCase{6, {3}, -1, -16, -69, -42},
    GroupCase{8, {4}, 100, 5200, 1200, 3200},
    GroupCase{16, {15}, -1, -6, -26, -16},
    GroupCase{5, {0}, 50, 4160, 960, 2560},
    GroupCase{3, {1}, 127, 4064, 17610, 10837},
    // Odd counts at full scale leave the 16-bit range in the first sample: it is clamped.
    GroupCase{1, {0}, 127, 32767, 12192, 32512},
    GroupCase{1, {0}, -128, -32768, -12288, -32768},
    GroupCase{3, {0, 1, 2}, 127, 32767, 25738, 32512},
    GroupCase{3, {0, 1, 2}, -128, -32768, -25941, -32768}));

TEST(Mixer, SixteenBitIsLittleEndian)
{
    ModuleBuilder m(4);
    m.AddSample(Level(-128));
    m.SetCell(0, 0, 0, Note(428, 1));
    auto mod = Load(m, kStereo16);
    // One frame is enough: the first tick runs before it, so the note already sounds in these four
    // bytes.
    const std::vector<std::uint8_t> b = RenderFrames(*mod, 1);
    // -3072 = 0xF400, -13312 = 0xCC00
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0x00, 0xF4, 0x00, 0xCC}));
}

// ---- One channel, mono: the output is the channel's contribution ---------------------------------------

// Runs the first tick by hand, so that the next 882 frames render without another one, and places
// channel 0 where the case wants it.
struct MixerProbe {
    std::unique_ptr<CModuleFile> mod;
    // The reference points into the module that the probe owns and must not outlive it.
    ChannelState& ch() { return mod->m_Channels[0]; }
    std::vector<std::int16_t> Frames(std::uint32_t n)
    {
        return Samples16(RenderFrames(*mod, n));
    }
};

MixerProbe Probe(Sample sample, Cell cell = Note(428, 1))
{
    ModuleBuilder m(1);
    m.AddSample(std::move(sample));
    m.SetCell(0, 0, 0, cell);
    // With one mono channel the divisor is 1, so a sample is simply point x mix volume, with no
    // cross-mix to undo.
    MixerProbe p{Load(m, kMono16)};
    // The tick has to run before a test sets nPos, nStep or nEnd, because starting the note on row
    // 0 writes these fields. Run later, from inside Render, it would overwrite them.
    p.mod->ProcessTick();
    // 44100 x 5 / 250 = 882 frames remain before the next tick. A test that renders more than that
    // in total gets a second tick.
    EXPECT_EQ(p.mod->m_nTickFrames, 882u);
    return p;
}

// Builds a sample without a loop; a test that needs one chains Loop on the result. Point i lies at
// position i x 1024.
Sample Points(std::vector<std::int8_t> points)
{
    Sample s;
    s.name = "points";
    s.data = std::move(points);
    return s;
}

// Turns expected point values into output samples. A full volume of 256 still fits 16 bits at the
// lowest point: -128 x 256 = -32768.
std::vector<std::int16_t> Times(std::vector<int> values, int volume)
{
    std::vector<std::int16_t> out;
    for (int v : values)
        out.push_back(static_cast<std::int16_t>(v * volume));
    return out;
}

TEST(Mixer, InterpolatesWithTenBitFraction)
{
    MixerProbe p = Probe(Points({0, 100, -100, 50, 5, 4, -128, 127}));
    p.ch().nPos = 0;
    // A quarter of a point per frame. Frame 5 stands at 1280, which is point 1 plus 256/1024: 100
    // + (-200 x 256 >> 10) = 50.
    p.ch().nStep = 256;
    EXPECT_EQ(p.Frames(9), Times({0, 25, 50, 75, 100, 50, 0, -50, -100}, 256));
    EXPECT_EQ(p.ch().nPos, 9u * 256);
}

TEST(Mixer, InterpolationShiftFloors)
{
    struct Case {
        std::uint32_t pos;
        int value;
    };
    // 5 -> 4 at 1/1024: -1 >> 10 is -1, not 0. -128 -> 127 at 1023/1024: 255 x 1023 >> 10 = 254.
    const Case cases[] = {{4 * 1024 + 1, 4}, {4 * 1024 + 1023, 4}, {6 * 1024 + 1023, 126},
                          {2 * 1024 + 512, -25}, {7 * 1024 + 512, 127}};
    for (const Case& c : cases) {
        MixerProbe p = Probe(Points({0, 100, -100, 50, 5, 4, -128, 127}));
        p.ch().nPos = c.pos;
        // A zero step freezes the position, so three equal frames show that reading alone does not
        // move the channel.
        p.ch().nStep = 0;
        EXPECT_EQ(p.Frames(3), Times({c.value, c.value, c.value}, 256)) << "pos " << c.pos;
    }
}

TEST(Mixer, UsesTheChannelsMixVolume)
{
    // Effect C with 0x20 sets volume 32 of 64, which the channel holds as mix volume 128 of 256.
    MixerProbe p = Probe(Points({0, 100, -100, 50, 5, 4, -128, 127}), Note(428, 1, 0xC, 0x20));
    p.ch().nPos = 1024;
    p.ch().nStep = 0;
    EXPECT_EQ(p.Frames(2), Times({100, 100}, 128));
    // nLastOut holds the value after volume, 12800, and this is what a silent channel goes on
    // adding to the mix.
    EXPECT_EQ(p.ch().nLastOut, 100 * 128);
}

// With points of 8 x index the output divided by 8 x volume is the position itself, so a wrong
// wrap is visible at once. n may be at most 16, since 8 x 16 = 128 no longer fits a signed byte.
std::vector<std::int8_t> EightTimesIndex(int n)
{
    std::vector<std::int8_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<std::int8_t>(8 * i));
    return v;
}

TEST(Mixer, LoopWrapKeepsOnlyTheFraction)
{
    // 16 points of 8 x index, loop 4..12; 2.25 points a frame from point 15.
    MixerProbe p = Probe(Points(EightTimesIndex(16)).Loop(4, 8));
    // The first pass runs to the end of the sample, not to the loop end. nEnd drops to the loop
    // end once the channel has wrapped.
    ASSERT_EQ(p.ch().nEnd, 16u << 10);
    p.ch().nPos = 15 << 10;
    p.ch().nStep = 2304;
    // From 15 the channel goes to 17.25, past the end at 16, and restarts at loop start 4 plus the
    // fraction: 4.25, value 34. It then passes 6.5, 8.75 and 11, and 13.25 is beyond the new end
    // 12, so it is back at 4.25. The whole points of overshoot are dropped.
    EXPECT_EQ(p.Frames(6), Times({120, 34, 52, 70, 88, 34}, 256));
    EXPECT_EQ(p.ch().nEnd, 12u << 10);
    EXPECT_EQ(p.ch().nPos, (6u << 10) + 512);
}

TEST(Mixer, StepLongerThanLoopWrapsEveryFrame)
{
    MixerProbe p = Probe(Points(EightTimesIndex(16)).Loop(4, 6));
    // Places the channel inside the loop 4..10, as though the first pass were already over.
    p.ch().nEnd = 10 << 10;
    p.ch().nPos = 4 << 10;
    p.ch().nStep = 7680;  // 7.5 points
    // 4 + 7.5 = 11.5 wraps to 4.5, value 36; 4.5 + 7.5 = 12 wraps to 4.0, value 32; and so on in
    // turn. One wrap per frame is enough, because keeping just the fraction always lands within
    // the first loop point.
    EXPECT_EQ(p.Frames(5), Times({32, 36, 32, 36, 32}, 256));
    EXPECT_GE(p.ch().nPos, 4u << 10);
    EXPECT_LT(p.ch().nPos, 10u << 10);
}

TEST(Mixer, SampleEndWithoutLoopHoldsLastValue)
{
    MixerProbe p = Probe(Points({10, 20, 30, 40}));
    p.ch().nStep = 1024;
    // After the fourth frame the position reaches the end at 4 x 1024 and the channel stops. From
    // then on its last output, 40 x 256, is repeated instead of zero, which would click.
    EXPECT_EQ(p.Frames(8), Times({10, 20, 30, 40, 40, 40, 40, 40}, 256));
    EXPECT_EQ(p.ch().nEnd, 0u);
    EXPECT_EQ(p.ch().nPos, 0u);
    EXPECT_EQ(p.ch().nLastOut, 40 * 256);
    // A later call finds the channel silent and goes on holding.
    EXPECT_EQ(p.Frames(3), Times({40, 40, 40}, 256));
}

TEST(Mixer, EndFractionIsKeptWithoutLoopToo)
{
    MixerProbe p = Probe(Points({10, 20, 30, 40}));
    p.ch().nPos = 3 << 10;
    // 3072 + 1324 = 4396, which is 300 beyond the end at 4096. The 300 stays in nPos although the
    // channel has stopped.
    p.ch().nStep = 1024 + 300;
    p.Frames(1);
    EXPECT_EQ(p.ch().nEnd, 0u);
    EXPECT_EQ(p.ch().nPos, 300u);
}

TEST(Mixer, NeverStartedChannelAddsZeroAndHeldChannelKeepsItsGroup)
{
    ModuleBuilder m(4);
    // All points are equal, so the played part and the held part must give the same samples, and a
    // change at the moment the sample runs out would show.
    m.AddSample(Points({-128, -128, -128, -128}));
    m.SetCell(0, 0, 1, Note(428, 1));
    auto mod = Load(m, kStereo16);
    // The sample runs out after about 21 frames; from then on channel 1 holds -32768.
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 3000));
    EXPECT_EQ(mod->m_Channels[1].nEnd, 0u);
    for (std::size_t f = 0; f < 3000; ++f) {
        ASSERT_EQ(s[2 * f], -13312) << f;
        ASSERT_EQ(s[2 * f + 1], -3072) << f;
    }
}

TEST(Mixer, NoteCutHoldsLevelInsteadOfDroppingToZero)
{
    ModuleBuilder m(1);
    m.AddSample(Level(50));
    m.SetCell(0, 0, 0, Note(428, 1));
    // Effect E with 0xC0 cuts the note on the first tick of row 1. The channel then stands still
    // but keeps adding its last value, 12800.
    m.SetCell(0, 1, 0, Fx(0xE, 0xC0));
    m.SetCell(0, 2, 0, Note(428, 1, 0xC, 0x20));
    auto mod = Load(m, kMono16);
    // Thirteen ticks at speed 6: two full rows and the first tick of row 2.
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 883 * 13));
    for (std::size_t f = 0; f < 883 * 12; ++f)
        ASSERT_EQ(s[f], 50 * 256) << f;
    // Row 2's note sounds again, at half volume.
    for (std::size_t f = 883 * 12; f < 883 * 13; ++f)
        ASSERT_EQ(s[f], 50 * 128) << f;
}

// ---- Ticks inside the frame loop ---------------------------------------------------------------------------

std::unique_ptr<CModuleFile> SlidingModule()
{
    ModuleBuilder m(1);
    m.AddSample(Level(100));
    m.SetCell(0, 0, 0, Note(428, 1, 0xA, 0x01));
    // The slide goes on only where a row asks for it, so each row carries the effect. It takes 4
    // from the mix volume on each tick, the first tick of a row included, which makes the level a
    // tick counter. It reaches zero after 64 ticks, so tests must stay below that.
    for (unsigned row = 1; row < 64; ++row)
        m.SetCell(0, row, 0, Fx(0xA, 0x01));
    return Load(m, kMono16);
}

TEST(Mixer, TickRunsBeforeFrameAndEvery883Frames)
{
    auto mod = SlidingModule();
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 883 * 20));
    // The + 1 is there because the tick runs before its first frame: frame 0 is already at 252 and
    // frame 883 at 248.
    for (std::size_t f = 0; f < s.size(); ++f)
        ASSERT_EQ(s[f], 100 * (256 - 4 * int(f / 883 + 1))) << "frame " << f;
}

TEST(Mixer, ChunkedRenderMatchesOneCall)
{
    auto whole = SlidingModule();
    const std::vector<std::uint8_t> expected = RenderFrames(*whole, 883 * 15);
    auto chunked = SlidingModule();
    std::vector<std::uint8_t> got;
    // Sizes around 883 make calls end just before, on and just after a tick boundary; the small
    // ones leave a tick spread over several calls. The list is repeated until 13245 frames are
    // made.
    const std::uint32_t sizes[] = {1, 7, 100, 881, 882, 883, 884, 2000, 1, 3};
    std::size_t i = 0;
    while (got.size() < expected.size()) {
        // Mono 16-bit frames take 2 bytes; the minimum trims the last piece so that both outputs
        // end at the same frame.
        const std::uint32_t frames = std::min<std::uint32_t>(sizes[i++ % std::size(sizes)],
                                                             static_cast<std::uint32_t>((expected.size() - got.size()) / 2));
        const std::vector<std::uint8_t> part = RenderFrames(*chunked, frames);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(Mixer, PositionChangeRunsTickOnNextFrame)
{
    auto mod = SlidingModule();
    const std::vector<std::int16_t> a = Samples16(RenderFrames(*mod, 500));
    EXPECT_EQ(a.back(), 100 * 252);
    // Render stands 500 frames into the first tick. Positioning drops the 383 frames still due, so
    // the next frame runs a tick, and the channel keeps its volume: 252 becomes 248, not 252
    // again. A full 883 frames follow before 244.
    mod->SetSongPosition(1);
    const std::vector<std::int16_t> b = Samples16(RenderFrames(*mod, 884));
    EXPECT_EQ(b[0], 100 * 248);
    EXPECT_EQ(b[882], 100 * 248);
    EXPECT_EQ(b[883], 100 * 244);
}

TEST(Mixer, TicksFollowTheRate)
{
    for (std::uint32_t rate : {11025u, 22050u}) {
        ModuleBuilder m(1);
        m.AddSample(Level(100));
        for (unsigned row = 0; row < 64; ++row)
            m.SetCell(0, row, 0, row ? Fx(0xA, 0x01) : Note(428, 1, 0xA, 0x01));
        auto mod = Load(m, Format{rate, true, false, false});
        // The division truncates: 11025 gives 220 + 1 = 221 frames and 22050 gives 441 + 1 = 442.
        const std::uint32_t tick = rate * 5 / 250 + 1;
        const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, tick * 5));
        for (std::size_t f = 0; f < s.size(); ++f)
            ASSERT_EQ(s[f], 100 * (256 - 4 * int(f / tick + 1))) << "rate " << rate << " frame " << f;
    }
}

TEST(Mixer, NoteAtPeriod428AdvancesRampByStep193)
{
    // Ramp point i is i AND 127: between two points below 127 the value is the whole part of
    // the position; from 127 to the 0 after it the value falls.
    ModuleBuilder m = SequencerSong();
    m.SetCell(0, 0, 0, Note(428, 1));
    auto mod = Load(m, kStereo16);
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 6 * 883));
    for (std::uint32_t k = 0; k < 6 * 883; ++k) {
        const std::uint32_t pos = 193 * k;
        const std::int32_t s0 = std::int32_t((pos >> 10) & 127), s1 = std::int32_t(((pos >> 10) + 1) & 127);
        // The shift floors the falling part as well. Halfway from 127 to 0 it is 127 + (-127 x 512
        // >> 10) = 127 - 64 = 63. The factor 192 is the channel's mix volume.
        const std::int32_t v = (s0 + (((s1 - s0) * std::int32_t(pos & 1023)) >> 10)) * 192;
        ASSERT_EQ(s[2 * k], 3 * v / 32) << "frame " << k;
        ASSERT_EQ(s[2 * k + 1], 13 * v / 32) << "frame " << k;
    }
    // The position is a plain sum of steps, with no wrap in these six ticks; 1022514 is just short
    // of point 999.
    EXPECT_EQ(mod->m_Channels[0].nPos, 193u * 6 * 883);
}

// ---- End of the song ----------------------------------------------------------------------------------

// One pattern at speed 1: the song ends on tick 65, at frame 64 x 883.
ModuleBuilder ShortSong()
{
    ModuleBuilder m(1);
    m.AddSample(Sample::Square("sq", 2048, 64).Loop(0, 2048));
    // Effect F with 1 sets speed 1 on the first row, so each row lasts a single tick.
    m.SetCell(0, 0, 0, Note(428, 1, 0xF, 1));
    return m;
}

TEST(Mixer, CallDuringWhichSongEndsIsFullThenZero)
{
    auto mod = Load(ShortSong(), kMono16);
    std::uint32_t n = 0;
    // The end at frame 56512 falls inside this call, which still fills its whole buffer. Zero is
    // returned from the next call on.
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 100000, &n));
    EXPECT_EQ(n, 100000u);
    EXPECT_TRUE(mod->HasEnded());
    // The note goes on sounding in the tail.
    const auto tail = s.begin() + 64 * 883 + 1000;
    // A held level would be constant, so differing extremes show that the square wave is still
    // being played after the end.
    EXPECT_NE(*std::min_element(tail, s.end()), *std::max_element(tail, s.end()));
    std::vector<std::uint8_t> buf(400, kFill);
    EXPECT_EQ(mod->Render(buf.data(), 400), 0u);
    EXPECT_EQ(mod->Render(buf.data(), 400), 0u);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::uint8_t b) { return b == kFill; }));
}

TEST(Mixer, PositioningAfterTheEndPlaysAgain)
{
    auto mod = Load(ShortSong(), kMono16);
    std::uint32_t n = 0;
    RenderFrames(*mod, 100000, &n);
    // The returned buffer has its full 20 bytes even though nothing was rendered, so n is what
    // tells the two apart.
    ASSERT_EQ(RenderFrames(*mod, 10, &n).size(), 20u);
    ASSERT_EQ(n, 0u);
    // A position counts rows across the orders, 64 to each, so 5 is order 0, row 5. Setting it
    // also clears the ended state.
    mod->SetSongPosition(5);
    RenderFrames(*mod, 1, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(mod->m_nOrder, 0u);
    EXPECT_EQ(mod->m_nRow, 5u);
    // The end left speed 6 and nothing sets it again from row 5 on.
    EXPECT_EQ(mod->m_nSpeed, 6u);
    EXPECT_EQ(mod->m_nTicksLeft, 5u);
}

TEST(Mixer, HugeBufferPastEndNeverResumes)
{
    // Row 0 plays +100, row 1 switches to -50; a resumed song would bring +100 back.
    ModuleBuilder m(1);
    m.AddSample(Level(100));
    m.AddSample(Level(-50));
    m.SetCell(0, 0, 0, Note(428, 1, 0xF, 1));
    m.SetCell(0, 1, 0, Note(428, 2));
    auto mod = Load(m, Format{44100, false, false, false});
    // Far more ticks than the 256 x 64 that would walk the row counter off the order list.
    const std::uint32_t frames = 883u * 64 * 300;
    std::uint32_t n = 0;
    const std::vector<std::uint8_t> b = RenderFrames(*mod, frames, &n);
    EXPECT_EQ(n, frames);
    EXPECT_TRUE(mod->HasEnded());
    EXPECT_LT(mod->m_nOrder, CModuleFile::kOrderEntries);
    for (std::size_t f = 0; f < 883; ++f)
        ASSERT_EQ(b[f], To8Bit(100 * 256)) << f;
    // Nothing changes the level after row 1, so a single byte of 228 instead of 78 would mean that
    // row 0 was played again.
    for (std::size_t f = 883; f < b.size(); ++f)
        ASSERT_EQ(b[f], To8Bit(-50 * 256)) << f;
    std::vector<std::uint8_t> more(10);
    EXPECT_EQ(mod->Render(more.data(), 10), 0u);
}

TEST(Mixer, LoopingSongNeverReturnsZero)
{
    auto mod = Load(ShortSong(), Format{44100, true, true, true});
    std::vector<std::uint8_t> buf(4410 * 4);
    // 60 calls make 264600 frames against 56512 for one pass, so the song restarts four times, in
    // the middle of calls.
    for (int call = 0; call < 60; ++call)
        ASSERT_EQ(mod->Render(buf.data(), static_cast<std::uint32_t>(buf.size())), 4410u) << call;
    EXPECT_FALSE(mod->HasEnded());
}

TEST(Mixer, LoopingRestartHasNoGap)
{
    // The restart falls between two frames like any other row: the level never drops out.
    ModuleBuilder m(1);
    m.AddSample(Level(77));
    m.SetCell(0, 0, 0, Note(428, 1, 0xF, 1));
    // Sets the full volume that the note already has, so the row must leave the level as it is.
    m.SetCell(0, 1, 0, Fx(0xC, 0x40));
    auto mod = Load(m, Format{44100, true, false, true});
    // Three passes, and so two restarts, lie inside one call.
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 883 * 64 * 3));
    for (std::size_t f = 0; f < s.size(); ++f)
        ASSERT_EQ(s[f], 77 * 256) << f;
}

TEST(Mixer, FirstOrderEndMarkerGivesNothingAfterPositioning)
{
    ModuleBuilder m(4);
    m.SetOrders({255, 0});
    for (bool loop : {false, true}) {
        auto mod = Load(m, Format{44100, true, true, loop});
        // Position 0 points at the end marker itself. With looping on, a restart would meet the
        // same marker, so both settings must return zero and leave the buffer untouched.
        mod->SetSongPosition(0);
        std::vector<std::uint8_t> buf(400, kFill);
        EXPECT_EQ(mod->Render(buf.data(), 400), 0u);
        EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::uint8_t b) { return b == kFill; }));
    }
}

TEST(Mixer, PositionedAtOrderOneOfSongWithEndMarkerFirstLoopingEnds)
{
    ModuleBuilder m(1);
    m.AddSample(Level(20));
    m.SetOrders({255, 0});
    m.SetCell(0, 0, 0, Note(428, 1, 0xF, 1));
    auto mod = Load(m, Format{44100, true, false, true});
    // Row 64 is order 1, row 0, which skips the marker and plays pattern 0.
    mod->SetSongPosition(64);
    std::uint32_t n = 0;
    // After 64 ticks the song loops back to order 0, finds the end marker there and ends in spite
    // of looping. The 200 ticks reach well past that point, and the call is still full.
    RenderFrames(*mod, 883 * 200, &n);
    EXPECT_EQ(n, 883u * 200);
    EXPECT_TRUE(mod->HasEnded());
    std::vector<std::uint8_t> buf(8);
    EXPECT_EQ(mod->Render(buf.data(), 8), 0u);
}

}  // namespace
}  // namespace enginetest
