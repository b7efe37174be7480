// What the Impulse Tracker player keeps between ticks: a host channel per pattern channel (its
// note, volumes, pan and every effect's memory) and a virtual voice per voice of the pool (the
// note sounding there, its envelopes and fadeout). A channel drives one voice, its foreground;
// a new note may send the old one to the background, where it plays on by its new-note action
// while the channel goes on with the new one.
#pragma once

#include <cstdint>

#include "it2_tables.h"
#include "tracker_song.h"

namespace it2 {

inline constexpr std::int32_t kNoVoice = -1;
inline constexpr std::uint32_t kFullFade = 1024;

struct EnvelopeState {
    std::uint16_t tick = 0;
    bool on = false;     // the instrument's switch, or S77..S7C's
    bool ended = false;  // past its last node
};

struct VirtualVoice {
    bool active = false;
    bool background = false;  // no channel drives it any more
    std::uint16_t host = 0;   // the channel that started it
    const tracker::Instrument* instrument = nullptr;  // null in sample mode
    std::uint16_t sampleNumber = 0;  // 1-based
    std::uint8_t note = 0;           // the pattern's note, 1..120 (for duplicate checks)
    tracker::NewNoteAction action = tracker::NewNoteAction::kCut;

    // What the channel last gave it; a background voice plays on with these.
    std::uint64_t frequency = 0;  // Hz x 65536, before envelopes and the sample's vibrato
    std::int32_t volume = 0;      // 0..64 after tremolo and tremor
    std::int32_t channelVolume = 64;
    std::int32_t pan = 32;        // 0..64 after panbrello and the instrument's spread
    bool surround = false;
    std::uint8_t cutoff = 127;
    std::uint8_t resonance = 0;

    std::int32_t noteVolumeScale = 100;  // the instrument's random volume, percent
    std::int32_t panOffset = 0;          // pitch-pan separation and random pan

    EnvelopeState envelopes[3];  // volume, pan, pitch
    bool released = false;       // note off: sustain loops let go
    bool fading = false;
    std::uint32_t fade = kFullFade;
    std::uint32_t vibratoPosition = 0;  // the sample's vibrato
    std::uint32_t vibratoDepth = 0;     // grows by its rate, x256

    // Where the player reckons the sample's read has got to (points x 65536), to end a voice
    // whose sample has played out without a mixer to say so.
    std::uint64_t reckoned = 0;
    bool playedOut = false;  // the end came during the last tick: silent from this one
    std::uint32_t finalVolume = 0;  // 0..65536, as the pool has it: the quietest is taken first
};

struct ChannelState {
    // What the rows have set.
    std::uint8_t note = 0;        // last note, 1..120
    std::uint8_t instrument = 0;  // last instrument (sample in sample mode), 1-based
    std::int32_t voice = kNoVoice;
    std::int32_t volume = 64;
    std::int32_t channelVolume = 64;
    std::int32_t pan = 32;
    bool surround = false;
    bool muted = false;           // the header disabled it
    std::uint64_t frequency = 0;  // Hz x 65536
    std::uint64_t target = 0;     // tone portamento's
    bool portamentoActive = false;
    std::uint8_t cutoff = 127;
    std::uint8_t resonance = 0;
    std::uint8_t activeMacro = 0;  // SFx
    std::int8_t actionOverride = -1;  // S73..S76 for the note playing

    // Memories.
    std::uint8_t volumeSlide = 0;  // D, K, L
    std::uint8_t pitchSlide = 0;   // E, F (and G without compatible Gxx)
    std::uint8_t portamento = 0;   // G with compatible Gxx
    std::uint8_t columnSlide = 0;  // the volume column's a..d
    std::uint8_t vibratoSpeed = 0, vibratoDepth = 0;  // depth x4 for H (x1 for U)
    std::uint8_t tremoloSpeed = 0, tremoloDepth = 0;
    std::uint8_t panbrelloSpeed = 0, panbrelloDepth = 0;
    std::uint8_t tremor = 0, arpeggio = 0, channelSlide = 0, offset = 0, highOffset = 0;
    std::uint8_t panSlide = 0, retrigger = 0, lastS = 0, tempoSlide = 0, globalSlide = 0;
    Wave vibratoWave = Wave::kSine, tremoloWave = Wave::kSine, panbrelloWave = Wave::kSine;
    std::uint8_t vibratoPosition = 0, tremoloPosition = 0, panbrelloPosition = 0;
    std::int32_t panbrelloValue = 0;

    // Effects of the row playing.
    bool vibrato = false, tremolo = false, panbrello = false, tremorOn = false, arpeggioOn = false;
    bool retriggerOn = false;
    std::uint8_t tremorCount = 0;
    bool tremorSilent = true;  // the first tick of a tremor turns it to its heard part
    std::uint8_t retriggerCount = 0;
    std::int32_t noteCut = -1;    // SCx: the tick it cuts at
    std::int32_t noteDelay = -1;  // SDx: the tick the row's note comes at
    tracker::Cell delayed;

    // Per tick, worked out from the above.
    std::int32_t vibratoUnits = 0;
    std::int32_t arpeggioUnits = 0;
    std::int32_t tremoloDelta = 0;

    // SBx.
    std::uint16_t loopRow = 0;
    std::uint8_t loopCount = 0;
};

}  // namespace it2
