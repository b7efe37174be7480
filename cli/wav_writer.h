// The canonical 44-byte header of a PCM WAV file.
#pragma once

#include <array>
#include <cstdint>

#include "quality.h"

constexpr std::size_t kWavHeaderBytes = 44;
// The RIFF size field (data + 36) must fit 32 bits.
constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// A header for dataBytes of PCM in the given format: 8-bit unsigned or 16-bit signed
// little-endian, mono or stereo. The data follow it exactly, with no pad byte.
std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const OutputFormat& format, std::uint32_t dataBytes);
