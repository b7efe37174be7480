// A scripted waveform-output device for tests: it can refuse opens, limit the buffers it
// prepares and refuse chosen writes, keeps what was written, and hands buffers back (posting the
// same events as the real device) only when the test says so.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "wave_out.h"

// The script and record shared by the test and every device the factory makes. Made with
// std::make_shared, so that devices can keep it alive.
struct FakeWaveOutScript : std::enable_shared_from_this<FakeWaveOutScript> {
    // --- What the test sets
    std::uint32_t nOpensToRefuse = 0;          // the next this many opens fail
    std::uint32_t nMaxPrepared = 1000;         // prepares beyond this many at once fail
    std::set<std::uint32_t> refusedWrites;     // 1-based numbers of Write calls (counted over all opens) to refuse
    bool bLost = false;                        // the open device has gone away
    WaveOutStats stats;                        // what Stats() reports
    // How far the output has played into what was written since the open. Complete() moves it
    // past the buffers it hands back; a test may set it anywhere in between.
    std::uint64_t nPlayedBytes = 0;

    // --- What the devices record
    std::vector<std::string> calls;            // "open", "open-failed", "prepare", "write", ...
    std::uint32_t nOpenAttempts = 0;
    std::uint32_t nWriteCalls = 0;
    std::uint64_t nWrittenBytes = 0;           // accepted since the open
    std::vector<std::vector<std::uint8_t>> written;  // the bytes of every accepted write, in order
    std::deque<WaveHeader*> queue;             // accepted and not yet handed back
    std::uint32_t nPrepared = 0;
    bool bOpen = false;
    bool bPaused = false;
    WaveOutId nId = kNoWaveOut;                // of the device open now, or the last one
    QObject* pTarget = nullptr;
    WaveFormat format;

    // Hands back the first n queued buffers (fewer if fewer are queued) as the device would when
    // they have played: flagged done, one event each to the target. Returns how many.
    std::uint32_t Complete(std::uint32_t n);

    // Makes devices that follow this script.
    WaveOutFactory Factory();
    std::uint32_t Count(const std::string& call) const;
};

class CFakeWaveOut final : public IWaveOut {
public:
    explicit CFakeWaveOut(std::shared_ptr<FakeWaveOutScript> script) : m_script(std::move(script)) {}
    ~CFakeWaveOut() override;

    bool Open(const WaveFormat& format, QObject* target) override;
    WaveOutId Id() const override { return m_nId; }
    std::string LastError() const override;
    std::string Name() const override { return "the scripted device"; }

    bool PrepareHeader(WaveHeader* header) override;
    bool UnprepareHeader(WaveHeader* header) override;
    bool Write(WaveHeader* header) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    void Close() override;
    std::uint64_t PlayedBytes() const override { return m_nId ? m_script->nPlayedBytes : 0; }
    bool IsLost() override { return m_nId != kNoWaveOut && m_script->bLost; }
    WaveOutStats Stats() const override { return m_script->stats; }

private:
    std::shared_ptr<FakeWaveOutScript> m_script;
    WaveOutId m_nId = kNoWaveOut;
};
