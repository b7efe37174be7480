// What a tracker player sets for one voice of the mixer, and what the mixer keeps of it between
// blocks. A player writes the sound's controls (sample, position, frequency, volume, pan, filter)
// once per tick; the mixer walks the sample from there until the next tick. Every field is plain
// data, so that a copy of the pool is a snapshot of what the sound goes on from.
#pragma once

#include <array>
#include <cstdint>

#include "tracker_song.h"

namespace tracker {

// Positions and steps in sample points as 32.32 fixed point.
inline constexpr std::uint32_t kFractionBits = 32;

struct VoiceFilter {
    bool enabled = false;
    // A two-pole low-pass as y = a0 x + b0 y1 + b1 y2, coefficients in 1/2^24.
    std::int32_t a0 = 0;
    std::int32_t b0 = 0;
    std::int32_t b1 = 0;
};

struct Voice {
    // Controls, the player's.
    const Sample* sample = nullptr;  // null or !active: silent
    bool active = false;
    bool sustainHeld = true;         // the sample's sustain loop, if any, is in force
    std::uint64_t frequency = 0;     // Hz x 65536 at which the sample's points are stepped through
    std::uint32_t volume = 0;        // 0..kFullVolume, every factor of the player in
    std::uint16_t pan = 128;         // 0 left, 128 middle, 256 right
    bool surround = false;           // the right side inverted
    VoiceFilter filter;
    // The channel it sounds for, 0-based, numbered as the trace's columns number them (for S3M the
    // enabled channels in order): muting goes by it.
    std::uint16_t channel = 0;

    // Where the sample is read next; the mixer moves it, a player may set it (note start, offset).
    std::uint64_t position = 0;      // 32.32
    bool backwards = false;          // in a ping-pong loop, on its way back

    // The mixer's memory of the voice.
    std::int32_t gainLeft = 0;       // the gains reached so far, for ramps: 1/65536
    std::int32_t gainRight = 0;
    std::int32_t filterY1 = 0;
    std::int32_t filterY2 = 0;

    static constexpr std::uint32_t kFullVolume = 1u << 16;

    // Starts the sample from its first point (or `offset` points in).
    void Start(const Sample* s, std::uint32_t offset = 0)
    {
        sample = s;
        active = s != nullptr && s->length > 0;
        sustainHeld = true;
        position = std::uint64_t(offset) << kFractionBits;
        backwards = false;
        filterY1 = filterY2 = 0;
    }
    void Stop() { active = false; }
    bool Sounding() const { return active && sample != nullptr; }
};

// Every voice a song can sound on: 64 pattern channels and IT's background voices.
struct VoicePool {
    static constexpr std::uint32_t kVoices = 256;
    std::array<Voice, kVoices> voices{};
    std::uint32_t used = 0;  // voices [0, used) are mixed
    // Frames over which a change of gain is spread (FastTracker 2 ramps; 0 = at once).
    std::uint32_t rampFrames = 0;
};

}  // namespace tracker
