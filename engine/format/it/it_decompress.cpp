#include "it_decompress.h"

#include <algorithm>

#include "it_format.h"

namespace itformat {

namespace {

// Reads bits low first out of one packed block, never past it.
class BlockBits {
public:
    explicit BlockBits(std::span<const std::uint8_t> block) : m_block(block) {}

    bool Read(std::uint32_t bits, std::uint32_t& value)
    {
        if (std::size_t(m_bit) + bits > m_block.size() * 8)
            return false;
        // At most 17 bits from any bit of a byte: four bytes hold them.
        const std::size_t byte = std::size_t(m_bit >> 3);
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4 && byte + k < m_block.size(); ++k)
            word |= std::uint32_t(m_block[byte + k]) << (8 * k);
        value = (word >> (m_bit & 7)) & ((1u << bits) - 1);
        m_bit += bits;
        return true;
    }

private:
    std::span<const std::uint8_t> m_block;
    std::uint64_t m_bit = 0;
};

// The two packings differ only in their widths: 8-bit points start at 9 bits and spend 3 bits
// on a short width change, 16-bit ones start at 17 and spend 4.
struct Packing {
    std::uint32_t fullWidth;    // 9 or 17: the widest, whose top bit marks a change
    std::uint32_t changeBits;   // 3 or 4
    std::uint32_t pointBits;    // 8 or 16
    std::uint32_t blockPoints;  // points a block decodes to
};

constexpr Packing kPacking8{9, 3, 8, kCompressedBlockBytes};
constexpr Packing kPacking16{17, 4, 16, kCompressedBlockBytes / 2};

std::int32_t SignExtend(std::uint32_t value, std::uint32_t bits)
{
    const std::uint32_t shift = 32 - bits;
    return std::int32_t(value << shift) >> shift;
}

enum class BlockResult { kDecoded, kRanOut, kBadWidth };

// Decodes one block's points.
BlockResult DecodeBlock(BlockBits& bits, const Packing& p, std::uint32_t points, bool doubleDelta, std::int16_t* out)
{
    std::uint32_t width = p.fullWidth;
    std::int32_t d1 = 0, d2 = 0;
    const std::uint32_t mask = (1u << p.pointBits) - 1;
    std::uint32_t done = 0;
    while (done < points) {
        if (width == 0 || width > p.fullWidth)
            return BlockResult::kBadWidth;
        std::uint32_t v = 0;
        if (!bits.Read(width, v))
            return BlockResult::kRanOut;
        if (width < 7) {
            if (v == 1u << (width - 1)) {
                if (!bits.Read(p.changeBits, v))
                    return BlockResult::kRanOut;
                ++v;
                width = v < width ? v : v + 1;
                continue;
            }
        } else if (width < p.fullWidth) {
            const std::uint32_t border = (mask >> (p.fullWidth - width)) - (p.fullWidth == 9 ? 4 : 8);
            const std::uint32_t span = p.fullWidth == 9 ? 8 : 16;
            if (v > border && v <= border + span) {
                v -= border;
                width = v < width ? v : v + 1;
                continue;
            }
        } else if (v & (1u << p.pointBits)) {
            width = (v + 1) & 0xFF;
            continue;
        }
        const std::int32_t delta = SignExtend(v & mask, width < p.pointBits ? width : p.pointBits);
        d1 = SignExtend(std::uint32_t(d1 + delta) & mask, p.pointBits);
        d2 = SignExtend(std::uint32_t(d2 + d1) & mask, p.pointBits);
        const std::int32_t point = doubleDelta ? d2 : d1;
        out[done++] = std::int16_t(p.pointBits == 8 ? point * 256 : point);
    }
    return BlockResult::kDecoded;
}

}  // namespace

DecompressOutcome Decompress(std::span<const std::uint8_t> input, const CompressedSample& sample, std::int16_t* out)
{
    const Packing& p = sample.sixteenBit ? kPacking16 : kPacking8;
    DecompressOutcome outcome;
    std::size_t at = 0;
    std::uint32_t done = 0;
    std::uint32_t block = 0;
    while (done < sample.points) {
        ++block;
        if (input.size() - at < 2) {
            outcome.failure = "its compressed block " + std::to_string(block) + " is missing";
            return outcome;
        }
        const std::size_t bytes = std::size_t(input[at]) | std::size_t(input[at + 1]) << 8;
        at += 2;
        if (input.size() - at < bytes) {
            outcome.failure = "its compressed block " + std::to_string(block) + " runs past the end of the file";
            return outcome;
        }
        BlockBits bits(input.subspan(at, bytes));
        const std::uint32_t points = std::min(sample.points - done, p.blockPoints);
        const BlockResult result = DecodeBlock(bits, p, points, sample.doubleDelta, out + done);
        if (result != BlockResult::kDecoded) {
            outcome.failure = "its compressed block " + std::to_string(block) +
                              (result == BlockResult::kRanOut ? " runs past its end" : " asks for a width it cannot have");
            return outcome;
        }
        at += bytes;
        done += points;
    }
    outcome.ok = true;
    outcome.consumed = at;
    return outcome;
}

}  // namespace itformat
