// Constant tables of the engine.
#pragma once

#include <cstdint>

// Base rates in Hz by finetune table index; index 8 is finetune 0.
extern const std::int32_t FinetuneRates[16];

// Table index for a finetune value: 0..7 -> 8..15, 8 and above -> (value AND 7).
constexpr std::uint32_t FinetuneIndex(std::uint32_t finetune)
{
    return finetune <= 7 ? finetune + 8 : (finetune & 7);
}

// Vibrato and tremolo waveforms, 64 signed values each, by waveform number 0..3:
// sine, ramp, square and a fixed "random" table.
extern const std::int8_t SineWave[64];
extern const std::int8_t RampWave[64];
extern const std::int8_t SquareWave[64];
extern const std::int8_t RandomWave[64];
extern const std::int8_t* const Waveforms[4];
