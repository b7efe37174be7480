/*
 * Builds one small song, renders it through the module in several ways, and compares the bytes
 * with one another or the frame counts and row times with numbers worked out by hand. A fixture
 * player drives the voices, so what is judged is the module's tick timing, buffering, snapshots
 * and output shapes. The expected lengths rest on the speed and tempo cells of the song, so a
 * change to those cells means working the numbers out again.
 */
#include "tracker_module.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_player.h"
#include "mix_cpu.h"

namespace {

using trackertest::FixturePlayer;
using trackertest::FixtureSample;
using trackertest::FixtureSong;

std::unique_ptr<tracker::Player> MakeFixturePlayer(const tracker::Song& song, const tracker::PlayerConfig& config)
{
    return std::make_unique<FixturePlayer>(song, config.loop);
}

// MakeModule hands over a song already built, so the player maker is the one function filled in
// here.
const tracker::FormatEntry kFixtureFormat{tracker::Format::kS3m, "TEST", "a test song", "a test file", nullptr,
                                          nullptr, MakeFixturePlayer};

// Two channels over two patterns: a looped tone on each, new notes now and then, a tempo change.
std::unique_ptr<tracker::Song> TwoChannelSong()
{
    auto song = std::make_unique<tracker::Song>(FixtureSong(2, 2));
    std::vector<std::int16_t> saw;
    for (int i = 0; i < 100; ++i)
        saw.push_back(static_cast<std::int16_t>(i * 300 - 15000));
    // A loop's end is one past its last point, so 100 takes in the saw to its end.
    song->samples.push_back(FixtureSample(saw, {tracker::LoopKind::kForward, 10, 100}, 11025));
    song->samples.push_back(FixtureSample(saw, {tracker::LoopKind::kPingPong, 0, 100}, 16000));
    auto cell = [&](std::uint32_t pattern, std::uint32_t row, std::uint32_t channel) -> tracker::Cell& {
        return song->patterns[pattern].cells[row * 2 + channel];
    };
    // The pair 1, 3 sets three ticks a row, and 20, 150 in row 30 lifts the tempo from 125 to 150
    // BPM; the lengths expected below need both.
    cell(0, 0, 0) = {49, 1, 0, false, 1, 3};
    cell(0, 8, 1) = {49, 2, 40, true, 0, 0};
    cell(0, 30, 0) = {49, 2, 20, true, 20, 150};
    cell(1, 5, 1) = {49, 1, 64, true, 0, 0};
    cell(1, 40, 0) = {49, 1, 10, true, 0, 0};
    return song;
}

tracker::TrackerModule MakeModule(bool loop = false, tracker::OutputShape shape = {})
{
    return tracker::TrackerModule(TwoChannelSong(), kFixtureFormat, shape, loop, tracker::VoiceRead::kLinear, 256);
}

// Counts four bytes a frame, which suits the default shape, 16-bit stereo. The result is cut to
// the frames Mix reports, so it is empty once the song has ended.
std::vector<std::uint8_t> Render(tracker::TrackerModule& module, std::uint32_t frames)
{
    std::vector<std::uint8_t> out(std::size_t(frames) * 4);
    out.resize(std::size_t(module.Mix(out.data(), frames, nullptr)) * 4);
    return out;
}

TEST(TrackerModule, RestoringASnapshotAndRenderingOnGivesTheBytesOfAnUninterruptedRender)
{
    // 881 and 882 lie just before and at the end of the first tick, 44100 on a later tick's edge,
    // 5000 inside a tick; 120000 and 200001 come after the tempo change at frame 79380.
    for (const std::uint32_t point : {1u, 881u, 882u, 5000u, 44100u, 120000u, 200001u}) {
        tracker::TrackerModule whole = MakeModule(true);
        const std::vector<std::uint8_t> reference = Render(whole, point + 30000);

        tracker::TrackerModule module = MakeModule(true);
        Render(module, point);
        const tracker::TrackerModule::State snapshot = module.Snapshot();
        Render(module, 7777);  // plays on past the point before going back to it
        module.Restore(snapshot);
        const std::vector<std::uint8_t> after = Render(module, 30000);
        ASSERT_EQ(after.size(), 30000u * 4);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), reference.begin() + std::ptrdiff_t(point) * 4))
            << "restored at frame " << point;
    }
}

TEST(TrackerModule, TicksLastTwoAndAHalfSecondsOverTheTempoWithTheFractionsCarried)
{
    // At 125 BPM a tick is 20 ms; at 150 BPM 1/60 s, 735 frames at 44.1 kHz exactly; at 44.1 kHz
    // and 133 BPM 828.947... frames, so the ticks' lengths alternate round it.
    tracker::TickLength length;
    EXPECT_EQ(length.Next(44100, 125), 882u);
    EXPECT_EQ(length.Next(44100, 150), 735u);
    std::uint64_t total = 0;
    tracker::TickLength odd;
    // Dropping the fractions would give 133 x 828 = 110124 frames, so 126 of these ticks have to
    // last 829.
    for (int i = 0; i < 133; ++i)
        total += odd.Next(44100, 133);
    EXPECT_EQ(total, 110250u);  // 133 ticks of 2.5/133 s: 2.5 s exactly
}

TEST(TrackerModule, WithoutLoopingTheRenderStopsWithTheBufferInWhichTheSongEndsAndItsLengthIsTheWalksLength)
{
    tracker::TrackerModule module = MakeModule(false);
    std::uint64_t frames = 0;
    for (;;) {
        const std::vector<std::uint8_t> block = Render(module, 4096);
        if (block.empty())
            break;
        frames += block.size() / 4;
    }
    EXPECT_TRUE(module.Ended());
    // Speed 3 for 30 rows at 125 BPM, then 98 rows at 150 BPM; the buffer in which that ends is
    // filled whole.
    const std::uint64_t expected = 30 * 3 * 882 + 98 * 3 * 735;
    // 79380 + 216090 = 295470 frames, rounded up to 73 buffers: 299008.
    EXPECT_EQ(frames, (expected + 4095) / 4096 * 4096);
    // The division drops the fraction of each tick at 150 BPM, leaving 16666666 ns, so the sum is
    // 196 ns under 6.7 s; the walk has to round tick by tick in the same way.
    EXPECT_EQ(module.FirstPassNanoseconds(), 30 * 3 * 20000000ull + 98 * 3 * (2500000000ull / 150));
}

TEST(TrackerModule, TheWalkVisitsEveryRowOfThePassOnceInOrderWithItsStart)
{
    tracker::TrackerModule module = MakeModule(true);
    std::vector<tracker::RowVisit> rows;
    module.WalkFirstPass([&](const tracker::RowVisit& row) {
        rows.push_back(row);
        return true;
    });
    ASSERT_EQ(rows.size(), 128u);
    EXPECT_EQ(rows[64].order, 1u);
    EXPECT_EQ(rows[64].row, 0u);
    EXPECT_EQ(rows[1].startNanoseconds, 60000000u);
    // Row 30 carries the tempo change and already runs at 150 BPM itself, hence 30 rows of 60 ms
    // and one of three shorter ticks.
    EXPECT_EQ(rows[31].startNanoseconds, 30 * 60000000ull + 3 * (2500000000ull / 150));
    // Stopping early: the walk goes no further.
    std::uint32_t seen = 0;
    module.WalkFirstPass([&](const tracker::RowVisit&) { return ++seen < 10; });
    EXPECT_EQ(seen, 10u);
}

TEST(TrackerModule, TheVectorLoopsRenderTheBytesOfThePlainOnes)
{
    for (const tracker::OutputShape shape : {tracker::OutputShape{}, tracker::OutputShape{22050, false, true},
                                             tracker::OutputShape{48000, true, false}}) {
        std::vector<std::uint8_t> renders[2];
        for (const bool vector : {false, true}) {
            mix::AllowVectorInstructions(vector);
            tracker::TrackerModule module = MakeModule(false, shape);
            std::vector<std::uint8_t>& out = renders[vector];
            // Four bytes is the widest frame; narrower shapes leave the tail at the zeros resize
            // put there, alike in both renders.
            out.resize(std::size_t(60000) * 4);
            out.resize(std::size_t(module.Mix(out.data(), 60000, nullptr)) * 4);
        }
        // The switch outlives the module, so it is turned back on for the tests that follow.
        mix::AllowVectorInstructions(true);
        EXPECT_EQ(renders[0], renders[1]) << shape.rate;
    }
}

TEST(TrackerModule, OutputShapesCarryTheSameSound)
{
    tracker::TrackerModule stereo = MakeModule(false);
    tracker::TrackerModule mono8 = MakeModule(false, {44100, false, false});
    std::vector<std::uint8_t> s(8000 * 4), m(8000);
    ASSERT_EQ(stereo.Mix(s.data(), 8000, nullptr), 8000u);
    ASSERT_EQ(mono8.Mix(m.data(), 8000, nullptr), 8000u);
    for (std::size_t f = 0; f < 8000; ++f) {
        const int left = std::int16_t(s[4 * f] | s[4 * f + 1] << 8);
        const int right = std::int16_t(s[4 * f + 2] | s[4 * f + 3] << 8);
        // The halving rounds toward zero and the shift rounds down: -300 and -100 average -200,
        // which shifts to -1 and comes out as 127.
        EXPECT_EQ(m[f], std::uint8_t((((left + right) / 2) >> 8) + 128)) << f;
    }
}

}  // namespace
