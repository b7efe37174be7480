// Seeking by time: the row the first pass plays at a time, and when it first plays a row, along
// the song's own flow (breaks, jumps, speed changes).
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace {

using enginetest::Load;

// Two orders of pattern 0 at speed 6, tempo 125: 120 ms a row, 7.68 s an order.
modbuild::ModuleBuilder Steady()
{
    modbuild::ModuleBuilder m(4);
    const int s = m.AddSample(modbuild::Sample::Square("s", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders({0, 0});
    return m;
}

// Pattern 0 breaks after row 31 (rows 32-63 of order 0 never play); pattern 1 goes at speed 3
// from its row 0: 60 ms a row.
modbuild::ModuleBuilder Broken()
{
    modbuild::ModuleBuilder m = Steady();
    m.SetCell(0, 31, 1, modbuild::Fx(0xD, 0));
    m.SetCell(1, 0, 1, modbuild::Fx(0xF, 3));
    m.SetOrders({0, 1});
    return m;
}

struct TimeCase {
    const char* what;
    modbuild::ModuleBuilder (*song)();
    std::uint64_t ms;
    SongPosition position;
};

class PositionAtTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(PositionAtTimeTest, IsTheRowPlayingThen)
{
    const auto module = Load(GetParam().song());
    EXPECT_EQ(module->PositionAtTimeMs(GetParam().ms), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Times, PositionAtTimeTest,
    testing::Values(TimeCase{"Start", Steady, 0, 0}, TimeCase{"InsideTheFirstRow", Steady, 119, 0},
                    TimeCase{"SecondRow", Steady, 120, 1}, TimeCase{"SecondOrder", Steady, 7680, 64},
                    TimeCase{"LastRow", Steady, 15359, 127}, TimeCase{"BeyondTheEnd", Steady, 100000, 127},
                    TimeCase{"AfterTheBreak", Broken, 32 * 120, 64},
                    TimeCase{"AtTheFasterSpeed", Broken, 32 * 120 + 3 * 60 + 10, 67}),
    [](const auto& info) { return std::string(info.param.what); });

class TimeAtPositionTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeAtPositionTest, IsWhenThePassFirstPlaysTheRow)
{
    const auto module = Load(GetParam().song());
    EXPECT_EQ(module->TimeAtPositionMs(GetParam().position), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TimeAtPositionTest,
    testing::Values(TimeCase{"Start", Steady, 0, 0}, TimeCase{"Row10", Steady, 1200, 10},
                    TimeCase{"SecondOrder", Steady, 7680, 64},
                    // Never played: the next row that is.
                    TimeCase{"SkippedByTheBreak", Broken, 32 * 120, 40},
                    TimeCase{"AtTheFasterSpeed", Broken, 32 * 120 + 3 * 60, 67},
                    TimeCase{"BeyondTheSong", Steady, 15360, 200}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TimeAndPosition, AgreeWithEachOtherAndWithTheDuration)
{
    const auto module = Load(Broken());
    for (SongPosition row : {0u, 5u, 31u, 64u, 70u, 127u}) {
        const std::uint64_t at = module->TimeAtPositionMs(row);
        EXPECT_EQ(module->PositionAtTimeMs(at), row) << row;
    }
    EXPECT_EQ(module->TimeAtPositionMs(4096), module->GetSongDurationMs());
}

// ProTracker's ticks at tempo 64 last 39.0625 ms, from the tick after the one that reads F40:
// row 1 starts at 20 + 5 x 39.0625 = 215.3125 ms. Its time is the first whole millisecond inside
// it, so that seeking to the time a row is shown at finds it.
TEST(TimeAndPosition, AgreeWhenRowsStartBetweenMilliseconds)
{
    modbuild::ModuleBuilder m = Steady();
    m.SetCell(0, 0, 1, modbuild::Fx(0xF, 0x40));
    const auto module = Load(m, {}, enginetest::kProTrackerMode);
    EXPECT_EQ(module->TimeAtPositionMs(1), 216u);
    EXPECT_EQ(module->PositionAtTimeMs(215), 0u);
    EXPECT_EQ(module->PositionAtTimeMs(216), 1u);
    for (SongPosition row = 0; row < 128; ++row) {
        const std::uint64_t at = module->TimeAtPositionMs(row);
        EXPECT_EQ(module->PositionAtTimeMs(at), row) << row;
    }
    EXPECT_EQ(module->TimeAtPositionMs(128), module->GetSongDurationMs());
}

// A walk along the first pass costs a step a row: the rows it plays, those of its loops again.
struct RowsCase {
    const char* what;
    modbuild::ModuleBuilder (*song)();
    bool proTracker;
    std::uint32_t most;
    std::uint32_t rows;
};

modbuild::ModuleBuilder LoopTwiceOnRow1()
{
    modbuild::ModuleBuilder m = Steady();
    m.SetOrders({0});
    m.SetCell(0, 1, 1, modbuild::Fx(0xE, 0x62));
    return m;
}

class FirstPassRowsTest : public testing::TestWithParam<RowsCase> {};

TEST_P(FirstPassRowsTest, CountsTheRowsThePassPlays)
{
    const RowsCase& c = GetParam();
    const auto module = c.proTracker ? Load(c.song(), {}, enginetest::kProTrackerMode) : Load(c.song());
    EXPECT_EQ(module->FirstPassRows(c.most), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, FirstPassRowsTest,
    testing::Values(RowsCase{"TwoOrders", Steady, false, 100000, 128},
                    RowsCase{"RowsAfterTheBreakNeverPlay", Broken, false, 100000, 96},
                    RowsCase{"UpToTheMostAsked", Steady, false, 10, 10}, RowsCase{"NoneAsked", Steady, false, 0, 0},
                    // Rows 0 and 1 played twice more: 64 + 2 x 2.
                    RowsCase{"ProTrackerLoopsCountAgain", LoopTwiceOnRow1, true, 100000, 68}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
