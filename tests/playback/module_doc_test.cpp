// The module document's state machine, against the scripted device: opening and streaming,
// the end of the song, the device's failures, the commands and their clamps.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <numeric>

#include "scripted_doc_fixture.h"
#include "module_file.h"
#include "quality.h"

namespace {

// --- Opening the device

struct OpenCase {
    std::uint32_t refusals;
    std::uint32_t attempts;
    bool plays;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << "refusals " << c.refusals;
}

class DocOpenRetryTest : public DocTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(DocOpenRetryTest, AFailedOpenIsRetriedExactlyOnce)
{
    const OpenCase c = GetParam();
    device->nOpensToRefuse = c.refusals;
    OpenAndPlay(Song(4, 6));
    EXPECT_EQ(device->nOpenAttempts, c.attempts);
    EXPECT_EQ(doc.m_bPlaying, c.plays);
    EXPECT_EQ(doc.m_hWaveOut != nullptr, c.plays);
    EXPECT_EQ(doc.OnUpdateModulePlay(), !c.plays);
    EXPECT_EQ(doc.m_nQueued, c.plays ? CModuleDoc::kMaxBuffers : 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, DocOpenRetryTest,
                         testing::Values(OpenCase{0, 1, true}, OpenCase{1, 2, true}, OpenCase{2, 2, false},
                                         OpenCase{5, 2, false}));

struct BufferCase {
    std::uint32_t preparable;
    std::uint32_t buffers;  // 0: the device is not used
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const BufferCase& c, std::ostream* os)
{
    *os << "preparable " << c.preparable;
}

class DocBufferCountTest : public DocTest, public testing::WithParamInterface<BufferCase> {};

TEST_P(DocBufferCountTest, PlaysOnAsManyBuffersAsTheDevicePreparesUpToSixteen)
{
    const BufferCase c = GetParam();
    device->nMaxPrepared = c.preparable;
    OpenAndPlay(Song(4, 6));
    EXPECT_EQ(doc.m_nBuffers, c.buffers);
    EXPECT_EQ(doc.m_nQueued, c.buffers);
    EXPECT_EQ(doc.m_bPlaying, c.buffers > 0);
    EXPECT_EQ(device->written.size(), c.buffers);
    if (c.buffers == 0) {
        // The lone prepared buffer was released again and the device closed.
        EXPECT_EQ(device->nPrepared, 0u);
        EXPECT_FALSE(device->bOpen);
        EXPECT_EQ(doc.m_hWaveOut, nullptr);
        return;
    }
    // Each completion refills the buffer that came back: the ring turns.
    for (std::uint32_t i = 0; i < 2 * c.buffers + 1; ++i) {
        Play(1);
        EXPECT_EQ(doc.m_nQueued, c.buffers);
        EXPECT_EQ(doc.m_nNextBuffer, (c.buffers + i + 1) % c.buffers);
    }
    EXPECT_EQ(device->queue.front(), doc.m_pBuffers[doc.m_nNextBuffer]);
}

INSTANTIATE_TEST_SUITE_P(Preparable, DocBufferCountTest,
                         testing::Values(BufferCase{0, 0}, BufferCase{1, 0}, BufferCase{2, 2}, BufferCase{15, 15},
                                         BufferCase{16, 16}, BufferCase{40, 16}));

TEST_F(DocTest, StartRendersTheWholeRingWhileThePausedDeviceWaits)
{
    OpenAndPlay(Song(4, 6));
    std::vector<std::string> expected{"open"};
    expected.insert(expected.end(), 16, "prepare");
    expected.push_back("pause");
    expected.insert(expected.end(), 16, "write");
    expected.push_back("restart");
    EXPECT_EQ(device->calls, expected);
    EXPECT_EQ(device->format.nSamplesPerSec, 11025u);
    EXPECT_EQ(device->pTarget, &view);
}

// --- Refused writes

TEST_F(DocTest, ARefusedFirstWriteLeavesPlaybackStoppedNotSilentlyPlaying)
{
    device->refusedWrites = {1};
    OpenAndPlay(Song(4, 6));
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_TRUE(doc.OnUpdateModulePlay());
    EXPECT_EQ(doc.m_hWaveOut, nullptr);
    EXPECT_FALSE(device->bOpen);
    EXPECT_EQ(device->Count("restart"), 0u);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(DocTest, ARefusedLaterWriteIsTriedAgainAtTheSameRingPositionByTheNextCompletion)
{
    device->refusedWrites = {3};
    OpenAndPlay(Song(4, 6));
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(doc.m_nQueued, 2u);
    EXPECT_EQ(doc.m_nNextBuffer, 2u);
    EXPECT_EQ(device->Count("restart"), 1u);

    Play(1);
    ASSERT_EQ(device->queue.size(), 16u);
    EXPECT_EQ(device->queue[1], doc.m_pBuffers[2]) << "the refused buffer is the next one written";
    EXPECT_EQ(doc.m_nQueued, 16u);
    EXPECT_EQ(doc.m_nNextBuffer, 1u);
}

TEST_F(DocTest, FillBuffersRefusesWithoutDeviceModuleOrPlayback)
{
    EXPECT_FALSE(doc.FillBuffers());
    OpenAndPlay(Song(4, 6));
    EXPECT_TRUE(doc.FillBuffers()) << "a full ring is success";
    doc.OnModuleStop();
    EXPECT_FALSE(doc.FillBuffers());
}

// --- The end of the song

TEST_F(DocTest, ASongThatEndsOnTheFirstRenderStopsInsideTheStart)
{
    OpenAndPlay(EmptySong());
    EXPECT_EQ(doc.m_nPosMax, 0);
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_EQ(doc.m_hWaveOut, nullptr);
    EXPECT_EQ(device->Count("write"), 0u);
    EXPECT_EQ(device->Count("restart"), 0u) << "the device was closed before the restart";
    EXPECT_EQ(device->Count("close"), 1u);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(DocTest, TheEndOfTheSongPlaysOutBeforePlaybackStops)
{
    // 64 rows of 20 ms: 1.28 s, less than the ring holds, so the song ends during the start.
    OpenAndPlay(Song(1, 1));
    const std::uint32_t queued = doc.m_nQueued;
    ASSERT_EQ(queued, 13u) << "12 full buffers and the song's last 0.08 s";
    EXPECT_TRUE(doc.m_bDraining);
    EXPECT_EQ(device->Count("restart"), 1u);

    Play(queued - 1);
    EXPECT_TRUE(doc.m_bPlaying) << "the last buffer is still playing";
    EXPECT_EQ(device->Count("reset"), 0u);
    EXPECT_EQ(device->written.size(), queued) << "nothing is queued after the end";

    Play(1);
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_EQ(doc.m_hWaveOut, nullptr);
    EXPECT_EQ(Written(), RenderDirect(path, settings.nQuality, false));
}

struct StreamCase {
    unsigned orders;
    std::uint8_t speed;
    int quality;
    std::uint32_t preparable;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << "orders " << c.orders << " speed " << int(c.speed) << " quality " << c.quality << " buffers " << c.preparable;
}

class DocStreamTest : public DocTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(DocStreamTest, WhatReachesTheDeviceIsTheWholeSongRenderedInTenthsOfASecond)
{
    const StreamCase c = GetParam();
    settings.nQuality = c.quality;
    device->nMaxPrepared = c.preparable;
    OpenAndPlay(Song(c.orders, c.speed));
    PlayToTheEnd();
    EXPECT_FALSE(doc.m_bPlaying);
    const std::vector<std::uint8_t> expected = RenderDirect(path, c.quality, false);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Written(), expected);
    const std::uint32_t bufferBytes = QualityFormat(c.quality).nRate / 10 * QualityFormat(c.quality).nBytesPerFrame;
    for (std::size_t i = 0; i + 1 < device->written.size(); ++i)
        ASSERT_EQ(device->written[i].size(), bufferBytes) << "buffer " << i;
}

INSTANTIATE_TEST_SUITE_P(Songs, DocStreamTest,
                         testing::Values(StreamCase{1, 1, 0, 16}, StreamCase{3, 1, 3, 16}, StreamCase{2, 2, 7, 2},
                                         StreamCase{2, 1, 11, 5}, StreamCase{1, 1, 8, 16}));

enum class Cut { kStop, kOpenAnother, kClose };

class DocCutTest : public DocTest, public testing::WithParamInterface<Cut> {};

TEST_P(DocCutTest, StopANewFileAndClosingCutTheEndOfTheSongShortAtOnce)
{
    OpenAndPlay(Song(1, 1));
    ASSERT_TRUE(doc.m_bDraining);
    Play(2);
    switch (GetParam()) {
    case Cut::kStop:
        doc.OnModuleStop();
        break;
    case Cut::kOpenAnother:
        ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(WriteModule(Song(2, 6)))));
        break;
    case Cut::kClose:
        doc.OnCloseDocument();
        break;
    }
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_FALSE(doc.m_bDraining);
    EXPECT_EQ(device->Count("reset"), 1u);
    // A new file in the same format keeps the device open for the Play its open posted.
    const bool kept = GetParam() == Cut::kOpenAnother;
    EXPECT_EQ(doc.m_hWaveOut != nullptr, kept);
    EXPECT_EQ(device->Count("close"), kept ? 0u : 1u);
    if (!kept) {
        EXPECT_EQ(device->nPrepared, 0u);
    }
    EXPECT_TRUE(device->queue.empty()) << "the reset handed the rest back unplayed";
}

// A new file opened while a song plays: in the same format it plays on the device that is open,
// from its first buffer on and with the old song's completions ignored; in another format the
// device is closed and opened again in it. A kept device that no Play comes for is closed by Stop.
TEST_F(DocTest, ANewFileWhilePlayingPlaysOnTheOpenDeviceWhenTheFormatIsTheSame)
{
    OpenAndPlay(Song(4, 6));
    Play(2);
    const std::string second = WriteModule(Song(2, 3));
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(second)));
    const std::size_t before = device->written.size();
    DeliverPosted();
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(device->Count("open"), 1u);
    PlayToTheEnd();
    EXPECT_FALSE(doc.m_bPlaying);
    std::vector<std::uint8_t> after;
    for (std::size_t i = before; i < device->written.size(); ++i)
        after.insert(after.end(), device->written[i].begin(), device->written[i].end());
    EXPECT_EQ(after, RenderDirect(second, settings.nQuality, false));
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));

    OpenAndPlay(Song(4, 6));
    settings.nQuality = 11;
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(WriteModule(Song(1, 6)))));
    EXPECT_EQ(doc.m_hWaveOut, nullptr) << "closed: the next song needs another format";
    DeliverPosted();
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(device->format.nSamplesPerSec, 44100u);

    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(WriteModule(Song(1, 6)))));
    ASSERT_NE(doc.m_hWaveOut, nullptr);
    doc.OnModuleStop();
    EXPECT_EQ(doc.m_hWaveOut, nullptr) << "Stop before the posted Play closes the kept device";
}

INSTANTIATE_TEST_SUITE_P(Cuts, DocCutTest, testing::Values(Cut::kStop, Cut::kOpenAnother, Cut::kClose));

TEST_F(DocTest, ALoopingSongKeepsStreaming)
{
    settings.bLoop = true;
    OpenAndPlay(Song(1, 1));
    Play(60);  // well past the 13 buffers of one pass
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_FALSE(doc.m_bDraining);
    EXPECT_EQ(doc.m_nQueued, 16u);
    EXPECT_EQ(Written(), RenderDirect(path, settings.nQuality, true, Written().size()));
}

TEST_F(DocTest, ASeekWhileTheEndPlaysOutBringsTheSongBackFromTheNewPlace)
{
    OpenAndPlay(Song(1, 1));
    ASSERT_TRUE(doc.m_bDraining);
    const std::size_t before = device->written.size();
    doc.SetPlayPosition(0);
    EXPECT_EQ(device->Count("reset"), 1u) << "what was queued from the old place is dropped";
    ASSERT_GT(device->written.size(), before);
    std::vector<std::uint8_t> after;
    for (std::size_t i = before; i < device->written.size(); ++i)
        after.insert(after.end(), device->written[i].begin(), device->written[i].end());
    EXPECT_EQ(after, RenderDirect(path, settings.nQuality, false)) << "the whole song again, to its end";
    Play(12);
    EXPECT_TRUE(doc.m_bPlaying) << "the completions of the dropped buffers count for nothing";
    PlayToTheEnd();
    EXPECT_FALSE(doc.m_bPlaying);
}

// --- A device that goes away

// Runs the event loop for this long.
void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(DocTest, ADeviceThatGoesAwayStopsPlaybackWithinASecondAndSaysSoOnce)
{
    std::vector<QString> lost;
    QObject::connect(&doc, &CModuleDoc::deviceLost, [&](const QString& why) { lost.push_back(why); });
    settings.bLoop = true;
    OpenAndPlay(Song(4, 6));
    ASSERT_TRUE(doc.m_bPlaying);
    device->bLost = true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop wait;
    QObject::connect(&doc, &CModuleDoc::playingChanged, &wait, &QEventLoop::quit);
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);  // a hang guard only
    wait.exec();
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(doc.m_hWaveOut) << "the device is closed";
    EXPECT_FALSE(device->bOpen);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], QStringLiteral("the device went away"));
    EXPECT_EQ(doc.DeviceLostReason(), lost[0]);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    RunEventsFor(300);
    EXPECT_EQ(lost.size(), 1u) << "said once";

    // Once there is a device again, Play plays.
    device->bLost = false;
    doc.OnModulePlay();
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_TRUE(doc.DeviceLostReason().isEmpty());
    RunEventsFor(300);
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(lost.size(), 1u);
}

TEST_F(DocTest, TheDevicesStatsAddUpOverEveryStartOfTheSong)
{
    OpenAndPlay(Song(4, 6));
    device->stats = WaveOutStats{2, 16, 9};
    doc.OnModuleStop();
    device->stats = WaveOutStats{1, 12, 4};
    doc.OnModulePlay();
    WaveOutStats all = doc.PlaybackStats();
    EXPECT_EQ(all.nLateRefills, 3u);
    EXPECT_EQ(all.nFullest, 16u);
    EXPECT_EQ(all.nEmptiest, 4u);
    doc.OnModuleStop();
    all = doc.PlaybackStats();
    EXPECT_EQ(all.nLateRefills, 3u) << "the same once the device is closed";
    // Another song starts counting again.
    device->stats = WaveOutStats{};
    OpenAndPlay(Song(2, 6));
    EXPECT_EQ(doc.PlaybackStats().nLateRefills, 0u);
    EXPECT_EQ(doc.PlaybackStats().nEmptiest, WaveOutStats::kUnmeasured);
}

// --- Completions that come late

TEST_F(DocTest, CompletionsAfterAStopQueueNothing)
{
    OpenAndPlay(Song(4, 6));
    doc.OnModuleStop();
    const std::size_t writes = device->written.size();
    DeliverPosted();  // the 16 buffers the reset handed back
    EXPECT_EQ(view.nDone, 16u);
    EXPECT_EQ(device->written.size(), writes);
    EXPECT_EQ(doc.m_nQueued, 0u);

    doc.OnModulePlay();
    EXPECT_EQ(doc.m_nQueued, 16u);
    EXPECT_EQ(doc.m_nNextBuffer, 0u);
}

TEST_F(DocTest, CompletionsOfAClosedDeviceNeverCountAgainstTheOneOpenLater)
{
    OpenAndPlay(Song(4, 6));
    doc.OnModuleStop();
    doc.OnModulePlay();  // before the reset's completions are handled
    ASSERT_TRUE(doc.m_bPlaying);
    const std::size_t writes = device->written.size();
    DeliverPosted();
    EXPECT_EQ(view.nDone, 16u);
    EXPECT_EQ(doc.m_nQueued, 16u);
    EXPECT_EQ(device->written.size(), writes) << "no refill for buffers of the old device";

    // The new device's own completions count as usual.
    Play(3);
    EXPECT_EQ(doc.m_nQueued, 16u);
    EXPECT_EQ(device->written.size(), writes + 3);
}

TEST_F(DocTest, ACompletionNamingNoOpenDeviceChangesNothing)
{
    OpenAndPlay(Song(4, 6));
    doc.OnWaveOutDone(kNoWaveOut);
    doc.OnWaveOutDone(doc.m_hWaveOut->Id() + 1000);
    EXPECT_EQ(doc.m_nQueued, 16u);
    EXPECT_EQ(device->written.size(), 16u);
}

// --- Commands

TEST_F(DocTest, PlayWhilePlayingAndStopWhileStoppedDoNothing)
{
    doc.OnModuleStop();
    OpenAndPlay(Song(4, 6));
    const std::vector<std::string> calls = device->calls;
    doc.OnModulePlay();
    EXPECT_EQ(device->calls, calls);
    doc.OnModuleStop();
    doc.OnModuleStop();
    EXPECT_EQ(device->Count("reset"), 1u);
    EXPECT_EQ(device->nOpenAttempts, 1u);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(DocTest, CommandStatesFollowPlayback)
{
    EXPECT_TRUE(doc.OnUpdateModulePlay());
    EXPECT_FALSE(doc.OnUpdateModuleStop());
    OpenAndPlay(Song(4, 6));
    EXPECT_FALSE(doc.OnUpdateModulePlay());
    EXPECT_TRUE(doc.OnUpdateModuleStop());
}

TEST_F(DocTest, PlayWithoutModuleOrMainFrameDoesNothing)
{
    doc.OnModulePlay();
    EXPECT_EQ(device->nOpenAttempts, 0u);
    OpenAndPlay(Song(4, 6));
    doc.OnModuleStop();
    doc.SetMainFrame(nullptr);
    doc.OnModulePlay();
    EXPECT_EQ(device->nOpenAttempts, 1u);
    EXPECT_FALSE(doc.m_bPlaying);
}

TEST_F(DocTest, WithoutAViewTheDeviceIsNotOpened)
{
    path = WriteModule(Song(4, 6));
    doc.SetFirstView(nullptr);
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    DeliverPosted();
    EXPECT_EQ(view.nDone, 0u);
    doc.OnModulePlay();
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_EQ(device->nOpenAttempts, 0u);
}

struct ResumeCase {
    std::int32_t pos;
    SongPosition startsAt;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const ResumeCase& c, std::ostream* os)
{
    *os << "from " << c.pos;
}

class DocResumeTest : public DocTest, public testing::WithParamInterface<ResumeCase> {};

TEST_P(DocResumeTest, PlayGoesOnFromThePositionUnlessAtTheLastRow)
{
    path = WriteModule(Song(10, 6));
    doc.SetFirstView(nullptr);  // no posted Play
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.SetFirstView(&view);
    ASSERT_EQ(doc.m_nPosMax, 640);
    doc.m_nPos = GetParam().pos;
    doc.OnModulePlay();
    EXPECT_EQ(doc.m_nPos, static_cast<std::int32_t>(GetParam().startsAt));
    // The first buffer was rendered from there.
    CModuleFile direct(path.c_str(), 11025, false, false, false);
    direct.SetSongPosition(GetParam().startsAt);
    std::vector<std::uint8_t> first(1102);
    ASSERT_EQ(direct.Render(first.data(), 1102), 1102u);
    ASSERT_FALSE(device->written.empty());
    EXPECT_EQ(device->written[0], first);
}

INSTANTIATE_TEST_SUITE_P(Positions, DocResumeTest,
                         testing::Values(ResumeCase{0, 0}, ResumeCase{638, 638}, ResumeCase{639, 0},
                                         ResumeCase{700, 0}, ResumeCase{130, 130}));

struct SeekCase {
    unsigned orders;
    std::int32_t seek;
    std::int32_t stored;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const SeekCase& c, std::ostream* os)
{
    *os << "orders " << c.orders << " seek " << c.seek;
}

class DocSeekTest : public DocTest, public testing::WithParamInterface<SeekCase> {};

TEST_P(DocSeekTest, SeekClampsToTheSongAndMovesTheModule)
{
    const SeekCase c = GetParam();
    path = WriteModule(c.orders ? Song(c.orders, 6) : EmptySong());
    doc.SetFirstView(nullptr);
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.SetPlayPosition(c.seek);
    EXPECT_EQ(doc.m_nPos, c.stored);
    const SongPosition p = static_cast<SongPosition>(c.stored);
    EXPECT_EQ(doc.m_pModule->m_nOrder, p / 64);
    EXPECT_EQ(doc.m_pModule->m_nRow, p % 64 ? p % 64 - 1 : 63);
    EXPECT_EQ(doc.m_pModule->m_nNextOrder, p % 64 ? p / 64 + 1 : p / 64);
}

INSTANTIATE_TEST_SUITE_P(Positions, DocSeekTest,
                         testing::Values(SeekCase{10, 700, 639}, SeekCase{10, 640, 639}, SeekCase{10, -5, 0},
                                         SeekCase{10, 130, 130}, SeekCase{10, 0, 0}, SeekCase{0, 5, 0},
                                         SeekCase{0, -1, 0}));

TEST_F(DocTest, SeekWithoutModuleOnlyStoresThePosition)
{
    doc.SetPlayPosition(12);
    EXPECT_EQ(doc.m_nPos, 0) << "the empty range 0..0 holds only 0";
}

struct JumpCase {
    bool next;
    std::uint32_t order;
    std::uint32_t row;
    SongPosition target;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const JumpCase& c, std::ostream* os)
{
    *os << (c.next ? "next from " : "previous from ") << c.order << ":" << c.row;
}

class DocJumpTest : public DocTest, public testing::WithParamInterface<JumpCase> {};

TEST_P(DocJumpTest, PatternJumpsLandOnRowZeroWithinTheSong)
{
    const JumpCase c = GetParam();
    path = WriteModule(Song(10, 6));
    doc.SetFirstView(nullptr);
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.m_pModule->m_nOrder = c.order;
    doc.m_pModule->m_nRow = c.row;
    c.next ? doc.OnPatternNext() : doc.OnPatternPrev();
    EXPECT_EQ(doc.m_pModule->m_nOrder, c.target / 64);
    EXPECT_EQ(doc.m_pModule->m_nNextOrder, c.target / 64);
    EXPECT_EQ(doc.m_pModule->m_nRow, 63u) << "the next row read is row 0";
    EXPECT_EQ(doc.m_nPos, 0) << "the slider follows at the next idle update";
}

INSTANTIATE_TEST_SUITE_P(Jumps, DocJumpTest,
                         testing::Values(JumpCase{false, 3, 10, 128}, JumpCase{false, 0, 40, 0},
                                         JumpCase{false, 1, 0, 0}, JumpCase{true, 3, 10, 256},
                                         JumpCase{true, 9, 20, 576}, JumpCase{true, 8, 63, 576}));

TEST_F(DocTest, IdleMovesTheSliderToTheRowHeardOnlyWhilePlaying)
{
    path = WriteModule(Song(4, 6));
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    doc.OnIdle();
    EXPECT_TRUE(view.slider.empty());
    DeliverPosted();
    doc.OnIdle();
    ASSERT_EQ(view.slider.size(), 1u);
    EXPECT_EQ(view.slider.back(), 0) << "nothing played yet: the first row";
    // Eight buffers of 1102 frames played, at 20 ms (220 frames) a tick and 6 ticks a row.
    device->nPlayedBytes = 8 * 1102;
    doc.OnIdle();
    ASSERT_EQ(view.slider.size(), 2u);
    const std::int32_t heard = view.slider.back();
    EXPECT_EQ(heard, static_cast<std::int32_t>(doc.HeardPosition()));
    EXPECT_EQ(doc.m_nPos, heard);
    EXPECT_NEAR(heard, 8 * 1102 / (6 * 220), 1);
    EXPECT_GT(static_cast<std::int32_t>(doc.m_pModule->GetSongPosition()), heard + 5) << "1.6 s rendered ahead";
    doc.OnModuleStop();
    doc.OnIdle();
    EXPECT_EQ(view.slider.size(), 2u);
    EXPECT_EQ(doc.m_nPos, heard) << "Play goes on from the row heard last";
}

// --- Documents

struct QualityCase {
    int quality;
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint16_t channels;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const QualityCase& c, std::ostream* os)
{
    *os << "quality " << c.quality;
}

class DocQualityTest : public DocTest, public testing::WithParamInterface<QualityCase> {};

TEST_P(DocQualityTest, TheQualitySettingSelectsTheOutputFormat)
{
    const QualityCase c = GetParam();
    settings.nQuality = c.quality;
    OpenAndPlay(Song(4, 6));
    const std::int32_t frameBytes = c.bits / 8 * c.channels;
    EXPECT_EQ(doc.m_nSampleRate, static_cast<std::int32_t>(c.rate));
    EXPECT_EQ(doc.m_nBytesPerFrame, frameBytes);
    EXPECT_EQ(doc.m_nBufferBytes, static_cast<std::int32_t>(c.rate / 10) * frameBytes);
    EXPECT_EQ(doc.m_pModule->m_nRate, c.rate);
    EXPECT_EQ(doc.m_pModule->m_b16Bit != 0, c.bits == 16);
    EXPECT_EQ(doc.m_pModule->m_bStereo != 0, c.channels == 2);
    const WaveFormat& f = device->format;
    EXPECT_EQ(f.wFormatTag, kWaveFormatPcm);
    EXPECT_EQ(f.nSamplesPerSec, c.rate);
    EXPECT_EQ(f.wBitsPerSample, c.bits);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.nBlockAlign, frameBytes);
    EXPECT_EQ(f.nAvgBytesPerSec, c.rate * static_cast<std::uint32_t>(frameBytes));
    EXPECT_EQ(device->written.at(0).size(), static_cast<std::size_t>(doc.m_nBufferBytes));
}

INSTANTIATE_TEST_SUITE_P(
    Qualities, DocQualityTest,
    testing::Values(QualityCase{0, 11025, 8, 1}, QualityCase{1, 11025, 8, 2}, QualityCase{2, 11025, 16, 1},
                    QualityCase{3, 11025, 16, 2}, QualityCase{4, 22050, 8, 1}, QualityCase{5, 22050, 8, 2},
                    QualityCase{6, 22050, 16, 1}, QualityCase{7, 22050, 16, 2}, QualityCase{8, 44100, 8, 1},
                    QualityCase{9, 44100, 8, 2}, QualityCase{10, 44100, 16, 1}, QualityCase{11, 44100, 16, 2},
                    QualityCase{12, 11025, 8, 1}, QualityCase{-1, 11025, 8, 1}, QualityCase{17, 11025, 8, 1}));

TEST_F(DocTest, OpeningAFileSetsTheRangeAndStartsItOnceTheOpenHasFinished)
{
    path = WriteModule(Song(10, 6));
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    EXPECT_EQ(doc.m_nPosMin, 0);
    EXPECT_EQ(doc.m_nPosMax, 640);
    EXPECT_EQ(doc.m_nPos, 0);
    EXPECT_FALSE(doc.m_bPlaying) << "Play is posted, not called";
    DeliverPosted();
    EXPECT_TRUE(doc.m_bPlaying);
}

TEST_F(DocTest, OpeningAnotherFileStopsTheFirstAndStartsTheNew)
{
    OpenAndPlay(Song(4, 6));
    settings.nQuality = 11;
    OpenAndPlay(Song(2, 6));
    EXPECT_EQ(device->Count("reset"), 1u);
    EXPECT_EQ(device->nOpenAttempts, 2u);
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(doc.m_nPosMax, 128);
    EXPECT_EQ(device->format.nSamplesPerSec, 44100u);
}

TEST_F(DocTest, AFileThatDoesNotLoadLeavesWhatPlaysAloneAndSaysWhy)
{
    OpenAndPlay(Song(4, 6));
    const CModuleFile* playing = doc.m_pModule;
    Play(3);
    const std::uint32_t written = device->nWriteCalls;
    const std::uint32_t opens = device->nOpenAttempts;
    const std::int32_t bufferBytes = doc.m_nBufferBytes;
    settings.nQuality = 11;  // a failed open must not touch the format of what streams
    const std::string badPath = WriteBytes({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd'});
    EXPECT_FALSE(doc.OnOpenDocument(QByteArray::fromStdString(badPath)));
    EXPECT_EQ(doc.m_pModule, playing);
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_EQ(doc.m_nPosMax, 4 * 64);
    EXPECT_EQ(doc.m_nBufferBytes, bufferBytes);
    EXPECT_EQ(doc.m_WaveFormat.nSamplesPerSec, 11025u);
    EXPECT_EQ(doc.LastLoadFailure().Text(),
              "not a module or damaged: too short to hold an order list (9 bytes; the 15-sample layout needs at "
              "least 600)");
    // It goes on streaming as before, on the same device.
    Play(2);
    EXPECT_GT(device->nWriteCalls, written);
    EXPECT_EQ(device->nOpenAttempts, opens);

    EXPECT_FALSE(doc.OnOpenDocument(QByteArray::fromStdString(testing::TempDir() + "no-such-file.mod")));
    EXPECT_EQ(doc.LastLoadFailure().Text(), "cannot open: No such file or directory");
    EXPECT_TRUE(doc.m_bPlaying);
    // A good file afterwards clears the cause.
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(WriteModule(Song(2, 6)))));
    EXPECT_FALSE(doc.LastLoadFailure());
}

TEST_F(DocTest, OpeningNeedsAMainFrameAndAPath)
{
    path = WriteModule(Song(4, 6));
    EXPECT_FALSE(doc.OnOpenDocument(QString()));
    doc.SetMainFrame(nullptr);
    EXPECT_FALSE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
    EXPECT_EQ(doc.m_pModule, nullptr);
}

TEST_F(DocTest, NewDocumentLeavesTheModulePlaying)
{
    OpenAndPlay(Song(4, 6));
    doc.SetPathName(QByteArray::fromStdString(path));
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.m_bPlaying);
    EXPECT_NE(doc.m_pModule, nullptr);
    EXPECT_TRUE(doc.GetPathName().isEmpty());
}

TEST_F(DocTest, SavingWritesNothingAndSucceeds)
{
    OpenAndPlay(Song(4, 6));
    const std::vector<std::uint8_t> before = RenderDirect(path, 0, false);
    EXPECT_TRUE(doc.OnSaveDocument(QString::fromStdString(path)));
    EXPECT_EQ(RenderDirect(path, 0, false), before);
}

TEST_F(DocTest, ClosingStopsAndDeletesTheModule)
{
    OpenAndPlay(Song(4, 6));
    doc.OnCloseDocument();
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_EQ(doc.m_pModule, nullptr);
    EXPECT_EQ(doc.m_hWaveOut, nullptr);
    EXPECT_EQ(device->nPrepared, 0u);
}

TEST_F(DocTest, TheWaitCursorIsAlwaysEndedAsOftenAsBegun)
{
    int depth = 0, begun = 0;
    doc.SetWaitCursorHooks([&] { ++depth, ++begun; }, [&] { --depth; });
    OpenAndPlay(Song(4, 6));
    EXPECT_EQ(depth, 0);
    doc.OnModuleStop();
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(doc.OnOpenDocument(QByteArray::fromStdString(testing::TempDir() + "no-such-file.mod")));
    EXPECT_EQ(depth, 0);
    EXPECT_GE(begun, 4);
}

}  // namespace
