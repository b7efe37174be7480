// The MOD file format: where things lie in a file, what the signatures say, how a pattern cell
// packs its note, sample and effect, and the effect numbers. The loader, both sequencers, the
// command line and the module builder all take these facts from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace modformat {

// --- Layout. All words are big-endian.
constexpr std::uint32_t kTitleBytes = 20;
constexpr std::uint32_t kTitleOffset = 0;
constexpr std::uint32_t kSampleHeadersOffset = kTitleBytes;
constexpr std::uint32_t kSampleHeaderBytes = 30;
constexpr std::uint32_t kSongLengthPairBytes = 2;  // song length byte, then one ignored byte
constexpr std::uint32_t kOrderListBytes = 128;
constexpr std::uint32_t kSignatureOffset = 1080;
constexpr std::uint32_t kSignatureBytes = 4;

// Sample header, 30 bytes.
constexpr std::uint32_t kSampleNameBytes = 22;
constexpr std::uint32_t kHeaderLengthWords = 22;     // length in words
constexpr std::uint32_t kHeaderFinetune = 24;        // low nibble: finetune -8..7
constexpr std::uint32_t kHeaderVolume = 25;          // 0..64
constexpr std::uint32_t kHeaderLoopStartWords = 26;
constexpr std::uint32_t kHeaderLoopLengthWords = 28;

// The two kinds of file: 31 sample headers and a signature, or 15 headers and none.
constexpr std::uint32_t kSamples31 = 31;
constexpr std::uint32_t kSamples15 = 15;
constexpr std::uint32_t kChannels15 = 4;  // a 15-sample file always has 4 channels

// Offset of the byte after the order list, for a file with this many sample headers.
constexpr std::uint32_t OrderListEnd(std::uint32_t samples)
{
    return kSampleHeadersOffset + samples * kSampleHeaderBytes + kSongLengthPairBytes + kOrderListBytes;
}
// Offset of the first pattern: after the signature in the 31-sample kind.
constexpr std::uint32_t FirstPatternOffset(std::uint32_t samples)
{
    return OrderListEnd(samples) + (samples == kSamples31 ? kSignatureBytes : 0);
}
static_assert(OrderListEnd(kSamples31) == kSignatureOffset);
static_assert(OrderListEnd(kSamples15) == 600);

// --- Patterns: 64 rows of one 4-byte cell per channel, row by row.
constexpr std::uint32_t kRowsPerPattern = 64;
constexpr std::uint32_t kCellBytes = 4;
constexpr std::uint32_t kPatternBytesPerChannel = kRowsPerPattern * kCellBytes;
constexpr std::uint32_t kMaxPatterns = 64;
constexpr std::uint32_t kMaxChannels = 16;
// An order entry of this or more ends the song.
constexpr std::uint32_t kEndMarker = 64;
// ProTracker playback knows no end marker: it loads as many patterns as the highest entry of the
// whole order list calls for, which files of ProTracker's time (M!K!) and later trackers (M.K.)
// take past 64. An entry of 128 or more names none; nor does one of 64 or more in a 15-sample file.
constexpr std::uint32_t kFilePatterns = 128;

constexpr std::uint32_t CellOffsetInPattern(std::uint32_t row, std::uint32_t channel, std::uint32_t channels)
{
    return (row * channels + channel) * kCellBytes;
}

// One cell, decoded. period 0 = no note; sample 0 = none.
struct Cell {
    std::uint16_t period = 0;  // 12 bits
    std::uint8_t sample = 0;   // 5 bits
    std::uint8_t effect = 0;   // 4 bits
    std::uint8_t param = 0;
};

// Byte 0: bit 4 = sample bit 4, low nibble = period bits 11..8 (bits 7..5 unused); byte 1: period
// bits 7..0; byte 2: high nibble = sample bits 3..0, low nibble = effect; byte 3: parameter.
constexpr Cell DecodeCell(const std::uint8_t* b)
{
    return Cell{static_cast<std::uint16_t>(((b[0] & 0x0F) << 8) | b[1]),
                static_cast<std::uint8_t>((b[0] & 0x10) | (b[2] >> 4)), static_cast<std::uint8_t>(b[2] & 0x0F), b[3]};
}
constexpr std::uint8_t CellEffect(const std::uint8_t* b) { return b[2] & 0x0F; }
constexpr std::uint8_t CellParam(const std::uint8_t* b) { return b[3]; }

inline void EncodeCell(const Cell& c, std::uint8_t* b)
{
    b[0] = static_cast<std::uint8_t>((c.sample & 0x10) | ((c.period >> 8) & 0x0F));
    b[1] = static_cast<std::uint8_t>(c.period & 0xFF);
    b[2] = static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F));
    b[3] = c.param;
}

// --- Notes as a cell writes them: the Amiga periods of three octaves at finetune 0, C-1 (856)
// to B-3 (113), by the names trackers give them.
inline constexpr std::uint32_t kNotes = 36;
inline constexpr std::uint16_t kNotePeriods[kNotes] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // C-1 .. B-1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // C-2 .. B-2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // C-3 .. B-3
};
inline constexpr const char* kNoteLetters[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

// The note whose period is nearest (0 = C-1), for a period written by hand or at another
// finetune; -1 for no period.
constexpr int NoteOfPeriod(std::uint32_t period)
{
    if (period == 0)
        return -1;
    int best = 0;
    std::uint32_t bestGap = ~0u;
    for (std::uint32_t n = 0; n < kNotes; ++n) {
        const std::uint32_t p = kNotePeriods[n];
        const std::uint32_t gap = p > period ? p - period : period - p;
        if (gap < bestGap) {
            bestGap = gap;
            best = static_cast<int>(n);
        }
    }
    return best;
}

// "C-2", "F#3": three characters and a terminator; "---" for no period.
struct NoteName {
    char text[4];
};
constexpr NoteName NameOfPeriod(std::uint32_t period)
{
    const int note = NoteOfPeriod(period);
    if (note < 0)
        return NoteName{{'-', '-', '-', '\0'}};
    const char* letters = kNoteLetters[note % 12];
    return NoteName{{letters[0], letters[1], static_cast<char>('1' + note / 12), '\0'}};
}

// --- Signatures at offset 1080: every one a 31-sample file may carry, with the channels it
// gives. Exact, case-sensitive bytes; any other four bytes mean the 15-sample kind (ProTracker
// playback knows a few more, below). The loader and the desktop's MIME type (res/zorbu-mime.xml,
// held to this list by a test) read it here.
struct Signature {
    char text[kSignatureBytes + 1];
    std::uint32_t channels;
};

inline constexpr Signature kSignatures[] = {
    {"M.K.", 4},
    {"FLT1", 1}, {"FLT2", 2}, {"FLT3", 3}, {"FLT4", 4}, {"FLT5", 5}, {"FLT6", 6}, {"FLT7", 7}, {"FLT8", 8},
    {"FLT9", 9},
    {"1CHN", 1}, {"2CHN", 2}, {"3CHN", 3}, {"4CHN", 4}, {"5CHN", 5}, {"6CHN", 6}, {"7CHN", 7}, {"8CHN", 8},
    {"9CHN", 9},
    {"10CH", 10}, {"11CH", 11}, {"12CH", 12}, {"13CH", 13}, {"14CH", 14}, {"15CH", 15}, {"16CH", 16},
};

// Signatures of 4-channel 31-sample files of ProTracker's time that only ProTracker playback
// reads as such (the classic rules take them for the 15-sample kind): ProTracker's own for a
// song of more than 64 patterns, those of NoiseTracker's offspring, and StarTrekker's EXO4
// (FLT4's twin).
inline constexpr Signature kProTrackerSignatures[] = {
    {"M!K!", 4}, {"M&K!", 4}, {"FEST", 4}, {"N.T.", 4}, {"EXO4", 4},
};

// The channel count of the signature in the table, or 0 when the four bytes are none of it.
template <std::size_t N>
std::uint32_t SignatureChannelsIn(const Signature (&table)[N], const std::uint8_t sig[kSignatureBytes])
{
    for (const Signature& known : table) {
        if (std::memcmp(sig, known.text, kSignatureBytes) == 0)
            return known.channels;
    }
    return 0;
}

// The channel count of the signature, or 0 when the four bytes are none.
inline std::uint32_t SignatureChannels(const std::uint8_t sig[kSignatureBytes])
{
    return SignatureChannelsIn(kSignatures, sig);
}

// The same as ProTracker playback reads it.
inline std::uint32_t ProTrackerSignatureChannels(const std::uint8_t sig[kSignatureBytes])
{
    if (std::uint32_t channels = SignatureChannels(sig))
        return channels;
    return SignatureChannelsIn(kProTrackerSignatures, sig);
}

// --- Effects: the low nibble of byte 2; for effect E the parameter's high nibble picks one of
// sixteen more, and its low nibble is their argument.
enum Effect : std::uint8_t {
    kArpeggio = 0x0,
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kTonePortaVolSlide = 0x5,
    kVibratoVolSlide = 0x6,
    kTremolo = 0x7,
    kUnused8 = 0x8,  // no meaning on the Amiga; some trackers pan with it
    kSampleOffset = 0x9,
    kVolumeSlide = 0xA,
    kPositionJump = 0xB,
    kSetVolume = 0xC,
    kPatternBreak = 0xD,
    kExtended = 0xE,
    kSpeedTempo = 0xF,
};

enum ExtendedEffect : std::uint8_t {
    kFilter = 0x0,
    kFinePortaUp = 0x1,
    kFinePortaDown = 0x2,
    kGlissando = 0x3,
    kVibratoWave = 0x4,
    kSetFinetune = 0x5,
    kPatternLoop = 0x6,
    kTremoloWave = 0x7,
    kUnusedE8 = 0x8,
    kRetrigger = 0x9,
    kFineVolumeUp = 0xA,
    kFineVolumeDown = 0xB,
    kNoteCut = 0xC,
    kNoteDelay = 0xD,
    kPatternDelay = 0xE,
    kFunkRepeat = 0xF,
};

// Fxx: below this the parameter sets the speed (ticks per row), from it on the tempo.
constexpr std::uint32_t kFirstTempo = 32;

}  // namespace modformat
