// A song of the PC trackers' formats through the module every layer above the engine uses: it
// loads from a file as from memory, refuses a damaged file with its format and step, mutes alike
// however the mask is given, restores snapshots exactly, and its positions and times agree with
// what it plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "load_failure.h"
#include "module_file.h"
#include "module_snapshot.h"
#include "s3m_builder.h"
#include "tracker_module.h"

namespace {

using modbuild::S3mBuilder;
using modbuild::S3mFx;
using modbuild::S3mNote;
using modbuild::S3mSample;

// Two patterns of notes on four channels over a looped square: about 15 s, a tempo change.
std::vector<std::uint8_t> SongBytes()
{
    S3mBuilder m(4);
    S3mSample square = S3mSample::Constant(400, 0);
    for (std::size_t i = 0; i < square.points.size(); ++i)
        square.points[i] = std::int16_t((i % 40 < 20 ? 90 : -90) * 256);
    square.loop = true;
    square.loopBegin = 0;
    square.loopEnd = 400;
    m.AddSample(square);
    for (std::uint32_t row = 0; row < 64; row += 4) {
        m.SetCell(0, row, row / 4 % 4, S3mNote(4, std::uint8_t(row / 4 % 12), 1, 48));
        m.SetCell(1, row, (row / 4 + 1) % 4, S3mNote(5, std::uint8_t(row / 8 % 12), 1));
    }
    m.SetCell(1, 32, 0, S3mFx('T', 150));
    m.SetOrders({0, 1});
    return m.Bytes();
}

std::vector<std::uint8_t> Render(CModuleFile& module, std::uint32_t frames)
{
    std::vector<std::uint8_t> out(std::size_t(frames) * 4);
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint32_t got =
            module.Render(out.data() + done, std::uint32_t(std::min<std::size_t>(out.size() - done, 4 * 1111)));
        if (got == 0)
            break;
        done += std::size_t(got) * 4;
    }
    out.resize(done);
    return out;
}

TEST(TrackerFace, LoadsFromAFileAsFromMemoryAndPlaysTheSame)
{
    const std::vector<std::uint8_t> bytes = SongBytes();
    const std::string path = testing::TempDir() + "face_test_song.s3m";
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    CModuleFile fromFile(path.c_str(), 44100, true, true, false);
    std::remove(path.c_str());
    CModuleFile fromMemory(bytes, 44100, true, true, false);
    ASSERT_EQ(fromFile.m_nLoadState, kLoadComplete);
    ASSERT_NE(fromFile.Tracker(), nullptr);
    EXPECT_EQ(std::string(fromFile.m_szNames[0]), "test");
    EXPECT_EQ(fromFile.m_nChannels, 4u);
    EXPECT_EQ(fromFile.GetSongLength(), 2u);
    EXPECT_EQ(Render(fromFile, 200000), Render(fromMemory, 200000));
}

TEST(TrackerFace, ADamagedFileIsRefusedWithItsFormatAndTheStepThatFailed)
{
    std::vector<std::uint8_t> bytes = SongBytes();
    bytes.resize(120);  // the header and its signature, but not the parapointers
    const std::string path = testing::TempDir() + "face_test_cut.s3m";
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const LoadOutcome outcome = LoadModule(path, OutputFormat{44100, true, true, 4}, false);
    std::remove(path.c_str());
    ASSERT_FALSE(outcome.module);
    const std::string text = outcome.failure.Text();
    EXPECT_EQ(text.rfind("an S3M file, damaged: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("an S3M file, damaged: ").size()) << text;
}

TEST(TrackerFace, AMaskGivenAtLoadMutesAsOneSetAfterIt)
{
    const std::vector<std::uint8_t> bytes = SongBytes();
    PlaybackOptions muted;
    muted.mutedChannels = 0b0101;
    CModuleFile atLoad(bytes, 44100, true, true, false, muted);
    CModuleFile later(bytes, 44100, true, true, false);
    later.SetChannelMask(0b0101);
    CModuleFile heard(bytes, 44100, true, true, false);
    const std::vector<std::uint8_t> a = Render(atLoad, 100000);
    EXPECT_EQ(a, Render(later, 100000));
    EXPECT_NE(a, Render(heard, 100000));
}

TEST(TrackerFace, ASnapshotRestoredWithAnotherMaskRendersOnAsARenderMutedThroughout)
{
    const std::vector<std::uint8_t> bytes = SongBytes();
    CModuleFile reference(bytes, 44100, true, true, true);
    reference.SetChannelMask(0b0010);
    const std::vector<std::uint8_t> whole = Render(reference, 400000);
    for (const std::uint32_t point : {0u, 777u, 44100u, 300000u}) {
        CModuleFile module(bytes, 44100, true, true, true);
        Render(module, point);
        ModuleSnapshot snapshot;
        module.TakeSnapshot(snapshot);
        Render(module, 9000);
        module.SetChannelMask(0b0010);
        module.RestoreSnapshot(snapshot);
        const std::vector<std::uint8_t> after = Render(module, 50000);
        ASSERT_EQ(after.size(), 50000u * 4);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), whole.begin() + std::ptrdiff_t(point) * 4)) << point;
    }
}

TEST(TrackerFace, TimesOfRowsAndRowsAtTimesAgreeWithTheDuration)
{
    const std::vector<std::uint8_t> bytes = SongBytes();
    CModuleFile module(bytes, 44100, true, true, false);
    // 64 rows of 6 ticks at 125 BPM, then 32 at 125 and 32 at 150.
    const std::uint64_t expectedNs = 96 * 6 * 20000000ull + 32 * 6 * (2500000000ull / 150);
    EXPECT_EQ(module.GetSongDurationMs(), expectedNs / 1000000);
    EXPECT_EQ(module.TimeAtPositionMs(64), 64 * 6 * 20u);
    EXPECT_EQ(module.PositionAtTimeMs(64 * 6 * 20), 64u);
    EXPECT_EQ(module.PositionAtTimeMs(99999999), 64u + 63u);
    // Played through without looping, the song renders its duration's frames, and the buffer in
    // which it ends is filled whole.
    std::uint64_t frames = 0;
    std::vector<std::uint8_t> buffer(4 * 4096);
    while (const std::uint32_t got = module.Render(buffer.data(), std::uint32_t(buffer.size())))
        frames += got;
    EXPECT_EQ(frames, (96u * 6 * 882 + 32u * 6 * 735 + 4095) / 4096 * 4096);
    EXPECT_TRUE(module.HasEnded());
    // With a song end of one pass, the render stops exactly where the pass ends.
    PlaybackOptions onePass;
    onePass.end = SongEnd{1, 0};
    CModuleFile once(bytes, 44100, true, true, false, onePass);
    frames = 0;
    while (const std::uint32_t got = once.Render(buffer.data(), std::uint32_t(buffer.size())))
        frames += got;
    EXPECT_EQ(frames, 96u * 6 * 882 + 32u * 6 * 735);
}

}  // namespace

namespace {

// Orders that hold nothing to play from the start: the song ends at once, its one pass over,
// looping or not (it used to play for ever, or hang looking for a first order when looping).
TEST(TrackerFace, ASongWithNothingToPlayFromItsFirstOrderEndsAtOnceWithItsPass)
{
    for (const std::vector<std::uint8_t>& orders :
         {std::vector<std::uint8_t>{255, 0}, std::vector<std::uint8_t>{254, 254, 255, 0}, std::vector<std::uint8_t>{254}}) {
        for (const bool loop : {false, true}) {
            S3mBuilder m(4);
            m.AddSample(S3mSample::Constant(100, 50));
            m.SetCell(0, 0, 0, S3mNote(4, 0, 1));
            m.SetPatternCount(1);
            m.SetOrders(orders);
            CModuleFile module(m.Bytes(), 44100, true, true, loop);
            ASSERT_EQ(module.m_nLoadState, kLoadComplete);
            EXPECT_TRUE(module.HasEnded());
            EXPECT_EQ(module.m_nPasses, 1u);
            std::vector<std::uint8_t> buffer(4096);
            EXPECT_EQ(module.Render(buffer.data(), std::uint32_t(buffer.size())), 0u);
            EXPECT_EQ(module.GetSongDurationMs(), 0u);
        }
    }
}

}  // namespace
