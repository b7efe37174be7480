// The waveform-output device the player streams through: a queue of caller-owned buffers that
// play in the order written, each handed back once, as a posted Qt event, when it has played.
//
// Every operation is called from the thread that owns the message target (the UI thread). The
// device's own audio thread never calls into the program: it only posts WaveOutDoneEvent to the
// target given at open, and the target's event loop delivers it like any other event.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The PCM format a device is opened with: unsigned 8-bit or signed 16-bit little-endian, mono or
// stereo. A device plays exactly this format or refuses to open.
struct WaveFormat {
    std::uint16_t wFormatTag = 0;       // kWaveFormatPcm
    std::uint16_t nChannels = 0;        // 1 or 2
    std::uint32_t nSamplesPerSec = 0;   // frames per second
    std::uint32_t nAvgBytesPerSec = 0;  // nSamplesPerSec x nBlockAlign
    std::uint16_t nBlockAlign = 0;      // bytes per frame
    std::uint16_t wBitsPerSample = 0;   // 8 or 16
    std::uint16_t cbSize = 0;           // no extra format bytes for PCM
};
inline constexpr std::uint16_t kWaveFormatPcm = 1;

// One buffer as the device sees it. The memory behind lpData belongs to the caller and must stay
// valid from PrepareHeader to UnprepareHeader.
struct WaveHeader {
    std::uint8_t* lpData = nullptr;
    std::uint32_t dwBufferLength = 0;  // bytes to play from lpData, whole frames
    std::uint32_t dwFlags = 0;         // kWaveHeader* bits, kept by the device once prepared
    WaveHeader* lpNext = nullptr;      // the device's own link while the buffer is queued
};
inline constexpr std::uint32_t kWaveHeaderDone = 0x01;      // played, or handed back by a reset
inline constexpr std::uint32_t kWaveHeaderPrepared = 0x02;
inline constexpr std::uint32_t kWaveHeaderInQueue = 0x10;   // written and not yet handed back

// Identifies one open of one device. Ids are never reused within a process, so an event that
// names a device that has since closed can be told apart from the device open now.
using WaveOutId = std::uint64_t;
inline constexpr WaveOutId kNoWaveOut = 0;

// A fresh id for a successful open.
WaveOutId NewWaveOutId();

// Posted to the message target once per buffer that has played or that a reset handed back.
class WaveOutDoneEvent : public QEvent {
public:
    WaveOutDoneEvent(WaveOutId device, const WaveHeader* header)
        : QEvent(EventType()), m_nDevice(device), m_pHeader(header) {}

    // The registered custom event type; the same value for the whole process.
    static QEvent::Type EventType();

    WaveOutId Device() const { return m_nDevice; }
    // For identification only: by the time the event is handled the buffer may have been freed.
    const WaveHeader* Header() const { return m_pHeader; }

private:
    WaveOutId m_nDevice;
    const WaveHeader* m_pHeader;
};

// How a stream has fared on the device since it was opened.
struct WaveOutStats {
    static constexpr std::uint32_t kUnmeasured = ~0u;

    // Times the output asked for audio in mid-stream and nothing written was left, so that it
    // played silence or waited; counted once more audio came, so the end of a stream is not one.
    std::uint32_t nLateRefills = 0;
    // The most and the fewest buffers written and not yet played out that the output found when
    // it asked for audio, from the first write on; the emptiest counts only where more audio
    // followed (kUnmeasured until then), so that the end of a stream playing out is not counted.
    std::uint32_t nFullest = 0;
    std::uint32_t nEmptiest = kUnmeasured;
};

class IWaveOut {
public:
    virtual ~IWaveOut() = default;

    // Opens the default output in exactly this format and starts it playing (an empty queue plays
    // silence). target receives the WaveOutDoneEvents and must outlive the open. False when the
    // device is missing, busy or would need a different format; LastError() then says why.
    virtual bool Open(const WaveFormat& format, QObject* target) = 0;
    // Id of the current open; kNoWaveOut while closed.
    virtual WaveOutId Id() const = 0;
    virtual std::string LastError() const = 0;
    // The device as the user knows it, for messages ("the default output of SDL's pulseaudio
    // driver"); meaningful after an Open, failed or not.
    virtual std::string Name() const { return "the sound device"; }

    virtual bool PrepareHeader(WaveHeader* header) = 0;
    // Refused while the buffer is queued.
    virtual bool UnprepareHeader(WaveHeader* header) = 0;
    // Queues a prepared buffer behind those already written. False if refused; the buffer is then
    // not queued and no event will come for it.
    virtual bool Write(WaveHeader* header) = 0;

    // Holds playback (the queue stays) until Restart.
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Stops at once and hands every queued buffer back as done (each with its event).
    virtual void Reset() = 0;
    // Closes the device; Reset first if anything is queued. No event is posted after Close returns.
    virtual void Close() = 0;

    // How far the output has got into everything written since the open, in bytes, whole frames:
    // what it has taken, with the stretch it took last counted in as far as the time since then
    // says it has played. Never more than was written, never less than before. After a Reset it
    // stands at the end of what was written: what was handed back counts as gone by.
    virtual std::uint64_t PlayedBytes() const = 0;
    // True once the open device has gone away (unplugged, the sound server gone or its output
    // removed): nothing written is heard any more. LastError() then says what happened.
    virtual bool IsLost() = 0;
    virtual WaveOutStats Stats() const = 0;
};

// How the owner of a device gets a new one: the program uses the SDL device, tests a fake.
using WaveOutFactory = std::function<std::unique_ptr<IWaveOut>()>;
