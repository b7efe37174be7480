// The twelve output formats a quality setting selects, from 11025 Hz 8-bit mono (0) to
// 44100 Hz 16-bit stereo (11). Free of the engine, so that settings, playback and the command
// line can share it.
#pragma once

#include <cstdint>

struct OutputFormat {
    std::uint32_t nRate;           // frames per second
    bool b16Bit;                   // else 8-bit
    bool bStereo;                  // else mono
    std::uint32_t nBytesPerFrame;  // 1, 2 or 4
};

constexpr int kQualityCount = 12;
constexpr int kDefaultQuality = kQualityCount - 1;

// A setting outside 0..11 (a hand-edited settings file, a bad argument) counts as 0.
constexpr int NormalizeQuality(int index)
{
    return index >= 0 && index < kQualityCount ? index : 0;
}

// rate = 11025 << (index / 4); bit 1 selects 16 bits, bit 0 stereo.
constexpr OutputFormat QualityFormat(int index)
{
    const int q = NormalizeQuality(index);
    const bool b16Bit = (q & 2) != 0;
    const bool bStereo = (q & 1) != 0;
    return OutputFormat{11025u << (q >> 2), b16Bit, bStereo, (b16Bit ? 2u : 1u) * (bStereo ? 2u : 1u)};
}

// Frames in one of the player's streaming buffers: a tenth of a second.
constexpr std::uint32_t BufferFrames(const OutputFormat& format)
{
    return format.nRate / 10;
}

static_assert(QualityFormat(0).nRate == 11025 && QualityFormat(0).nBytesPerFrame == 1);
static_assert(QualityFormat(3).b16Bit && QualityFormat(3).bStereo && QualityFormat(3).nBytesPerFrame == 4);
static_assert(QualityFormat(6).nRate == 22050 && QualityFormat(6).nBytesPerFrame == 2);
static_assert(QualityFormat(11).nRate == 44100 && QualityFormat(11).nBytesPerFrame == 4);
static_assert(QualityFormat(12).nRate == 11025 && !QualityFormat(-1).b16Bit);
