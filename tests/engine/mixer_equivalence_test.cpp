// Render against the frame-by-frame reference: two copies of one module, the same calls, and
// every output byte, every return value and the channels' positions must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "mix_cpu.h"
#include "module_builder.h"
#include "module_file.h"
#include "reference_mixer.h"

namespace {

using modbuild::Cell;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

struct Format {
    std::uint32_t rate;
    bool b16Bit;
    bool bStereo;
};

constexpr Format kFormats[] = {
    {44100, true, true},
    {44100, true, false},
    {22050, false, true},
    {11025, false, false},
};

// Holds the module file for as long as the two copies are being compared.
class TempModule {
public:
    TempModule(const ModuleBuilder& m, const std::string& name) : m_path(testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".mod")
    {
        EXPECT_TRUE(m.WriteTo(m_path));
    }
    ~TempModule() { std::remove(m_path.c_str()); }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

::testing::AssertionResult SameMixerState(const CModuleFile& fast, const CModuleFile& ref)
{
    if (fast.m_nTickFrames != ref.m_nTickFrames)
        return ::testing::AssertionFailure() << "tick countdown " << fast.m_nTickFrames << " vs " << ref.m_nTickFrames;
    if (fast.GetSongPosition() != ref.GetSongPosition() || fast.m_nPattern != ref.m_nPattern)
        return ::testing::AssertionFailure() << "song position differs";
    for (std::uint32_t c = 0; c < ref.m_nChannels; ++c) {
        const ChannelState& a = fast.m_Channels[c];
        const ChannelState& b = ref.m_Channels[c];
        if (a.nPos != b.nPos || a.nEnd != b.nEnd || a.nLastOut != b.nLastOut)
            return ::testing::AssertionFailure()
                   << "channel " << c << ": pos " << a.nPos << "/" << b.nPos << " end " << a.nEnd << "/" << b.nEnd
                   << " last " << a.nLastOut << "/" << b.nLastOut;
    }
    return ::testing::AssertionSuccess();
}

// Renders both copies call by call with the given buffer sizes (cycled) until both report the
// end or maxFrames have been produced. Returns the frames rendered.
std::uint64_t ExpectSameOutput(const ModuleBuilder& m, const std::string& name, const Format& format, bool bLoop,
                               const std::vector<std::uint32_t>& sizes, std::uint64_t maxFrames)
{
    TempModule file(m, name);
    CModuleFile fast(file.Path(), format.rate, format.b16Bit, format.bStereo, bLoop);
    CModuleFile ref(file.Path(), format.rate, format.b16Bit, format.bStereo, bLoop);
    EXPECT_EQ(fast.m_nLoadState, 2u);
    EXPECT_EQ(ref.m_nLoadState, 2u);
    fast.SetSongPosition(0);
    ref.SetSongPosition(0);

    std::uint64_t frames = 0;
    std::vector<std::uint8_t> a, b;
    for (std::size_t call = 0; frames < maxFrames; ++call) {
        const std::uint32_t size = sizes[call % sizes.size()];
        // A pattern the mixer never writes, so bytes past the last whole frame are checked too.
        a.assign(size, 0xA5);
        b.assign(size, 0xA5);
        const std::uint32_t gotFast = fast.Render(a.data(), size);
        const std::uint32_t gotRef = ReferenceRender(ref, b.data(), size);
        EXPECT_EQ(gotFast, gotRef) << "call " << call;
        if (a != b) {
            std::size_t at = 0;
            while (a[at] == b[at])
                ++at;
            ADD_FAILURE() << "call " << call << " (size " << size << ") first differs at byte " << at;
            return frames;
        }
        EXPECT_TRUE(SameMixerState(fast, ref)) << "after call " << call;
        // Less than one frame of room is a refusal, not the end of the song.
        const bool ended = gotRef == 0 && size >= ref.BytesPerFrame();
        if (ended || ::testing::Test::HasFailure())
            break;
        frames += gotRef;
    }
    // Every case here plays for a while; comparing nothing would prove nothing.
    EXPECT_GT(frames, 0u);
    return frames;
}

// Every channel plays a looping sample from the first row on, with a new pitch every row.
ModuleBuilder EveryChannelSounding(unsigned channels)
{
    ModuleBuilder m(channels);
    const int wave = m.AddSample(Sample::Square("sq", 2000, 37, 90).Loop(100, 1800));
    const int ramp = m.AddSample(Sample::Ramp("ramp", 600).Loop(2, 6));
    for (unsigned row = 0; row < ModuleBuilder::kRows; ++row) {
        for (unsigned c = 0; c < channels; ++c) {
            if (row % 8 == 0)
                m.SetCell(0, row, c, Note(std::uint16_t(113 + 61 * c + row), std::uint8_t(c % 3 ? wave : ramp)));
            else
                m.SetCell(0, row, c, Cell{0, 0, 0xA, std::uint8_t(row & 1 ? 0x10 : 0x01)});
        }
    }
    m.SetOrders({0, 0});
    return m;
}

// A song of random cells: any note, any sample (some looping, some short, some empty), any
// effect with any parameter, so jumps, breaks, tempo changes and note cuts land anywhere.
ModuleBuilder RandomModule(std::mt19937& rng, unsigned channels, unsigned patterns)
{
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng); };
    ModuleBuilder m(channels);
    const unsigned samples = pick(1, 8);
    for (unsigned k = 0; k < samples; ++k) {
        Sample s;
        s.name = "s" + std::to_string(k);
        const std::uint32_t length = pick(0, 3) == 0 ? pick(0, 12) : pick(2, 4000);
        for (std::uint32_t i = 0; i < length; ++i)
            s.data.push_back(static_cast<std::int8_t>(pick(0, 255)));
        s.volume = std::uint8_t(pick(0, 70));
        s.finetune = std::uint8_t(pick(0, 15));
        if (length > 8 && pick(0, 2) != 0) {
            const std::uint32_t start = pick(0, length - 6) & ~1u;
            s.Loop(start, std::max<std::uint32_t>(6, pick(1, length - start) & ~1u));
        }
        m.AddSample(s);
    }
    for (unsigned p = 0; p < patterns; ++p) {
        for (unsigned row = 0; row < ModuleBuilder::kRows; ++row) {
            for (unsigned c = 0; c < channels; ++c) {
                if (pick(0, 3) != 0)
                    continue;
                Cell cell;
                if (pick(0, 2) != 0)
                    cell.period = std::uint16_t(pick(0, 4) == 0 ? pick(1, 4095) : pick(108, 907));
                if (pick(0, 1) != 0)
                    cell.sample = std::uint8_t(pick(0, samples + 1));
                if (pick(0, 2) == 0) {
                    cell.effect = std::uint8_t(pick(0, 15));
                    cell.param = std::uint8_t(pick(0, 255));
                    // Keep most songs from ending in their first rows.
                    if ((cell.effect == 0xB || cell.effect == 0xD) && pick(0, 7) != 0)
                        cell.effect = 0xA;
                }
                m.SetCell(p, row, c, cell);
            }
        }
    }
    std::vector<std::uint8_t> orders;
    const unsigned length = pick(1, 6);
    for (unsigned i = 0; i < length; ++i)
        orders.push_back(std::uint8_t(pick(0, patterns - 1)));
    m.SetOrders(orders);
    return m;
}

// Every case runs twice: with the vector loops the processor allows, and with the baseline
// loops alone (the same as on a processor without vector extensions).
class MixerEquivalence : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { mix::AllowVectorInstructions(GetParam()); }
    void TearDown() override { mix::AllowVectorInstructions(true); }
};

TEST_P(MixerEquivalence, EveryChannelCountAndFormatMatchesTheReference)
{
    for (unsigned channels = 1; channels <= CModuleFile::kMaxChannels; ++channels) {
        for (const Format& format : kFormats) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << format.rate << " Hz, "
                                            << (format.b16Bit ? 16 : 8) << " bit, " << (format.bStereo ? "stereo" : "mono"));
            ExpectSameOutput(EveryChannelSounding(channels), "every_channel", format, false, {4410 * 4 + 3, 1, 999},
                             2'000'000);
        }
    }
}

struct RandomCase {
    std::uint32_t seed;
    unsigned channels;
    bool bLoop;
    std::vector<std::uint32_t> sizes;  // bytes per Render call, cycled
};

TEST_P(MixerEquivalence, RandomSongsMatchTheReference)
{
    const RandomCase cases[] = {
        {1, 4, false, {17640}},
        {2, 1, false, {1, 2, 3, 4, 5}},
        {3, 16, true, {65536, 7}},
        {4, 8, false, {4097}},
        {5, 3, true, {882 * 4, 883 * 4, 884 * 4}},
        {6, 5, false, {1u << 20}},
        {7, 11, false, {13, 1000, 30001}},
        {8, 16, false, {17640}},
        {9, 2, true, {333}},
        {10, 7, false, {2u << 20}},
        {11, 15, true, {4, 4, 40000}},
        {12, 6, false, {6}},
    };
    for (const RandomCase& rc : cases) {
        std::mt19937 rng(rc.seed);
        const ModuleBuilder m = RandomModule(rng, rc.channels, 3);
        for (const Format& format : kFormats) {
            SCOPED_TRACE(testing::Message() << "seed " << rc.seed << ", " << format.rate << " Hz, "
                                            << (format.b16Bit ? 16 : 8) << " bit, " << (format.bStereo ? "stereo" : "mono"));
            ExpectSameOutput(m, "random", format, rc.bLoop, rc.sizes, 600'000);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

struct CraftedCase {
    const char* name;
    unsigned channels;
    Sample sample;
    std::vector<Cell> cells;  // row by row on channel 0, from row 0
    std::vector<std::uint32_t> sizes;
};

TEST_P(MixerEquivalence, CraftedEdgesMatchTheReference)
{
    const CraftedCase cases[] = {
        // A step of several points on a loop of 6: wraps on nearly every frame.
        {"loop_shorter_than_step", 4, Sample::Ramp("r", 64).Loop(10, 6), {Note(20, 1)}, {17640}},
        // The highest pitch the cell can hold leaves whole loops behind in one frame.
        {"step_across_wrap_in_one_frame", 2, Sample::Square("s", 40, 4).Loop(30, 10), {Note(1, 1)}, {4001}},
        // Ends without a loop and holds its last value for the rest of the song.
        {"sample_runs_out", 3, Sample::Ramp("r", 300), {Note(214, 1)}, {1000, 3}},
        // Cut at tick 3 of the row, in the middle of a buffer.
        {"note_cut_mid_run", 4, Sample::Square("s", 5000, 50).Loop(0, 5000), {Note(428, 1, 0xE, 0xC3), Note(0, 0, 0xC, 0x40), Note(300, 1)}, {30000}},
        // Volume 0 still moves the position and sets the held value to 0.
        {"silent_volume_keeps_moving", 5, Sample::Ramp("r", 3000), {Note(428, 1, 0xC, 0), Note(0, 0, 0xC, 0x30)}, {2222}},
        // A fast tempo and speed 1: ticks a few hundred frames apart, one call spans many.
        {"short_ticks", 9, Sample::Square("s", 100, 10).Loop(0, 100), {Note(856, 1, 0xF, 0x01), Note(0, 0, 0xF, 0xFF), Note(113, 1)}, {1 << 16}},
        // A buffer far longer than the song: the call in which it ends fills all of it.
        {"huge_buffer_past_the_end", 16, Sample::Square("s", 200, 20).Loop(0, 200), {Note(428, 1, 0xD, 0)}, {4u << 20}},
        // Sample offset past the end is ignored; within the sample it moves the position.
        {"sample_offset", 1, Sample::Ramp("r", 4000).Loop(1000, 3000), {Note(428, 1, 0x9, 0x20), Note(428, 1, 0x9, 0x08)}, {5}},
    };
    for (const CraftedCase& cc : cases) {
        ModuleBuilder m(cc.channels);
        m.AddSample(cc.sample);
        for (std::size_t row = 0; row < cc.cells.size(); ++row)
            m.SetCell(0, unsigned(row), 0, cc.cells[row]);
        // The other channels hold on to what they played last, with different notes.
        for (unsigned c = 1; c < cc.channels; ++c)
            m.SetCell(0, c, c, Note(std::uint16_t(200 + 37 * c), 1));
        for (const Format& format : kFormats) {
            SCOPED_TRACE(testing::Message() << cc.name << ", " << format.rate << " Hz, " << (format.b16Bit ? 16 : 8)
                                            << " bit, " << (format.bStereo ? "stereo" : "mono"));
            ExpectSameOutput(m, cc.name, format, false, cc.sizes, 3'000'000);
            ExpectSameOutput(m, cc.name, format, true, cc.sizes, 200'000);
        }
    }
}

TEST_P(MixerEquivalence, LoopingSongRestartsIdentically)
{
    std::mt19937 rng(99);
    const ModuleBuilder m = RandomModule(rng, 4, 1);
    const std::uint64_t frames = ExpectSameOutput(m, "looping", kFormats[0], true, {17640}, 44100 * 30);
    EXPECT_GE(frames, 44100u * 30);
}

TEST_P(MixerEquivalence, RefusalsMatchTheReference)
{
    const ModuleBuilder m = EveryChannelSounding(4);
    TempModule file(m, "refusals");
    CModuleFile fast(file.Path(), 44100, true, true, false);
    CModuleFile ref(file.Path(), 44100, true, true, false);
    std::uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(fast.Render(nullptr, 100), 0u);
    EXPECT_EQ(ReferenceRender(ref, nullptr, 100), 0u);
    EXPECT_EQ(fast.Render(a, 3), 0u);
    EXPECT_EQ(ReferenceRender(ref, b, 3), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(a, a + 8), std::vector<std::uint8_t>(b, b + 8));
    EXPECT_TRUE(SameMixerState(fast, ref));
}


// Channel states the sequencer does not make but the records can hold: positions already past
// the end, no step at all, and steps that carry the 32-bit position round past zero.
struct PositionCase {
    const char* name;
    std::uint32_t pos, step, end, loopStart, loopEnd;
};

TEST_P(MixerEquivalence, PositionsOutsideTheUsualRangeMatchTheReference)
{
    constexpr std::uint32_t kPoint = 1024;
    const PositionCase cases[] = {
        {"backwards_through_zero", 100 * kPoint + 7, 0u - kPoint + 3, 200 * kPoint, 10 * kPoint, 150 * kPoint},
        {"backwards_without_loop", 30 * kPoint, 0u - 2 * kPoint, 200 * kPoint, 0, 0},
        {"no_step", 40 * kPoint + 512, 0, 200 * kPoint, 10 * kPoint, 150 * kPoint},
        {"no_step_at_the_end", 150 * kPoint, 0, 150 * kPoint, 10 * kPoint, 150 * kPoint},
        {"past_the_end", 180 * kPoint + 99, 3 * kPoint, 150 * kPoint, 10 * kPoint, 150 * kPoint},
    };
    ModuleBuilder m(4);
    m.AddSample(Sample::Ramp("r", 256).Loop(10, 140));
    TempModule file(m, "positions");
    for (const PositionCase& pc : cases) {
        for (const Format& format : kFormats) {
            SCOPED_TRACE(testing::Message() << pc.name << ", " << (format.b16Bit ? 16 : 8) << " bit, "
                                            << (format.bStereo ? "stereo" : "mono"));
            CModuleFile fast(file.Path(), format.rate, format.b16Bit, format.bStereo, false);
            CModuleFile ref(file.Path(), format.rate, format.b16Bit, format.bStereo, false);
            for (CModuleFile* module : {&fast, &ref}) {
                // No tick in the calls below, so the states set here are what gets mixed.
                module->m_nTickFrames = 1'000'000;
                for (std::uint32_t c = 0; c < module->m_nChannels; ++c) {
                    ChannelState& ch = module->m_Channels[c];
                    ch.pSample = module->m_Samples[1].pData;
                    ch.nPos = pc.pos + c * 333;
                    ch.nStep = pc.step;
                    ch.nEnd = pc.end;
                    ch.nLoopStart = pc.loopStart;
                    ch.nLoopEnd = pc.loopEnd;
                    ch.nMixVolume = std::int16_t(64 * c);
                }
            }
            for (std::uint32_t size : {4000u, 4u, 12345u}) {
                std::vector<std::uint8_t> a(size, 0x5A), b(size, 0x5A);
                EXPECT_EQ(fast.Render(a.data(), size), ReferenceRender(ref, b.data(), size));
                EXPECT_EQ(a, b);
                EXPECT_TRUE(SameMixerState(fast, ref));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, MixerEquivalence, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Vector" : "Baseline"; });

}  // namespace
