// The sequencer's running fields: tick length, row and order advance, speed and tempo, jumps and
// breaks, and the end of the song with and without looping.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

namespace enginetest {
namespace {

// ---- Tick length ----------------------------------------------------------------------------------

struct TickLengthCase {
    std::uint32_t rate;
    std::uint8_t tempo;  // 0 = left at 125
    std::uint32_t frames;
};

class TickLengthTest : public testing::TestWithParam<TickLengthCase> {};

TEST_P(TickLengthTest, FramesUntilNextTick)
{
    ModuleBuilder m(4);
    if (GetParam().tempo)
        m.SetCell(0, 0, 2, Fx(0xF, GetParam().tempo));
    auto mod = Load(m, Format{GetParam().rate, true, true, false});
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nTickFrames, GetParam().frames);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nTickFrames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Sequencer, TickLengthTest, testing::Values(
    TickLengthCase{44100, 0, 882}, TickLengthCase{22050, 0, 441}, TickLengthCase{11025, 0, 220},
    TickLengthCase{44100, 32, 3445}, TickLengthCase{44100, 255, 432}, TickLengthCase{11025, 255, 108},
    TickLengthCase{22050, 200, 275}, TickLengthCase{11025, 33, 835}));

// ---- Rows and orders ------------------------------------------------------------------------------

TEST(Sequencer, FirstTickReadsRowZeroOfOrderZero)
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({2, 0, 1});
    m.SetCell(2, 0, 0, Note(428, 1));
    auto mod = Load(m);
    Ticks(*mod, 1);
    EXPECT_EQ(DescribeRunning(*mod), "speed=6 tempo=125 ticksLeft=5 tickFrames=882 pattern=2 order=0 nextOrder=1 row=0");
    EXPECT_EQ(mod->m_Channels[0].nPeriod, 428);
}

TEST(Sequencer, RowLastsSpeedTicksAndPatternLasts64Rows)
{
    ModuleBuilder m(4);
    m.SetOrders({1, 0});
    m.SetPatternCount(2);
    auto mod = Load(m);
    Ticks(*mod, 6);
    EXPECT_EQ(mod->m_nRow, 0u);
    EXPECT_EQ(mod->m_nTicksLeft, 0u);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nRow, 1u);
    EXPECT_EQ(mod->m_nTicksLeft, 5u);
    Ticks(*mod, 64 * 6 - 7);
    EXPECT_EQ(DescribeRunning(*mod), "speed=6 tempo=125 ticksLeft=0 tickFrames=882 pattern=1 order=0 nextOrder=1 row=63");
    EXPECT_EQ(mod->GetSongPosition(), 63u);
    Ticks(*mod, 1);
    EXPECT_EQ(DescribeRunning(*mod), "speed=6 tempo=125 ticksLeft=5 tickFrames=882 pattern=0 order=1 nextOrder=2 row=0");
    EXPECT_EQ(mod->GetSongPosition(), 64u);
}

struct SpeedTempoCase {
    std::uint8_t param;
    std::uint32_t speed;
    std::uint32_t tempo;
};

class SpeedTempoTest : public testing::TestWithParam<SpeedTempoCase> {};

TEST_P(SpeedTempoTest, EffectF)
{
    ModuleBuilder m(4);
    m.SetCell(0, 0, 1, Fx(0xF, GetParam().param));
    auto mod = Load(m);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nSpeed, GetParam().speed);
    EXPECT_EQ(mod->m_nTempo, GetParam().tempo);
    // The row's own ticks follow the speed it set, and this tick's length the tempo.
    EXPECT_EQ(mod->m_nTicksLeft, GetParam().speed - 1);
    EXPECT_EQ(mod->m_nTickFrames, 44100u * 5 / (GetParam().tempo * 2));
}

INSTANTIATE_TEST_SUITE_P(Sequencer, SpeedTempoTest, testing::Values(
    SpeedTempoCase{0x00, 6, 125}, SpeedTempoCase{0x01, 1, 125}, SpeedTempoCase{0x03, 3, 125},
    SpeedTempoCase{0x1F, 31, 125}, SpeedTempoCase{0x20, 6, 32}, SpeedTempoCase{0x7D, 6, 125},
    SpeedTempoCase{0x96, 6, 150}, SpeedTempoCase{0xFF, 6, 255}));

TEST(Sequencer, SpeedOneReadsARowEveryTick)
{
    ModuleBuilder m(4);
    m.SetCell(0, 0, 0, Fx(0xF, 1));
    auto mod = Load(m);
    Ticks(*mod, 10);
    EXPECT_EQ(mod->m_nRow, 9u);
    EXPECT_EQ(mod->m_nTicksLeft, 0u);
}

// ---- Jumps and breaks ------------------------------------------------------------------------------

struct FlowCase {
    const char* name;
    std::vector<std::tuple<unsigned, unsigned, Cell>> cells;  // row, channel, cell (pattern 0)
    unsigned flowRow;                                         // the row that holds the jump
    std::uint32_t order;                                      // where the next row comes from
    std::uint32_t pattern;
};

class FlowTest : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowTest, NextRowIsRowZeroOf)
{
    const FlowCase& c = GetParam();
    ModuleBuilder m(4);
    m.SetOrders({0, 1, 2, 3, 1});
    for (const auto& [row, channel, cell] : c.cells)
        m.SetCell(0, row, channel, cell);
    m.SetPatternCount(4);
    auto mod = Load(m);
    Ticks(*mod, int(c.flowRow) * 6 + 1);
    // For the rest of the row the position reads as row 63 of the same order.
    EXPECT_EQ(mod->GetSongPosition(), 63u);
    Ticks(*mod, 5);
    EXPECT_EQ(mod->m_nRow, 63u);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nRow, 0u);
    EXPECT_EQ(mod->m_nOrder, c.order);
    EXPECT_EQ(mod->m_nNextOrder, c.order + 1);
    EXPECT_EQ(mod->m_nPattern, c.pattern);
}

INSTANTIATE_TEST_SUITE_P(Sequencer, FlowTest, testing::Values(
    FlowCase{"BreakIgnoresParameter", {{10, 0, Fx(0xD, 0x37)}}, 10, 1, 1},
    FlowCase{"BreakOnFirstRow", {{0, 2, Fx(0xD, 0)}}, 0, 1, 1},
    FlowCase{"JumpForward", {{5, 1, Fx(0xB, 3)}}, 5, 3, 3},
    FlowCase{"JumpToSameOrder", {{5, 1, Fx(0xB, 0)}}, 5, 0, 0},
    FlowCase{"JumpMasksTopBit", {{5, 1, Fx(0xB, 0x84)}}, 5, 4, 1},
    FlowCase{"HigherChannelJumpWins", {{7, 0, Fx(0xB, 2)}, {7, 3, Fx(0xB, 1)}}, 7, 1, 1},
    FlowCase{"BreakAfterJumpKeepsJumpTarget", {{7, 0, Fx(0xB, 3)}, {7, 1, Fx(0xD, 0)}}, 7, 3, 3},
    FlowCase{"JumpAfterBreak", {{7, 0, Fx(0xD, 0)}, {7, 1, Fx(0xB, 2)}}, 7, 2, 2}),
    [](const testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

TEST(Sequencer, HigherChannelSpeedWins)
{
    ModuleBuilder m(4);
    m.SetCell(0, 0, 0, Fx(0xF, 3));
    m.SetCell(0, 0, 2, Fx(0xF, 5));
    m.SetCell(0, 0, 1, Fx(0xF, 0x40));
    m.SetCell(0, 0, 3, Fx(0xF, 0x50));
    auto mod = Load(m);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nSpeed, 5u);
    EXPECT_EQ(mod->m_nTempo, 0x50u);
}

TEST(Sequencer, JumpFromLaterOrderBackToStart)
{
    ModuleBuilder m(4);
    m.SetOrders({0, 1});
    m.SetCell(1, 0, 0, Fx(0xB, 0x80));
    auto mod = Load(m);
    Ticks(*mod, 64 * 6 + 6 + 1);
    EXPECT_EQ(mod->m_nOrder, 0u);
    EXPECT_EQ(mod->m_nRow, 0u);
    EXPECT_EQ(mod->m_nNextOrder, 1u);
}

// ---- End of the song -------------------------------------------------------------------------------

TEST(SongEnd, WithoutLoopResetsTimingAndFreezesChannels)
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({0});
    m.SetCell(0, 0, 0, Note(428, 3));
    m.SetCell(0, 0, 1, Fx(0xF, 3));
    m.SetCell(0, 0, 2, Fx(0xF, 0x40));
    // Effects on the last row that would go on changing the channels if ticks still ran them.
    m.SetCell(0, 63, 0, Fx(4, 0x8F));
    m.SetCell(0, 63, 1, Note(300, 2, 0xA, 0x0F));
    m.SetCell(0, 63, 2, Note(300, 1, 1, 0x10));
    auto mod = Load(m, Format{44100, true, true, false});
    Ticks(*mod, 64 * 3);
    EXPECT_FALSE(mod->HasEnded());
    std::vector<std::string> before;
    for (int c = 0; c < 4; ++c)
        before.push_back(Describe(mod->m_Channels[c]));
    Ticks(*mod, 1);
    EXPECT_TRUE(mod->HasEnded());
    EXPECT_EQ(mod->m_nPattern, 255u);
    EXPECT_EQ(mod->m_nSpeed, 6u);
    EXPECT_EQ(mod->m_nTempo, 125u);
    EXPECT_EQ(mod->m_nTickFrames, 882u);
    EXPECT_EQ(mod->m_nTicksLeft, 0u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Describe(mod->m_Channels[c]), before[c]) << "channel " << c;
    for (int i = 0; i < 500; ++i) {
        Ticks(*mod, 1);
        ASSERT_TRUE(mod->HasEnded()) << "tick " << i;
        ASSERT_EQ(mod->m_nTickFrames, 882u);
        ASSERT_EQ(mod->m_nTicksLeft, 0u);
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Describe(mod->m_Channels[c]), before[c]) << "channel " << c;
}

TEST(SongEnd, TickLengthAtEndFollowsRate)
{
    for (std::uint32_t rate : {11025u, 22050u, 44100u}) {
        ModuleBuilder m(4);
        m.SetCell(0, 0, 0, Fx(0xF, 0x21));
        m.SetCell(0, 1, 0, Fx(0xB, 5));  // straight to an end marker
        auto mod = Load(m, Format{rate, true, true, false});
        Ticks(*mod, 13);
        EXPECT_TRUE(mod->HasEnded());
        EXPECT_EQ(mod->m_nTickFrames, rate * 5 / 250) << rate;
        EXPECT_EQ(mod->m_nTempo, 125u);
    }
}

TEST(SongEnd, JumpToEndMarkerEndsSong)
{
    ModuleBuilder m(4);
    m.SetOrders({0, 1});
    m.SetCell(0, 3, 1, Fx(0xB, 9));
    m.SetPatternCount(2);
    auto mod = Load(m);
    Ticks(*mod, 4 * 6);
    EXPECT_FALSE(mod->HasEnded());
    Ticks(*mod, 1);
    EXPECT_TRUE(mod->HasEnded());
}

TEST(SongEnd, JumpToEndMarkerRestartsLoopingSong)
{
    ModuleBuilder m(4);
    m.SetOrders({1, 0});
    m.SetCell(0, 3, 1, Fx(0xB, 9));
    m.SetCell(1, 0, 0, Fx(0xB, 1));
    auto mod = Load(m, Format{44100, true, true, true});
    Ticks(*mod, 6 + 4 * 6 + 1);  // order 0 jumps at once; order 1 plays rows 0..3
    EXPECT_FALSE(mod->HasEnded());
    EXPECT_EQ(mod->m_nOrder, 0u);
    EXPECT_EQ(mod->m_nPattern, 1u);
    EXPECT_EQ(mod->m_nSpeed, 6u);
    // Row 0 of order 0 was read again, and its jump is in force.
    EXPECT_EQ(mod->m_nRow, 63u);
    EXPECT_EQ(mod->m_nNextOrder, 1u);
}

TEST(SongEnd, LoopRestartsAtOrderZeroWithDefaultTimingAndCarriesNotes)
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({0, 1});
    m.SetCell(0, 0, 0, Note(428, 1));
    m.SetCell(1, 0, 2, Fx(0xF, 3));
    m.SetCell(1, 0, 3, Fx(0xF, 0x40));
    m.SetCell(1, 10, 1, Note(300, 3));
    auto mod = Load(m, Format{44100, true, true, true});
    Ticks(*mod, 64 * 6 + 64 * 3);
    EXPECT_EQ(mod->m_nOrder, 1u);
    EXPECT_EQ(mod->m_nRow, 63u);
    const std::string held = Describe(mod->m_Channels[1]);
    Ticks(*mod, 1);
    EXPECT_FALSE(mod->HasEnded());
    EXPECT_EQ(DescribeRunning(*mod), "speed=6 tempo=125 ticksLeft=5 tickFrames=882 pattern=0 order=0 nextOrder=1 row=0");
    EXPECT_EQ(mod->m_Channels[1].nPeriod, 300);
    EXPECT_EQ(mod->m_Channels[1].nSample, 3);
    // Row 0 was read again: channel 0 restarted, channel 1 went on (its step recomputed, same value).
    EXPECT_EQ(mod->m_Channels[0].nPeriod, 428);
    EXPECT_EQ(Describe(mod->m_Channels[1]), held);
}

TEST(SongEnd, LoopRestartRowSetsItsOwnSpeed)
{
    ModuleBuilder m(4);
    m.SetOrders({0, 1});
    m.SetCell(0, 0, 2, Fx(0xF, 4));
    m.SetCell(1, 0, 2, Fx(0xF, 2));
    auto mod = Load(m, Format{44100, true, true, true});
    Ticks(*mod, 64 * 4 + 64 * 2 + 1);
    EXPECT_EQ(mod->m_nOrder, 0u);
    EXPECT_EQ(mod->m_nSpeed, 4u);
    EXPECT_EQ(mod->m_nTicksLeft, 3u);
}

TEST(SongEnd, LoopRestartKeepsAdvancedRow)
{
    ModuleBuilder m(4);
    m.SetOrders({0, 1});
    m.SetCell(0, 5, 0, Fx(0xC, 0x10));
    auto mod = Load(m, Format{44100, true, true, true});
    mod->SetSongPosition(2 * 64 + 5);  // order 2 holds the end marker
    EXPECT_TRUE(mod->HasEnded());
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nOrder, 0u);
    EXPECT_EQ(mod->m_nNextOrder, 1u);
    EXPECT_EQ(mod->m_nRow, 5u);
    EXPECT_EQ(mod->m_nPattern, 0u);
    EXPECT_EQ(mod->m_Channels[0].nVolume, 64);
}

TEST(SongEnd, NonLoopingEndNeverLeavesOrderListOrResumes)
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({0, 1});
    m.SetCell(0, 0, 0, Note(428, 3));
    m.SetCell(1, 0, 0, Note(200, 1));
    auto mod = Load(m);
    Ticks(*mod, 2 * 64 * 6 + 1);
    ASSERT_TRUE(mod->HasEnded());
    const std::string held = Describe(mod->m_Channels[0]);
    for (int i = 0; i < 100000; ++i) {
        mod->ProcessTick();
        ASSERT_TRUE(mod->HasEnded()) << "tick " << i;
        ASSERT_LT(mod->m_nOrder, CModuleFile::kOrderEntries) << "tick " << i;
        ASSERT_LT(mod->m_nRow, 64u);
    }
    EXPECT_EQ(Describe(mod->m_Channels[0]), held);
}

TEST(SongEnd, RowsGoOnAdvancingAfterTheEnd)
{
    ModuleBuilder m(4);
    m.SetOrders({0});
    auto mod = Load(m);
    Ticks(*mod, 64 * 6 + 1);
    ASSERT_TRUE(mod->HasEnded());
    EXPECT_EQ(mod->GetSongPosition(), 64u);
    for (std::uint32_t k = 1; k < 64; ++k) {
        Ticks(*mod, 1);
        ASSERT_EQ(mod->GetSongPosition(), 64u + k) << "tick " << k << " after the end";
        ASSERT_TRUE(mod->HasEnded());
        ASSERT_EQ(mod->m_nSpeed, 6u);
        ASSERT_EQ(mod->m_nTicksLeft, 0u);
    }
}

TEST(SongEnd, PositionedOntoEndMarkerAdvancesRowAndEnds)
{
    ModuleBuilder m(4);
    m.SetOrders({0, 1});
    m.SetCell(0, 0, 0, Fx(0xF, 3));
    m.SetCell(0, 0, 1, Fx(0xF, 0x60));
    auto mod = Load(m, Format{22050, true, true, false});
    Ticks(*mod, 1);
    mod->SetSongPosition(2 * 64 + 5);
    Ticks(*mod, 2);  // what is left of row 0
    EXPECT_EQ(mod->m_nRow, 4u);
    Ticks(*mod, 1);
    EXPECT_TRUE(mod->HasEnded());
    EXPECT_EQ(mod->m_nRow, 5u);
    EXPECT_EQ(mod->m_nOrder, 2u);
    EXPECT_EQ(mod->m_nSpeed, 6u);
    EXPECT_EQ(mod->m_nTempo, 125u);
    EXPECT_EQ(mod->m_nTickFrames, 22050u / 50);
}

TEST(SongEnd, LoopRestartOntoEndMarkerAtOrderZeroEnds)
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({255, 0});
    m.SetCell(0, 0, 0, Note(428, 3));
    auto mod = Load(m, Format{44100, true, true, true});
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->GetSongLength(), 0u);
    mod->SetSongPosition(64);
    Ticks(*mod, 64 * 6);
    EXPECT_FALSE(mod->HasEnded());
    EXPECT_EQ(mod->m_nOrder, 1u);
    Ticks(*mod, 1);
    EXPECT_TRUE(mod->HasEnded());
    for (int i = 0; i < 10000; ++i) {
        mod->ProcessTick();
        ASSERT_TRUE(mod->HasEnded());
        ASSERT_LT(mod->m_nOrder, CModuleFile::kOrderEntries);
    }
}

TEST(SongEnd, UnpositionedSongWithEndMarkerFirstNeverReadsAPattern)
{
    for (bool loop : {false, true}) {
        ModuleBuilder m(4);
        m.SetOrders({255, 0});
        auto mod = Load(m, Format{44100, true, true, loop});
        Ticks(*mod, 1000);
        EXPECT_TRUE(mod->HasEnded()) << "loop " << loop;
        EXPECT_LT(mod->m_nOrder, CModuleFile::kOrderEntries);
    }
}

}  // namespace
}  // namespace enginetest
