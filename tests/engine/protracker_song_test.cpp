// ProTracker mode, the song as a whole: where it goes row by row, where a pass ends, how long a
// pass lasts, the song's length, and positioning.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

using C = std::tuple<unsigned, unsigned, unsigned, Cell>;  // pattern, row, channel, cell

ModuleBuilder Song(const std::vector<std::uint8_t>& orders, const std::vector<C>& cells)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Square("loop", 2048, 32).Loop(0, 2048));
    m.SetOrders(orders);
    for (const auto& [pattern, row, channel, cell] : cells)
        m.SetCell(pattern, row, channel, cell);
    return m;
}

// The rows the song reads, "order:row" each, and whether it ended within the ticks given.
std::string RowsRead(CModuleFile& mod, int ticks)
{
    std::ostringstream rows;
    mod.SetSongPosition(0);
    for (int t = 0; t < ticks; ++t) {
        mod.ProcessTick();
        if (mod.HasEnded()) {
            rows << "end";
            break;
        }
        if (mod.GetRowTick() == 0)
            rows << mod.m_nOrder << ":" << mod.m_nRow << " ";
    }
    return rows.str();
}

struct FlowCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::vector<C> cells;  // every module runs at speed 1 (F01 on row 0 of each pattern, channel 3)
    std::string rows;
};

class ProTrackerFlowTest : public testing::TestWithParam<FlowCase> {};

TEST_P(ProTrackerFlowTest, RowsUntilThePassEnds)
{
    const FlowCase& c = GetParam();
    ModuleBuilder m = Song(c.orders, c.cells);
    for (std::uint8_t p = 0; p < m.PatternCount(); ++p)
        m.SetCell(p, 0, 3, Fx(0xF, 1));
    auto mod = Load(m, {}, kProTrackerMode);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    std::string rows = RowsRead(*mod, 400);
    // A case that ends is held to all its rows; one that does not, to its first rows. Long songs
    // are shown from where the case starts.
    const std::size_t from = rows.find(c.rows.substr(0, c.rows.find(' ')));
    rows = from == std::string::npos ? rows : rows.substr(from);
    const bool ends = c.rows.size() >= 3 && c.rows.compare(c.rows.size() - 3, 3, "end") == 0;
    EXPECT_EQ(ends ? rows : rows.substr(0, c.rows.size()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Flow, ProTrackerFlowTest, testing::Values(
    // A jump back ends the pass after the jumping row has played: all of it counts.
    FlowCase{"JumpBackEndsAfterItsRow", {0}, {C{0, 2, 0, Fx(0xB, 0)}}, "0:0 0:1 0:2 end"},
    FlowCase{"BreakGoesToADecimalRow", {0, 1}, {C{0, 1, 0, Fx(0xD, 0x12)}}, "0:0 0:1 1:12 1:13 "},
    FlowCase{"BreakPast63GoesToRow0", {0, 1}, {C{0, 1, 0, Fx(0xD, 0x64)}}, "0:0 0:1 1:0 1:1 "},
    FlowCase{"JumpThenBreakGoesToTheBreaksRow", {0, 1, 2}, {C{0, 0, 0, Fx(0xB, 2)}, C{0, 0, 1, Fx(0xD, 0x05)}},
             "0:0 2:5 2:6 "},
    // A break before a jump on one row: the jump clears the break's row.
    FlowCase{"BreakThenJumpGoesToRow0", {0, 1, 2}, {C{0, 0, 0, Fx(0xD, 0x05)}, C{0, 0, 1, Fx(0xB, 2)}},
             "0:0 2:0 2:1 "},
    FlowCase{"JumpPastTheSongGoesBackToTheStart", {0, 1}, {C{0, 1, 0, Fx(0xB, 0x40)}}, "0:0 0:1 end"},
    // F00's row plays its first tick, then the song stops.
    FlowCase{"F00EndsTheSongAfterItsRowsFirstTick", {0}, {C{0, 3, 0, Fx(0xF, 0x00)}}, "0:0 0:1 0:2 0:3 end"},
    FlowCase{"PatternLoopPlaysRowsAgain", {0}, {C{0, 1, 0, Fx(0xE, 0x60)}, C{0, 2, 0, Fx(0xE, 0x62)}},
             "0:0 0:1 0:2 0:1 0:2 0:1 0:2 0:3 "},
    // The loop's rows are played in new states of its counter; only coming back in the same
    // state (here all counters 0 again, jumping to the top) ends the pass.
    FlowCase{"PatternLoopThenJumpBack", {0}, {C{0, 1, 0, Fx(0xE, 0x61)}, C{0, 2, 0, Fx(0xB, 0)}},
             "0:0 0:1 0:0 0:1 0:2 end"},
    // Two loops on one channel share its counter: in ProTracker they go round for ever. The
    // pass ends when a row comes back in a state of the counters it has had: row 2, both loops
    // done, the second time round.
    FlowCase{"LoopsSharingACounterEndWhenTheyRepeatThemselves", {0},
             {C{0, 0, 0, Fx(0xE, 0x60)}, C{0, 1, 0, Fx(0xE, 0x61)}, C{0, 2, 0, Fx(0xE, 0x62)}},
             "0:0 0:1 0:0 0:1 0:2 0:0 0:1 0:0 0:1 end"},
    // A delayed row's repeats count its loop down too, and set it going again once it has run
    // out: here the rows come back in a state they had before.
    FlowCase{"PatternLoopOnADelayedRowCountsEachRepeat", {0},
             {C{0, 1, 0, Fx(0xE, 0x62)}, C{0, 1, 1, Fx(0xE, 0xE1)}}, "0:0 0:1 0:0 0:1 0:0 0:1 end"},
    // A jump on a delayed row lands one row on: the row advances with each repeat.
    FlowCase{"JumpOnADelayedRowLandsOneRowOn", {0, 1}, {C{0, 0, 0, Fx(0xB, 1)}, C{0, 0, 1, Fx(0xE, 0xE1)}},
             "0:0 1:1 1:2 "},
    // An entry of 128 or more names no pattern a file can hold.
    FlowCase{"OrderNamingAMissingPatternEndsTheSong", {0, 200}, {C{0, 62, 0, Fx(0xF, 0x02)}}, "0:62 0:63 end"}),
    [](const testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// ProTracker loads as many patterns as the whole order list's highest entry asks for, past 64 as
// well, under either signature: they play, and the samples are read from after them. The classic
// rules end the song at such an entry.
TEST(ProTrackerSong, PatternsPast64PlayAndTheSamplesFollowThem)
{
    for (const char* signature : {"M.K.", "M!K!"}) {
        SCOPED_TRACE(signature);
        ModuleBuilder m = Song({0, 70, 1}, {C{70, 2, 0, Note(428, 1)}});
        m.SetSignature(signature);
        m.SetPatternCount(71);
        for (unsigned p : {0u, 1u, 70u})
            m.SetCell(p, 0, 3, Fx(0xF, 1));
        const std::vector<std::uint8_t> bytes = m.Bytes();
        auto mod = LoadBytes(bytes, {}, kProTrackerMode);
        ASSERT_EQ(mod->m_nLoadState, 2u);
        EXPECT_EQ(mod->m_nPatternCount, 71u);
        EXPECT_EQ(mod->GetSongLength(), 3u);
        ASSERT_EQ(mod->m_Samples[1].nLength, 2048);
        EXPECT_EQ(0, std::memcmp(mod->m_Samples[1].pData, &bytes[bytes.size() - 2048], 2048));

        mod->SetSongPosition(0);
        bool heardPattern70 = false;
        for (int t = 0; t < 3 * 64 && !mod->HasEnded(); ++t) {
            mod->ProcessTick();
            if (mod->m_nOrder == 1 && mod->m_nRow == 2) {
                heardPattern70 = true;
                EXPECT_EQ(mod->m_nPattern, 70u);
                EXPECT_EQ(mod->GetChipChannel(0).nPeriod, 428u);
            }
        }
        EXPECT_TRUE(heardPattern70);
        mod->ProcessTick();
        EXPECT_TRUE(mod->HasEnded());
    }
}

// Soundtracker's files held 64 patterns at most: in one of 15 samples an entry past that names
// none, and the song ends there.
TEST(ProTrackerSong, AFifteenSampleFileHasNoPatternPast63)
{
    ModuleBuilder m = ModuleBuilder::FifteenSample();
    m.AddSample(Sample::Square("loop", 2048, 32).Loop(0, 2048));
    m.SetOrders({0, 70});
    m.SetCell(0, 0, 3, Fx(0xF, 1));
    auto mod = Load(m, {}, kProTrackerMode);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->m_nSamples, 15u);
    EXPECT_EQ(mod->m_nPatternCount, 1u);
    EXPECT_EQ(mod->GetSongLength(), 2u);
    EXPECT_EQ(RowsRead(*mod, 100).substr(0, 8), "0:0 0:1 ");
    mod->SetSongPosition(0);
    for (int t = 0; t < 64; ++t)
        mod->ProcessTick();
    EXPECT_FALSE(mod->HasEnded());
    mod->ProcessTick();
    EXPECT_TRUE(mod->HasEnded());
}

TEST(ProTrackerSong, TheOrdersAreTheHeadersSongLength)
{
    struct Case {
        std::uint8_t lengthByte;
        std::vector<std::uint8_t> orders;
        std::uint32_t length;
    } cases[] = {
        {3, {0, 0, 0, 0, 0}, 3},
        {5, {0, 0}, 5},  // orders of pattern 0 past the last one given
        {0, {0, 0}, 1},
        {200, {0}, 128},
    };
    for (const Case& c : cases) {
        ModuleBuilder m = Song(c.orders, {});
        m.SetSongLengthByte(c.lengthByte);
        EXPECT_EQ(Load(m, {}, kProTrackerMode)->GetSongLength(), c.length) << int(c.lengthByte);
    }
}

// The song's last row sets speed 3: the first pass is 63 rows of 6 ticks and 65 of 3, every
// later one 128 rows of 3, since ProTracker keeps the speed when it goes back to the first order.
TEST(ProTrackerSong, EndOfTheOrderListEndsAPassAndLoopingGoesOn)
{
    constexpr int kFirstPass = 63 * 6 + 65 * 3, kLaterPass = 128 * 3;
    ModuleBuilder m = Song({0, 0}, {C{0, 63, 0, Fx(0xF, 0x03)}});
    auto once = Load(m, {}, kProTrackerMode);
    once->SetSongPosition(0);
    Ticks(*once, kFirstPass);
    EXPECT_FALSE(once->HasEnded());
    Ticks(*once, 1);
    EXPECT_TRUE(once->HasEnded());
    EXPECT_EQ(once->m_nPasses, 1u);

    auto looping = Load(m, Format{44100, true, true, true}, kProTrackerMode);
    looping->SetSongPosition(0);
    Ticks(*looping, kFirstPass + 1);
    EXPECT_EQ(looping->m_nPasses, 1u);
    EXPECT_EQ(looping->GetSongPosition(), 0u);
    EXPECT_EQ(looping->m_nSpeed, 3u);
    Ticks(*looping, kLaterPass);
    EXPECT_FALSE(looping->HasEnded());
    EXPECT_EQ(looping->m_nPasses, 2u);
    EXPECT_EQ(looping->GetSongPosition(), 0u);
}

TEST(ProTrackerSong, F00WithLoopingStartsAgain)
{
    ModuleBuilder m = Song({0}, {C{0, 2, 0, Fx(0xF, 0x00)}});
    auto mod = Load(m, Format{44100, true, true, true}, kProTrackerMode);
    EXPECT_EQ(RowsRead(*mod, 6 * 7).substr(0, 28), "0:0 0:1 0:2 0:0 0:1 0:2 0:0 ");
}

// Looping, the song goes back to its first row at the end, which here holds F00: it cannot go
// on. With a song end of passes it stops where it ends, however the buffers are cut.
TEST(ProTrackerSong, ASongThatCannotStartAgainStopsWhereItEndsHoweverCut)
{
    ModuleBuilder m = Song({0}, {C{0, 0, 0, Fx(0xF, 0x00)}, C{0, 60, 1, Note(428, 1)}});
    PlaybackOptions options = kProTrackerMode;
    options.end.passes = 3;
    std::vector<std::uint64_t> lengths;
    for (const std::uint32_t piece : {4410u, 1u, 777u}) {
        auto mod = Load(m, kMono16, options);
        mod->SetSongPosition(58);
        std::uint64_t frames = 0;
        std::vector<std::uint8_t> buffer(std::size_t(piece) * 2);
        for (std::uint32_t got = 1; got != 0 && frames < 1000000;) {
            got = mod->Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
            frames += got;
        }
        EXPECT_TRUE(mod->HasEnded());
        EXPECT_EQ(mod->m_nPasses, 1u);
        lengths.push_back(frames);
    }
    // Rows 58 to 63 at speed 6: 36 ticks of 2.5 / 125 s, 882 frames each at 44.1 kHz.
    EXPECT_EQ(lengths[0], 36u * 882);
    EXPECT_EQ(lengths[1], lengths[0]);
    EXPECT_EQ(lengths[2], lengths[0]);
}

// ---- Duration -------------------------------------------------------------------------------

struct DurationCase {
    const char* name;
    std::vector<std::uint8_t> orders;
    std::vector<C> cells;
    std::uint64_t ms;
    bool fifteen = false;
    std::uint8_t restartByte = 127;
};

class ProTrackerDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(ProTrackerDurationTest, FirstPassInMilliseconds)
{
    const DurationCase& c = GetParam();
    ModuleBuilder m = c.fifteen ? ModuleBuilder::FifteenSample() : ModuleBuilder(4);
    m.AddSample(Sample::Square("loop", 2048, 32).Loop(0, 2048));
    m.SetOrders(c.orders);
    for (const auto& [pattern, row, channel, cell] : c.cells)
        m.SetCell(pattern, row, channel, cell);
    std::vector<std::uint8_t> bytes = m.Bytes();
    bytes[c.fifteen ? 471 : 951] = c.restartByte;
    auto mod = LoadBytes(bytes, {}, kProTrackerMode);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    mod->SetSongPosition(130);
    Ticks(*mod, 5);
    const std::string running = DescribeRunning(*mod);
    EXPECT_EQ(mod->GetSongDurationMs(), c.ms);
    EXPECT_EQ(mod->GetSongDuration(), (c.ms + 500) / 1000);
    EXPECT_EQ(DescribeRunning(*mod), running) << "the walk leaves the song alone";
}

INSTANTIATE_TEST_SUITE_P(ProTracker, ProTrackerDurationTest, testing::Values(
    // 64 rows of 6 ticks of 20 ms.
    DurationCase{"PlainPattern", {0}, {}, 7680},
    // Unlike the classic walk, the row with the jump back belongs to the pass.
    DurationCase{"JumpBackOnTheLastRow", {0}, {C{0, 63, 2, Fx(0xB, 0)}}, 7680},
    // 32 rows, and the first tick of F00's.
    DurationCase{"F00OnRow32", {0}, {C{0, 32, 2, Fx(0xF, 0)}}, 3860},
    // The tick that reads F20 lasts 20 ms; the 383 after it 78.125 ms each.
    DurationCase{"Tempo32", {0}, {C{0, 0, 1, Fx(0xF, 0x20)}}, 29941},
    DurationCase{"PatternDelayAddsItsRepeats", {0}, {C{0, 0, 1, Fx(0xE, 0xE3)}}, 8040},
    DurationCase{"PatternLoopAddsItsRows", {0}, {C{0, 1, 1, Fx(0xE, 0x62)}}, 8160},
    DurationCase{"TwoOrders", {0, 1}, {}, 15360},
    // The byte after the song length is no tempo, in either kind of file.
    DurationCase{"SoundtrackerByteIsNoTempo", {0}, {}, 7680, true, 100},
    DurationCase{"RestartByteIsNoTempo", {0}, {}, 7680, false, 100}),
    [](const testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

// ---- Positioning ----------------------------------------------------------------------------

// Times of rows follow the mode's own rules: ProTracker plays row 0 twice (EE1).
TEST(ProTrackerPosition, TimesOfRowsFollowTheMode)
{
    ModuleBuilder m = Song({0, 1}, {C{0, 0, 0, Fx(0xF, 0x03)}, C{0, 0, 1, Fx(0xE, 0xE1)}});
    auto pt = Load(m, {}, kProTrackerMode);
    EXPECT_EQ(pt->TimeAtPositionMs(64), 65u * 3 * 20);
    EXPECT_EQ(pt->PositionAtTimeMs(65 * 3 * 20), 64u);
    EXPECT_EQ(pt->PositionAtTimeMs(65 * 3 * 20 - 1), 63u);
    auto classic = Load(m);
    EXPECT_EQ(classic->TimeAtPositionMs(64), 64u * 3 * 20);
}

TEST(ProTrackerPosition, TakesTheSpeedAndTempoTheSongHasThere)
{
    ModuleBuilder m = Song({0, 1, 2}, {C{0, 0, 0, Fx(0xF, 0x03)}, C{0, 0, 1, Fx(0xF, 0x40)}, C{1, 9, 0, Fx(0xF, 0x05)}});
    auto mod = Load(m, {}, kProTrackerMode);
    mod->SetSongPosition(1 * 64 + 5);
    EXPECT_EQ(mod->GetSongPosition(), 1u * 64 + 5);
    mod->ProcessTick();
    EXPECT_EQ(mod->m_nOrder, 1u);
    EXPECT_EQ(mod->m_nRow, 5u);
    EXPECT_EQ(mod->GetRowTick(), 0u);
    EXPECT_EQ(mod->m_nSpeed, 3u);
    EXPECT_EQ(mod->m_nTempo, 64u);
    mod->SetSongPosition(2 * 64);
    EXPECT_EQ(mod->m_nSpeed, 5u);
}

TEST(ProTrackerPosition, PastTheSongLengthHasEnded)
{
    ModuleBuilder m = Song({0, 1}, {});
    auto mod = Load(m, {}, kProTrackerMode);
    mod->SetSongPosition(2 * 64);
    EXPECT_TRUE(mod->HasEnded());
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(mod->Render(buffer.data(), 4096), 0u);
    mod->SetSongPosition(64);
    EXPECT_FALSE(mod->HasEnded());
}

// Without looping every ProTracker pass ends, so every song does.
TEST(ProTrackerPosition, EverySongEnds)
{
    ModuleBuilder m = Song({0}, {C{0, 63, 0, Fx(0xB, 0)}});
    EXPECT_TRUE(Load(m, {}, kProTrackerMode)->SongEndsFrom(0));
    EXPECT_FALSE(Load(m)->SongEndsFrom(0));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// B00 beside F00: F00 stops the song after the row's first tick, before the jump takes the next
// order, which stands one before its target (past the list) until then. The song ends there, with
// and without looping, and nothing is read beyond the order list.
TEST(ProTrackerSong, AJumpBesideF00EndsTheSongWithoutReadingPastTheOrderList)
{
    modbuild::ModuleBuilder m(4);
    m.AddSample(modbuild::Sample::Square("sq", 64, 8));
    m.SetCell(0, 0, 0, modbuild::Note(428, 1, 0xB, 0x00));
    m.SetCell(0, 0, 1, modbuild::Fx(0xF, 0x00));
    m.SetOrders({0, 0});
    for (const bool loop : {false, true}) {
        auto module = Load(m, Format{44100, true, true, loop}, kProTrackerMode);
        ASSERT_EQ(module->m_nLoadState, kLoadComplete);
        std::vector<std::uint8_t> buffer(4 * 4096);
        std::uint64_t frames = 0;
        for (int i = 0; i < 100; ++i) {
            const std::uint32_t got = module->Render(buffer.data(), std::uint32_t(buffer.size()));
            if (got == 0)
                break;
            frames += got;
        }
        EXPECT_TRUE(module->HasEnded()) << "loop " << loop;
        EXPECT_LE(frames, 4096u) << "loop " << loop;
        EXPECT_EQ(module->GetSongDurationMs(), 20u);
    }
}

}  // namespace
}  // namespace enginetest
