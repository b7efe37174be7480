// One pattern channel of FastTracker 2's replayer: the note, instrument and sample it plays,
// its pitch and volume as the effects leave them, each effect's memory, and the state of its
// envelopes, fadeout and auto-vibrato. Plain data, so that a copy of the player is a snapshot.
#pragma once

#include <cstdint>

#include "tracker_song.h"

namespace ft2 {

// One envelope's walk: the tick counter, the point it heads for, and its value as 8.8 fixed
// point with the step added each tick between points.
struct EnvelopeWalk {
    std::uint16_t counter = 0;
    std::uint8_t point = 0;
    std::int32_t value = 0;
    std::int32_t step = 0;
};

struct Channel {
    // What plays.
    std::uint8_t instrumentNumber = 0; // the last one a cell named, 1-based
    const tracker::Instrument* instrument = nullptr; // null: the empty instrument
    const tracker::Sample* sample = nullptr; // null: none
    std::uint32_t sampleNumber = 0; // 1-based across the song, 0 none
    std::uint8_t note = 0; // the last note played, 1..96
    std::int8_t relativeNote = 0;
    std::int8_t finetune = 0;
    std::uint8_t sampleVolume = 0; // the sample's own volume and panning, which an
    std::uint8_t samplePan = 128; // instrument without a note goes back to

    // The cell of the row being played.
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    std::uint8_t volumeColumn = 0;
    std::uint8_t cellNote = 0; // as the model codes it, for a delayed note
    std::uint8_t cellInstrument = 0;

    // Pitch, as FastTracker 2's periods: the slid one, the one heard after vibrato and
    // arpeggio, a tone portamento's goal.
    std::uint16_t realPeriod = 0;
    std::uint16_t outPeriod = 0;
    std::uint16_t finalPeriod = 0; // with auto-vibrato
    std::uint16_t wantPeriod = 0;
    std::uint16_t portaSpeed = 0;
    enum class Porta : std::uint8_t { kNone, kDown, kUp } portaDirection = Porta::kNone;
    std::uint8_t portaUpSpeed = 0;
    std::uint8_t portaDownSpeed = 0;
    std::uint8_t finePortaUpSpeed = 0;
    std::uint8_t finePortaDownSpeed = 0;
    std::uint8_t extraFineUpSpeed = 0;
    std::uint8_t extraFineDownSpeed = 0;
    bool glissando = false;

    // Volume 0..64 (slid and heard after tremolo and tremor), panning 0..255.
    std::int32_t realVolume = 0;
    std::int32_t outVolume = 0;
    std::int32_t outPan = 128;
    std::uint8_t volumeSlideSpeed = 0;
    std::uint8_t fineVolumeUpSpeed = 0;
    std::uint8_t fineVolumeDownSpeed = 0;
    std::uint8_t panSlideSpeed = 0;
    std::uint8_t globalVolumeSlideSpeed = 0;

    // Vibrato and tremolo: waveforms in the low and high nibbles (bit 2 of each: keep the phase
    // on a new note).
    std::uint8_t waveControl = 0;
    std::uint8_t vibratoPosition = 0;
    std::uint8_t vibratoSpeed = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t tremoloPosition = 0;
    std::uint8_t tremoloSpeed = 0;
    std::uint8_t tremoloDepth = 0;

    std::uint8_t retrigSpeed = 0;
    std::uint8_t retrigVolume = 0;
    std::uint8_t retrigCount = 0;
    std::uint8_t tremorParam = 0;
    std::uint8_t tremorPosition = 0; // bit 7: on; the rest: ticks left in the phase

    std::uint8_t offsetMemory = 0;
    std::uint32_t startOffset = 0; // points into the sample at the next start

    std::uint8_t loopRow = 0;
    std::uint8_t loopCount = 0;

    // Envelopes and fadeout; `keyHeld` until a key-off.
    bool keyHeld = true;
    EnvelopeWalk volumeEnvelope;
    EnvelopeWalk panEnvelope;
    std::uint16_t fadeoutSpeed = 0;
    std::int32_t fadeoutLevel = 32768;

    // Auto-vibrato: phase, depth reached (8.8) and its growth per tick.
    std::uint8_t autoVibratoPosition = 0;
    std::uint16_t autoVibratoDepth = 0;
    std::uint16_t autoVibratoSweep = 0;

    // The tick's outcome for the voice.
    bool startVoice = false; // the sample starts over at `startOffset`
    std::uint32_t finalVolume = 0; // 0..2^16
    std::uint16_t finalPan = 128; // 0..255
    std::uint32_t traceVolume = 0; // 0..1024
};

}  // namespace ft2
