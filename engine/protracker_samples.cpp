#include "protracker_samples.h"

#include <cstring>
#include <new>

namespace {

std::uint32_t Even(std::uint32_t n) { return (n + 1) & ~1u; }

}  // namespace

// How each header becomes ProTracker's sample. Our readings where the header leaves it open:
// - lengths, loop starts and loop lengths are in words; a 15-sample (Soundtracker) file gives
//   its loop start in bytes;
// - a loop that begins at or past the sample's end is none; one that runs past the end is cut
//   back to it; a loop length of 0 counts as 1 word;
// - a volume above 64 is 64, and the finetune is the byte's low nibble.
ProTrackerSamples::ProTrackerSamples(const SongData& song)
{
    std::uint32_t bytes = kSilenceBytes;
    for (std::uint32_t k = 1; k <= song.m_nSamples; ++k)
        bytes += Even(std::uint32_t(song.m_Samples[k].nLength) + 1);
    m_pData.reset(new (std::nothrow) std::int8_t[bytes]());
    if (!m_pData)
        return;
    m_nBytes = bytes;

    std::uint32_t at = kSilenceBytes;
    for (std::uint32_t k = 1; k <= song.m_nSamples; ++k) {
        const SampleSlot& slot = song.m_Samples[k];
        const DeclaredSample& header = song.m_Declared[k];
        ProTrackerSample& s = m_Samples[k];
        const std::uint32_t words = std::uint32_t(slot.nLength) / 2;
        std::uint32_t repeat = song.m_nSamples == modformat::kSamples15 ? header.nLoopStartWords / 2u
                                                                       : header.nLoopStartWords;
        std::uint32_t replen = header.nLoopLengthWords == 0 ? 1 : header.nLoopLengthWords;
        if (repeat >= words) {
            repeat = 0;
            replen = 1;
        } else if (repeat + replen > words) {
            replen = words - repeat;
        }
        s.nLengthWords = words;
        s.nRepeatWords = repeat;
        s.nReplenWords = words == 0 ? 1 : replen;
        s.nFinetune = header.nFinetune & 0x0F;
        s.nVolume = header.nVolume > 64 ? 64 : header.nVolume;
        if (words == 0) {
            s.nStart = kSilence;
            s.nRepeatWords = 0;
            continue;
        }
        s.nStart = at;
        std::int8_t* data = m_pData.get() + at;
        std::memcpy(data, slot.pData, slot.nLength);
        const std::uint32_t loopByte = s.nRepeatWords * 2;
        // The point after the last is where a loop to the end goes on from.
        data[slot.nLength] = data[loopByte];
        at += Even(std::uint32_t(slot.nLength) + 1);
    }
}
