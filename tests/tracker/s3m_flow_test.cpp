// The song's flow under Scream Tracker 3.21: orders, jumps, breaks, loops and delays, where the
// song ends, and the passes of a looping one.
#include <gtest/gtest.h>

#include "s3m_builder.h"
#include "trace_runner.h"

namespace {

using modbuild::S3mBuilder;
using modbuild::S3mFx;
using modbuild::S3mNote;

// Where a tick was played and the speed and tempo in force there. The order is a position in the
// order list, not a pattern number.
struct Place {
    std::uint32_t order, row, tick, speed, tempo;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p)
{
    return os << "{" << p.order << " " << p.row << " " << p.tick << " " << p.speed << " " << p.tempo << "}";
}

Place Of(const tracetest::Tick& t)
{
    return {t.place.order, t.place.row, t.place.tick, t.place.speed, t.place.tempo};
}

// Speed 1 unless a case says otherwise, so that a tick is a row.
S3mBuilder Song()
{
    // One channel is enough for most of the flow effects; tests that need two effects in one row
    // build their own module with two.
    S3mBuilder m(1);
    m.speed = 1;
    return m;
}

// Plays the module and lists the place of each tick, up to limit. The songs here that end are far
// shorter than 1000 ticks, so a size below the limit shows that the song ended by itself.
std::vector<Place> Places(const S3mBuilder& m, std::size_t limit = 1000, bool loop = false)
{
    tracetest::Run run = tracetest::Start(m.Bytes(), loop);
    std::vector<Place> out;
    // An empty list stands for a module that gave no player.
    if (!run.player)
        return out;
    for (const tracetest::Tick& t : run.Ticks(limit))
        out.push_back(Of(t));
    return out;
}

TEST(S3mFlow, PlaysEveryRowOfEachOrderThenEnds)
{
    S3mBuilder m = Song();
    m.SetPatternCount(2);
    // Pattern 1 comes first, yet the first place reads order 0. Two orders of 64 rows at one tick
    // a row make the 128 places.
    m.SetOrders({1, 0});
    const std::vector<Place> p = Places(m);
    ASSERT_EQ(p.size(), 128u);
    EXPECT_EQ(p[0], (Place{0, 0, 0, 1, 125}));
    EXPECT_EQ(p[64], (Place{1, 0, 0, 1, 125}));
    EXPECT_EQ(p[127], (Place{1, 63, 0, 1, 125}));
}

TEST(S3mFlow, SkipMarkersAreCountedInTheOrderAndTheEndMarkerEnds)
{
    S3mBuilder m = Song();
    m.SetPatternCount(1);
    // The 254 takes up position 0, so play begins at order 1. The 255 ends the song before the
    // last entry, which is why 64 rows play and not 128.
    m.SetOrders({254, 0, 255, 0});
    const std::vector<Place> p = Places(m);
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(p[0].order, 1u);
}

TEST(S3mFlow, SpeedAndTempoTakeEffectOnTheirRowAndTheIgnoredOnesAreIgnored)
{
    S3mBuilder m = Song();
    // Already holds for the row it stands in, so each row lasts three ticks and row n starts at
    // index 3n. T50 is read as hexadecimal: 0x50 is a tempo of 80.
    m.SetCell(0, 0, 0, S3mFx('A', 3));
    m.SetCell(0, 1, 0, S3mFx('T', 0x50));
    m.SetCell(0, 2, 0, S3mFx('A', 0));
    m.SetCell(0, 3, 0, S3mFx('T', 0x20)); // below 33: Scream Tracker 3.21 leaves the tempo
    m.SetOrders({0});
    const std::vector<Place> p = Places(m, 12);
    EXPECT_EQ(p[0], (Place{0, 0, 0, 3, 125}));
    EXPECT_EQ(p[3], (Place{0, 1, 0, 3, 80}));
    EXPECT_EQ(p[6], (Place{0, 2, 0, 3, 80}));
    EXPECT_EQ(p[9], (Place{0, 3, 0, 3, 80}));
}

TEST(S3mFlow, BreakTakesItsRowInDecimalAndJumpItsOrder)
{
    struct Case {
        const char* name;
        // Effects for row 0, one per channel starting from the first.
        std::vector<std::pair<char, std::uint8_t>> row0;
        Place second;
    };
    // C's parameter is read digit by digit: 0x10 is 1 x 10 + 0 = row 10, while 0x70 is 70, beyond
    // row 63, and falls back to row 0.
    const Case cases[] = {
        {"C10 is row 10", {{'C', 0x10}}, {1, 10, 0, 1, 125}},
        {"C64 and past is row 0", {{'C', 0x70}}, {1, 0, 0, 1, 125}},
        {"B02 is order 2", {{'B', 2}}, {2, 0, 0, 1, 125}},
        {"B with C in the row: the order of B, the row of C", {{'B', 2}, {'C', 0x05}}, {2, 5, 0, 1, 125}},
    };
    for (const Case& c : cases) {
        S3mBuilder m(2);
        m.speed = 1;
        for (std::size_t i = 0; i < c.row0.size(); ++i)
            m.SetCell(0, 0, std::uint32_t(i), S3mFx(c.row0[i].first, c.row0[i].second));
        m.SetPatternCount(2);
        // Three orders, so that a jump to order 2 can be told from merely going on to order 1.
        m.SetOrders({0, 1, 1});
        const std::vector<Place> p = Places(m, 2);
        ASSERT_EQ(p.size(), 2u) << c.name;
        EXPECT_EQ(p[1], c.second) << c.name;
    }
}

TEST(S3mFlow, ARowPlayedBeforeEndsTheSongUnlessItLoops)
{
    S3mBuilder m = Song();
    // Sends the song from row 3 back to row 0. Without looping it stops there after four ticks,
    // because row 0 has been played.
    m.SetCell(0, 3, 0, S3mFx('B', 0));
    m.SetOrders({0});
    EXPECT_EQ(Places(m).size(), 4u);

    tracetest::Run run = tracetest::Start(m.Bytes(), true);
    ASSERT_TRUE(run.player);
    std::vector<std::uint32_t> passes;
    for (int i = 0; i < 12; ++i) {
        const tracetest::Tick t = run.Step();
        // Read after the step: the count goes up with the tick that plays row 0 again, so i = 4 is
        // the first to see 1.
        passes.push_back(run.player->Passes());
        EXPECT_EQ(t.place.row, std::uint32_t(i % 4));
    }
    EXPECT_FALSE(run.player->Ended());
    EXPECT_EQ(passes, (std::vector<std::uint32_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(S3mFlow, PastTheLastOrderALoopingSongStartsAgainFromTheFirst)
{
    S3mBuilder m = Song();
    m.SetPatternCount(1);
    m.SetOrders({254, 0});
    tracetest::Run run = tracetest::Start(m.Bytes(), true);
    for (int i = 0; i < 64; ++i)
        run.Step();
    // The last row of the pass still belongs to it. Only the next step wraps round, and it passes
    // over the 254 again to land on order 1.
    EXPECT_EQ(run.player->Passes(), 0u);
    const tracetest::Tick t = run.Step();
    EXPECT_EQ(Of(t), (Place{1, 0, 0, 1, 125}));
    EXPECT_EQ(run.player->Passes(), 1u);
}

TEST(S3mFlow, PatternLoopPlaysItsRowsAgainWithoutEndingTheSong)
{
    S3mBuilder m = Song();
    m.SetCell(0, 1, 0, S3mFx('S', 0xB0));
    // Goes back to row 1 two more times, so rows 1 and 2 are heard three times in all. These
    // repeats must not count as rows played before, or the song would end at the first one.
    m.SetCell(0, 2, 0, S3mFx('S', 0xB2));
    // Breaks to the next order, and as there is none the song ends after row 4.
    m.SetCell(0, 4, 0, S3mFx('C', 0));
    m.SetOrders({0});
    std::vector<std::uint32_t> rows;
    for (const Place& p : Places(m))
        rows.push_back(p.row);
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{0, 1, 2, 1, 2, 1, 2, 3, 4}));
}

TEST(S3mFlow, PatternDelayRepeatsTheRowAndItsTicksCountOn)
{
    S3mBuilder m(2);
    m.speed = 2;
    // Two repeats on top of the first playing: 3 x 2 = 6 ticks, numbered 0 to 5 without starting
    // over. Row 1 adds two more, which makes 8.
    m.SetCell(0, 0, 0, S3mFx('S', 0xE2));
    m.SetCell(0, 0, 1, S3mFx('S', 0xE5)); // a second one in the row does not count
    m.SetCell(0, 1, 0, S3mFx('C', 0));
    m.SetOrders({0});
    const std::vector<Place> p = Places(m);
    ASSERT_EQ(p.size(), 8u);
    for (std::uint32_t t = 0; t < 6; ++t)
        EXPECT_EQ(p[t], (Place{0, 0, t, 2, 125}));
    EXPECT_EQ(p[6], (Place{0, 1, 0, 2, 125}));
}

TEST(S3mFlow, PatternDelayRowsGoOnSlidingAndReadTheirNoteOnce)
{
    S3mBuilder m(2);
    m.speed = 2;
    m.AddSample(modbuild::S3mSample::Constant(100, 10));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1, 32, 'D', 0x01));
    m.SetCell(0, 0, 1, S3mFx('S', 0xE1));
    m.SetCell(0, 1, 0, S3mFx('C', 0));
    m.SetOrders({0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    std::vector<std::uint32_t> vols;
    for (const tracetest::Tick& t : run.Ticks(4))
        vols.push_back(t.channels[0].volume);
    // The volume goes 32, 31, 30, 29. The repeat begins at the third tick: it slides there, unlike
    // on the row's true first tick, and does not take the cell's 32 again, which would trace 512.
    EXPECT_EQ(vols, (std::vector<std::uint32_t>{512, 496, 480, 464}));
}

TEST(S3mFlow, SetPositionArrivesWithTheSpeedTempoAndGlobalVolumeOfTheWayThere)
{
    S3mBuilder m(1);
    m.AddSample(modbuild::S3mSample::Constant(100, 10));
    m.SetCell(0, 0, 0, S3mFx('A', 4));
    m.SetCell(0, 1, 0, S3mFx('T', 0x90));
    m.SetCell(0, 2, 0, S3mFx('V', 0x10));
    m.SetCell(1, 0, 0, S3mNote(4, 0, 1));
    m.SetOrders({0, 1});
    tracetest::Run run = tracetest::Start(m.Bytes());
    // No tick of order 0 has been stepped, yet its speed, tempo and global volume must be in force
    // on arrival.
    run.player->SetPosition(1, 0);
    const tracetest::Tick t = run.Step();
    EXPECT_EQ(Of(t), (Place{1, 0, 0, 4, 0x90}));
    EXPECT_EQ(t.channels[0].volume, 63u * 16 / 4);
    EXPECT_EQ(t.channels[0].hz, 8363u);
}

TEST(S3mFlow, ASongWithoutAPlayableOrderHasEndedAtOnce)
{
    S3mBuilder m = Song();
    m.SetPatternCount(1);
    // Markers only. Even a looping player must report the end here, since going round again would
    // never find a row to play.
    m.SetOrders({254, 255});
    tracetest::Run run = tracetest::Start(m.Bytes(), true);
    ASSERT_TRUE(run.player);
    EXPECT_TRUE(run.player->Ended());
}

TEST(S3mFlow, AnOrderNamingAMissingPatternPlaysAnEmptyOne)
{
    S3mBuilder m = Song();
    m.SetPatternCount(1);
    // Only pattern 0 exists. Order 7 still takes its 64 rows, so the song is 128 ticks long.
    m.SetOrders({0, 7});
    EXPECT_EQ(Places(m).size(), 128u);
}

} // namespace
