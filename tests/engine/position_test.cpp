// Song length, set position, the position read back, and the duration walk.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

namespace enginetest {
namespace {

// ---- Song length -----------------------------------------------------------------------------------

struct LengthCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::uint32_t length;
};

class SongLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(SongLengthTest, OrdersBeforeFirstEndMarker)
{
    ModuleBuilder m(4);
    m.SetOrders(GetParam().orders);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    const std::string before = DescribeRunning(*mod);
    EXPECT_EQ(mod->GetSongLength(), GetParam().length);
    EXPECT_EQ(DescribeRunning(*mod), before);
}

std::vector<std::uint8_t> Orders(std::size_t count, std::uint8_t value)
{
    return std::vector<std::uint8_t>(count, value);
}

INSTANTIATE_TEST_SUITE_P(Position, SongLengthTest, testing::Values(
    LengthCase{"TenOrders", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255}, 10},
    LengthCase{"FirstEntryEnds", {255, 0}, 0},
    LengthCase{"Entry64Ends", {0, 64, 0}, 1},
    LengthCase{"NoEndMarker", Orders(128, 1), 128},
    LengthCase{"TrailingZeroAtEntry127", [] { auto o = Orders(128, 1); o[127] = 0; return o; }(), 127},
    LengthCase{"OneOrder", {0}, 1}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// ---- Set position ------------------------------------------------------------------------------------

struct SetPositionCase {
    SongPosition position;
    std::uint32_t order;
    std::uint32_t nextOrder;
    std::uint32_t row;
};

class SetPositionTest : public testing::TestWithParam<SetPositionCase> {};

// Order i holds pattern i % 5, so the pattern number shows which entry was taken.
std::unique_ptr<CModuleFile> FullOrderList()
{
    std::vector<std::uint8_t> orders(128);
    for (unsigned i = 0; i < 128; ++i)
        orders[i] = static_cast<std::uint8_t>(i % 5);
    ModuleBuilder m(4);
    m.SetOrders(orders);
    return Load(m);
}

TEST_P(SetPositionTest, MovesSequencer)
{
    const SetPositionCase& c = GetParam();
    auto mod = FullOrderList();
    Ticks(*mod, 3);
    mod->SetSongPosition(c.position);
    EXPECT_EQ(mod->m_nOrder, c.order);
    EXPECT_EQ(mod->m_nNextOrder, c.nextOrder);
    EXPECT_EQ(mod->m_nRow, c.row);
    EXPECT_EQ(mod->m_nPattern, c.order % 5);
    EXPECT_EQ(mod->m_nTickFrames, 0u);
    EXPECT_EQ(mod->GetSongPosition(), c.order * 64 + c.row);
}

INSTANTIATE_TEST_SUITE_P(Position, SetPositionTest, testing::Values(
    SetPositionCase{0, 0, 0, 63}, SetPositionCase{1, 0, 1, 0}, SetPositionCase{63, 0, 1, 62},
    SetPositionCase{64, 1, 1, 63}, SetPositionCase{128, 2, 2, 63}, SetPositionCase{130, 2, 3, 1},
    SetPositionCase{8191, 127, 128, 62}, SetPositionCase{8192, 0, 0, 63}, SetPositionCase{8197, 0, 1, 4},
    SetPositionCase{0xFFFFFFFFu, 0, 1, 62}));

TEST(Position, ReadBackIsTheRowBeforeTheTarget)
{
    auto mod = FullOrderList();
    mod->SetSongPosition(128);
    EXPECT_EQ(mod->GetSongPosition(), 191u);
    mod->SetSongPosition(130);
    EXPECT_EQ(mod->GetSongPosition(), 129u);
}

TEST(Position, NextRowReadIsTheTarget)
{
    auto mod = FullOrderList();
    mod->SetSongPosition(130);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nOrder, 2u);
    EXPECT_EQ(mod->m_nRow, 2u);
    EXPECT_EQ(mod->GetSongPosition(), 130u);
    mod->SetSongPosition(3 * 64);
    Ticks(*mod, 5);  // the rest of the row in progress runs first
    EXPECT_EQ(mod->GetSongPosition(), 3u * 64 + 63);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nOrder, 3u);
    EXPECT_EQ(mod->m_nRow, 0u);
    EXPECT_EQ(mod->m_nNextOrder, 4u);
    EXPECT_EQ(mod->m_nPattern, 3u);
    EXPECT_EQ(mod->GetSongPosition(), 192u);
}

TEST(Position, LeavesTicksLeftTimingAndChannelsAlone)
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({0, 1});
    m.SetCell(0, 0, 0, Note(428, 3, 0xA, 0x01));
    m.SetCell(0, 0, 1, Fx(0xF, 4));
    m.SetCell(0, 0, 2, Fx(0xF, 0x50));
    m.SetCell(1, 5, 0, Fx(0xC, 0x08));
    auto mod = Load(m);
    Ticks(*mod, 2);
    ASSERT_EQ(mod->m_nTicksLeft, 2u);
    const std::string channel = Describe(mod->m_Channels[0]);
    mod->SetSongPosition(64 + 5);
    EXPECT_EQ(mod->m_nTicksLeft, 2u);
    EXPECT_EQ(mod->m_nSpeed, 4u);
    EXPECT_EQ(mod->m_nTempo, 0x50u);
    EXPECT_EQ(Describe(mod->m_Channels[0]), channel);
    // The two ticks left of row 0 run with its volume slide, then row 5 of order 1 is read.
    Ticks(*mod, 2);
    EXPECT_EQ(mod->m_nRow, 4u);
    EXPECT_EQ(mod->m_Channels[0].nVolume, 256 - 16);
    Ticks(*mod, 1);
    EXPECT_EQ(mod->m_nOrder, 1u);
    EXPECT_EQ(mod->m_nRow, 5u);
    EXPECT_EQ(mod->m_Channels[0].nVolume, 32);
}

TEST(Position, OrderWithEndMarkerCountsAsEnded)
{
    ModuleBuilder m(4);
    m.SetOrders({0, 1});
    auto mod = Load(m);
    mod->SetSongPosition(2 * 64 + 7);
    EXPECT_TRUE(mod->HasEnded());
    EXPECT_EQ(mod->m_nPattern, 255u);
    mod->SetSongPosition(64);
    EXPECT_FALSE(mod->HasEnded());
}

// ---- Duration ---------------------------------------------------------------------------------------

struct DurationCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::vector<std::tuple<unsigned, unsigned, unsigned, Cell>> cells;  // pattern, row, channel, cell
    std::uint32_t seconds;
    unsigned channels = 4;
};

class DurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, WholeSeconds)
{
    const DurationCase& c = GetParam();
    for (bool loop : {false, true}) {
        ModuleBuilder m(c.channels);
        m.SetOrders(c.orders);
        for (const auto& [pattern, row, channel, cell] : c.cells)
            m.SetCell(pattern, row, channel, cell);
        auto mod = Load(m, Format{44100, true, true, loop});
        ASSERT_EQ(mod->m_nLoadState, 2u);
        mod->SetSongPosition(70);
        Ticks(*mod, 3);
        const std::string running = DescribeRunning(*mod);
        EXPECT_EQ(mod->GetSongDuration(), c.seconds) << "loop " << loop;
        EXPECT_EQ(DescribeRunning(*mod), running);
    }
}

using C = std::tuple<unsigned, unsigned, unsigned, Cell>;

INSTANTIATE_TEST_SUITE_P(Position, DurationTest, testing::Values(
    // 64 x 6 x 20 ms = 7680 ms.
    DurationCase{"PlainPattern", {0}, {}, 8},
    DurationCase{"Tempo32", {0}, {C{0, 0, 0, Fx(0xF, 0x20)}}, 30},
    DurationCase{"Speed3", {0}, {C{0, 0, 3, Fx(0xF, 3)}}, 4},
    DurationCase{"F00ChangesNothing", {0}, {C{0, 0, 0, Fx(0xF, 0)}}, 8},
    // 5000 / 510 = 9 ms a tick, rounded down before it is added: 64 x 6 x 9 = 3456 ms.
    DurationCase{"TickRoundedDown", {0}, {C{0, 0, 1, Fx(0xF, 0xFF)}}, 3},
    DurationCase{"JumpBackOnFirstRow", {0}, {C{0, 0, 0, Fx(0xB, 0)}}, 0},
    DurationCase{"JumpBackOnLastRow", {0}, {C{0, 63, 2, Fx(0xB, 0)}}, 8},
    // 16 + 64 rows of 120 ms.
    DurationCase{"BreakOnRow15", {0, 1}, {C{0, 15, 1, Fx(0xD, 0x20)}}, 10},
    // 25 rows x 5 ticks x 20 ms = 2500 ms rounds up; 31 x 4 x 20 = 2480 ms rounds down.
    DurationCase{"HalfSecondRoundsUp", {0}, {C{0, 0, 0, Fx(0xF, 5)}, C{0, 24, 0, Fx(0xD, 0)}}, 3},
    DurationCase{"BelowHalfRoundsDown", {0}, {C{0, 0, 0, Fx(0xF, 4)}, C{0, 30, 0, Fx(0xD, 0)}}, 2},
    DurationCase{"EndMarkerFirst", {255, 0}, {}, 0},
    // 10 rows of order 0, then order 2: 74 x 120 ms = 8880 ms.
    DurationCase{"JumpForward", {0, 1, 2}, {C{0, 9, 0, Fx(0xB, 2)}}, 9},
    DurationCase{"BreakAndJumpInOneRow", {0, 1, 2}, {C{0, 9, 0, Fx(0xD, 0)}, C{0, 9, 1, Fx(0xB, 2)}}, 9},
    DurationCase{"JumpForwardMasksTopBit", {0, 1, 2}, {C{0, 9, 0, Fx(0xB, 0x82)}}, 9},
    // Order 0 whole, then 31 rows of order 1; the row with the jump is not counted: 95 x 120 ms.
    DurationCase{"JumpBackFromLaterOrder", {0, 1}, {C{1, 31, 3, Fx(0xB, 0)}}, 11},
    DurationCase{"JumpToSameOrderEnds", {0, 1}, {C{1, 31, 3, Fx(0xB, 1)}}, 11},
    // The row that ends the walk is not counted, whatever set the timing before the jump.
    DurationCase{"JumpBackRowNotCountedEvenAfterSpeed", {0},
                 {C{0, 1, 0, Fx(0xF, 0x1F)}, C{0, 1, 1, Fx(0xB, 0)}}, 0},
    DurationCase{"JumpToEndMarker", {0, 1}, {C{0, 0, 0, Fx(0xB, 5)}}, 0},
    DurationCase{"LaterChannelOverridesSpeed", {0}, {C{0, 0, 0, Fx(0xF, 3)}, C{0, 0, 1, Fx(0xF, 12)}}, 15},
    DurationCase{"SpeedCarriesIntoNextOrders", {0, 1}, {C{0, 0, 0, Fx(0xF, 3)}}, 8},
    DurationCase{"SixteenChannelsLastColumn", {0}, {C{0, 0, 15, Fx(0xF, 3)}}, 4, 16},
    DurationCase{"OtherEffectsIgnored", {0}, {C{0, 0, 0, Note(428, 1, 0xE, 0xE5)}, C{0, 1, 0, Fx(0xE, 0x6F)}}, 8},
    // 128 orders of 7680 ms.
    DurationCase{"LongestSong", std::vector<std::uint8_t>(128, 1), {}, 983}),
    [](const testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

TEST(Duration, MillisecondsAreTheSameWalkUnrounded)
{
    struct Case {
        Cell cell;
        std::uint64_t ms;
    } cases[] = {
        {Cell{}, 7680},
        {Fx(0xF, 0x20), 29952},
        {Fx(0xF, 0xFF), 3456},  // 9 ms a tick, rounded down before it is added
    };
    for (const Case& c : cases) {
        ModuleBuilder m(4);
        m.SetCell(0, 0, 1, c.cell);
        auto mod = Load(m);
        EXPECT_EQ(mod->GetSongDurationMs(), c.ms) << "parameter " << int(c.cell.param);
    }
}

// ---- Passes ------------------------------------------------------------------------------------------

struct PassCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::vector<C> cells;
    bool loop;
    unsigned rows;  // rows read, at speed 6
    std::uint32_t passes;
};

class PassTest : public testing::TestWithParam<PassCase> {};

// The classic rule, the same as the duration's: a pass ends with the song, or before a row
// that jumps to its own order or an earlier one.
TEST_P(PassTest, CountedAsTheDurationCountsThem)
{
    const PassCase& c = GetParam();
    ModuleBuilder m(4);
    m.SetOrders(c.orders);
    for (const auto& [pattern, row, channel, cell] : c.cells)
        m.SetCell(pattern, row, channel, cell);
    auto mod = Load(m, Format{44100, true, true, c.loop});
    mod->SetSongPosition(0);
    Ticks(*mod, int(c.rows) * 6);
    EXPECT_EQ(mod->m_nPasses, c.passes);
}

INSTANTIATE_TEST_SUITE_P(Position, PassTest, testing::Values(
    PassCase{"NoneWhilePlaying", {0, 1}, {}, false, 128, 0},
    PassCase{"EndOfSong", {0, 1}, {}, false, 129, 1},
    PassCase{"EndCountsOnceThoughTicksGoOn", {0, 1}, {}, false, 400, 1},
    PassCase{"EachLoopingRestart", {0}, {}, true, 64 * 3 + 1, 3},
    PassCase{"JumpBackBeforeItsRow", {0, 1}, {C{1, 31, 3, Fx(0xB, 0)}}, false, 64 + 31, 0},
    PassCase{"JumpBackAtItsRow", {0, 1}, {C{1, 31, 3, Fx(0xB, 0)}}, false, 64 + 32, 1},
    PassCase{"JumpBackEveryTime", {0, 1}, {C{1, 31, 3, Fx(0xB, 0)}}, false, 3 * (64 + 32), 3},
    PassCase{"JumpToSameOrder", {0, 1}, {C{1, 0, 0, Fx(0xB, 1)}}, false, 64 + 1, 1},
    PassCase{"JumpForwardIsNone", {0, 1, 2}, {C{0, 9, 0, Fx(0xB, 2)}}, false, 10 + 64, 0},
    PassCase{"BreakIsNone", {0, 1}, {C{0, 9, 0, Fx(0xD, 0)}}, false, 10 + 64, 0},
    // Two channels jumping back in one row end one pass.
    PassCase{"OneRowOnePass", {0}, {C{0, 5, 0, Fx(0xB, 0)}, C{0, 5, 2, Fx(0xB, 0)}}, false, 6, 1}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// ---- Whether the song ends ---------------------------------------------------------------------------

struct EndsCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::vector<C> cells;
    SongPosition start;
    bool ends;
};

class SongEndsTest : public testing::TestWithParam<EndsCase> {};

// The answer must agree with what rendering does: a song that ends stops yielding frames within
// one pass of its orders, one that does not still plays after several passes.
TEST_P(SongEndsTest, AgreesWithRendering)
{
    const EndsCase& c = GetParam();
    ModuleBuilder m(4);
    m.SetOrders(c.orders);
    for (const auto& [pattern, row, channel, cell] : c.cells)
        m.SetCell(pattern, row, channel, cell);
    auto mod = Load(m, Format{11025, false, false, false});
    ASSERT_EQ(mod->m_nLoadState, 2u);
    const std::string running = DescribeRunning(*mod);
    EXPECT_EQ(mod->SongEndsFrom(c.start), c.ends);
    EXPECT_EQ(DescribeRunning(*mod), running);

    // Speed 6 at 11025 Hz: 221 frames a tick, at most 4 orders of 64 rows a pass.
    const std::uint64_t onePass = 4ull * 64 * 6 * 221 + 4096;
    mod->SetSongPosition(c.start);
    std::vector<std::uint8_t> buffer(1102);
    std::uint64_t frames = 0;
    while (frames < 3 * onePass) {
        const std::uint32_t got = mod->Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (got == 0)
            break;
        frames += got;
    }
    if (c.ends)
        EXPECT_LT(frames, onePass);
    else
        EXPECT_GE(frames, 3 * onePass);
}

INSTANTIATE_TEST_SUITE_P(Position, SongEndsTest, testing::Values(
    EndsCase{"PlainSong", {0, 1}, {}, 0, true},
    EndsCase{"JumpBackOnLastRow", {0}, {C{0, 63, 2, Fx(0xB, 0)}}, 0, false},
    EndsCase{"JumpToSameOrder", {0, 1}, {C{1, 20, 0, Fx(0xB, 1)}}, 0, false},
    EndsCase{"JumpForwardToEnd", {0, 1}, {C{0, 8, 0, Fx(0xB, 9)}}, 0, true},
    EndsCase{"BreaksOnly", {0, 1, 0}, {C{0, 3, 0, Fx(0xD, 0)}, C{1, 0, 3, Fx(0xD, 0x10)}}, 0, true},
    // The jump back sits in order 1; starting beyond it, the song never meets it.
    EndsCase{"StartBeyondTheJumpBack", {0, 1, 2, 3}, {C{1, 40, 0, Fx(0xB, 0)}}, 2 * 64 + 5, true},
    EndsCase{"StartBeforeTheJumpBack", {0, 1, 2, 3}, {C{1, 40, 0, Fx(0xB, 0)}}, 10, false},
    // Jumping back to an order not played yet still comes round to the same jump.
    EndsCase{"JumpBackToUnplayedOrder", {0, 1, 2, 3}, {C{3, 0, 1, Fx(0xB, 1)}}, 2 * 64, false},
    // A forward jump inside the loop's way skips past the jump back the second time round.
    EndsCase{"SecondPassSkipsTheJumpBack", {0, 1, 2}, {C{2, 10, 0, Fx(0xB, 1)}, C{1, 5, 0, Fx(0xB, 3)}}, 2 * 64,
             true},
    EndsCase{"StartOnEndMarker", {0, 255, 0}, {C{0, 63, 0, Fx(0xB, 0)}}, 64 + 7, true},
    // Past order 127 the position lands in order 0, as positioning does.
    EndsCase{"StartPastTheOrderList", {0}, {C{0, 63, 0, Fx(0xB, 0)}}, 8192 + 3, false}),
    [](const testing::TestParamInfo<EndsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
