// Impulse Tracker's file format, as its technical description lays it out: the places of the
// header's fields, the flag bits, and the codes of notes and the volume column. The loader, the
// player and the tools that write IT files for tests all read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace itformat {

inline constexpr char kSignature[4] = {'I', 'M', 'P', 'M'};
inline constexpr char kInstrumentSignature[4] = {'I', 'M', 'P', 'I'};
inline constexpr char kSampleSignature[4] = {'I', 'M', 'P', 'S'};

// The song header: 192 bytes, then the orders and the parapointers.
inline constexpr std::size_t kHeaderSize = 0xC0;
inline constexpr std::size_t kTitleOffset = 0x04;
inline constexpr std::size_t kTitleSize = 26;
inline constexpr std::size_t kCountsOffset = 0x20;  // OrdNum, InsNum, SmpNum, PatNum, Cwt, Cmwt, Flags, Special
inline constexpr std::size_t kGlobalsOffset = 0x30; // GV, MV, IS, IT, Sep, PWD
inline constexpr std::size_t kMessageLengthOffset = 0x36;
inline constexpr std::size_t kMessageOffsetOffset = 0x38;
inline constexpr std::size_t kChannelPanOffset = 0x40;
inline constexpr std::size_t kChannelVolumeOffset = 0x80;
inline constexpr std::uint32_t kChannels = 64;

// Flags (header word at 0x2C).
inline constexpr std::uint16_t kFlagStereo = 1 << 0;
inline constexpr std::uint16_t kFlagInstruments = 1 << 2;
inline constexpr std::uint16_t kFlagLinearSlides = 1 << 3;
inline constexpr std::uint16_t kFlagOldEffects = 1 << 4;
inline constexpr std::uint16_t kFlagCompatibleGxx = 1 << 5;
inline constexpr std::uint16_t kFlagMidiPitch = 1 << 6;
inline constexpr std::uint16_t kFlagEmbeddedMidi = 1 << 7;
// Special (header word at 0x2E).
inline constexpr std::uint16_t kSpecialMessage = 1 << 0;
inline constexpr std::uint16_t kSpecialEditHistory = 1 << 1;
inline constexpr std::uint16_t kSpecialMidiConfig = 1 << 3;

// Channel pan bytes: 0..64, 100 surround, +128 disabled.
inline constexpr std::uint8_t kPanSurround = 100;
inline constexpr std::uint8_t kChannelDisabled = 0x80;

// The embedded MIDI configuration: 9 global macros, 16 parametered (SFx), 128 fixed (Z80..ZFF),
// 32 bytes each.
inline constexpr std::size_t kMacroSize = 32;
inline constexpr std::size_t kGlobalMacros = 9;
inline constexpr std::size_t kParameteredMacros = 16;
inline constexpr std::size_t kFixedMacros = 128;
inline constexpr std::size_t kMidiConfigSize = (kGlobalMacros + kParameteredMacros + kFixedMacros) * kMacroSize;

// Instruments: the old layout (saved by trackers before 2.00, Cmwt < 0x200) and the new one.
inline constexpr std::uint16_t kNewInstrumentsVersion = 0x200;
inline constexpr std::size_t kOldInstrumentSize = 0x22A;
inline constexpr std::size_t kNewInstrumentSize = 0x226;
inline constexpr std::size_t kKeyboardOffset = 0x40;
inline constexpr std::size_t kOldEnvelopeNodesOffset = 0x1F8;
inline constexpr std::size_t kEnvelopeOffsets[3] = {0x130, 0x182, 0x1D4};  // volume, pan, pitch
inline constexpr std::uint32_t kEnvelopeNodes = 25;
inline constexpr std::uint8_t kEnvelopeOn = 1 << 0;
inline constexpr std::uint8_t kEnvelopeLoop = 1 << 1;
inline constexpr std::uint8_t kEnvelopeSustain = 1 << 2;
inline constexpr std::uint8_t kEnvelopeFilter = 1 << 7;  // pitch envelope only

// Samples.
inline constexpr std::size_t kSampleHeaderSize = 0x50;
inline constexpr std::uint8_t kSampleHasData = 1 << 0;
inline constexpr std::uint8_t kSample16Bit = 1 << 1;
inline constexpr std::uint8_t kSampleStereo = 1 << 2;
inline constexpr std::uint8_t kSampleCompressed = 1 << 3;
inline constexpr std::uint8_t kSampleLoop = 1 << 4;
inline constexpr std::uint8_t kSampleSustainLoop = 1 << 5;
inline constexpr std::uint8_t kSamplePingPongLoop = 1 << 6;
inline constexpr std::uint8_t kSamplePingPongSustain = 1 << 7;
inline constexpr std::uint8_t kConvertSigned = 1 << 0;
inline constexpr std::uint8_t kConvertBigEndian = 1 << 1;
inline constexpr std::uint8_t kConvertDelta = 1 << 2;  // with compression: Impulse Tracker 2.15's double delta
inline constexpr std::uint8_t kPanUsed = 0x80;       // sample default pan; instrument's is "don't use"

// Compressed samples come in blocks, each a 16-bit byte count then the packed bits, holding at
// most this many bytes of sound (0x8000 8-bit points, 0x4000 16-bit ones).
inline constexpr std::uint32_t kCompressedBlockBytes = 0x8000;

// Patterns: a 16-bit packed length, a 16-bit row count, four unused bytes, the packed rows.
inline constexpr std::size_t kPatternHeaderSize = 8;
inline constexpr std::uint32_t kMaxRows = 200;
inline constexpr std::uint8_t kMaskNote = 1 << 0;
inline constexpr std::uint8_t kMaskInstrument = 1 << 1;
inline constexpr std::uint8_t kMaskVolume = 1 << 2;
inline constexpr std::uint8_t kMaskEffect = 1 << 3;
inline constexpr std::uint8_t kMaskLastNote = 1 << 4;
inline constexpr std::uint8_t kMaskLastInstrument = 1 << 5;
inline constexpr std::uint8_t kMaskLastVolume = 1 << 6;
inline constexpr std::uint8_t kMaskLastEffect = 1 << 7;

// Notes in the file: 0..119 C-0..B-9, 255 note off, 254 note cut, the rest note fade.
inline constexpr std::uint8_t kFileNoteOff = 255;
inline constexpr std::uint8_t kFileNoteCut = 254;
inline constexpr std::uint8_t kFileLastNote = 119;
inline constexpr std::uint8_t kMiddleNote = 60;  // C-5, the note a sample plays at its C5 speed (file numbering)

// The volume column's ranges.
inline constexpr std::uint8_t kVolumeMax = 64;
inline constexpr std::uint8_t kVolFineUp = 65;       // a0..a9 (65..74)
inline constexpr std::uint8_t kVolFineDown = 75;     // b0..b9
inline constexpr std::uint8_t kVolSlideUp = 85;      // c0..c9
inline constexpr std::uint8_t kVolSlideDown = 95;    // d0..d9
inline constexpr std::uint8_t kVolPitchDown = 105;   // e0..e9
inline constexpr std::uint8_t kVolPitchUp = 115;     // f0..f9
inline constexpr std::uint8_t kVolPanFirst = 128;    // 128..192: pan 0..64
inline constexpr std::uint8_t kVolPanLast = 192;
inline constexpr std::uint8_t kVolPortamento = 193;  // g0..g9
inline constexpr std::uint8_t kVolVibrato = 203;     // h0..h9
inline constexpr std::uint8_t kVolLast = 212;

}  // namespace itformat
