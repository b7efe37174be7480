#include "sdl_wave_out.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

bool IsPlayableFormat(const WaveFormat& f)
{
    return f.wFormatTag == kWaveFormatPcm && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec > 0 &&
           f.nSamplesPerSec <= 384000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Frames per callback: the largest power of two within a twentieth of a second, so that a 100 ms
// buffer spans about two callbacks at every rate (512 at 11025 Hz, 2048 at 44100 Hz).
// How long the audio thread waits for a refill when the queue runs dry in mid-stream. Generous:
// the owner answers the done events on its own thread, which a loaded machine may hold up for a
// good part of a second, and every step of the owner that does not refill (a reset, a pause, a
// close) ends the wait at once.
constexpr auto kRefillWait = std::chrono::milliseconds(2000);
// Callbacks of silence behind the last audio before a close: the last audio has then left SDL and
// the sound server has had a period to play it.
constexpr std::uint32_t kTailCallbacks = 2;
// Only a bound: on an output that runs, the tail takes about kTailCallbacks periods.
constexpr auto kTailWait = std::chrono::milliseconds(500);
constexpr std::uint32_t kNoLevel = WaveOutStats::kUnmeasured;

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
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (have.freq != want.freq || have.format != want.format || have.channels != want.channels) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_strError = "the device does not take the requested format";
        return false;
    }
    m_nDevice = device;
    m_nSilence = have.silence;
    m_nBytesPerFrame = format.nBlockAlign;
    m_nBytesPerSecond = format.nSamplesPerSec * format.nBlockAlign;
    m_nWrittenBytes = m_nTakenBytes = m_nLastStart = 0;
    m_nLastTaken = 0;
    m_nQueuedBuffers = 0;
    m_bDry = false;
    m_nEmptiestSinceWrite = kNoLevel;
    m_stats = {};
    m_bStreaming = m_bStarved = m_bCut = m_bHeld = false;
    m_nQuietCallbacks = kTailCallbacks;
    m_pTarget = target;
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
    if (!header)
        return false;
    std::lock_guard guard(m_lock);
    if (header->dwFlags & kWaveHeaderInQueue)
        return false;
    header->dwFlags &= ~kWaveHeaderPrepared;
    return true;
}

bool CSdlWaveOut::Write(WaveHeader* header)
{
    if (m_nDevice == 0 || !header)
        return false;
    std::lock_guard guard(m_lock);
    if (!(header->dwFlags & kWaveHeaderPrepared) || (header->dwFlags & kWaveHeaderInQueue))
        return false;
    header->dwFlags = (header->dwFlags | kWaveHeaderInQueue) & ~kWaveHeaderDone;
    Append(m_pQueueHead, m_pQueueTail, header);
    m_nWrittenBytes += header->dwBufferLength;
    ++m_nQueuedBuffers;
    // The output waited for this one, or played silence before it came: a refill came late.
    if (m_bDry)
        ++m_stats.nLateRefills;
    m_bDry = false;
    m_stats.nEmptiest = std::min(m_stats.nEmptiest, m_nEmptiestSinceWrite);
    m_nEmptiestSinceWrite = kNoLevel;
    m_bStreaming = true;
    m_bStarved = false;
    m_bCut = false;
    m_written.notify_all();
    return true;
}

void CSdlWaveOut::Pause()
{
    if (m_nDevice == 0)
        return;
    {
        // SDL holds the device while a callback runs: one waiting for a refill lets go first.
        std::lock_guard guard(m_lock);
        m_bHeld = true;
        m_written.notify_all();
    }
    SDL_PauseAudioDevice(m_nDevice, 1);
}

void CSdlWaveOut::Restart()
{
    if (m_nDevice == 0)
        return;
    {
        std::lock_guard guard(m_lock);
        m_bHeld = false;
    }
    SDL_PauseAudioDevice(m_nDevice, 0);
}

void CSdlWaveOut::Reset()
{
    if (m_nDevice == 0)
        return;
    std::lock_guard guard(m_lock);
    // Already played through first, so that the events keep the order of writing.
    if (m_pDoneHead) {
        m_pDoneTail->lpNext = m_pQueueHead;
        m_pQueueHead = m_pDoneHead;
    }
    m_pDoneHead = m_pDoneTail = nullptr;
    WaveHeader* all = m_pQueueHead;
    m_pQueueHead = m_pQueueTail = nullptr;
    if (all)
        m_bCut = true;
    m_nPlayed = 0;
    m_bStreaming = false;
    m_nQueuedBuffers = 0;
    m_bDry = false;
    m_nEmptiestSinceWrite = kNoLevel;
    m_nTakenBytes = m_nLastStart = m_nWrittenBytes;
    m_nLastTaken = 0;
    m_written.notify_all();
    ReportDone(all);
}

void CSdlWaveOut::Close()
{
    if (m_nDevice == 0)
        return;
    Reset();
    if (SDL_GetAudioDeviceStatus(m_nDevice) == SDL_AUDIO_PLAYING) {
        std::unique_lock guard(m_lock);
        if (!m_bCut)
            m_called.wait_for(guard, kTailWait, [this] { return m_nQuietCallbacks >= kTailCallbacks; });
    }
    // Waits for the audio thread: no callback, and so no event, comes after this.
    SDL_CloseAudioDevice(m_nDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    std::unique_lock guard(m_lock);
    WaveHeader* finished = m_pDoneHead;
    m_pDoneHead = m_pDoneTail = nullptr;
    ReportDone(finished);

    const std::uint64_t takenBefore = m_nTakenBytes;
    if (m_bStreaming) {
        m_stats.nFullest = std::max(m_stats.nFullest, m_nQueuedBuffers);
        m_nEmptiestSinceWrite = std::min(m_nEmptiestSinceWrite, m_nQueuedBuffers);
    }
    const std::uint32_t asked = len;
    for (;;) {
        Copy(stream, len);
        if (len == 0 || !m_bStreaming || m_bStarved || m_bHeld)
            break;
        m_bDry = true;
        m_nEmptiestSinceWrite = 0;
        // Dry in mid-stream: the owner refills what it has been told is done, so tell it now.
        finished = m_pDoneHead;
        m_pDoneHead = m_pDoneTail = nullptr;
        ReportDone(finished);
        if (!m_written.wait_for(guard, kRefillWait, [this] { return m_pQueueHead || !m_bStreaming || m_bHeld; }))
            m_bStarved = true;
    }
    if (len > 0)
        std::memset(stream, m_nSilence, len);
    if (len < asked)
        m_nQuietCallbacks = 0;
    else if (m_nQuietCallbacks < kTailCallbacks)
        ++m_nQuietCallbacks;
    CountCallback(takenBefore);
    m_called.notify_all();
}

void CSdlWaveOut::CountCallback(std::uint64_t takenBefore)
{
    m_nLastStart = takenBefore;
    m_nLastTaken = static_cast<std::uint32_t>(m_nTakenBytes - takenBefore);
    m_lastCallback = std::chrono::steady_clock::now();
}

std::uint64_t CSdlWaveOut::PlayedBytes() const
{
    std::lock_guard guard(m_lock);
    if (m_nLastTaken == 0)
        return m_nLastStart;
    const auto elapsed = std::chrono::steady_clock::now() - m_lastCallback;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    const std::uint64_t byTime = us <= 0 ? 0 : static_cast<std::uint64_t>(us) * m_nBytesPerSecond / 1000000;
    const std::uint64_t part = std::min<std::uint64_t>(byTime, m_nLastTaken);
    return m_nLastStart + part / m_nBytesPerFrame * m_nBytesPerFrame;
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
    std::lock_guard guard(m_lock);
    return m_stats;
}

void CSdlWaveOut::Copy(Uint8*& stream, std::uint32_t& len)
{
    while (len > 0 && m_pQueueHead) {
        WaveHeader* front = m_pQueueHead;
        const std::uint32_t left = front->dwBufferLength - m_nPlayed;
        const std::uint32_t n = std::min(len, left);
        if (n > 0)
            std::memcpy(stream, front->lpData + m_nPlayed, n);
        stream += n;
        len -= n;
        m_nPlayed += n;
        m_nTakenBytes += n;
        if (m_nPlayed == front->dwBufferLength) {
            --m_nQueuedBuffers;
            m_pQueueHead = front->lpNext;
            if (!m_pQueueHead)
                m_pQueueTail = nullptr;
            m_nPlayed = 0;
            Append(m_pDoneHead, m_pDoneTail, front);
        }
    }
}

void CSdlWaveOut::Append(WaveHeader*& head, WaveHeader*& tail, WaveHeader* header)
{
    header->lpNext = nullptr;
    if (tail)
        tail->lpNext = header;
    else
        head = header;
    tail = header;
}

void CSdlWaveOut::ReportDone(WaveHeader* list)
{
    // Each header is finished with before its event is posted: once flagged done, the owner may
    // free it as soon as it sees the flag.
    while (list) {
        WaveHeader* next = list->lpNext;
        list->lpNext = nullptr;
        list->dwFlags = (list->dwFlags | kWaveHeaderDone) & ~kWaveHeaderInQueue;
        QCoreApplication::postEvent(m_pTarget, new WaveOutDoneEvent(m_nId, list));
        list = next;
    }
}
