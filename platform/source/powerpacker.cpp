#include "powerpacker.h"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kTableBytes = 4;   // the offset widths of the four match kinds
constexpr std::size_t kTrailerBytes = 4; // 24-bit decrunched length, then the bits to skip
constexpr std::size_t kStreamStart = kMagicBytes + kTableBytes;
constexpr unsigned kWidestOffset = 16;   // crunchers write 9 to 13; anything wider is damage
constexpr unsigned kShortOffsetBits = 7; // a long match's offset width when its flag bit is 0

// The stream read backwards from its end, a byte at a time, each byte from its lowest bit up.
// The Amiga reads it as 32-bit big-endian words from the end, which gives the same bits.
class BackwardBits {
public:
    BackwardBits(const std::uint8_t* start, const std::uint8_t* end) : m_pStart(start), m_pNext(end) {}

    // False once the stream has run out; the value read then is not to be used.
    bool Read(unsigned count, std::uint32_t& value)
    {
        value = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (m_nLeft == 0) {
                if (m_pNext == m_pStart)
                    return false;
                m_nByte = *--m_pNext;
                m_nLeft = 8;
            }
            value = (value << 1) | (m_nByte & 1u);
            m_nByte >>= 1;
            --m_nLeft;
        }
        return true;
    }

private:
    const std::uint8_t* m_pStart;
    const std::uint8_t* m_pNext;
    unsigned m_nByte = 0;
    unsigned m_nLeft = 0;
};

SourceRefusal Damaged(const char* why)
{
    return {QT_TRANSLATE_NOOP("LoadFailure", "PowerPacker file damaged: %1"), {why}};
}

}  // namespace

bool IsPowerPacked(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kMagicBytes &&
           (std::memcmp(bytes.data(), "PP20", kMagicBytes) == 0 || std::memcmp(bytes.data(), "PX20", kMagicBytes) == 0);
}

Decrunched DecrunchPowerPacker(std::span<const std::uint8_t> bytes, std::size_t most)
{
    Decrunched result;
    if (bytes.size() >= kMagicBytes && std::memcmp(bytes.data(), "PX20", kMagicBytes) == 0) {
        result.refusal = {QT_TRANSLATE_NOOP("LoadFailure", "PowerPacker file encrypted with a password (PX20), "
                                                           "which ZORBU cannot decrypt"),
                          {}};
        return result;
    }
    if (bytes.size() < kStreamStart + kTrailerBytes + 1) {
        result.refusal = Damaged("too short");
        return result;
    }
    std::array<unsigned, 4> offsetBits{};
    for (std::size_t i = 0; i < offsetBits.size(); ++i) {
        offsetBits[i] = bytes[kMagicBytes + i];
        if (offsetBits[i] > kWidestOffset) {
            result.refusal = Damaged("bad offset table");
            return result;
        }
    }
    const std::uint8_t* trailer = bytes.data() + bytes.size() - kTrailerBytes;
    const std::size_t length = (std::size_t(trailer[0]) << 16) | (std::size_t(trailer[1]) << 8) | trailer[2];
    const unsigned skip = trailer[3];
    if (length == 0) {
        result.refusal = Damaged("it holds nothing");
        return result;
    }
    if (length > most) {
        result.refusal = {QT_TRANSLATE_NOOP("LoadFailure", "PowerPacker file too large: it decrunches to %1 bytes, "
                                                           "more than the %2 ZORBU reads"),
                          {std::to_string(length), std::to_string(most)}};
        return result;
    }

    std::vector<std::uint8_t> out(length);
    std::uint8_t* const begin = out.data();
    std::uint8_t* const end = begin + length;
    std::uint8_t* write = end;  // bytes are written before it, from the end towards the start
    BackwardBits bits(bytes.data() + kStreamStart, trailer);
    std::uint32_t value = 0;
    const auto cut = [&result] {
        result.refusal = Damaged("the crunched data ends early");
        return std::move(result);
    };
    if (skip > 32 || !bits.Read(skip, value))
        return cut();

    for (;;) {
        std::uint32_t flag = 0;
        if (!bits.Read(1, flag))
            return cut();
        if (flag == 0) {
            // A run of literal bytes, its length in 2-bit steps until one is not 3.
            std::size_t run = 1;
            do {
                if (!bits.Read(2, value))
                    return cut();
                run += value;
            } while (value == 3);
            if (run > std::size_t(write - begin)) {
                result.refusal = Damaged("a run of bytes goes past the start");
                return result;
            }
            for (; run > 0; --run) {
                if (!bits.Read(8, value))
                    return cut();
                *--write = static_cast<std::uint8_t>(value);
            }
            if (write == begin)
                break;
        }
        // A copy of bytes already written, which always follows a run of literals.
        std::uint32_t kind = 0;
        if (!bits.Read(2, kind))
            return cut();
        std::size_t count = kind + 2;
        unsigned width = offsetBits[kind];
        std::uint32_t offset = 0;
        if (kind == 3) {
            std::uint32_t wide = 0;
            if (!bits.Read(1, wide))
                return cut();
            if (wide == 0)
                width = kShortOffsetBits;
            if (!bits.Read(width, offset))
                return cut();
            do {
                if (!bits.Read(3, value))
                    return cut();
                count += value;
            } while (value == 7);
        } else if (!bits.Read(width, offset)) {
            return cut();
        }
        if (offset >= std::size_t(end - write)) {
            result.refusal = Damaged("a copy reaches past the end");
            return result;
        }
        if (count > std::size_t(write - begin)) {
            result.refusal = Damaged("a copy goes past the start");
            return result;
        }
        for (; count > 0; --count) {
            const std::uint8_t copied = write[offset];
            *--write = copied;
        }
        if (write == begin)
            break;
    }
    result.bytes = std::move(out);
    return result;
}
