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
// fill every refill's latency with silence. At the real end of a stream the wait runs out once,
// and the device plays silence from then on without waiting until something is written again.
//
// Closing after a stream has played out to its end first lets the output take a little silence
// behind the last buffer, so that a sound server's own buffering does not swallow the end of the
// stream. A reset that hands back unplayed buffers (a stop) closes at once.
#pragma once

#include <SDL.h>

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

private:
    static void SDLCALL AudioCallback(void* self, Uint8* stream, int len);
    void Pull(Uint8* stream, std::uint32_t len);
    // These with m_lock held. Copy moves queued bytes to the stream, as many as there are.
    void Copy(Uint8*& stream, std::uint32_t& len);
    void Append(WaveHeader*& head, WaveHeader*& tail, WaveHeader* header);
    void ReportDone(WaveHeader* list);

    SDL_AudioDeviceID m_nDevice = 0;
    WaveOutId m_nId = kNoWaveOut;
    QObject* m_pTarget = nullptr;
    std::string m_strError;
    std::string m_strName = "SDL's default output";

    std::mutex m_lock;
    std::condition_variable m_written;  // a Write or a Reset happened
    bool m_bStreaming = false;          // written to since the last reset
    bool m_bStarved = false;            // waited in vain since the last write
    bool m_bCut = false;                // the last reset handed back unplayed buffers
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
};
