// Crunches bytes the way PowerPacker's "PP20" files hold them, for tests and fuzz seeds: a
// greedy search for the longest copy within reach, literal runs between copies. It aims at
// files a decruncher must read, not at PowerPacker's own ratios.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace packbuild {

// Offset widths of the four copy kinds (lengths 2, 3, 4, and 5 or more), as PowerPacker's
// "efficient" setting writes them.
inline constexpr std::array<std::uint8_t, 4> kOffsetBits{9, 10, 11, 11};

inline std::vector<std::uint8_t> PowerCrunch(const std::vector<std::uint8_t>& data,
                                             std::array<std::uint8_t, 4> widths = kOffsetBits)
{
    const std::size_t length = data.size();
    std::vector<bool> bits;  // in the order the decruncher reads them
    const auto put = [&bits](std::uint32_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;)
            bits.push_back(((value >> i) & 1u) != 0);
    };
    // The longest copy for the bytes before p: out[p-1-k] = out[p+offset-k].
    struct Copy {
        std::size_t count = 0;
        std::uint32_t offset = 0;
    };
    const auto fits = [&widths](std::size_t count, std::uint32_t offset) {
        const unsigned width = widths[count >= 5 ? 3 : count - 2];
        return count >= 2 && offset < (1u << width);
    };
    const auto best = [&](std::size_t p) {
        Copy found;
        const std::uint32_t reach = 1u << widths[3];
        for (std::uint32_t offset = 0; offset < reach && p + offset < length; ++offset) {
            std::size_t n = 0;
            while (n < p && n < 300 && data[p - 1 - n] == data[p + offset - n])
                ++n;
            if (n > found.count && fits(n, offset))
                found = {n, offset};
        }
        return found;
    };
    const auto putCopy = [&](const Copy& c) {
        if (c.count < 5) {
            put(static_cast<std::uint32_t>(c.count - 2), 2);
            put(c.offset, widths[c.count - 2]);
            return;
        }
        put(3, 2);
        if (c.offset < 128) {
            put(0, 1);
            put(c.offset, 7);
        } else {
            put(1, 1);
            put(c.offset, widths[3]);
        }
        std::size_t rest = c.count - 5;
        for (; rest >= 7; rest -= 7)
            put(7, 3);
        put(static_cast<std::uint32_t>(rest), 3);
    };

    std::size_t p = length;
    while (p > 0) {
        Copy copy = p < length ? best(p) : Copy{};
        if (copy.count >= 2) {
            put(1, 1);
            putCopy(copy);
            p -= copy.count;
            continue;
        }
        std::vector<std::uint8_t> run;
        do {
            run.push_back(data[p - 1]);
            --p;
            copy = p > 0 ? best(p) : Copy{};
        } while (p > 0 && copy.count < 2);
        put(0, 1);
        std::size_t rest = run.size() - 1;
        for (; rest >= 3; rest -= 3)
            put(3, 2);
        put(static_cast<std::uint32_t>(rest), 2);
        for (std::uint8_t byte : run)
            put(byte, 8);
        if (p == 0)
            break;
        putCopy(copy);
        p -= copy.count;
    }

    // Padded at the front of the reading to whole 32-bit words, as the Amiga reads them.
    const std::size_t skip = (32 - bits.size() % 32) % 32;
    std::vector<bool> padded(skip, false);
    padded.insert(padded.end(), bits.begin(), bits.end());
    std::vector<std::uint8_t> stream(padded.size() / 8);
    for (std::size_t i = 0; i < padded.size(); ++i) {
        if (padded[i])
            stream[stream.size() - 1 - i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }

    std::vector<std::uint8_t> file{'P', 'P', '2', '0', widths[0], widths[1], widths[2], widths[3]};
    for (std::uint8_t byte : stream)
        file.push_back(byte);
    file.push_back(static_cast<std::uint8_t>(length >> 16));
    file.push_back(static_cast<std::uint8_t>(length >> 8));
    file.push_back(static_cast<std::uint8_t>(length));
    file.push_back(static_cast<std::uint8_t>(skip));
    return file;
}

}  // namespace packbuild
