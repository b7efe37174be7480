// The facts of FastTracker 2's XM file, as its format description and the files it saved give
// them: where the header's fields sit, how a pattern cell is packed, the instrument and sample
// headers and their flag bits. The loader and the test builder both read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xmformat {

inline constexpr char kSignature[] = "Extended Module: "; // 17 bytes at 0
inline constexpr std::size_t kSignatureLength = 17;
inline constexpr std::size_t kTitleOffset = 17;
inline constexpr std::size_t kTitleLength = 20;
inline constexpr std::size_t kMarkerOffset = 37; // 0x1A after the title
inline constexpr std::uint8_t kMarker = 0x1A;
inline constexpr std::size_t kTrackerOffset = 38;
inline constexpr std::size_t kTrackerLength = 20;
inline constexpr std::size_t kVersionOffset = 58;
// The header's size counts from here: patterns (or, before version 1.04, instruments) follow at
// kHeaderSizeOffset + header size.
inline constexpr std::size_t kHeaderSizeOffset = 60;
inline constexpr std::size_t kFixedHeaderEnd = 80; // song length .. BPM, then the order table
inline constexpr std::size_t kOrderTableLength = 256;

inline constexpr std::uint16_t kOldestVersion = 0x0102;
inline constexpr std::uint16_t kNewestVersion = 0x0104;
// Before 1.04 the instruments come before the patterns and their sample data after them; in
// 1.02 a pattern's row count is one byte less one.
inline constexpr std::uint16_t kPatternsFirstVersion = 0x0104;
inline constexpr std::uint16_t kWordRowsVersion = 0x0103;

inline constexpr std::uint16_t kMaxChannels = 32;
inline constexpr std::uint16_t kMaxPatterns = 256;
inline constexpr std::uint16_t kMaxInstruments = 128;
inline constexpr std::uint16_t kMaxSamplesPerInstrument = 16;
inline constexpr std::uint16_t kMaxRows = 256;
inline constexpr std::uint16_t kDefaultRows = 64; // an order naming a pattern the file lacks

inline constexpr std::uint16_t kFlagLinearFrequencies = 1; // header flags bit 0

// A packed cell: a first byte with bit 7 set says which of the five fields follow; without it
// the byte is the note and all four others follow.
inline constexpr std::uint8_t kPackedFlag = 0x80;
inline constexpr std::uint8_t kPackedNote = 0x01;
inline constexpr std::uint8_t kPackedInstrument = 0x02;
inline constexpr std::uint8_t kPackedVolume = 0x04;
inline constexpr std::uint8_t kPackedEffect = 0x08;
inline constexpr std::uint8_t kPackedParam = 0x10;

inline constexpr std::uint8_t kLastFileNote = 96; // 1..96 = C-0..B-7
inline constexpr std::uint8_t kFileKeyOff = 97;

// Instrument header: size (4), name (22), type (1), sample count (2); with samples, the rest.
inline constexpr std::size_t kInstrumentNameLength = 22;
inline constexpr std::size_t kInstrumentShortHeader = 29;
inline constexpr std::size_t kInstrumentFullHeader = 263; // with the sample header size through fadeout and reserve
inline constexpr std::size_t kNoteMapLength = 96;
inline constexpr std::size_t kEnvelopePoints = 12;

// Envelope flags.
inline constexpr std::uint8_t kEnvelopeOn = 1;
inline constexpr std::uint8_t kEnvelopeSustain = 2;
inline constexpr std::uint8_t kEnvelopeLoop = 4;

// Sample header: length, loop start, loop length (bytes), volume, finetune, type, panning,
// relative note, reserved, name (22).
inline constexpr std::size_t kSampleHeader = 40;
inline constexpr std::size_t kSampleNameLength = 22;
inline constexpr std::uint8_t kSampleLoopMask = 3;
inline constexpr std::uint8_t kSampleLoopForward = 1;
inline constexpr std::uint8_t kSampleLoopPingPong = 2;
inline constexpr std::uint8_t kSample16Bit = 0x10;

// Effect numbers as the file stores them: 0..15 = 0..F, then G=16 .. Z=35.
enum Effect : std::uint8_t {
    kArpeggio = 0x0,
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kTonePortaVolSlide = 0x5,
    kVibratoVolSlide = 0x6,
    kTremolo = 0x7,
    kSetPan = 0x8,
    kSampleOffset = 0x9,
    kVolumeSlide = 0xA,
    kPositionJump = 0xB,
    kSetVolume = 0xC,
    kPatternBreak = 0xD,
    kExtended = 0xE,
    kSetSpeed = 0xF,
    kSetGlobalVolume = 16, // G
    kGlobalVolumeSlide = 17, // H
    kKeyOff = 20, // K
    kSetEnvelopePosition = 21, // L
    kPanSlide = 25, // P
    kMultiRetrig = 27, // R
    kTremor = 29, // T
    kExtraFinePorta = 33, // X
};

// Exx's sub-effects, the parameter's high nibble.
enum Extended : std::uint8_t {
    kFinePortaUp = 0x1,
    kFinePortaDown = 0x2,
    kGlissando = 0x3,
    kVibratoWave = 0x4,
    kFinetune = 0x5,
    kPatternLoop = 0x6,
    kTremoloWave = 0x7,
    kRetrig = 0x9,
    kFineVolumeUp = 0xA,
    kFineVolumeDown = 0xB,
    kNoteCut = 0xC,
    kNoteDelay = 0xD,
    kPatternDelay = 0xE,
};

// The volume column's byte: 0x10..0x50 set volume 0..64; above, a command in the high nibble
// and its value in the low one.
enum VolumeCommand : std::uint8_t {
    kVolSlideDown = 0x6,
    kVolSlideUp = 0x7,
    kVolFineDown = 0x8,
    kVolFineUp = 0x9,
    kVolVibratoSpeed = 0xA,
    kVolVibrato = 0xB,
    kVolSetPan = 0xC,
    kVolPanLeft = 0xD,
    kVolPanRight = 0xE,
    kVolTonePorta = 0xF,
};

}  // namespace xmformat
