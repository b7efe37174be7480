// What the document shows follows what the device has played, not what has been rendered: the
// row, speed, tempo, channels and time kept for each tick of each queued buffer, looked up at
// the frame the device says it has reached; cleared by a stop, a seek and a jump.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

#include "allocation_count.h"
#include "module_file.h"
#include "quality.h"
#include "scripted_doc_fixture.h"
#include "stream_timeline.h"

namespace {

using modbuild::Fx;
using modbuild::Note;

constexpr int kQuality = 0;                // 11025 Hz, 8 bit, mono: a frame is a byte
constexpr std::uint32_t kBufferFrames = 1102;

// Two orders whose speed, tempo, notes and volumes change as they go, so that the ticks are of
// several lengths and the channels differ from row to row.
modbuild::ModuleBuilder ChangingSong()
{
    modbuild::ModuleBuilder m(4);
    const auto a = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("a", 64, 16).Loop(0, 64)));
    const auto b = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("b", 32, 8).Loop(0, 32)));
    m.SetCell(0, 0, 0, Note(428, a, modformat::kSpeedTempo, 3));
    m.SetCell(0, 8, 1, Note(300, b, modformat::kSetVolume, 32));
    m.SetCell(0, 16, 2, Fx(modformat::kSpeedTempo, 80));
    m.SetCell(0, 40, 0, Note(214));
    m.SetCell(1, 0, 3, Note(500, a));
    m.SetCell(1, 10, 1, Fx(modformat::kSpeedTempo, 10));
    m.SetCell(1, 20, 2, Fx(modformat::kSpeedTempo, 200));
    m.SetOrders({0, 1});
    return m;
}

// The song as the engine plays it at one frame from its top: rendered up to and with that frame,
// the module holds the tick that frame belongs to.
struct Expected {
    SongPosition position;
    std::uint32_t speed, tempo;
    std::uint16_t periods[4];
    std::uint8_t volumes[4];
};

Expected EngineAt(const std::string& path, std::uint64_t frame)
{
    const OutputFormat f = QualityFormat(kQuality);
    CModuleFile module(path.c_str(), f.nRate, f.b16Bit, f.bStereo, false);
    std::vector<std::uint8_t> out(frame + 1);
    module.Render(out.data(), static_cast<std::uint32_t>(out.size()));
    Expected e{module.GetSongPosition(), module.m_nSpeed, module.m_nTempo, {}, {}};
    for (int c = 0; c < 4; ++c) {
        const ChipChannel chip = module.GetChipChannel(static_cast<std::uint32_t>(c));
        e.periods[c] = static_cast<std::uint16_t>(chip.nPeriod);
        e.volumes[c] = static_cast<std::uint8_t>(chip.nVolume);
    }
    return e;
}

class HeardTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        settings.nQuality = kQuality;
    }
    // The device plays n buffers, one after the other, each refilled as it comes back.
    void PlayBuffers(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            Play(1);
    }
};

struct FrameCase {
    const char* name;
    std::uint64_t frame;       // how far the device has played
    std::uint32_t buffersBack; // buffers it has handed back before that (refilled by then)
};

void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeardAtFrameTest : public HeardTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(HeardAtFrameTest, IsTheTickThatFrameBelongsTo)
{
    const FrameCase c = GetParam();
    OpenAndPlay(ChangingSong());
    PlayBuffers(c.buffersBack);
    device->nPlayedBytes = c.frame;
    const Expected e = EngineAt(path, c.frame);
    const TickMoment* heard = doc.HeardMoment();
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->nPosition, e.position);
    EXPECT_EQ(doc.HeardPosition(), e.position);
    EXPECT_EQ(heard->nSpeed, e.speed);
    EXPECT_EQ(heard->nTempo, e.tempo);
    ASSERT_EQ(heard->nChannels, 4u);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(heard->channels[ch].nPeriod, e.periods[ch]) << "channel " << ch;
        EXPECT_EQ(heard->channels[ch].nVolume, e.volumes[ch]) << "channel " << ch;
    }
    EXPECT_EQ(doc.HeardTimeMs(), c.frame * 1000 / 11025) << "played from the top without a break";
    EXPECT_LT(doc.HeardPosition(), doc.m_pModule->GetSongPosition()) << "the renderer is ahead";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, HeardAtFrameTest,
    testing::Values(FrameCase{"first_frame", 0, 0}, FrameCase{"second_frame", 1, 0},
                    FrameCase{"inside_the_first_buffer", 700, 0},
                    FrameCase{"last_frame_of_a_buffer", kBufferFrames - 1, 0},
                    FrameCase{"first_frame_of_the_next", kBufferFrames, 0},
                    FrameCase{"where_the_tempo_changes", 16 * 3 * 220 + 3 * 220 + 5, 0},
                    FrameCase{"end_of_the_first_fill", 16 * kBufferFrames - 1, 2},
                    FrameCase{"after_refills", 20 * kBufferFrames + 333, 10},
                    FrameCase{"in_the_second_order", 60 * kBufferFrames + 17, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeardTest, ADeviceThatHasPlayedAllThatWasWrittenShowsTheLastOfIt)
{
    OpenAndPlay(ChangingSong());
    device->nPlayedBytes = device->nWrittenBytes;
    const Expected e = EngineAt(path, device->nWrittenBytes - 1);
    EXPECT_EQ(doc.HeardPosition(), e.position);
}

TEST_F(HeardTest, StopKeepsTheRowAndTimeHeardAndPlayGoesOnFromThem)
{
    OpenAndPlay(ChangingSong());
    PlayBuffers(5);
    device->nPlayedBytes = 6 * kBufferFrames + 100;
    const SongPosition heard = doc.HeardPosition();
    const std::uint64_t ms = doc.HeardTimeMs();
    doc.OnModuleStop();
    EXPECT_EQ(doc.HeardMoment(), nullptr) << "nothing kept is heard once stopped";
    EXPECT_EQ(doc.HeardPosition(), heard);
    EXPECT_EQ(doc.HeardTimeMs(), ms);
    EXPECT_EQ(doc.m_nPos, static_cast<std::int32_t>(heard));

    doc.OnModulePlay();
    ASSERT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(doc.HeardTimeMs(), ms) << "the clock goes on where it stopped";
    device->nPlayedBytes = kBufferFrames;
    EXPECT_NEAR(static_cast<double>(doc.HeardTimeMs()), static_cast<double>(ms + 100), 1.0) << "a tenth of a second later";
}

TEST_F(HeardTest, ASeekWhileStoppedSetsTheClockToTheRowsTimeAndPlayGoesOnFromIt)
{
    path = WriteModule(Song(10, 6));
    doc.SetFirstView(nullptr);  // no posted Play
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.SetFirstView(&view);
    doc.SetPlayPosition(2 * 64);
    const std::uint64_t at = doc.m_pModule->TimeAtPositionMs(2 * 64);
    ASSERT_GT(at, 0u);
    EXPECT_NEAR(static_cast<double>(doc.HeardTimeMs()), static_cast<double>(at), 1.0);
    doc.OnModulePlay();
    device->nPlayedBytes = kBufferFrames;
    EXPECT_NEAR(static_cast<double>(doc.HeardTimeMs()), static_cast<double>(at + 100), 1.0);
}

TEST_F(HeardTest, PlayFromTheTopStartsTheClockAtZero)
{
    OpenAndPlay(ChangingSong());
    PlayBuffers(5);
    device->nPlayedBytes = 6 * kBufferFrames;
    doc.OnModuleStop();
    ASSERT_GT(doc.HeardTimeMs(), 0u);
    doc.SetPlayPosition(0);
    doc.OnModulePlay();
    EXPECT_EQ(doc.HeardTimeMs(), 0u);
    EXPECT_EQ(doc.HeardPosition(), 0u);
}

// A seek and a jump while playing drop what was queued, and what was kept for it: the new place
// is what the device plays next, at once.
TEST_F(HeardTest, ASeekIsHeardAtOnceAndTheKeptStateStartsAgainThere)
{
    OpenAndPlay(Song(10, 6));
    PlayBuffers(3);
    device->nPlayedBytes = 3 * kBufferFrames + 50;
    const std::uint64_t written = device->nWrittenBytes;
    doc.SetPlayPosition(5 * 64 + 20);
    EXPECT_EQ(device->nPlayedBytes, written) << "the reset hands back all that was queued";
    EXPECT_EQ(doc.m_nQueued, CModuleDoc::kMaxBuffers);
    // The ticks left of the row that was under way play first; they show the place sought to.
    EXPECT_EQ(doc.HeardPosition(), 5u * 64 + 20);
    EXPECT_NEAR(static_cast<double>(doc.HeardTimeMs()), static_cast<double>(doc.m_pModule->TimeAtPositionMs(5 * 64 + 20)),
                1.0);
    device->nPlayedBytes = written + 2 * 6 * 220;
    EXPECT_GE(doc.HeardPosition(), 5u * 64 + 21) << "two rows later, give or take the ticks left";
    EXPECT_LE(doc.HeardPosition(), 5u * 64 + 22);
    // The buffers the reset handed back are not refilled again: their completions count for nothing.
    const std::size_t writes = device->written.size();
    DeliverPosted();
    EXPECT_EQ(device->written.size(), writes);
    EXPECT_EQ(doc.m_nQueued, CModuleDoc::kMaxBuffers);
    Play(1);
    EXPECT_EQ(device->written.size(), writes + 1);
}

TEST_F(HeardTest, AJumpCountsFromTheRowHeardNotFromWhereTheRendererIs)
{
    OpenAndPlay(Song(10, 6));  // 1320 frames a row
    PlayBuffers(65);
    ASSERT_EQ(doc.HeardPosition(), 54u) << "order 0, row 54 heard";
    ASSERT_EQ(doc.m_pModule->GetSongPosition() / 64, 1u) << "while the renderer is in order 1";
    doc.OnPatternNext();
    EXPECT_EQ(doc.HeardPosition() / 64, 1u) << "the order after the one heard, not after the renderer's";
    EXPECT_NEAR(static_cast<double>(doc.HeardTimeMs()), static_cast<double>(doc.m_pModule->TimeAtPositionMs(64)), 1.0)
        << "the time at which the song reaches the row jumped to";
    PlayBuffers(20);
    doc.OnPatternPrev();
    EXPECT_EQ(doc.HeardPosition() / 64, 0u);
}

TEST_F(HeardTest, NothingIsHeardWhileStoppedOrBeforeAModuleIsOpen)
{
    EXPECT_EQ(doc.HeardMoment(), nullptr);
    EXPECT_EQ(doc.HeardPosition(), 0u);
    EXPECT_EQ(doc.HeardTimeMs(), 0u);
    path = WriteModule(ChangingSong());
    doc.SetFirstView(nullptr);  // no posted Play
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.SetPlayPosition(77);
    EXPECT_EQ(doc.HeardMoment(), nullptr);
    EXPECT_EQ(doc.HeardPosition(), 77u) << "stopped, the place sought to";
}

// --- The timeline on its own

// A module to record from; nothing is played.
struct TimelineTest : testing::Test {
    void SetUp() override
    {
        path = WriteModule(ChangingSong());
        module = std::make_unique<CModuleFile>(path.c_str(), 11025, false, false, false);
        ASSERT_EQ(module->m_nLoadState, 2u);
    }
    std::string path;
    std::unique_ptr<CModuleFile> module;
    CStreamTimeline timeline;
};

TEST_F(TimelineTest, RecordingAndLookingUpAllocateNothing)
{
    std::vector<std::uint8_t> buffer(kBufferFrames);
    std::uint64_t stream = 0;
    AllocationCount allocations;
    for (int i = 0; i < 40; ++i) {
        timeline.BeginBuffer(*module, stream, stream);
        const std::uint32_t frames = module->Render(buffer.data(), kBufferFrames, &timeline);
        timeline.EndBuffer(*module, frames);
        stream += frames;
        timeline.At(stream - 500);
    }
    timeline.Clear();
    EXPECT_EQ(allocations.Count(), 0u);
}

TEST_F(TimelineTest, KeepsTheLastBuffersOnlyAndTheNewestTicksOfABuffer)
{
    std::uint64_t stream = 0;
    for (std::uint32_t i = 0; i < CStreamTimeline::kBuffers + 2; ++i) {
        timeline.BeginBuffer(*module, stream, 0);
        timeline.EndBuffer(*module, 100);
        stream += 100;
    }
    EXPECT_EQ(timeline.At(199), nullptr) << "the two oldest buffers have gone";
    EXPECT_NE(timeline.At(200), nullptr);

    // More ticks than a buffer holds: the last entry is always the newest state.
    timeline.Clear();
    timeline.BeginBuffer(*module, 0, 0);
    for (std::uint32_t t = 1; t <= CStreamTimeline::kTicksPerBuffer + 5; ++t) {
        module->m_nRow = t;
        timeline.OnTick(*module, t * 10);
    }
    timeline.EndBuffer(*module, 1000);
    const TickMoment* last = timeline.At(999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->nFrame, (CStreamTimeline::kTicksPerBuffer + 5) * 10);
    EXPECT_EQ(last->nPosition % 64, CStreamTimeline::kTicksPerBuffer + 5);
}

TEST_F(TimelineTest, ABufferThatCameOutEmptyOrIsStillBeingRenderedIsNotHeard)
{
    timeline.BeginBuffer(*module, 0, 0);
    timeline.EndBuffer(*module, 0);
    EXPECT_TRUE(timeline.Empty());
    timeline.BeginBuffer(*module, 0, 0);
    timeline.EndBuffer(*module, 100);
    timeline.BeginBuffer(*module, 100, 0);
    module->m_nRow = 9;
    timeline.OnTick(*module, 0);
    const TickMoment* heard = timeline.At(150);
    ASSERT_NE(heard, nullptr);
    EXPECT_NE(heard->nPosition % 64, 9u) << "the buffer being rendered is not heard yet";
}

}  // namespace

namespace {

TEST_F(HeardTest, ASongThatEndsShowsItsLastRowHeardAndTheTimeAtItsEnd)
{
    OpenAndPlay(Song(2, 6));
    PlayToTheEnd();
    ASSERT_FALSE(doc.m_bPlaying);
    EXPECT_EQ(doc.HeardPosition(), 2u * 64 - 1);
    EXPECT_EQ(doc.HeardTimeMs() / 1000, doc.m_pModule->GetSongDurationMs() / 1000);
}

}  // namespace
