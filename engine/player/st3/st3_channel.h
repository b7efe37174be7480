// One pattern channel of Scream Tracker 3: what it plays, its effect of the row and the memories
// its effects keep between rows.
#pragma once

#include <cstdint>

#include "st3_tables.h"
#include "tracker_song.h"

namespace st3 {

struct Channel {
    // Where it plays: the voice its setting names (L1-L8, R1-R8 are 0-15, A1-A9 are 16-24).
    std::uint8_t setting = 0;
    bool enabled = false;
    bool adlib = false;

    // The note.
    const tracker::Sample* sample = nullptr; // what sounds (or sounded last)
    std::uint8_t instrument = 0; // 1-based, the last one named
    std::uint8_t note = 0;
    std::uint32_t c2speed = kStandardC2Speed;
    std::int32_t period = 0; // the slid period
    std::int32_t portaTarget = 0;
    std::int32_t volume = 0; // 0..64
    std::uint8_t pan = 128; // 0..255
    bool playing = false;
    bool cut = false; // ^^: silent until the next note
    std::uint8_t silentRows = 0; // rows begun at volume 0, for the file's zero-volume stop

    // This tick's output, after vibrato, arpeggio, tremolo and tremor.
    std::int32_t outPeriod = 0;
    std::int32_t outVolume = 0;
    bool trigger = false; // the sample starts this tick
    bool stop = false; // the voice stops this tick
    std::uint32_t startOffset = 0;
    // What it last wrote into its voice: a channel writes only what changed, so that of two
    // channels on one voice the one that changed something last is heard.
    std::int32_t writtenPeriod = -1;
    std::int32_t writtenVolume = -1;

    // The row's effect, its parameter after the memory is applied.
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    tracker::Cell delayed; // SDx: the cell waiting for its tick
    std::uint8_t delayTick = 0; // 0 = none
    std::uint8_t cutTick = 0; // SCx, 0 = none

    // Memories: one for most effects, as Scream Tracker keeps, and its own for tone porta and
    // for vibrato's speed and depth.
    std::uint8_t memory = 0;
    std::uint8_t portaSpeed = 0;
    std::uint8_t vibratoSpeed = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoPosition = 0;
    std::uint8_t tremoloPosition = 0;
    std::uint8_t vibratoWave = 0; // S3x/S4x's digit: the wave, and 4 = kept across notes
    std::uint8_t tremoloWave = 0;
    std::uint32_t randomState = 1;
    std::uint8_t tremorCount = 0;
    std::uint8_t retrigCount = 0; // ticks since the note or the last retrigger, up to 255
    bool tremorOff = false;
    bool glissando = false;
};

} // namespace st3
