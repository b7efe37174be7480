// A song of the PC trackers' formats (S3M, XM, IT) as its file holds it: orders, patterns,
// samples, instruments and the tracker's flags. Nothing here changes while the song plays; each
// tracker's player reads it by its own rules. Cells keep the file's own effect numbers and
// volume-column bytes: what they mean is the player's business.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tracker {

enum class Format : std::uint8_t { kS3m, kXm, kIt };

// Notes, the same for every format: 0 none, 1..120 C-0..B-9 (octave x 12 + semitone + 1).
inline constexpr std::uint8_t kNoNote = 0;
inline constexpr std::uint8_t kLastNote = 120;
inline constexpr std::uint8_t kNoteFade = 253;  // IT's "~~~"
inline constexpr std::uint8_t kNoteCut = 254;   // S3M's "^^", IT's "^^^"
inline constexpr std::uint8_t kNoteOff = 255;   // XM's key-off (note 97), IT's "==="

inline constexpr bool IsPlayableNote(std::uint8_t note)
{
    return note != kNoNote && note <= kLastNote;
}

struct Cell {
    std::uint8_t note = kNoNote;
    std::uint8_t instrument = 0;  // 1-based; 0 = none
    std::uint8_t volume = 0;      // the volume column's byte as the format codes it
    bool hasVolume = false;       // S3M and IT cells may leave the column out; XM's 0 means none
    std::uint8_t effect = 0;      // the format's own number: S3M and IT 1..26 = A..Z, XM 0..35
    std::uint8_t param = 0;

    bool operator==(const Cell&) const = default;
};

struct Pattern {
    std::uint16_t rows = 64;
    std::vector<Cell> cells;  // rows x the song's channels, row by row

    const Cell& At(std::uint32_t row, std::uint32_t channel, std::uint32_t channels) const
    {
        return cells[std::size_t(row) * channels + channel];
    }
};

enum class LoopKind : std::uint8_t { kNone, kForward, kPingPong };

// Loop points in sample points; end exclusive.
struct Loop {
    LoopKind kind = LoopKind::kNone;
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool Active() const { return kind != LoopKind::kNone && end > start; }
};

// AdLib instruments (S3M type 2): the OPL2 registers as the file lists them.
struct AdlibPatch {
    std::array<std::uint8_t, 12> registers{};  // modulator/carrier characteristics, levels,
                                               // attack/decay, sustain/release, waves, feedback
};

struct Sample {
    std::string name;
    std::string fileName;  // the DOS file name S3M and IT keep beside the name
    // Points as 16-bit values (8-bit samples scaled by 256), then kGuardPoints copies of the
    // last one, so that a read a few points past the end stays inside the block.
    std::vector<std::int16_t> data;
    std::uint32_t length = 0;  // points, without the guard
    bool sixteenBit = false;   // as the file stored it
    bool stereo = false;       // the file held two channels; `data` is their left one
    Loop loop;
    Loop sustain;              // IT: played while the note is held
    std::uint32_t c5Speed = 8363;  // Hz of the note the format calls its middle: S3M's C2SPD, IT's C-5 speed
    std::int8_t relativeNote = 0;  // XM
    std::int8_t finetune = 0;      // XM: -128..127, in 1/128 semitone
    std::uint8_t volume = 64;      // default volume, 0..64
    std::uint8_t globalVolume = 64;  // IT, 0..64
    bool hasPan = false;
    std::uint8_t pan = 128;          // 0..255 when hasPan (XM always; IT when its flag says)
    std::uint8_t vibratoType = 0;    // IT sample vibrato / XM auto-vibrato
    std::uint8_t vibratoSweep = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoRate = 0;
    bool adlib = false;
    AdlibPatch patch;

    static constexpr std::uint32_t kGuardPoints = 8;
    bool Empty() const { return length == 0 && !adlib; }
};

struct EnvelopePoint {
    std::uint16_t tick = 0;
    std::int8_t value = 0;  // volume 0..64; panning and pitch -32..32
};

struct Envelope {
    std::vector<EnvelopePoint> points;
    bool enabled = false;
    bool loop = false;
    bool sustain = false;
    bool filter = false;  // IT: the pitch envelope drives the filter instead
    std::uint8_t loopStart = 0;
    std::uint8_t loopEnd = 0;
    std::uint8_t sustainStart = 0;
    std::uint8_t sustainEnd = 0;
};

enum class NewNoteAction : std::uint8_t { kCut, kContinue, kNoteOff, kFade };
enum class DuplicateCheck : std::uint8_t { kOff, kNote, kSample, kInstrument };
enum class DuplicateAction : std::uint8_t { kCut, kNoteOff, kFade };

struct Instrument {
    std::string name;
    std::string fileName;
    // Per note (index 0 = C-0): the 1-based sample it plays (0 = none) and the note it plays as.
    std::array<std::uint8_t, kLastNote> noteSample{};
    std::array<std::uint8_t, kLastNote> noteMap{};
    Envelope volumeEnvelope;
    Envelope panEnvelope;
    Envelope pitchEnvelope;
    std::uint16_t fadeout = 0;  // the format's own units
    NewNoteAction newNoteAction = NewNoteAction::kCut;
    DuplicateCheck duplicateCheck = DuplicateCheck::kOff;
    DuplicateAction duplicateAction = DuplicateAction::kCut;
    std::uint8_t globalVolume = 128;  // IT, 0..128
    bool hasPan = false;
    std::uint8_t pan = 32;            // IT, 0..64 when hasPan
    std::int8_t pitchPanSeparation = 0;
    std::uint8_t pitchPanCenter = 60;
    std::uint8_t randomVolume = 0;    // percent
    std::uint8_t randomPan = 0;
    bool hasCutoff = false;
    std::uint8_t cutoff = 127;
    bool hasResonance = false;
    std::uint8_t resonance = 0;
    std::uint8_t vibratoType = 0;     // XM's auto-vibrato
    std::uint8_t vibratoSweep = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoRate = 0;
};

struct ChannelSetting {
    bool enabled = true;
    bool surround = false;
    std::uint8_t pan = 128;     // 0 left .. 255 right
    std::uint8_t volume = 64;   // IT's channel volume, 0..64
    std::uint8_t raw = 0;       // S3M: the channel setting byte (L1..L8, R1..R8, A1..A9)
};

// The format's flags, as named bits.
enum SongFlag : std::uint32_t {
    kFlagStereo = 1u << 0,
    kFlagLinearSlides = 1u << 1,    // XM's linear frequency table, IT's linear slides
    kFlagInstruments = 1u << 2,     // IT: instrument mode
    kFlagOldEffects = 1u << 3,      // IT
    kFlagCompatibleGxx = 1u << 4,   // IT
    kFlagFastVolumeSlides = 1u << 5,  // S3M: volume slides on the first tick too (ST3.00's rule)
    kFlagAmigaLimits = 1u << 6,     // S3M: periods kept inside the Amiga's notes
    kFlagMidiPitch = 1u << 7,       // IT: use the MIDI pitch controller
    kFlagEmbeddedMidi = 1u << 8,    // IT: the file carries its MIDI configuration
    kFlagDefaultPanning = 1u << 9,  // S3M: the file holds channel pannings
    kFlagSignedSamples = 1u << 10,  // S3M: samples stored signed (format version 1)
    kFlagZeroVolumeStop = 1u << 11,  // S3M: a note held at volume 0 for over two rows is stopped
};

struct Song {
    Format format = Format::kS3m;
    std::string title;
    std::string tracker;         // which tracker saved the file, in words ("Scream Tracker 3.21")
    std::uint16_t trackerVersion = 0;  // the file's own number for it
    std::string message;         // IT's song message, lines separated by '\n'
    std::uint32_t flags = 0;     // SongFlag bits
    std::uint32_t channels = 0;  // pattern channels (the width of every pattern)
    std::vector<ChannelSetting> channelSettings;  // one per pattern channel
    // The order list as stored: S3M and IT mark skips with 254 and the end with 255.
    std::vector<std::uint16_t> orders;
    std::uint16_t restart = 0;   // XM's restart position
    std::vector<Pattern> patterns;
    std::vector<Sample> samples;
    std::vector<Instrument> instruments;
    std::uint8_t initialSpeed = 6;
    std::uint8_t initialTempo = 125;
    std::uint8_t globalVolume = 64;  // S3M 0..64, XM none (64), IT 0..128
    std::uint8_t mixVolume = 48;     // S3M's master volume, IT's mix volume
    std::uint8_t panSeparation = 128;  // IT
    // IT: the MIDI macros the file carries, as text ("F0F000z"): the 16 parametered ones (SF0..SFF)
    // then the 128 fixed ones (Z80..ZFF). Empty when the file has none: the tracker's defaults.
    std::vector<std::string> midiMacros;

    bool Has(SongFlag flag) const { return (flags & flag) != 0; }
};

inline constexpr std::uint16_t kOrderSkip = 254;
inline constexpr std::uint16_t kOrderEnd = 255;

}  // namespace tracker
