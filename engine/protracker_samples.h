// The song's samples as ProTracker mode plays them: one block holding them back to back, as they
// lay in the Amiga's memory, so that the sound chip's loop registers can point anywhere in it (a
// sample number without a note hands a playing note over to another sample's loop).
#pragma once

#include <cstdint>
#include <memory>

#include "song.h"

struct ProTrackerSample {
    std::uint32_t nStart;        // bytes into the block
    std::uint32_t nLengthWords;  // 0 = no sample
    std::uint32_t nRepeatWords;  // the loop's start
    std::uint32_t nReplenWords;  // the loop's length; 1 = no loop (the chip idles on one word)
    std::uint8_t nFinetune;      // 0..15
    std::uint8_t nVolume;        // 0..64
};

class ProTrackerSamples {
public:
    // Where the block holds silence: what a sample without a loop idles on once it has played.
    static constexpr std::uint32_t kSilence = 0;
    static constexpr std::uint32_t kSilenceBytes = 4;

    // Lays out the samples of a loaded song. Ok() is false when there was no memory for them.
    explicit ProTrackerSamples(const SongData& song);

    bool Ok() const { return m_pData != nullptr; }
    std::int8_t* Data() const { return m_pData.get(); }
    std::uint32_t Bytes() const { return m_nBytes; }
    // Sample k, 1..31; 0 and the slots a 15-sample file lacks are empty.
    const ProTrackerSample& Sample(std::uint32_t k) const { return m_Samples[k & 31]; }

private:
    std::unique_ptr<std::int8_t[]> m_pData;
    std::uint32_t m_nBytes = 0;
    ProTrackerSample m_Samples[32] = {};
};
