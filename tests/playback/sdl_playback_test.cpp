// The whole road from a module file to the sound device: the document streaming through the SDL
// device into SDL's disk driver. The bytes that reach the device must be exactly the song as the
// engine renders it in tenths of a second, its end included, with only silence around them.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <unistd.h>

#include "doc_fixture.h"
#include "quality.h"
#include "sdl_wave_out.h"
#include "song_sequence.h"

namespace {

// A hang guard only: each case plays a few seconds of audio and ends as soon as the song does.
constexpr int kHangGuardMs = 60000;

// A song of `orders` orders at speed 1 and tempo 255 (about 10 ms a row): short in real time.
modbuild::ModuleBuilder QuickSong(unsigned orders)
{
    modbuild::ModuleBuilder m = Song(orders, 1, 4);
    const int ramp = m.AddSample(modbuild::Sample::Ramp("ramp", 200).Loop(0, 200));
    m.SetCell(0, 0, 1, modbuild::Note(300, static_cast<std::uint8_t>(ramp), 15, 255));
    m.SetCell(0, 40, 2, modbuild::Note(500, static_cast<std::uint8_t>(ramp)));
    return m;
}

struct EndToEndCase {
    const char* name;
    modbuild::ModuleBuilder (*song)();
    int quality;
    bool loop;
    std::uint32_t stopAfterBuffers;  // 0: play until the song ends by itself
    const char* diskDelayMs;         // SDL_DISKAUDIODELAY, per callback of about 46 ms
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const EndToEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class SdlPlaybackTest : public testing::TestWithParam<EndToEndCase> {
protected:
    void SetUp() override
    {
        m_file = testing::TempDir() + "sdl_playback_" + GetParam().name + "_" + std::to_string(::getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        // The disk driver sleeps this many milliseconds per callback of about 46 ms of audio: a
        // little faster than real time, with time for the refills. Unpaced it would ask for the
        // next stretch at once, and the device, which never waits for a refill, would play gaps.
        setenv("SDL_DISKAUDIODELAY", GetParam().diskDelayMs, 1);
    }
    void TearDown() override
    {
        unsetenv("SDL_DISKAUDIODELAY");
        std::remove(m_file.c_str());
    }

    std::vector<std::uint8_t> DeviceBytes() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string m_file;
};

std::size_t FirstNot(const std::vector<std::uint8_t>& bytes, std::size_t from, std::uint8_t value)
{
    while (from < bytes.size() && bytes[from] == value)
        ++from;
    return from;
}

TEST_P(SdlPlaybackTest, DeviceGetsExactlyTheRenderedSongWithOnlySilenceAround)
{
    const EndToEndCase c = GetParam();
    const OutputFormat format = QualityFormat(c.quality);
    const std::uint8_t silence = format.b16Bit ? 0x00 : 0x80;
    const std::uint32_t bufferBytes = BufferFrames(format) * format.nBytesPerFrame;

    TestSettings settings;
    settings.nQuality = c.quality;
    settings.bLoop = c.loop;
    TestView view;
    CModuleDoc doc;
    view.pDoc = &doc;
    doc.SetMainFrame(&settings);
    doc.SetFirstView(&view);
    doc.SetWaveOutFactory([] { return std::make_unique<CSdlWaveOut>(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &doc,
                     &CModuleDoc::OnIdle);

    QEventLoop loop;
    bool started = false;
    QObject::connect(&doc, &CModuleDoc::playingChanged, &loop, [&](bool playing) {
        started = started || playing;
        if (!playing)
            loop.quit();
    });
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &doc, [&] {
        if (c.stopAfterBuffers && view.nDone >= c.stopAfterBuffers)
            doc.OnModuleStop();
    });
    stopper.start(5);
    QTimer::singleShot(kHangGuardMs, &loop, [&] {
        ADD_FAILURE() << "playback did not end";
        loop.quit();
    });

    const std::string path = WriteModule(c.song());
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path)));
    DeliverPosted();  // the Play command the open posted
    ASSERT_TRUE(started) << "the device did not open: " << SDL_GetError();
    if (doc.m_bPlaying)
        loop.exec();
    stopper.stop();
    doc.OnCloseDocument();
    DeliverPosted();

    const std::vector<std::uint8_t> played = DeviceBytes();
    const std::vector<std::uint8_t> song =
        RenderDirect(path, c.quality, c.loop, c.stopAfterBuffers ? played.size() + bufferBytes : 64u << 20);

    const std::size_t songStart = FirstNot(song, 0, silence);
    const std::size_t deviceStart = FirstNot(played, 0, silence);
    if (songStart == song.size()) {
        EXPECT_EQ(deviceStart, played.size()) << "a silent song plays only silence";
        return;
    }
    ASSERT_LT(deviceStart, played.size()) << "nothing of the song reached the device";
    ASSERT_GE(deviceStart, songStart);
    const std::size_t offset = deviceStart - songStart;
    EXPECT_EQ(offset % format.nBytesPerFrame, 0u);

    std::size_t matched = 0;
    while (offset + matched < played.size() && matched < song.size() && played[offset + matched] == song[matched])
        ++matched;
    if (c.stopAfterBuffers)
        EXPECT_GE(matched, std::size_t(c.stopAfterBuffers) * bufferBytes) << "Stop cut the stream early";
    else
        EXPECT_EQ(matched, song.size()) << "the device's stream differs from the song at byte " << matched;
    const std::size_t trailing = FirstNot(played, offset + matched, silence);
    EXPECT_EQ(trailing, played.size()) << "non-silent byte " << trailing << " after the song";
}

INSTANTIATE_TEST_SUITE_P(
    Songs, SdlPlaybackTest,
    testing::Values(
        // 0.63 s: the song ends while the first fill is still queued.
        EndToEndCase{"ends_while_queued_q11", [] { return QuickSong(1); }, 11, false, 0, "20"},
        EndToEndCase{"ends_while_queued_q0", [] { return QuickSong(1); }, 0, false, 0, "20"},
        EndToEndCase{"ends_while_queued_q1", [] { return QuickSong(1); }, 1, false, 0, "20"},
        // 2.5 s: most of it refilled by completions.
        EndToEndCase{"refilled_q5", [] { return QuickSong(4); }, 5, false, 0, "20"},
        EndToEndCase{"refilled_q10", [] { return QuickSong(3); }, 10, false, 0, "20"},
        EndToEndCase{"refilled_q6", [] { return QuickSong(3); }, 6, false, 0, "20"},
        EndToEndCase{"refilled_q11", [] { return QuickSong(8); }, 11, false, 0, "20"},
        EndToEndCase{"refilled_q4", [] { return QuickSong(8); }, 4, false, 0, "20"},
        EndToEndCase{"first_order_is_end_q7", [] { return EmptySong(); }, 7, false, 0, "20"},
        EndToEndCase{"first_order_is_end_q8", [] { return EmptySong(); }, 8, false, 0, "20"},
        EndToEndCase{"looping_stopped_q3", [] { return QuickSong(1); }, 3, true, 20, "20"},
        EndToEndCase{"looping_stopped_q9", [] { return QuickSong(1); }, 9, true, 12, "20"},
        EndToEndCase{"looping_stopped_q2", [] { return QuickSong(1); }, 2, true, 100, "20"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Songs one after another through a sequence: the disk driver's file must hold each song as the
// engine renders it, one right behind the other, with no silence between but what they hold.
class SequenceSource : public ISongSequence {
public:
    std::vector<std::string> paths;
    QueuedSong SongAfter(std::uint64_t token) override
    {
        return token < paths.size() ? QueuedSong{QByteArray::fromStdString(paths[token]), token + 1} : QueuedSong{};
    }
    void SongSkipped(std::uint64_t, const LoadFailure&) override {}
};

struct GaplessCase {
    const char* name;
    int quality;
    const char* diskDelayMs;
};

class SdlGaplessTest : public testing::TestWithParam<GaplessCase> {};

TEST_P(SdlGaplessTest, SongsOfASequenceReachTheDeviceOneRightBehindTheOther)
{
    const GaplessCase c = GetParam();
    const std::string file = testing::TempDir() + "sdl_gapless_" + c.name + "_" + std::to_string(::getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", c.diskDelayMs, 1);

    // Three songs that sound unlike each other, the middle one shorter than the ring of buffers.
    SequenceSource sequence;
    for (const auto& [orders, period] : {std::pair{3u, 600}, std::pair{1u, 250}, std::pair{2u, 900}}) {
        modbuild::ModuleBuilder m = QuickSong(orders);
        m.SetCell(0, 8, 3, modbuild::Note(static_cast<std::uint16_t>(period), 1));
        sequence.paths.push_back(WriteModule(m));
    }
    TestSettings settings;
    settings.nQuality = c.quality;
    TestView view;
    CModuleDoc doc;
    view.pDoc = &doc;
    doc.SetMainFrame(&settings);
    doc.SetFirstView(&view);
    doc.SetSongSequence(&sequence);
    doc.SetWaveOutFactory([] { return std::make_unique<CSdlWaveOut>(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &doc,
                     &CModuleDoc::OnIdle);
    QEventLoop loop;
    QObject::connect(&doc, &CModuleDoc::playingChanged, &loop, [&](bool playing) {
        if (!playing)
            loop.quit();
    });
    QTimer::singleShot(kHangGuardMs, &loop, [&] {
        ADD_FAILURE() << "playback did not end";
        loop.quit();
    });
    ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(sequence.paths[0])));
    doc.SetSongToken(1);
    DeliverPosted();
    ASSERT_TRUE(doc.m_bPlaying) << SDL_GetError();
    loop.exec();
    doc.OnCloseDocument();
    DeliverPosted();

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> played{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(file.c_str());
    unsetenv("SDL_DISKAUDIODELAY");
    std::vector<std::uint8_t> songs;
    for (const std::string& path : sequence.paths) {
        const std::vector<std::uint8_t> song = RenderDirect(path, c.quality, false);
        songs.insert(songs.end(), song.begin(), song.end());
    }
    const auto at = std::search(played.begin(), played.end(), songs.begin(), songs.end());
    ASSERT_NE(at, played.end()) << "the three songs are not one right behind the other in what was played";
    const std::uint8_t silence = QualityFormat(c.quality).b16Bit ? 0x00 : 0x80;
    EXPECT_TRUE(std::all_of(played.begin(), at, [&](std::uint8_t b) { return b == silence; }));
    EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(songs.size()), played.end(),
                            [&](std::uint8_t b) { return b == silence; }));
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlGaplessTest,
                         testing::Values(GaplessCase{"q11_paced", 11, "20"}, GaplessCase{"q0_paced", 0, "20"},
                                         GaplessCase{"q6_paced", 6, "20"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
