// The song as the loader read it: names, order list, patterns and samples, the sample headers as
// the file declared them, and where the load stopped. Nothing here changes while the song plays.
#pragma once

#include <cstdint>
#include <memory>

#include "mod_format.h"

// One sample as the mixer plays it. Lengths and loop points are in bytes (= sample points).
struct SampleSlot {
    std::int32_t nLength;     // 0 = no sample
    std::int32_t nLoopStart;
    std::int32_t nLoopEnd;    // exclusive; 0 with nLoopStart 0 = no loop
    std::int32_t nRate;       // base rate in Hz, from FinetuneRates
    std::int32_t nVolume;     // 0..256
    std::int8_t* pData;       // nLength + 1 points: the last one is repeated for interpolation
};

// A sample header's numbers as they stand in the file, before the classic player's rules made a
// SampleSlot of them. Other playback rules start from these.
struct DeclaredSample {
    std::uint16_t nLengthWords;
    std::uint8_t nFinetune;       // the whole byte; its low nibble is the finetune -8..7
    std::uint8_t nVolume;         // the whole byte; 0..64 in a sound file
    std::uint16_t nLoopStartWords;
    std::uint16_t nLoopLengthWords;
};

// m_nLoadState: how far a load came.
enum LoadState : std::uint32_t {
    kLoadNotOpened = 0,   // the file could not be opened
    kLoadIncomplete = 1,  // opened, but a later step refused it
    kLoadComplete = 2,    // every step done, file closed: a usable module
};

// The step at which a load stopped, for telling the user why.
enum class LoadStop : std::uint8_t {
    kNone,            // complete, or not begun
    kNotOpened,       // the open failed: the file layer's GetOpenError says why
    kOrderListCut,    // the file ends before its order list does
    kNoPattern,       // every entry of the order list is 64 or more (ProTracker mode: 128)
    kPatternMissing,  // the file ends before pattern m_nStopPattern
    kOutOfMemory,     // a pattern or sample block could not be allocated
    kFormatDamaged,   // another format's signature, and its loader refused the rest (see the module)
};

struct SongData {
    static constexpr std::uint32_t kMaxSamples = modformat::kSamples31;
    static constexpr std::uint32_t kMaxPatterns = modformat::kMaxPatterns;
    static constexpr std::uint32_t kFilePatterns = modformat::kFilePatterns;
    static constexpr std::uint32_t kMaxChannels = modformat::kMaxChannels;
    static constexpr std::uint32_t kRowsPerPattern = modformat::kRowsPerPattern;
    static constexpr std::uint32_t kOrderEntries = 256;
    static constexpr std::uint32_t kFileOrders = modformat::kOrderListBytes;
    static constexpr std::uint32_t kEndMarker = modformat::kEndMarker;

    SampleSlot m_Samples[32] = {};
    char m_szNames[32][32] = {};
    std::uint8_t m_Order[kOrderEntries] = {};
    std::uint8_t* m_pPatterns[kFilePatterns] = {};  // views of m_PatternBlocks; null from the pattern count on
    std::uint32_t m_nChannels = 0;
    std::uint32_t m_nSamples = 0;              // sample headers in the file: 15 or 31

    DeclaredSample m_Declared[32] = {};        // slot k = header k, as m_Samples
    std::uint8_t m_DeclaredOrder[kFileOrders] = {};  // the order list before the trailing-zero rule
    std::uint8_t m_nSongLengthByte = 0;
    std::uint8_t m_nRestartByte = 0;           // the byte after it: Soundtracker's song tempo
    std::uint8_t m_Signature[modformat::kSignatureBytes] = {};  // the bytes at 1080; zero where the file ends first
    std::uint32_t m_nPatternCount = 0;         // patterns the order list calls for
    LoadStop m_LoadStop = LoadStop::kNone;
    std::uint32_t m_nStopPattern = 0;          // with kPatternMissing: the pattern the file ends before
    std::uint64_t m_nFileBytes = 0;            // the file's size, when the load stopped early

    // Orders before the first end marker, 0..128.
    std::uint32_t GetSongLength() const;

    // The 4 bytes of a cell of a loaded pattern.
    const std::uint8_t* CellAt(std::uint32_t pattern, std::uint32_t row, std::uint32_t channel) const
    {
        return m_pPatterns[pattern] + modformat::CellOffsetInPattern(row, channel, m_nChannels);
    }

protected:
    // Owners of the blocks that m_pPatterns and m_Samples[k].pData point into.
    std::unique_ptr<std::uint8_t[]> m_PatternBlocks[kFilePatterns];
    std::unique_ptr<std::int8_t[]> m_SampleBlocks[32];
};
