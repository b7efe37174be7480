// The S3M file's facts, as Scream Tracker 3 writes them: where the header's fields sit, what its
// flag bits mean, how instruments and packed patterns are laid out, and the effect letters. The
// loader, the player and the builder of test files read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace s3mformat {

// The song header, at the start of the file.
inline constexpr std::size_t kTitleBytes = 28;
inline constexpr std::size_t kTypeOffset = 29; // 16 for a Scream Tracker 3 module
inline constexpr std::uint8_t kModuleType = 16;
inline constexpr std::size_t kOrderCountOffset = 32;
inline constexpr std::size_t kInstrumentCountOffset = 34;
inline constexpr std::size_t kPatternCountOffset = 36;
inline constexpr std::size_t kFlagsOffset = 38;
inline constexpr std::size_t kTrackerOffset = 40; // Cwt/v
inline constexpr std::size_t kSampleFormatOffset = 42; // Ffi
inline constexpr std::size_t kSignatureOffset = 44; // "SCRM"
inline constexpr std::size_t kGlobalVolumeOffset = 48;
inline constexpr std::size_t kSpeedOffset = 49;
inline constexpr std::size_t kTempoOffset = 50;
inline constexpr std::size_t kMasterVolumeOffset = 51;
inline constexpr std::size_t kDefaultPanOffset = 53;
inline constexpr std::size_t kChannelSettingsOffset = 64;
inline constexpr std::size_t kHeaderBytes = 96; // the order list follows
inline constexpr char kSignature[4] = {'S', 'C', 'R', 'M'};

inline constexpr std::uint32_t kChannels = 32;
inline constexpr std::uint32_t kRows = 64;

// Header flags.
inline constexpr std::uint16_t kFlagZeroVolumeStop = 8; // "0vol optimizations"
inline constexpr std::uint16_t kFlagAmigaLimits = 16;
inline constexpr std::uint16_t kFlagFastVolumeSlides = 64;
// Files of Scream Tracker 3.00 slide volumes on every tick whatever the flag says.
inline constexpr std::uint16_t kFastSlidesVersion = 0x1300;

// Sample format (Ffi).
inline constexpr std::uint16_t kSamplesSigned = 1;
inline constexpr std::uint16_t kSamplesUnsigned = 2;

inline constexpr std::uint8_t kMasterStereoBit = 0x80;
inline constexpr std::uint8_t kDefaultPanMarker = 252; // channel pannings follow the pointers
inline constexpr std::uint8_t kPanGiven = 0x20; // in a panning byte: the low nibble counts

// Channel settings: 0-7 L1-L8, 8-15 R1-R8, 16-24 AdLib melody A1-A9; 128 and up disabled.
inline constexpr std::uint8_t kChannelDisabled = 128;
inline constexpr std::uint8_t kFirstRight = 8;
inline constexpr std::uint8_t kFirstAdlib = 16;
inline constexpr std::uint8_t kLastAdlib = 24;
inline constexpr std::uint8_t kPanLeft = 0x3; // 0..15, Scream Tracker's stereo of L and R
inline constexpr std::uint8_t kPanRight = 0xC;

// Orders.
inline constexpr std::uint8_t kOrderSkip = 254;
inline constexpr std::uint8_t kOrderEnd = 255;

// Instruments: 80 bytes each, found by parapointer (x16).
inline constexpr std::size_t kInstrumentBytes = 80;
inline constexpr std::size_t kParagraph = 16;
enum class InstrumentType : std::uint8_t { kEmpty = 0, kSample = 1, kAdlibMelody = 2, kLastAdlibDrum = 7 };
inline constexpr std::size_t kInstrumentFileName = 1; // 12 bytes
inline constexpr std::size_t kMemSegHigh = 13;
inline constexpr std::size_t kMemSegLow = 14;
inline constexpr std::size_t kLength = 16;
inline constexpr std::size_t kLoopBegin = 20;
inline constexpr std::size_t kLoopEnd = 24;
inline constexpr std::size_t kAdlibRegisters = 16; // 12 bytes, AdLib instruments
inline constexpr std::size_t kVolume = 28;
inline constexpr std::size_t kPack = 30;
inline constexpr std::size_t kSampleFlags = 31;
inline constexpr std::size_t kC2Speed = 32;
inline constexpr std::size_t kInstrumentName = 48; // 28 bytes
inline constexpr std::size_t kFileNameBytes = 12;
inline constexpr std::uint8_t kPackNone = 0;
inline constexpr std::uint8_t kSampleLoop = 1;
inline constexpr std::uint8_t kSampleStereo = 2;
inline constexpr std::uint8_t kSample16Bit = 4;

// Packed patterns: a length word, then per row channel bytes ending with 0.
inline constexpr std::uint8_t kChannelMask = 31;
inline constexpr std::uint8_t kHasNote = 32; // note and instrument follow
inline constexpr std::uint8_t kHasVolume = 64;
inline constexpr std::uint8_t kHasEffect = 128; // effect and parameter follow
inline constexpr std::uint8_t kNoteNone = 255;
inline constexpr std::uint8_t kNoteCut = 254;

// Effects by letter: the file's number is the letter's place in the alphabet.
enum Effect : std::uint8_t {
    kNoEffect = 0,
    kSpeed = 1, // A
    kJump, // B
    kBreak, // C
    kVolumeSlide, // D
    kPortaDown, // E
    kPortaUp, // F
    kTonePorta, // G
    kVibrato, // H
    kTremor, // I
    kArpeggio, // J
    kVibratoVolume, // K
    kPortaVolume, // L
    kEffectM,
    kEffectN,
    kOffset, // O
    kEffectP,
    kRetrigger, // Q
    kTremolo, // R
    kSpecial, // S
    kTempo, // T
    kFineVibrato, // U
    kGlobalVolume, // V
};

// The S command's high nibble.
enum Special : std::uint8_t {
    kSpecialFilter = 0x0,
    kSpecialGlissando = 0x1,
    kSpecialFinetune = 0x2,
    kSpecialVibratoWave = 0x3,
    kSpecialTremoloWave = 0x4,
    kSpecialPan = 0x8,
    kSpecialStereoControl = 0xA,
    kSpecialLoop = 0xB,
    kSpecialNoteCut = 0xC,
    kSpecialNoteDelay = 0xD,
    kSpecialPatternDelay = 0xE,
    kSpecialFunkRepeat = 0xF,
};

} // namespace s3mformat
