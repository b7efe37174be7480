// Notes, sample numbers and every effect, tick by tick on channel 0, read from the channel record.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

namespace enginetest {
namespace {

constexpr std::uint8_t kRamp = 1;  // 2048 points, volume 192, 8363 Hz
constexpr std::uint8_t kFlat = 2;  // 1000 points, volume 128, 8413 Hz
constexpr std::uint8_t kLoop = 3;  // 4096 points, volume 256, loop 1024..3072
constexpr std::int64_t kRate8363 = 8363 * 1024;
constexpr std::int64_t kRate8413 = 8413 * 1024;

struct Want {
    const char* field;
    std::int64_t value;
};

struct TickCase {
    const char* name;
    std::vector<std::pair<unsigned, Cell>> cells;  // row -> cell of channel 0, pattern 0
    int ticks;                                     // ticks run from the start of the song
    std::vector<Want> want;
    std::uint8_t speed = 6;                        // set on row 0 of channel 3 when not 6
};

class ChannelAfterTicksTest : public testing::TestWithParam<TickCase> {};

TEST_P(ChannelAfterTicksTest, Fields)
{
    const TickCase& c = GetParam();
    ModuleBuilder m = SequencerSong();
    for (const auto& [row, cell] : c.cells)
        m.SetCell(0, row, 0, cell);
    if (c.speed != 6)
        m.SetCell(0, 0, 3, Fx(0xF, c.speed));
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    Ticks(*mod, c.ticks);
    const ChannelState& ch = mod->m_Channels[0];
    for (const Want& w : c.want)
        EXPECT_EQ(Field(ch, w.field), w.value) << w.field << "\n" << Describe(ch);
}

std::string CaseName(const testing::TestParamInfo<TickCase>& info)
{
    return info.param.name;
}

// ---- Notes and sample numbers ---------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(Notes, ChannelAfterTicksTest, testing::Values(
    TickCase{"NoteLoadsSample", {{0, Note(428, kRamp)}}, 1,
             {{"nSample", 1}, {"nVolume", 192}, {"nMixVolume", 192}, {"nPos", 0}, {"nEnd", 2048 << 10},
              {"nBaseRate", kRate8363}, {"nLoopStart", 0}, {"nLoopEnd", 0}, {"nPeriod", 428},
              {"nPortaTarget", 428}, {"nStep", 193}, {"nPendingSample", 0}, {"nOldPeriod", 0}}},
    TickCase{"LoopPointsInFixedPoint", {{0, Note(428, kLoop)}}, 1,
             {{"nLoopStart", 1024 << 10}, {"nLoopEnd", 3072 << 10}, {"nEnd", 4096 << 10}, {"nVolume", 256}}},
    TickCase{"SampleNumberAloneOnlyWaits", {{0, Note(428, kRamp)}, {1, Cell{0, kFlat, 0, 0}}}, 7,
             {{"nSample", 1}, {"nVolume", 192}, {"nPendingSample", 2}, {"nEnd", 2048 << 10},
              {"nBaseRate", kRate8363}, {"nPeriod", 428}}},
    TickCase{"NoteLoadsWaitingSample", {{0, Note(428, kRamp)}, {1, Cell{0, kFlat, 0, 0}}, {2, Note(300)}}, 13,
             {{"nSample", 2}, {"nVolume", 128}, {"nBaseRate", kRate8413}, {"nEnd", 1000 << 10},
              {"nPendingSample", 0}, {"nPeriod", 300}, {"nStep", StepFor(8413, 44100, 300)}}},
    TickCase{"NoteWithOwnSampleBeatsWaitingOne",
             {{0, Note(428, kRamp)}, {1, Cell{0, kFlat, 0, 0}}, {2, Note(300, kLoop)}}, 13,
             {{"nSample", 3}, {"nVolume", 256}, {"nPendingSample", 0}}},
    TickCase{"NoteWithoutSampleKeepsVolume", {{0, Note(428, kRamp)}, {1, Fx(0xC, 0x10)}, {2, Note(300)}}, 13,
             {{"nSample", 1}, {"nVolume", 64}, {"nPeriod", 300}, {"nOldPeriod", 428}, {"nEnd", 2048 << 10}}},
    TickCase{"NoteOnFreshChannelWithoutSampleIsSilent", {{0, Note(300)}}, 1,
             {{"nPeriod", 300}, {"nEnd", 0}, {"nSample", 0}, {"nBaseRate", 0}, {"nStep", 0}, {"nVolume", 0}}},
    // An empty header still carries its volume and finetune; only the length makes it silent.
    TickCase{"EmptyHeaderIsSilent", {{0, Note(428, 20)}}, 1,
             {{"nSample", 20}, {"nEnd", 0}, {"nVolume", 256}, {"nBaseRate", kRate8363}, {"nPeriod", 428},
              {"nPendingSample", 0}}},
    TickCase{"HighestPeriod", {{0, Note(4095, kRamp)}}, 1,
             {{"nPeriod", 4095}, {"nStep", StepFor(8363, 44100, 4095)}}}),
    CaseName);

// ---- Tone portamento (3, 5) -------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(TonePorta, ChannelAfterTicksTest, testing::Values(
    TickCase{"KeepsTheSampleItsNoteStarted", {{0, Note(428, kRamp)}, {1, Note(400, 0, 3, 16)}}, 7,
             {{"nEnd", 2048 << 10}, {"nSample", kRamp}}},
    // No speed given yet: 5xy stays at the old pitch.
    TickCase{"Effect5WithoutASpeedKeepsThePitch", {{0, Note(428, kRamp)}, {1, Note(300, 0, 5, 0)}}, 7,
             {{"nPeriod", 428}}},
    TickCase{"FirstStepOnRowTick", {{0, Note(428, kRamp)}, {1, Note(400, 0, 3, 16)}}, 7,
             {{"nPeriod", 412}, {"nPortaTarget", 400}, {"nPortaSpeed", 16}, {"bPorta", 1}}},
    TickCase{"StopsAtTargetFromAbove", {{0, Note(428, kRamp)}, {1, Note(400, 0, 3, 16)}}, 8,
             {{"nPeriod", 400}}},
    TickCase{"StaysAtTarget", {{0, Note(428, kRamp)}, {1, Note(400, 0, 3, 16)}}, 12,
             {{"nPeriod", 400}, {"nStep", StepFor(8363, 44100, 400)}}},
    TickCase{"StepsUpward", {{0, Note(400, kRamp)}, {1, Note(428, 0, 3, 3)}}, 12, {{"nPeriod", 418}}},
    TickCase{"MemoryKeepsSpeed", {{0, Note(400, kRamp)}, {1, Note(428, 0, 3, 3)}, {2, Fx(3, 0)}}, 15,
             {{"nPeriod", 427}, {"nPortaSpeed", 3}}},
    TickCase{"StopsAtTargetFromBelow", {{0, Note(400, kRamp)}, {1, Note(428, 0, 3, 3)}, {2, Fx(3, 0)}}, 16,
             {{"nPeriod", 428}}},
    TickCase{"NotActiveInRowWithoutIt", {{0, Note(428, kRamp)}, {1, Note(300, 0, 3, 4)}, {2, Cell{}}}, 18,
             {{"nPeriod", 404}, {"bPorta", 0}, {"nPortaTarget", 300}}},
    TickCase{"FreshChannelStartsAtOnce", {{0, Note(400, kRamp, 3, 16)}}, 1,
             {{"nPeriod", 400}, {"nSample", 1}, {"nEnd", 2048 << 10}}},
    TickCase{"WithSampleReloadsButKeepsPitch", {{0, Note(428, kRamp)}, {1, Note(400, kFlat, 3, 16)}}, 7,
             {{"nSample", 2}, {"nVolume", 128}, {"nEnd", 1000 << 10}, {"nBaseRate", kRate8413}, {"nPeriod", 412}}},
    TickCase{"WithoutSpeedDoesNotMove", {{0, Note(428, kRamp)}, {1, Note(400, 0, 3, 0)}}, 12,
             {{"nPeriod", 428}, {"bPorta", 1}}},
    TickCase{"Effect5RestartsAtOldPitch", {{0, Note(428, kRamp, 3, 8)}, {1, Note(300, 0, 5, 0x02)}}, 7,
             {{"nPeriod", 420}, {"nPortaTarget", 300}, {"nVolume", 184}, {"nPos", 0}, {"nPortaSpeed", 8},
              {"nVolSlide", -8}}},
    TickCase{"Effect5SlidesEveryTick", {{0, Note(428, kRamp, 3, 8)}, {1, Note(300, 0, 5, 0x02)}}, 12,
             {{"nPeriod", 380}, {"nVolume", 144}}},
    TickCase{"Effect5OnFreshChannelKeepsNotePeriod", {{0, Note(300, kRamp, 5, 0)}}, 2,
             {{"nPeriod", 300}, {"nPortaTarget", 300}}},
    TickCase{"Effect5WithoutNoteGoesOnToTarget",
             {{0, Note(428, kRamp)}, {1, Note(300, 0, 3, 4)}, {2, Fx(5, 0x10)}}, 13,
             {{"nPeriod", 400}, {"nVolume", 196}, {"nPortaTarget", 300}}}),
    CaseName);

// ---- Period slides (1, 2, E1, E2) -----------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(PeriodSlide, ChannelAfterTicksTest, testing::Values(
    TickCase{"UpOnFirstTick", {{0, Note(428, kRamp, 1, 2)}}, 1, {{"nPeriod", 426}, {"nPeriodSlide", -2}}},
    TickCase{"UpSixTimesPerRow", {{0, Note(428, kRamp, 1, 2)}}, 6, {{"nPeriod", 416}, {"nSlideParam", 2}}},
    TickCase{"DownSharesMemory", {{0, Note(428, kRamp, 1, 2)}, {1, Fx(2, 0)}}, 12,
             {{"nPeriod", 428}, {"nPeriodSlide", 2}, {"nSlideParam", 2}}},
    TickCase{"NewParameterReplacesMemory", {{0, Note(428, kRamp, 1, 2)}, {1, Fx(2, 3)}, {2, Fx(1, 0)}}, 18,
             {{"nPeriod", 416}, {"nSlideParam", 3}}},
    TickCase{"UpClampsAtOne", {{0, Note(100, kRamp, 1, 0xFF)}}, 1,
             {{"nPeriod", 1}, {"nStep", StepFor(8363, 44100, 1)}}},
    TickCase{"SlideEndsWithRow", {{0, Note(428, kRamp, 2, 3)}, {1, Cell{}}}, 12,
             {{"nPeriod", 446}, {"nPeriodSlide", 0}}},
    TickCase{"FineUpOncePerRow", {{0, Note(428, kRamp, 0xE, 0x13)}}, 6, {{"nPeriod", 425}}},
    TickCase{"FineUpClampsAtOne", {{0, Note(10, kRamp, 0xE, 0x1F)}}, 1, {{"nPeriod", 1}}},
    TickCase{"FineDown", {{0, Note(428, kRamp, 0xE, 0x2F)}}, 6, {{"nPeriod", 443}}},
    TickCase{"FineSlidesIgnoreStoppedChannel", {{0, Fx(0xE, 0x2F)}, {1, Fx(0xE, 0x1F)}}, 12,
             {{"nPeriod", 0}, {"nStep", 0}}}),
    CaseName);

// ---- Volume (A, C, EA, EB) ------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(Volume, ChannelAfterTicksTest, testing::Values(
    TickCase{"SlideDownFromFirstTick", {{0, Note(428, kLoop, 0xA, 0x0F)}}, 1, {{"nVolume", 196}}},
    TickCase{"SlideDownStopsAtZero", {{0, Note(428, kLoop, 0xA, 0x0F)}}, 5, {{"nVolume", 0}, {"nMixVolume", 0}}},
    TickCase{"SlideDownStaysAtZero", {{0, Note(428, kLoop, 0xA, 0x0F)}}, 6, {{"nVolume", 0}}},
    TickCase{"SlideWithBothNibblesGoesUp", {{0, Note(428, kFlat, 0xA, 0x23)}}, 6, {{"nVolume", 176}}},
    TickCase{"SlideUpClamps", {{0, Note(428, kLoop, 0xA, 0x10)}}, 3, {{"nVolume", 256}, {"nMixVolume", 256}}},
    TickCase{"SlideHasNoMemory", {{0, Note(428, kFlat, 0xA, 0x01)}, {1, Fx(0xA, 0)}}, 12,
             {{"nVolume", 104}, {"nVolSlide", 0}}},
    TickCase{"SetVolume", {{0, Note(428, kRamp, 0xC, 0x20)}}, 1, {{"nVolume", 128}, {"nMixVolume", 128}}},
    TickCase{"SetVolume40", {{0, Note(428, kRamp, 0xC, 0x40)}}, 1, {{"nVolume", 256}}},
    TickCase{"SetVolume41", {{0, Note(428, kRamp, 0xC, 0x41)}}, 1, {{"nVolume", 256}}},
    TickCase{"SetVolumeFF", {{0, Note(428, kRamp, 0xC, 0xFF)}}, 1, {{"nVolume", 256}}},
    TickCase{"SetVolume0", {{0, Note(428, kRamp, 0xC, 0x00)}}, 1, {{"nVolume", 0}}},
    TickCase{"FineUpOncePerRow", {{0, Note(428, kFlat, 0xE, 0xA5)}}, 6, {{"nVolume", 148}}},
    TickCase{"FineUpClampedSameTick", {{0, Note(428, kLoop, 0xE, 0xA5)}}, 1, {{"nVolume", 256}, {"nMixVolume", 256}}},
    TickCase{"FineDownClampedSameTick", {{0, Note(428, kRamp, 0xC, 0x04)}, {1, Fx(0xE, 0xB5)}}, 7,
             {{"nVolume", 0}, {"nMixVolume", 0}}},
    // A stopped channel still slides its volume, but what the mixer uses stays as it was.
    TickCase{"StoppedChannelKeepsMixVolume", {{0, Fx(0xC, 0x40)}, {1, Fx(0xA, 0x0F)}}, 7,
             {{"nVolume", 196}, {"nMixVolume", 0}}}),
    CaseName);

// ---- Sample offset (9), finetune (E5), waveforms (E4, E7), note cut (EC) -----------------------------

INSTANTIATE_TEST_SUITE_P(Misc, ChannelAfterTicksTest, testing::Values(
    TickCase{"OffsetWithNote", {{0, Note(428, kRamp, 9, 3)}}, 1, {{"nPos", 3 * 262144}}},
    TickCase{"OffsetJustInside", {{0, Note(428, kRamp, 9, 7)}}, 1, {{"nPos", 7 * 262144}}},
    TickCase{"OffsetAtEndIgnored", {{0, Note(428, kRamp, 9, 8)}}, 1, {{"nPos", 0}}},
    TickCase{"OffsetPastEndIgnored", {{0, Note(428, kRamp, 9, 0xFF)}}, 1, {{"nPos", 0}}},
    TickCase{"OffsetWithoutNote", {{0, Note(428, kRamp)}, {1, Fx(9, 4)}}, 7, {{"nPos", 4 * 262144}}},
    TickCase{"OffsetHasNoMemory", {{0, Note(428, kRamp, 9, 2)}, {1, Note(428, 0, 9, 0)}}, 7, {{"nPos", 0}}},
    TickCase{"OffsetOnSilentChannelIgnored", {{0, Fx(9, 1)}}, 1, {{"nPos", 0}}},
    TickCase{"Finetune0", {{0, Note(428, kFlat, 0xE, 0x50)}}, 1,
             {{"nBaseRate", kRate8363}, {"nStep", StepFor(8363, 44100, 428)}}},
    TickCase{"Finetune7", {{0, Note(428, kRamp, 0xE, 0x57)}}, 1, {{"nBaseRate", 8757 * 1024}}},
    TickCase{"Finetune8", {{0, Note(428, kRamp, 0xE, 0x58)}}, 1, {{"nBaseRate", 7895 * 1024}}},
    TickCase{"FinetuneF", {{0, Note(428, kRamp, 0xE, 0x5F)}}, 1, {{"nBaseRate", 8280 * 1024}}},
    TickCase{"FinetuneWithoutNote", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0x51)}}, 7,
             {{"nBaseRate", kRate8413}, {"nStep", StepFor(8413, 44100, 428)}}},
    TickCase{"VibratoWaveform", {{0, Fx(0xE, 0x47)}}, 1, {{"nVibWave", 3}}},
    TickCase{"VibratoWaveformLowBits", {{0, Fx(0xE, 0x4E)}}, 1, {{"nVibWave", 2}}},
    TickCase{"TremoloWaveform", {{0, Fx(0xE, 0x75)}}, 1, {{"nTremWave", 1}}},
    TickCase{"NoteCutOnFirstTick", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0xC0)}}, 7,
             {{"nPeriod", 0}, {"nStep", 0}, {"nEnd", 0}, {"nPos", 0}, {"nMixVolume", 192}, {"nVolume", 192}}},
    TickCase{"NoteCutInSameCellAsNote", {{0, Note(428, kRamp, 0xE, 0xC0)}}, 1,
             {{"nPeriod", 0}, {"nEnd", 0}, {"nMixVolume", 0}, {"nSample", 1}}},
    TickCase{"NoteCutBeforeItsTick", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0xC2)}}, 8,
             {{"nPeriod", 428}, {"nEnd", 2048 << 10}, {"nArpTicks1", 1}}},
    TickCase{"NoteCutOnItsTick", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0xC2)}}, 9,
             {{"nPeriod", 0}, {"nEnd", 0}, {"nArpTicks1", 0}}},
    TickCase{"LateNoteCutSilencesNextRowsNote", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0xC6)}, {2, Note(300)}}, 13,
             {{"nPeriod", 0}, {"nEnd", 0}, {"nOldPeriod", 428}}},
    TickCase{"LateNoteCutWaitsItsTurn", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0xCF)}, {3, Note(300)}}, 21,
             {{"nPeriod", 300}}},
    TickCase{"LateNoteCutFires", {{0, Note(428, kRamp)}, {1, Fx(0xE, 0xCF)}, {3, Note(300)}}, 22,
             {{"nPeriod", 0}}}),
    CaseName);

// ---- Arpeggio ------------------------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(Arpeggio, ChannelAfterTicksTest, testing::Values(
    TickCase{"FirstTickAddsX", {{0, Note(200, kRamp, 0, 0x37)}}, 1,
             {{"nPeriod", 203}, {"nArpTicks1", 1}, {"nArpTicks2", 2}, {"nArpPeriod1", 207}, {"nArpPeriod2", 200},
              {"nStep", StepFor(8363, 44100, 203)}}},
    TickCase{"SecondTickAddsY", {{0, Note(200, kRamp, 0, 0x37)}}, 2, {{"nPeriod", 207}, {"nArpTicks1", 0}}},
    TickCase{"ThirdTickReturns", {{0, Note(200, kRamp, 0, 0x37)}}, 3, {{"nPeriod", 200}, {"nArpTicks2", 0}}},
    TickCase{"OncePerRowNotCycling", {{0, Note(200, kRamp, 0, 0x37)}}, 6,
             {{"nPeriod", 200}, {"nStep", StepFor(8363, 44100, 200)}}},
    TickCase{"StoppedChannelIgnored", {{0, Fx(0, 0x37)}}, 1, {{"nPeriod", 0}, {"nArpTicks1", 0}, {"nArpTicks2", 0}}},
    TickCase{"SpeedTwoReturnOverridesNextNote", {{0, Note(200, kRamp, 0, 0x37)}, {1, Note(300)}}, 3,
             {{"nPeriod", 200}}, 2},
    TickCase{"SpeedTwoNextNoteStandsAfterwards", {{0, Note(200, kRamp, 0, 0x37)}, {1, Note(300)}, {2, Note(310)}}, 5,
             {{"nPeriod", 310}}, 2},
    TickCase{"SpeedOneSecondStepLandsOnNextRow", {{0, Note(200, kRamp, 0, 0x37)}, {1, Note(300)}}, 2,
             {{"nPeriod", 207}}, 1},
    TickCase{"SpeedOneReturnLandsRowAfter",
             {{0, Note(200, kRamp, 0, 0x37)}, {1, Note(300)}, {2, Note(400)}}, 3, {{"nPeriod", 200}}, 1},
    // A note cut takes over the first timer, but the arpeggio's return still fires after it.
    TickCase{"NoteCutThenArpeggioReturn", {{0, Note(200, kRamp, 0, 0x37)}, {1, Fx(0xE, 0xC0)}}, 2,
             {{"nPeriod", 0}, {"nEnd", 0}, {"nArpTicks2", 1}}, 1},
    TickCase{"ArpeggioReturnAfterCutRestoresPeriodOnly",
             {{0, Note(200, kRamp, 0, 0x37)}, {1, Fx(0xE, 0xC0)}}, 3,
             {{"nPeriod", 200}, {"nEnd", 0}, {"nStep", StepFor(8363, 44100, 200)}}, 1},
    TickCase{"SpeedOneFourthRowNoteStands",
             {{0, Note(200, kRamp, 0, 0x37)}, {1, Note(300)}, {2, Note(400)}, {3, Note(500)}}, 4,
             {{"nPeriod", 500}}, 1}),
    CaseName);

// ---- Effects without a meaning -------------------------------------------------------------------------

struct IgnoredCase {
    std::uint8_t effect;
    std::uint8_t param;
};

class IgnoredEffectTest : public testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredEffectTest, ChangesNothing)
{
    auto run = [](Cell cell) {
        ModuleBuilder m = SequencerSong();
        m.SetCell(0, 0, 0, Note(428, kLoop, 4, 0x37));
        cell.period = 300;
        m.SetCell(0, 1, 0, cell);
        m.SetCell(0, 2, 0, Fx(cell.effect, cell.param));
        auto mod = Load(m);
        Ticks(*mod, 24);
        return mod;
    };
    auto plain = run(Cell{});
    auto with = run(Cell{0, 0, GetParam().effect, GetParam().param});
    // pSample points into each module's own block; compare everything else.
    ChannelState a = plain->m_Channels[0];
    ChannelState b = with->m_Channels[0];
    a.pSample = b.pSample = nullptr;
    EXPECT_EQ(Describe(a), Describe(b));
    EXPECT_EQ(DescribeRunning(*plain), DescribeRunning(*with));
}

INSTANTIATE_TEST_SUITE_P(Effects, IgnoredEffectTest, testing::Values(
    IgnoredCase{0x8, 0x80}, IgnoredCase{0x8, 0xFF}, IgnoredCase{0xE, 0x01}, IgnoredCase{0xE, 0x35},
    IgnoredCase{0xE, 0x63}, IgnoredCase{0xE, 0x84}, IgnoredCase{0xE, 0x92}, IgnoredCase{0xE, 0xD3},
    IgnoredCase{0xE, 0xE5}, IgnoredCase{0xE, 0xF1}));

// E0x changes nothing the classic player plays; it is kept as state for the mixer.
TEST(Effects, FilterStateFollowsTheLowBitOfE0x)
{
    ModuleBuilder m = SequencerSong();
    const std::pair<std::uint8_t, bool> rows[] = {{0x00, true}, {0x01, false}, {0x0E, true}, {0x0F, false}};
    for (unsigned row = 0; row < 4; ++row)
        m.SetCell(0, row, 2, Fx(0xE, rows[row].first));
    auto mod = Load(m);
    EXPECT_FALSE(mod->m_bLedFilter);
    for (const auto& [param, on] : rows) {
        Ticks(*mod, 6);
        EXPECT_EQ(mod->m_bLedFilter, on) << "E" << std::hex << int(param);
    }
}

// ---- Whether the sound starts again or goes on, as the mixer moves it -------------------------------

// Channel 0 tick by tick while Render plays the song: 'S' where the tick has the sample start from
// its beginning, '>' where its sound goes on in the first run from where the mixer left it, 'L'
// where it goes on in its loop, '.' where it is silent; a '|' between rows. And the sample whose
// data plays at the last tick.
class SoundTrace final : public ITickObserver {
public:
    void OnTick(const CModuleFile& module, std::uint32_t) override
    {
        const ChannelState& ch = module.m_Channels[0];
        if (module.GetRowTick() == 0 && !m_trace.empty())
            m_trace += '|';
        m_trace += ch.nEnd == 0 ? '.' : ch.nPos == 0 ? 'S' : ch.nLoopEnd != 0 && ch.nEnd == ch.nLoopEnd ? 'L' : '>';
        m_pPlaying = ch.pSample;
    }
    const std::string& Trace() const { return m_trace; }
    const std::int8_t* Playing() const { return m_pPlaying; }

private:
    std::string m_trace;
    const std::int8_t* m_pPlaying = nullptr;
};

struct SoundCase {
    const char* name;
    std::vector<std::pair<unsigned, Cell>> cells;  // row -> cell of channel 0, pattern 0
    std::string trace;                             // two rows of speed 6
    std::uint8_t playing;                          // the sample playing at the end
};

class SoundAcrossTicksTest : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundAcrossTicksTest, StartsAgainOrGoesOn)
{
    const SoundCase& c = GetParam();
    ModuleBuilder m = SequencerSong();
    for (const auto& [row, cell] : c.cells)
        m.SetCell(0, row, 0, cell);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    mod->SetSongPosition(0);
    // Twelve ticks of 882 frames at 125 BPM and 44.1 kHz, each with its first frame.
    std::vector<std::uint8_t> buffer(std::size_t(12 * 882) * mod->BytesPerFrame());
    SoundTrace trace;
    ASSERT_EQ(mod->Render(buffer.data(), std::uint32_t(buffer.size()), &trace), 12u * 882);
    EXPECT_EQ(trace.Trace(), c.trace);
    EXPECT_EQ(trace.Playing(), mod->m_Samples[c.playing].pData);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundAcrossTicksTest, testing::Values(
    SoundCase{"NoteStartsTheSampleAgain", {{0, Note(428, kRamp)}, {1, Note(300)}}, "S>>>>>|S>>>>>", kRamp},
    // A sample number alone waits for the next note: the sound goes on.
    SoundCase{"SampleNumberAloneLeavesTheSoundPlaying", {{0, Note(428, kRamp)}, {1, Cell{0, kFlat, 0, 0}}},
              "S>>>>>|>>>>>>", kRamp},
    // A note played in its loop (period 80 gets there in five ticks) starts again from the sample's
    // full length, not the loop's.
    SoundCase{"NoteAfterAWrapStartsTheWholeSample", {{0, Note(80, kLoop)}, {1, Note(300)}}, "S>>>>L|S>>>>>", kLoop},
    SoundCase{"TonePortaKeepsTheSoundingPosition", {{0, Note(428, kRamp)}, {1, Note(400, 0, 3, 16)}},
              "S>>>>>|>>>>>>", kRamp},
    SoundCase{"Effect5StartsTheSampleAgain", {{0, Note(428, kRamp)}, {1, Note(300, 0, 5, 0)}}, "S>>>>>|S>>>>>",
              kRamp}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// ---- Checks that need the record touched between ticks ---------------------------------------------





TEST(TonePorta, RunOutChannelStaysSilentUnderTonePorta)
{
    ModuleBuilder m = SequencerSong();
    m.SetCell(0, 0, 0, Note(428, kFlat));
    m.SetCell(0, 1, 0, Note(300, 0, 3, 4));
    m.SetCell(0, 2, 0, Note(300, kRamp, 3, 4));
    auto mod = Load(m);
    Ticks(*mod, 6);
    ChannelState& ch = mod->m_Channels[0];
    ch.nEnd = 0;  // as the mixer leaves a sample that has run out
    Ticks(*mod, 1);
    EXPECT_EQ(ch.nEnd, 0u);
    EXPECT_EQ(ch.nPeriod, 424);
    Ticks(*mod, 6);
    EXPECT_EQ(ch.nEnd, 2048u << 10);  // a sample number reloads it
    EXPECT_EQ(ch.nPos, 0u);
}

TEST(SampleOffset, IgnoredPastLoopEndOnceWrapped)
{
    ModuleBuilder m = SequencerSong();
    m.SetCell(0, 0, 0, Note(428, kLoop));
    m.SetCell(0, 1, 0, Fx(9, 12));  // 3072 points: exactly the loop end
    m.SetCell(0, 2, 0, Fx(9, 11));
    auto mod = Load(m);
    Ticks(*mod, 6);
    ChannelState& ch = mod->m_Channels[0];
    ch.nEnd = 3072 << 10;  // as the mixer leaves it after the first wrap
    ch.nPos = 1500 << 10;
    Ticks(*mod, 6);
    EXPECT_EQ(ch.nPos, 1500u << 10);
    Ticks(*mod, 1);
    EXPECT_EQ(ch.nPos, 11u * 262144);
}

TEST(Step, PeriodsBeyond32BitProductGiveZeroStep)
{
    struct Case {
        std::uint32_t rate;
        std::int32_t period;
        std::uint32_t step;
    };
    const Case cases[] = {
        {44100, 428, 193},
        {44100, 427, 194},
        {44100, 97391, 0},
        {22050, 194783, 0},
        {22050, 194784, 0},
        {11025, 389567, 0},
        {44100, 200000, 0},
        {11025, 3000, StepFor(8363, 11025, 3000)},
        {11025, 60000, StepFor(8363, 11025, 60000)},
    };
    for (const Case& c : cases) {
        ModuleBuilder m = SequencerSong();
        m.SetCell(0, 0, 0, Note(428, kRamp));
        auto mod = Load(m, Format{c.rate, true, true, false});
        Ticks(*mod, 1);
        mod->m_Channels[0].nPeriod = c.period;
        Ticks(*mod, 1);
        EXPECT_EQ(mod->m_Channels[0].nStep, c.step) << "rate " << c.rate << " period " << c.period;
        EXPECT_EQ(mod->m_Channels[0].nPeriod, c.period);
    }
}

TEST(Notes, SampleBeyondFifteenSampleFileIsSilent)
{
    ModuleBuilder m = ModuleBuilder::FifteenSample();
    m.AddSample(modbuild::Sample::Constant("a", 100, 5));
    m.SetCell(0, 0, 0, Note(428, 20));
    m.SetCell(0, 0, 1, Note(428, 1));
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    Ticks(*mod, 1);
    const ChannelState& ch = mod->m_Channels[0];
    EXPECT_EQ(ch.nSample, 20);
    EXPECT_EQ(ch.nEnd, 0u);
    EXPECT_EQ(ch.nVolume, 0);
    EXPECT_EQ(ch.nBaseRate, 0u);
    EXPECT_EQ(ch.nStep, 0u);
    EXPECT_EQ(ch.pSample, nullptr);
    EXPECT_EQ(mod->m_Channels[1].nEnd, 100u << 10);
}

TEST(Cells, IgnoresTopBitsOfFirstByteAndReadsSampleBitFour)
{
    ModuleBuilder m(4);
    for (int k = 1; k <= 17; ++k)
        m.AddSample(modbuild::Sample::Constant("s" + std::to_string(k), 10u * k, 1));
    m.SetCell(0, 0, 0, Note(0x1AC, 17));
    m.SetCell(0, 0, 1, Note(0x1AC, 3));
    std::vector<std::uint8_t> bytes = m.Bytes();
    bytes[CellOffset(4, 0, 0, 0)] |= 0xE0;
    bytes[CellOffset(4, 0, 0, 1)] |= 0xE0;
    auto mod = LoadBytes(bytes);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_Channels[0].nSample, 17);
    EXPECT_EQ(mod->m_Channels[0].nPeriod, 0x1AC);
    EXPECT_EQ(mod->m_Channels[0].nEnd, 170u << 10);
    EXPECT_EQ(mod->m_Channels[1].nSample, 3);
    EXPECT_EQ(mod->m_Channels[1].nPeriod, 0x1AC);
}

}  // namespace
}  // namespace enginetest
