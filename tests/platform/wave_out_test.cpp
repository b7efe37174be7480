// The SDL waveform-output device, through SDL's disk driver: what reaches the device file, and
// the completion events that come back.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "sdl_wave_out.h"

namespace {

// Receives the device's events, in the order delivered.
class DoneRecorder : public QObject {
public:
    struct Done {
        WaveOutId device;
        const WaveHeader* header;
    };
    std::vector<Done> done;

    bool event(QEvent* e) override
    {
        if (e->type() != WaveOutDoneEvent::EventType())
            return QObject::event(e);
        auto* d = static_cast<WaveOutDoneEvent*>(e);
        done.push_back({d->Device(), d->Header()});
        return true;
    }
};

// A hang guard only: every wait ends as soon as its condition holds.
constexpr int kHangGuardMs = 20000;

template <typename Pred>
bool WaitUntil(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > kHangGuardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void ProcessEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

WaveFormat Format(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels)
{
    WaveFormat f;
    f.wFormatTag = kWaveFormatPcm;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A buffer whose bytes are never a silence value (0x80 for 8-bit, 0 for 16-bit), with a seed
// that makes each buffer's content its own.
struct Buffer {
    std::vector<std::uint8_t> data;
    WaveHeader header;
    Buffer(std::uint32_t bytes, unsigned seed) : data(bytes)
    {
        for (std::uint32_t i = 0; i < bytes; ++i)
            data[i] = static_cast<std::uint8_t>(1 + (i * 7 + seed * 31) % 100);
        header.lpData = data.data();
        header.dwBufferLength = bytes;
    }
};

class SdlWaveOutTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_file = testing::TempDir() + "wave_out_" + name + "_" + std::to_string(::getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
    }
    void TearDown() override { std::remove(m_file.c_str()); }

    std::vector<std::uint8_t> DeviceBytes() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string m_file;
    DoneRecorder m_target;
};

struct FormatCase {
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint16_t channels;
    std::uint8_t silence;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.rate << " Hz " << c.bits << " bit " << c.channels << " channels";
}

class SdlWaveOutFormatTest : public SdlWaveOutTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(SdlWaveOutFormatTest, PlaysBuffersInWrittenOrderWithOnlySilenceAround)
{
    const FormatCase c = GetParam();
    const WaveFormat format = Format(c.rate, c.bits, c.channels);
    // Sizes that do not line up with the device's callback, so buffers are split across calls.
    std::vector<Buffer> buffers;
    for (unsigned i = 0; i < 3; ++i)
        buffers.emplace_back((c.rate / 10 + 37 * i) * format.nBlockAlign, i);

    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    for (Buffer& b : buffers) {
        ASSERT_TRUE(device.PrepareHeader(&b.header));
        ASSERT_TRUE(device.Write(&b.header));
    }
    ASSERT_TRUE(WaitUntil([&] { return m_target.done.size() == buffers.size(); }));
    const WaveOutId id = device.Id();
    for (Buffer& b : buffers) {
        EXPECT_TRUE(b.header.dwFlags & kWaveHeaderDone);
        EXPECT_TRUE(device.UnprepareHeader(&b.header));
    }
    device.Close();

    for (std::size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(m_target.done[i].header, &buffers[i].header) << "event " << i;
        EXPECT_EQ(m_target.done[i].device, id);
    }
    std::vector<std::uint8_t> expected;
    for (const Buffer& b : buffers)
        expected.insert(expected.end(), b.data.begin(), b.data.end());

    const std::vector<std::uint8_t> bytes = DeviceBytes();
    std::size_t start = 0;
    while (start < bytes.size() && bytes[start] == c.silence)
        ++start;
    ASSERT_GE(bytes.size(), start + expected.size());
    EXPECT_EQ(start % format.nBlockAlign, 0u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start)));
    for (std::size_t i = start + expected.size(); i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], c.silence) << "byte " << i << " after the stream";
    // The stream played out to its end, so the close let two device periods of silence (a
    // twentieth of a second each, rounded down to a power of two frames) follow it.
    std::size_t periodFrames = 256;
    while (periodFrames * 2 <= c.rate / 20)
        periodFrames *= 2;
    EXPECT_GE(bytes.size() - start - expected.size(), 2 * periodFrames * format.nBlockAlign);
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlWaveOutFormatTest,
                         testing::Values(FormatCase{11025, 8, 1, 0x80}, FormatCase{11025, 16, 2, 0},
                                         FormatCase{22050, 8, 2, 0x80}, FormatCase{22050, 16, 1, 0},
                                         FormatCase{44100, 8, 1, 0x80}, FormatCase{44100, 16, 2, 0}));

TEST_F(SdlWaveOutTest, PauseHoldsTheQueueAndResetHandsItAllBackAtOnce)
{
    const WaveFormat format = Format(22050, 16, 2);
    Buffer a(2205 * 4, 1), b(2205 * 4, 2);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    device.Pause();
    ASSERT_TRUE(device.PrepareHeader(&a.header));
    ASSERT_TRUE(device.PrepareHeader(&b.header));
    ASSERT_TRUE(device.Write(&a.header));
    ASSERT_TRUE(device.Write(&b.header));
    // Three buffers' worth of time: a running device would have played both.
    ProcessEventsFor(300);
    EXPECT_TRUE(m_target.done.empty());
    EXPECT_FALSE(device.UnprepareHeader(&a.header)) << "a queued buffer must stay prepared";

    device.Reset();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(m_target.done.size(), 2u);
    EXPECT_EQ(m_target.done[0].header, &a.header);
    EXPECT_EQ(m_target.done[1].header, &b.header);
    EXPECT_TRUE(a.header.dwFlags & kWaveHeaderDone);
    EXPECT_TRUE(device.UnprepareHeader(&a.header));
    EXPECT_TRUE(device.UnprepareHeader(&b.header));
    device.Close();

    for (std::uint8_t byte : DeviceBytes())
        ASSERT_EQ(byte, 0) << "nothing of the reset buffers may have played";
}

TEST_F(SdlWaveOutTest, RestartPlaysWhatWasQueuedWhilePaused)
{
    Buffer a(1102, 3);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(Format(11025, 8, 1), &m_target)) << device.LastError();
    device.Pause();
    ASSERT_TRUE(device.PrepareHeader(&a.header));
    ASSERT_TRUE(device.Write(&a.header));
    device.Restart();
    ASSERT_TRUE(WaitUntil([&] { return m_target.done.size() == 1; }));
    device.Close();
    const std::vector<std::uint8_t> bytes = DeviceBytes();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), a.data.begin(), a.data.end()), bytes.end());
}

TEST_F(SdlWaveOutTest, CloseHandsBackEveryBufferOnceAndNothingComesAfter)
{
    const WaveFormat format = Format(44100, 16, 2);
    std::vector<Buffer> buffers;
    for (unsigned i = 0; i < 5; ++i)
        buffers.emplace_back(4410 * 4, i);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    for (Buffer& b : buffers) {
        ASSERT_TRUE(device.PrepareHeader(&b.header));
        ASSERT_TRUE(device.Write(&b.header));
    }
    device.Close();
    EXPECT_EQ(device.Id(), kNoWaveOut);
    ProcessEventsFor(200);
    ASSERT_EQ(m_target.done.size(), buffers.size());
    for (std::size_t i = 0; i < buffers.size(); ++i)
        EXPECT_EQ(m_target.done[i].header, &buffers[i].header) << "event " << i;
}

TEST_F(SdlWaveOutTest, AnUnderrunPlaysSilenceAndIsCountedWithoutWaiting)
{
    // Unpaced, the driver asks for audio as fast as it can write its file: a refill that comes
    // after the event for the previous buffer is always late, and the output does not wait for it.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const WaveFormat format = Format(22050, 8, 2);
    Buffer a(2205 * 2, 6), b(2205 * 2, 7);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    ASSERT_TRUE(device.PrepareHeader(&a.header));
    ASSERT_TRUE(device.PrepareHeader(&b.header));
    ASSERT_TRUE(device.Write(&a.header));
    ASSERT_TRUE(WaitUntil([&] { return m_target.done.size() == 1; }));
    ProcessEventsFor(30);
    EXPECT_EQ(device.Stats().nLateRefills, 0u) << "no refill has come yet";
    ASSERT_TRUE(device.Write(&b.header));
    EXPECT_EQ(device.Stats().nLateRefills, 1u);
    ASSERT_TRUE(WaitUntil([&] { return m_target.done.size() == 2; }));
    device.Close();
    unsetenv("SDL_DISKAUDIODELAY");

    // The first buffer, silence where the output ran dry, then the second.
    const std::vector<std::uint8_t> bytes = DeviceBytes();
    auto at = std::search(bytes.begin(), bytes.end(), a.data.begin(), a.data.end());
    ASSERT_NE(at, bytes.end());
    at += static_cast<std::ptrdiff_t>(a.data.size());
    std::size_t gap = 0;
    while (at != bytes.end() && *at == 0x80) {
        ++at;
        ++gap;
    }
    EXPECT_GT(gap, 0u) << "the output waited instead of playing silence";
    ASSERT_GE(bytes.end() - at, static_cast<std::ptrdiff_t>(b.data.size()));
    EXPECT_TRUE(std::equal(b.data.begin(), b.data.end(), at)) << "other bytes than silence between the buffers";
}

TEST_F(SdlWaveOutTest, HowFarItHasPlayedRisesWithTimeUpToWhatWasWrittenAndStandsThereAfterAReset)
{
    // Paced at real time, 512 frames a callback: three buffers take about 0.3 s.
    const WaveFormat format = Format(11025, 8, 1);
    Buffer a(1102, 1), b(1102, 2), c(1102, 3);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    EXPECT_EQ(device.PlayedBytes(), 0u);
    EXPECT_FALSE(device.IsLost());
    for (Buffer* buffer : {&a, &b, &c}) {
        ASSERT_TRUE(device.PrepareHeader(&buffer->header));
        ASSERT_TRUE(device.Write(&buffer->header));
    }
    const std::uint64_t written = 3 * 1102;
    std::uint64_t last = 0;
    bool betweenCallbacks = false;
    ASSERT_TRUE(WaitUntil([&] {
        const std::uint64_t now = device.PlayedBytes();
        EXPECT_GE(now, last) << "it never goes back";
        EXPECT_LE(now, written);
        // Not only what the callbacks took: the time since the last one counts in.
        betweenCallbacks = betweenCallbacks || (now % 512 != 0 && now != written);
        last = now;
        return now == written;
    }));
    EXPECT_TRUE(betweenCallbacks);
    EXPECT_FALSE(device.IsLost());
    device.Reset();
    EXPECT_EQ(device.PlayedBytes(), written);
    // A buffer written after the reset counts on from there.
    ASSERT_TRUE(device.Write(&a.header));
    ASSERT_TRUE(WaitUntil([&] { return device.PlayedBytes() == written + 1102; }));
    device.Close();
    EXPECT_EQ(device.PlayedBytes(), written + 1102);
}

TEST_F(SdlWaveOutTest, ARefillThatComesAfterTheQueueRanDryIsLateAndTheEndOfAStreamIsNot)
{
    const WaveFormat format = Format(11025, 8, 1);
    Buffer a(1102, 4), b(1102, 5), c(1102, 6);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    for (Buffer* buffer : {&a, &b, &c})
        ASSERT_TRUE(device.PrepareHeader(&buffer->header));

    // All at once, played out to the end: nothing came late, and no level was left before more audio.
    ASSERT_TRUE(device.Write(&a.header));
    ASSERT_TRUE(device.Write(&b.header));
    ASSERT_TRUE(WaitUntil([&] { return m_target.done.size() == 2; }));
    ProcessEventsFor(150);
    WaveOutStats stats = device.Stats();
    EXPECT_EQ(stats.nLateRefills, 0u);
    EXPECT_EQ(stats.nFullest, 2u);
    EXPECT_EQ(stats.nEmptiest, WaveOutStats::kUnmeasured);

    // More after the queue ran dry: one late refill, at an empty queue.
    ASSERT_TRUE(device.Write(&c.header));
    ASSERT_TRUE(WaitUntil([&] { return m_target.done.size() == 3; }));
    ProcessEventsFor(150);
    stats = device.Stats();
    EXPECT_EQ(stats.nLateRefills, 1u);
    EXPECT_EQ(stats.nEmptiest, 0u);
    device.Close();
    // A new open starts counting again.
    ASSERT_TRUE(device.Open(format, &m_target)) << device.LastError();
    EXPECT_EQ(device.Stats().nLateRefills, 0u);
    EXPECT_EQ(device.Stats().nFullest, 0u);
    device.Close();
}

TEST_F(SdlWaveOutTest, EachOpenHasItsOwnId)
{
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(Format(11025, 8, 1), &m_target)) << device.LastError();
    const WaveOutId first = device.Id();
    device.Close();
    ASSERT_TRUE(device.Open(Format(11025, 8, 1), &m_target)) << device.LastError();
    EXPECT_NE(device.Id(), first);
    EXPECT_NE(device.Id(), kNoWaveOut);
    device.Close();
}

TEST_F(SdlWaveOutTest, WriteIsRefusedForAnUnpreparedOrAlreadyQueuedBuffer)
{
    Buffer a(1102, 4), b(1102, 5);
    CSdlWaveOut device;
    ASSERT_TRUE(device.Open(Format(11025, 8, 1), &m_target)) << device.LastError();
    device.Pause();
    EXPECT_FALSE(device.Write(&a.header));
    ASSERT_TRUE(device.PrepareHeader(&b.header));
    EXPECT_TRUE(device.Write(&b.header));
    EXPECT_FALSE(device.Write(&b.header));
    device.Close();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_target.done.size(), 1u);
}

struct BadFormatCase {
    const char* what;
    WaveFormat format;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const BadFormatCase& c, std::ostream* os)
{
    *os << c.what;
}

class SdlWaveOutBadFormatTest : public SdlWaveOutTest, public testing::WithParamInterface<BadFormatCase> {};

TEST_P(SdlWaveOutBadFormatTest, RefusesToOpen)
{
    CSdlWaveOut device;
    EXPECT_FALSE(device.Open(GetParam().format, &m_target));
    EXPECT_FALSE(device.LastError().empty());
    EXPECT_EQ(device.Id(), kNoWaveOut);
}

WaveFormat WithBlockAlign(WaveFormat f, std::uint16_t align)
{
    f.nBlockAlign = align;
    return f;
}

WaveFormat WithTag(WaveFormat f, std::uint16_t tag)
{
    f.wFormatTag = tag;
    return f;
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlWaveOutBadFormatTest,
                         testing::Values(BadFormatCase{"24-bit", Format(44100, 24, 2)},
                                         BadFormatCase{"three channels", Format(44100, 16, 3)},
                                         BadFormatCase{"no rate", Format(0, 16, 2)},
                                         BadFormatCase{"frame size mismatch", WithBlockAlign(Format(44100, 16, 2), 2)},
                                         BadFormatCase{"not PCM", WithTag(Format(44100, 16, 2), 3)}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(SdlWaveOutTest, OpenFailsWithTheCauseWhenThereIsNoUsableDriver)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    CSdlWaveOut device;
    EXPECT_FALSE(device.Open(Format(44100, 16, 2), &m_target));
    EXPECT_FALSE(device.LastError().empty());
    // A failed open leaves SDL as it found it: a working driver opens afterwards.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    EXPECT_TRUE(device.Open(Format(44100, 16, 2), &m_target)) << device.LastError();
    device.Close();
}

}  // namespace
