// What a loaded module, its position operations and its mixer promise, stated for the fuzz
// target: each check traps on a breach, so that a wrong result counts as a crash.
#pragma once

#include <cstdint>
#include <vector>

#include "module_file.h"
#include "tick_observer.h"

namespace promises {

// Stops the process with the promise that broke.
void Require(bool ok, const char* what);

// Longest one pass can take: 128 orders of 64 rows, 31 ticks a row at 78 ms a tick. A
// ProTracker pass may play rows again in its loops, up to 65536 rows of 16 repeats each.
constexpr std::uint64_t kMaxDurationMs = 128u * 64u * 31u * 78u;
constexpr std::uint64_t kMaxProTrackerDurationMs = 65536ull * 16 * 31 * 2500 / 32;
// A tracker song's walk stops after 2^23 ticks, each 2.5 s / tempo at the slowest tempo of 1.
constexpr std::uint64_t kMaxTrackerDurationMs = (std::uint64_t(1) << 23) * 2500;

// Whether a looping song may still end: only in ProTracker mode, which ends it too when its
// first row cannot be played (F00 there, or an order naming a pattern the file lacks); this
// leaves that to the mode and holds a classic song to never ending.
bool LoopingSongMayEnd(const CModuleFile& m);

// What every usable module keeps: its channels, samples, names, order list and length.
void CheckLoaded(const CModuleFile& m);

// After any call: every sounding voice reads inside its own sample, volumes in range.
void CheckVoices(const CModuleFile& m);

// Levels: each within 0..32768, none for a channel the song lacks; with metering off none at
// all, and none in the last buffer for a channel muted while it was rendered.
void CheckLevels(const CModuleFile& m, bool metering, std::uint32_t mutedDuringLastRender);

// Renders into a buffer with guard bytes behind it and holds the result to the size, the
// channels to CheckVoices and the sound to what the options promise of it (no separation:
// both sides the same).
std::uint32_t RenderChecked(CModuleFile& m, std::vector<std::uint8_t>& buf, std::uint32_t size,
                            ITickObserver* observer = nullptr);

// Everything the sound goes on from: where the song stands, its timing, and every channel's
// voice and chip state. Two modules in the same picture render the same frames next.
struct Picture {
    std::uint32_t speed, tempo, ticksLeft, tickFrames, pattern, order, nextOrder, row, passes, rowTick;
    bool led;
    struct Channel {
        std::uint32_t pos, step, end, loopStart, loopEnd;
        std::int32_t sample;  // which sample's data the voice reads, 0 = none, -1 = not a slot's
        std::int32_t lastOut, mixVolume;
        std::uint32_t period, volume, chipSample;
        bool operator==(const Channel&) const = default;
    };
    std::uint32_t channels;
    Channel channel[32];

    bool operator==(const Picture& other) const;
};
Picture PictureOf(const CModuleFile& m);

// Sees every tick while rendering: holds the offsets to the buffer, the chip state to its
// ranges, and folds where each tick fell and what it played into a hash that two renderings of
// the same song can compare.
class TickLog : public ITickObserver {
public:
    // Before each Render: the frames already rendered and those the call may render.
    void Expect(std::uint64_t framesBefore, std::uint32_t frames);
    void OnTick(const CModuleFile& m, std::uint32_t frameOffset) override;
    std::uint64_t Hash() const { return m_hash; }
    std::uint64_t Ticks() const { return m_ticks; }

private:
    std::uint64_t m_base = 0;
    std::uint32_t m_limit = 0;
    std::int64_t m_last = -1;
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
    std::uint64_t m_ticks = 0;
};

}  // namespace promises
