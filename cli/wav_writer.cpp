#include "wav_writer.h"

#include <cstring>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint32_t kFmtChunkBytes = 16;

void Put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const OutputFormat& format, std::uint32_t dataBytes)
{
    const std::uint16_t channels = format.bStereo ? 2 : 1;
    const std::uint16_t bits = format.b16Bit ? 16 : 8;
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    Put32(&h[16], kFmtChunkBytes);
    Put16(&h[20], kFormatPcm);
    Put16(&h[22], channels);
    Put32(&h[24], format.nRate);
    Put32(&h[28], format.nRate * format.nBytesPerFrame);  // bytes per second
    Put16(&h[32], static_cast<std::uint16_t>(format.nBytesPerFrame));  // block align
    Put16(&h[34], bits);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], dataBytes);
    return h;
}
