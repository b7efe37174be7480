#include "sdl_wave_out.h"

#include <QCoreApplication>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

bool IsPlayableFormat(const WaveFormat& f)
{
    return f.wFormatTag == kWaveFormatPcm && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec > 0 &&
           f.nSamplesPerSec <= 384000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Callbacks of silence behind the last audio before a close: the last audio has then left SDL and
// the sound server has had a period to play it.
constexpr std::uint32_t kTailCallbacks = 2;
// Only a bound: on an output that runs, the tail takes about kTailCallbacks periods.
constexpr auto kTailWait = std::chrono::milliseconds(500);
constexpr std::uint32_t kNoLevel = WaveOutStats::kUnmeasured;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Frames per callback: the largest power of two within a twentieth of a second, so that a 100 ms
// buffer spans about two callbacks at every rate (512 at 11025 Hz, 2048 at 44100 Hz).
Uint16 CallbackFrames(std::uint32_t rate)
{
    Uint16 frames = 256;
    while (frames < 8192 && frames * 2u <= rate / 20)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

}  // namespace

CSdlWaveOut::~CSdlWaveOut()
{
    Close();
}

bool CSdlWaveOut::Open(const WaveFormat& format, QObject* target)
{
    if (m_nDevice != 0) {
        m_strError = "the device is already open";
        return false;
    }
    if (!target || !IsPlayableFormat(format)) {
        m_strError = "unsupported output format";
        return false;
    }
    // The program has its own handling of SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_strError = SDL_GetError();
        const char* asked = SDL_getenv("SDL_AUDIODRIVER");
        m_strName = asked && *asked ? std::string("SDL's ") + asked + " driver" : "SDL's sound output (no driver started)";
        return false;
    }
    if (const char* driver = SDL_GetCurrentAudioDriver())
        m_strName = std::string("the default output of SDL's ") + driver + " driver";
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        m_strError = std::string("no event descriptor: ") + std::strerror(errno);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = CallbackFrames(format.nSamplesPerSec);
    want.callback = &CSdlWaveOut::AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts for the hardware if it must, and the stream is played in
    // exactly the format asked for or not at all.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        m_strError = SDL_GetError();
        ::close(wake);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (have.freq != want.freq || have.format != want.format || have.channels != want.channels) {
        SDL_CloseAudioDevice(device);
        ::close(wake);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_strError = "the device does not take the requested format";
        return false;
    }
    m_nDevice = device;
    m_nSilence = have.silence;
    m_nBytesPerFrame = format.nBlockAlign;
    m_nBytesPerSecond = format.nSamplesPerSec * format.nBlockAlign;
    m_nWritten = m_nTaken = m_nPlayedOut = 0;
    m_nReported = 0;
    m_nFrontTaken = 0;
    m_nWrittenBytes = m_nTakenBytes = 0;
    Publish(0, 0);
    m_bStreaming = m_bDry = false;
    m_bCut = false;
    m_nQuietCallbacks = kTailCallbacks;
    m_nFullest = 0;
    m_nEmptiestSinceWrite = kNoLevel;
    m_stats = {};
    m_pTarget = target;
    m_nWakeFd = wake;
    m_pNotifier = std::make_unique<QSocketNotifier>(wake, QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] { ReportPlayed(); });
    m_nId = NewWaveOutId();
    m_strError.clear();
    SDL_PauseAudioDevice(m_nDevice, 0);
    return true;
}

bool CSdlWaveOut::PrepareHeader(WaveHeader* header)
{
    if (m_nDevice == 0 || !header || !header->lpData)
        return false;
    header->dwFlags = (header->dwFlags | kWaveHeaderPrepared) & ~kWaveHeaderInQueue;
    header->lpNext = nullptr;
    return true;
}

bool CSdlWaveOut::UnprepareHeader(WaveHeader* header)
{
    if (!header || (header->dwFlags & kWaveHeaderInQueue))
        return false;
    header->dwFlags &= ~kWaveHeaderPrepared;
    return true;
}

bool CSdlWaveOut::Write(WaveHeader* header)
{
    if (m_nDevice == 0 || !header)
        return false;
    if (!(header->dwFlags & kWaveHeaderPrepared) || (header->dwFlags & kWaveHeaderInQueue))
        return false;
    const std::uint64_t written = m_nWritten.load(std::memory_order_relaxed);
    if (written - m_nReported >= kRingSlots)
        return false;
    header->dwFlags = (header->dwFlags | kWaveHeaderInQueue) & ~kWaveHeaderDone;
    m_ring[written % kRingSlots] = header;
    m_nWrittenBytes += header->dwBufferLength;
    // The output played silence before this one came: a refill came late.
    if (m_bDry.exchange(false))
        ++m_stats.nLateRefills;
    m_stats.nEmptiest = std::min(m_stats.nEmptiest, m_nEmptiestSinceWrite.exchange(kNoLevel));
    m_bStreaming = true;
    m_bCut = false;
    m_nWritten.store(written + 1, std::memory_order_release);
    return true;
}

void CSdlWaveOut::Pause()
{
    if (m_nDevice != 0)
        SDL_PauseAudioDevice(m_nDevice, 1);
}

void CSdlWaveOut::Restart()
{
    if (m_nDevice != 0)
        SDL_PauseAudioDevice(m_nDevice, 0);
}

void CSdlWaveOut::Reset()
{
    if (m_nDevice == 0)
        return;
    // SDL's lock of the device: no callback runs while the ring is emptied.
    SDL_LockAudioDevice(m_nDevice);
    const std::uint64_t written = m_nWritten.load(std::memory_order_relaxed);
    if (m_nTaken.load(std::memory_order_relaxed) < written)
        m_bCut = true;
    m_nTaken = written;
    m_nPlayedOut = written;
    m_nFrontTaken = 0;
    m_bStreaming = false;
    m_bDry = false;
    m_nEmptiestSinceWrite = kNoLevel;
    m_nTakenBytes = m_nWrittenBytes;
    Publish(m_nWrittenBytes, 0);
    SDL_UnlockAudioDevice(m_nDevice);
    // Played and unplayed alike, in the order of writing.
    ReportUpTo(written);
}

void CSdlWaveOut::Close()
{
    if (m_nDevice == 0)
        return;
    Reset();
    if (!m_bCut) {
        // The tail: callbacks of silence behind the last audio, waited for here, on the owner's side.
        const auto until = std::chrono::steady_clock::now() + kTailWait;
        while (SDL_GetAudioDeviceStatus(m_nDevice) == SDL_AUDIO_PLAYING && m_nQuietCallbacks.load() < kTailCallbacks &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Waits for the audio thread: no callback, and so no event, comes after this.
    SDL_CloseAudioDevice(m_nDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_pNotifier.reset();
    ::close(m_nWakeFd);
    m_nWakeFd = -1;
    m_nDevice = 0;
    m_nId = kNoWaveOut;
    m_pTarget = nullptr;
}

void SDLCALL CSdlWaveOut::AudioCallback(void* self, Uint8* stream, int len)
{
    static_cast<CSdlWaveOut*>(self)->Pull(stream, len > 0 ? static_cast<std::uint32_t>(len) : 0);
}

void CSdlWaveOut::Pull(Uint8* stream, std::uint32_t len)
{
    // What the last callback took in full has been passed on by SDL since: it is played.
    std::uint64_t taken = m_nTaken.load(std::memory_order_relaxed);
    Release(taken);

    const std::uint64_t written = m_nWritten.load(std::memory_order_acquire);
    const bool streaming = m_bStreaming.load(std::memory_order_relaxed);
    const auto queued = static_cast<std::uint32_t>(written - taken);
    if (streaming) {
        if (queued > m_nFullest.load(std::memory_order_relaxed))
            m_nFullest.store(queued, std::memory_order_relaxed);
        std::uint32_t emptiest = m_nEmptiestSinceWrite.load(std::memory_order_relaxed);
        while (queued < emptiest && !m_nEmptiestSinceWrite.compare_exchange_weak(emptiest, queued))
            ;
    }
    const std::uint64_t takenBefore = m_nTakenBytes;
    const std::uint32_t asked = len;
    while (len > 0 && taken < written) {
        const WaveHeader* front = m_ring[taken % kRingSlots];
        const std::uint32_t n = std::min(len, front->dwBufferLength - m_nFrontTaken);
        if (n > 0)
            std::memcpy(stream, front->lpData + m_nFrontTaken, n);
        stream += n;
        len -= n;
        m_nFrontTaken += n;
        m_nTakenBytes += n;
        if (m_nFrontTaken == front->dwBufferLength) {
            m_nFrontTaken = 0;
            ++taken;
        }
    }
    m_nTaken.store(taken, std::memory_order_release);
    if (len > 0) {
        std::memset(stream, m_nSilence, len);
        if (streaming) {
            // Dry in mid-stream: silence, counted when the refill comes; and the owner refills
            // what it is told is done, so it is told now.
            m_bDry.store(true, std::memory_order_relaxed);
            m_nEmptiestSinceWrite.store(0, std::memory_order_relaxed);
            Release(taken);
        }
    }
    if (len < asked)
        m_nQuietCallbacks.store(0, std::memory_order_relaxed);
    else if (m_nQuietCallbacks.load(std::memory_order_relaxed) < kTailCallbacks)
        m_nQuietCallbacks.fetch_add(1, std::memory_order_relaxed);
    Publish(takenBefore, static_cast<std::uint32_t>(m_nTakenBytes - takenBefore));
}

void CSdlWaveOut::Release(std::uint64_t played)
{
    if (played == m_nPlayedOut.load(std::memory_order_relaxed))
        return;
    m_nPlayedOut.store(played, std::memory_order_release);
    const std::uint64_t one = 1;
    // Non-blocking, and the count only adds up: nothing to do if it cannot be written.
    [[maybe_unused]] const ssize_t n = ::write(m_nWakeFd, &one, sizeof one);
}

void CSdlWaveOut::Publish(std::uint64_t start, std::uint32_t taken)
{
    const std::uint32_t sequence = m_nSequence.load(std::memory_order_relaxed);
    m_nSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_nLastStart.store(start, std::memory_order_relaxed);
    m_nLastTaken.store(taken, std::memory_order_relaxed);
    m_nLastCallbackNs.store(NowNs(), std::memory_order_relaxed);
    m_nSequence.store(sequence + 2, std::memory_order_release);
}

void CSdlWaveOut::ReportPlayed()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_nWakeFd, &count, sizeof count);
    ReportUpTo(m_nPlayedOut.load(std::memory_order_acquire));
}

void CSdlWaveOut::ReportUpTo(std::uint64_t end)
{
    // Each header is finished with before its event is posted: once flagged done, the owner may
    // free it as soon as it sees the flag.
    for (; m_nReported < end; ++m_nReported) {
        WaveHeader* header = m_ring[m_nReported % kRingSlots];
        header->lpNext = nullptr;
        header->dwFlags = (header->dwFlags | kWaveHeaderDone) & ~kWaveHeaderInQueue;
        QCoreApplication::postEvent(m_pTarget, new WaveOutDoneEvent(m_nId, header));
    }
}

std::uint64_t CSdlWaveOut::PlayedBytes() const
{
    std::uint64_t start = 0;
    std::uint32_t taken = 0;
    std::int64_t at = 0;
    for (;;) {
        const std::uint32_t before = m_nSequence.load(std::memory_order_acquire);
        start = m_nLastStart.load(std::memory_order_relaxed);
        taken = m_nLastTaken.load(std::memory_order_relaxed);
        at = m_nLastCallbackNs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && m_nSequence.load(std::memory_order_relaxed) == before)
            break;
    }
    if (taken == 0)
        return start;
    const std::int64_t us = (NowNs() - at) / 1000;
    const std::uint64_t byTime = us <= 0 ? 0 : static_cast<std::uint64_t>(us) * m_nBytesPerSecond / 1000000;
    const std::uint64_t part = std::min<std::uint64_t>(byTime, taken);
    return start + part / m_nBytesPerFrame * m_nBytesPerFrame;
}

bool CSdlWaveOut::IsLost()
{
    if (m_nDevice == 0 || SDL_GetAudioDeviceStatus(m_nDevice) != SDL_AUDIO_STOPPED)
        return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    m_strError = std::string("the sound device went away") + (driver ? std::string(" (") + driver + ")" : "");
    return true;
}

WaveOutStats CSdlWaveOut::Stats() const
{
    WaveOutStats stats = m_stats;
    stats.nFullest = m_nFullest.load(std::memory_order_relaxed);
    return stats;
}
