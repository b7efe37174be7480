// The waveform-output device over SDL2's audio subsystem (audio only, no video): SDL's default
// output device, driver chosen by SDL's own rules (SDL_AUDIODRIVER is honoured).
//
// SDL's audio thread pulls the queued buffers through a callback. The only lock is between that
// callback and the queue; the callback posts one WaveOutDoneEvent per buffer and touches nothing
// else of the program.
//
// When the queue runs dry in the middle of a stream, the callback waits a moment for the owner's
// next buffer before it plays silence. A sound card would have played the gap either way; an
// output that is not paced by hardware (SDL's disk driver unpaced, for instance) would otherwise
// fill every refill's latency with silence. A reset, a pause or a close ends the wait at once; at
// the real end of a stream it runs out once, and the device plays silence from then on without
// waiting until something is written again.
//
// How far the output has played is counted in the callback: the bytes taken before the last
// callback, and of those it took the part that the time since then covers. SDL tells no more of a
// device's own latency.
//
// A device that fails while open (unplugged, the sound server gone) goes on calling the callback
// into the void; SDL marks it stopped, and IsLost() reports that.
//
// Closing after a stream has played out to its end first lets the output take a little silence
// behind the last buffer, so that a sound server's own buffering does not swallow the end of the
// stream. A reset that hands back unplayed buffers (a stop) closes at once.
#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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
    static void SDLCALL AudioCallback(void* self, Uint8* stream, int len);
    void Pull(Uint8* stream, std::uint32_t len);
    // These with m_lock held. Copy moves queued bytes to the stream, as many as there are.
    void Copy(Uint8*& stream, std::uint32_t& len);
    void Append(WaveHeader*& head, WaveHeader*& tail, WaveHeader* header);
    void ReportDone(WaveHeader* list);
    void CountCallback(std::uint64_t takenBefore);

    SDL_AudioDeviceID m_nDevice = 0;
    WaveOutId m_nId = kNoWaveOut;
    QObject* m_pTarget = nullptr;
    std::string m_strError;
    std::string m_strName = "SDL's default output";
    std::uint32_t m_nBytesPerFrame = 1;
    std::uint32_t m_nBytesPerSecond = 1;

    mutable std::mutex m_lock;
    std::condition_variable m_written;  // a Write or a Reset happened
    bool m_bStreaming = false;          // written to since the last reset
    bool m_bStarved = false;            // waited in vain since the last write
    bool m_bCut = false;                // the last reset handed back unplayed buffers
    bool m_bHeld = false;               // paused by the owner, until Restart
    std::condition_variable m_called;   // a callback has finished
    std::uint32_t m_nQuietCallbacks = 0;  // callbacks since the last one that played audio
    std::uint8_t m_nSilence = 0;
    // Written and not yet played through, in order; m_nPlayed bytes of the first one are out.
    WaveHeader* m_pQueueHead = nullptr;
    WaveHeader* m_pQueueTail = nullptr;
    std::uint32_t m_nPlayed = 0;
    // Taken in full by the last callback. They are reported at the next one, when SDL has passed
    // that callback's audio on to the output, so that closing after the last report loses nothing.
    WaveHeader* m_pDoneHead = nullptr;
    WaveHeader* m_pDoneTail = nullptr;

    // How far the output has got: bytes written and bytes taken since the open; of the last
    // callback, where its audio began in the stream, how much it took and when it returned.
    std::uint64_t m_nWrittenBytes = 0;
    std::uint64_t m_nTakenBytes = 0;
    std::uint64_t m_nLastStart = 0;
    std::uint32_t m_nLastTaken = 0;
    std::chrono::steady_clock::time_point m_lastCallback;
    // Buffers written and not yet taken in full, and what the stats make of them.
    std::uint32_t m_nQueuedBuffers = 0;
    bool m_bDry = false;                     // ran dry in mid-stream, no write since
    std::uint32_t m_nEmptiestSinceWrite = 0;  // counted into the stats when a write follows
    WaveOutStats m_stats;
};
