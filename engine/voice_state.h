// What the mixer reads and moves for one channel, whichever sequencer drives it.
#pragma once

#include <cstdint>

// What the mixer reads and moves for one channel: the sample being played and where. Positions,
// ends, loop points and steps are in 1/1024 of a sample point.
struct VoiceState {
    std::uint32_t nPos;
    std::uint32_t nStep;          // added to nPos every output frame
    std::uint32_t nEnd;           // 0 = channel silent
    std::uint32_t nLoopStart;
    std::uint32_t nLoopEnd;       // 0 = no loop
    const std::int8_t* pSample;
    std::int32_t nLastOut;        // last mixed value (sample x volume), held while silent
    std::int16_t nMixVolume;      // 0..256
};
