// The waveform-output device over SDL2's audio subsystem (audio only, no video): SDL's default
// output device, driver chosen by SDL's own rules (SDL_AUDIODRIVER is honoured).
//
// SDL's audio thread pulls the queued buffers through a callback that never waits, locks or
// allocates. The buffers written go into a ring that the owner's thread alone fills and the
// callback alone empties, each side moving its own atomic count. The callback copies from the
// ring; a buffer it has taken in full is handed back at its next call, when SDL has passed that
// call's audio on to the output, by moving the count of buffers played and waking the owner's
// thread through one event descriptor. That thread, watching the descriptor with a socket
// notifier, flags the buffers done and posts their WaveOutDoneEvents: nothing is allocated on
// the audio thread.
//
// When the ring runs dry in the middle of a stream the callback plays silence and counts the
// underrun (a late refill, once the refill comes); it never waits for the owner. An output that
// is not paced by hardware (SDL's disk driver unpaced) therefore plays silence wherever the
// owner is slower than it.
//
// How far the output has played is counted in the callback: the bytes taken before the last
// callback, and of those it took the part that the time since then covers, published together
// so that the owner reads them as one. SDL tells no more of a device's own latency.
//
// A device that fails while open (unplugged, the sound server gone) goes on calling the callback
// into the void; SDL marks it stopped, and IsLost() reports that.
//
// Closing after a stream has played out to its end first lets the output take a little silence
// behind the last buffer, so that a sound server's own buffering does not swallow the end of the
// stream. A reset that hands back unplayed buffers (a stop) closes at once. A reset holds SDL's
// own lock of the device, so that the callback is not running while the ring is emptied.
#pragma once

#include <SDL.h>

#include <QSocketNotifier>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "wave_out.h"

class CSdlWaveOut final : public IWaveOut {
public:
    CSdlWaveOut() = default;
    CSdlWaveOut(const CSdlWaveOut&) = delete;
    CSdlWaveOut& operator=(const CSdlWaveOut&) = delete;
    ~CSdlWaveOut() override;

    bool Open(const WaveFormat& format, QObject* target) override;
    WaveOutId Id() const override { return m_nId; }
    std::string LastError() const override { return m_strError; }
    std::string Name() const override { return m_strName; }

    bool PrepareHeader(WaveHeader* header) override;
    bool UnprepareHeader(WaveHeader* header) override;
    bool Write(WaveHeader* header) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    void Close() override;
    std::uint64_t PlayedBytes() const override;
    bool IsLost() override;
    WaveOutStats Stats() const override;

private:
    static constexpr std::uint32_t kRingSlots = 64;  // a power of two, well above the owner's 16 buffers

    static void SDLCALL AudioCallback(void* self, Uint8* stream, int len);
    // The audio thread's side.
    void Pull(Uint8* stream, std::uint32_t len);
    void Release(std::uint64_t played);
    void Publish(std::uint64_t start, std::uint32_t taken);
    // The owner's side: posts the events of the buffers the callback has handed back.
    void ReportPlayed();
    void ReportUpTo(std::uint64_t end);

    SDL_AudioDeviceID m_nDevice = 0;
    WaveOutId m_nId = kNoWaveOut;
    QObject* m_pTarget = nullptr;
    std::string m_strError;
    std::string m_strName = "SDL's default output";
    std::uint32_t m_nBytesPerFrame = 1;
    std::uint32_t m_nBytesPerSecond = 1;
    std::uint8_t m_nSilence = 0;

    // The wake-up: an event descriptor the callback writes to and the owner's notifier watches.
    int m_nWakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;

    // The ring: slot i % kRingSlots holds the i-th buffer written since the open. Buffers
    // m_nReported..m_nPlayedOut are played and not yet handed back, m_nPlayedOut..m_nTaken taken
    // in full and waiting for the next callback, m_nTaken..m_nWritten queued.
    WaveHeader* m_ring[kRingSlots] = {};
    std::atomic<std::uint64_t> m_nWritten{0};    // the owner's
    std::atomic<std::uint64_t> m_nTaken{0};      // the callback's
    std::atomic<std::uint64_t> m_nPlayedOut{0};  // the callback's
    std::uint64_t m_nReported = 0;               // the owner's
    std::uint32_t m_nFrontTaken = 0;             // the callback's: bytes of the first queued buffer out

    std::atomic<bool> m_bStreaming{false};      // written to since the last reset
    std::atomic<bool> m_bDry{false};            // ran dry in mid-stream, no write since
    bool m_bCut = false;                        // the last reset handed back unplayed buffers
    std::atomic<std::uint32_t> m_nQuietCallbacks{0};  // callbacks since the last one that played audio

    // How far the output has got: bytes written (the owner's) and taken (the callback's) since the
    // open; of the last callback, where its audio began, how much it took and when it returned,
    // published under a sequence count that is odd while they change.
    std::uint64_t m_nWrittenBytes = 0;
    std::uint64_t m_nTakenBytes = 0;
    std::atomic<std::uint32_t> m_nSequence{0};
    std::atomic<std::uint64_t> m_nLastStart{0};
    std::atomic<std::uint32_t> m_nLastTaken{0};
    std::atomic<std::int64_t> m_nLastCallbackNs{0};

    // The stats: the fullest queue the callback found, the emptiest since the last write (folded
    // into the stats by the next write), and the owner's count of late refills.
    std::atomic<std::uint32_t> m_nFullest{0};
    std::atomic<std::uint32_t> m_nEmptiestSinceWrite{WaveOutStats::kUnmeasured};
    WaveOutStats m_stats;
};
