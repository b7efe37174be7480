// The song's flow as FastTracker 2 moves it: breaks, jumps, pattern loops and delays with their
// quirks, the song's end with and without looping, and moving to a row.
#include <gtest/gtest.h>

#include <optional>

#include <string>

#include "xm_trace.h"

namespace {

using xmbuild::Cell;
using xmbuild::Fx;
using xmbuild::Note;

// "order:row:tick" for every tick until the song ends (at most `limit`).
std::vector<std::string> Places(tracetest::Run& run, std::size_t limit = 200)
{
    std::vector<std::string> out;
    for (const tracetest::Tick& r : run.Ticks(limit))
        out.push_back(
            std::to_string(r.place.order) + ":" + std::to_string(r.place.row) + ":" + std::to_string(r.place.tick));
    return out;
}

struct FlowCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::uint16_t rows; // of every pattern
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, Cell>> cells; // pattern, row, channel
    std::vector<std::string> places; // at speed 1, until the end
};

class XmFlow : public testing::TestWithParam<FlowCase> { };

TEST_P(XmFlow, PlaysTheRowsInTheTrackersOrderAndEnds)
{
    const FlowCase& c = GetParam();
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(1);
    xm.SetOrders(c.orders);
    for (std::uint32_t p = 0; p < 3; ++p)
        xm.SetRows(p, c.rows);
    for (const auto& [pattern, row, channel, cell] : c.cells)
        xm.SetCell(pattern, row, channel, cell);
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(Places(run), c.places);
    EXPECT_TRUE(run.player->Ended());
}

INSTANTIATE_TEST_SUITE_P(Ft2, XmFlow,
    testing::Values(FlowCase{"PastTheLastOrder", {0, 1}, 2, {}, {"0:0:0", "0:1:0", "1:0:0", "1:1:0"}},
        // Dxx counts its row in decimal.
        FlowCase{"BreakToADecimalRow", {0, 1}, 16, {{0, 0, 0, Fx(0xD, 0x14)}}, {"0:0:0", "1:14:0", "1:15:0"}},
        // Back to a row played before: the song ends there.
        FlowCase{"JumpBackEnds", {0, 1}, 2, {{1, 1, 1, Fx(0xB, 0)}}, {"0:0:0", "0:1:0", "1:0:0", "1:1:0"}},
        // A later Bxx on the row clears an earlier Dxx's row, a later Dxx sets it again.
        FlowCase{"JumpThenBreakOnOneRow", {0, 1, 2}, 4, {{0, 0, 0, Fx(0xB, 2)}, {0, 0, 1, Fx(0xD, 2)}},
            {"0:0:0", "2:2:0", "2:3:0"}},
        // E6x plays the loop x more times; the rows it plays again do not end the song.
        FlowCase{"PatternLoop", {0}, 3, {{0, 0, 0, Fx(0xE, 0x60)}, {0, 1, 0, Fx(0xE, 0x62)}},
            {"0:0:0", "0:1:0", "0:0:0", "0:1:0", "0:0:0", "0:1:0", "0:2:0"}},
        // After a loop the next pattern starts at the loop's row: FastTracker 2 keeps it.
        FlowCase{"PatternLoopMovesTheNextPatternsStart", {0, 1}, 4,
            {{0, 2, 0, Fx(0xE, 0x60)}, {0, 3, 0, Fx(0xE, 0x61)}},
            {"0:0:0", "0:1:0", "0:2:0", "0:3:0", "0:2:0", "0:3:0", "1:2:0", "1:3:0"}},
        // EEx repeats the row x times, its tick counting on.
        FlowCase{"PatternDelay", {0}, 2, {{0, 0, 0, Fx(0xE, 0xE2)}}, {"0:0:0", "0:0:1", "0:0:2", "0:1:0"}},
        // Of two on one row, the last channel's counts.
        FlowCase{"PatternDelayOfTheLastChannel", {0}, 2, {{0, 0, 0, Fx(0xE, 0xE2)}, {0, 0, 1, Fx(0xE, 0xE1)}},
            {"0:0:0", "0:0:1", "0:1:0"}},
        // A break on a delayed row goes at once, and the delay's repeat plays the row it goes to
        // without reading it, as a later tick of the delayed row; the pattern then ends.
        FlowCase{
            "DelayAndBreakOnOneRow", {0, 1}, 2, {{0, 0, 0, Fx(0xE, 0xE1)}, {0, 0, 1, Fx(0xD, 1)}}, {"0:0:0", "1:1:1"}},
        // F00 stops the song.
        FlowCase{"SpeedZeroStops", {0}, 4, {{0, 1, 0, Fx(0xF, 0)}}, {"0:0:0", "0:1:0"}}),
    [](const testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

// The repeats of a delayed row read no cells: a note in the row a break goes to is not played.
TEST(XmFlow, ADelayedBreakSkipsTheNotesOfItsTarget)
{
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(2);
    xm.SetOrders({0, 1});
    xm.AddInstrument(xmtest::Tone());
    xm.SetCell(0, 0, 0, {Note("C-4"), 1, 0, 0xE, 0xE1});
    xm.SetCell(0, 0, 1, Fx(0xD, 0));
    xm.SetCell(1, 0, 0, {Note("C-5"), 1, 0, 0, 0});
    xm.SetCell(1, 1, 0, {Note("C-6"), 1, 0, 0, 0});
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(xmtest::Hz(run.Ticks(6)), (std::vector<std::uint32_t>{8363, 8363, 8363, 8363, 33452, 33452}));
}

// With looping the song goes on from the restart position and counts its passes.
TEST(XmFlow, LoopingGoesOnFromTheRestartPosition)
{
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(1);
    xm.SetOrders({0, 1, 2});
    xm.SetRestart(1);
    for (std::uint32_t p = 0; p < 3; ++p)
        xm.SetRows(p, 1);
    tracetest::Run run = xmtest::Start(xm, true);
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(
        Places(run, 7), (std::vector<std::string>{"0:0:0", "1:0:0", "2:0:0", "1:0:0", "2:0:0", "1:0:0", "2:0:0"}));
    EXPECT_FALSE(run.player->Ended());
    EXPECT_EQ(run.player->Passes(), 2u);
}

// Without looping the pass the song ends with is counted, whether the song runs out, comes back
// to a row it played, or stops at F00 (a song end of passes waits for that count).
TEST(XmFlow, TheEndOfASongWithoutLoopingCompletesItsPass)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> orders;
        std::optional<xmbuild::Cell> cell;
    };
    const Case cases[] = {
        {"the orders run out", {0, 1}, std::nullopt},
        {"a jump back to a row played", {0, 1}, Fx(0xB, 0)},
        {"F00 stops it", {0, 1}, Fx(0xF, 0)},
    };
    for (const Case& c : cases) {
        xmbuild::XmBuilder xm(2);
        xm.SetSpeed(1);
        xm.SetOrders(c.orders);
        xm.SetRows(0, 2);
        xm.SetRows(1, 2);
        if (c.cell)
            xm.SetCell(1, 1, 0, *c.cell);
        tracetest::Run run = xmtest::Start(xm, false);
        ASSERT_NE(run.player, nullptr) << c.what;
        run.Ticks(100);
        EXPECT_TRUE(run.player->Ended()) << c.what;
        EXPECT_EQ(run.player->Passes(), 1u) << c.what;
    }
}

// A restart past the song's end restarts from the first order, as FastTracker 2 does.
TEST(XmFlow, ARestartPastTheEndRestartsFromTheTop)
{
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(1);
    xm.SetOrders({0, 1});
    xm.SetRestart(5);
    xm.SetRows(0, 1);
    xm.SetRows(1, 1);
    tracetest::Run run = xmtest::Start(xm, true);
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(Places(run, 4), (std::vector<std::string>{"0:0:0", "1:0:0", "0:0:0", "1:0:0"}));
}

// Durations: speed x rows x 2.5 / tempo seconds, loops and the tempo change counted.
TEST(XmFlow, TheSongsLengthCountsLoopsAndTempoChanges)
{
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(6);
    xm.SetTempo(125);
    xm.SetOrders({0, 1});
    xm.SetCell(0, 0, 0, Fx(0xE, 0x60));
    xm.SetCell(0, 63, 0, Fx(0xE, 0x61)); // the first pattern twice
    xm.SetCell(1, 0, 1, Fx(0xF, 250)); // the second at twice the tempo
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    double seconds = 0;
    std::size_t ticks = 0;
    while (ticks < 100000) {
        run.Step();
        if (run.player->Ended())
            break;
        seconds += 2.5 / run.player->Place().tempo;
        ++ticks;
    }
    EXPECT_EQ(ticks, 3u * 64 * 6);
    EXPECT_NEAR(seconds, 2 * 64 * 6 * 0.02 + 64 * 6 * 0.01, 1e-9);
}

// Moving to a row takes the speed, tempo and global volume the song has there, and plays on
// from its first tick.
TEST(XmFlow, SetPositionTakesTheGlobalsTheSongHasThere)
{
    xmbuild::XmBuilder xm(2);
    xm.SetOrders({0, 1});
    xm.AddInstrument(xmtest::Tone());
    xm.SetCell(0, 3, 0, Fx(0xF, 3));
    xm.SetCell(0, 4, 0, Fx(0xF, 200));
    xm.SetCell(0, 5, 0, Fx(0x10, 0x20));
    xm.SetCell(1, 2, 0, {Note("C-4"), 1, 0, 0, 0});
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    run.player->SetPosition(1, 2);
    const tracetest::Tick row = run.Step();
    EXPECT_EQ(row.place.order, 1u);
    EXPECT_EQ(row.place.row, 2u);
    EXPECT_EQ(row.place.tick, 0u);
    EXPECT_EQ(row.place.speed, 3u);
    EXPECT_EQ(row.place.tempo, 200u);
    EXPECT_EQ(row.channels[0].volume, 512u);
    EXPECT_EQ(row.channels[0].hz, 8363u);
}

// A copy plays on exactly as the original does.
TEST(XmFlow, ACloneIsASnapshot)
{
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(3);
    xm.AddInstrument(xmtest::Tone());
    xm.SetCell(0, 0, 0, {Note("C-4"), 1, 0, 0x4, 0x48});
    xm.SetCell(0, 2, 1, {Note("E-4"), 1, 0, 0x1B, 0x32});
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    run.Ticks(4);
    tracetest::Run copy;
    copy.player = run.player->Clone();
    *copy.voices = *run.voices;
    for (int i = 0; i < 20; ++i) {
        const tracetest::Tick a = run.Step(), b = copy.Step();
        ASSERT_EQ(xmtest::Hz({a}), xmtest::Hz({b}));
        ASSERT_EQ(xmtest::Volumes({a, a}, 1), xmtest::Volumes({b, b}, 1));
    }
}

}  // namespace
