// Impulse Tracker's compressed samples: blocks of bit-packed deltas, each packed block opened by
// its byte count, each decoding to at most 0x8000 bytes of sound with the delta sums starting
// again from zero. Impulse Tracker 2.15 sums twice (a delta of deltas). A block is never read
// past its count or past the data: a stream that asks for more is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace itformat {

struct CompressedSample {
    std::uint32_t points = 0;  // to decode
    bool sixteenBit = false;
    bool doubleDelta = false;  // 2.15's
};

struct DecompressOutcome {
    bool ok = false;
    std::size_t consumed = 0;  // bytes of the input the blocks took
    std::string failure;       // when !ok, what went wrong, in words
};

// Decodes `sample.points` points from `input` into `out` (which holds at least that many), as
// 16-bit values (8-bit points scaled by 256).
DecompressOutcome Decompress(std::span<const std::uint8_t> input, const CompressedSample& sample,
                             std::int16_t* out);

}  // namespace itformat
