// PowerPacker's decrunching: what a cruncher writes comes back whole, and damage of every kind
// is refused with a reason, never read outside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "power_cruncher.h"
#include "powerpacker.h"

namespace {

constexpr std::size_t kMost = std::size_t(64) << 20;

std::vector<std::uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Runs, repeats near and far, and noise: every kind of copy and long literal runs.
std::vector<std::uint8_t> MixedBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t noise = 12345;
    while (bytes.size() < size) {
        noise = noise * 1103515245u + 12345u;
        switch ((noise >> 16) % 4) {
        case 0:
            bytes.insert(bytes.end(), (noise >> 8) % 40 + 1, static_cast<std::uint8_t>(noise >> 24));
            break;
        case 1:
            if (bytes.size() > 700) {
                const std::size_t from = bytes.size() - 1 - (noise >> 4) % 700;
                for (std::size_t i = 0; i < (noise >> 12) % 30 + 2; ++i)
                    bytes.push_back(bytes[from + i]);
            }
            break;
        default:
            for (int i = 0; i < 5; ++i) {
                noise = noise * 1103515245u + 12345u;
                bytes.push_back(static_cast<std::uint8_t>(noise >> 16));
            }
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST(PowerPacker, DecrunchesWhatWasCrunched)
{
    const std::vector<std::vector<std::uint8_t>> cases{
        Text("a"),
        Text("ab"),
        Text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
        Text("the title of a song, the title of a song, the title of a song again"),
        MixedBytes(3000),
        MixedBytes(70000),
    };
    for (const auto& original : cases) {
        const std::vector<std::uint8_t> crunched = packbuild::PowerCrunch(original);
        ASSERT_TRUE(IsPowerPacked(crunched));
        const Decrunched out = DecrunchPowerPacker(crunched, kMost);
        EXPECT_FALSE(out.refusal) << out.refusal.text;
        EXPECT_EQ(out.bytes, original) << "size " << original.size();
    }
}

TEST(PowerPacker, CrunchingShrinksRepeats)
{
    const std::vector<std::uint8_t> original(5000, 7);
    EXPECT_LT(packbuild::PowerCrunch(original).size(), original.size() / 10);
}

TEST(PowerPacker, RefusesDamageWithAReason)
{
    const std::vector<std::uint8_t> good = packbuild::PowerCrunch(MixedBytes(2000));
    const auto with = [&good](auto change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"encrypted", with([](auto& b) { b[1] = 'X'; })},
        {"too short", Text("PP20\x09\x0a\x0b\x0b")},
        {"offset table", with([](auto& b) { b[5] = 40; })},
        {"empty", with([](auto& b) { b[b.size() - 4] = b[b.size() - 3] = b[b.size() - 2] = 0; })},
        {"longer than its data", with([](auto& b) { b[b.size() - 4] = 0x7f; })},
        {"cut", with([](auto& b) { b.erase(b.begin() + 8, b.begin() + 600); })},
        {"skip too far", with([](auto& b) { b.back() = 200; })},
    };
    for (const Case& c : cases) {
        const Decrunched out = DecrunchPowerPacker(c.bytes, kMost);
        EXPECT_TRUE(out.bytes.empty()) << c.what;
        EXPECT_TRUE(out.refusal) << c.what;
    }
    EXPECT_NE(std::string(DecrunchPowerPacker(cases[0].bytes, kMost).refusal.text).find("PX20"), std::string::npos);
}

TEST(PowerPacker, RefusesMoreThanTheLimitBeforeAllocating)
{
    const std::vector<std::uint8_t> crunched = packbuild::PowerCrunch(std::vector<std::uint8_t>(4096, 1));
    const Decrunched out = DecrunchPowerPacker(crunched, 4095);
    EXPECT_TRUE(out.bytes.empty());
    ASSERT_TRUE(out.refusal);
    EXPECT_EQ(out.refusal.args.at(0), "4096");
    EXPECT_FALSE(DecrunchPowerPacker(crunched, 4096).refusal);
}

TEST(PowerPacker, EveryFlippedBitIsReadWithinBounds)
{
    // Damage anywhere either decrunches to the length the file states or is refused.
    const std::vector<std::uint8_t> good = packbuild::PowerCrunch(MixedBytes(600));
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; bit += 3) {
            std::vector<std::uint8_t> bytes = good;
            bytes[i] ^= static_cast<std::uint8_t>(1u << bit);
            const std::size_t stated = std::size_t(bytes[bytes.size() - 4]) << 16 |
                                       std::size_t(bytes[bytes.size() - 3]) << 8 | bytes[bytes.size() - 2];
            const Decrunched out = DecrunchPowerPacker(bytes, kMost);
            if (out.refusal)
                EXPECT_TRUE(out.bytes.empty()) << "byte " << i;
            else
                EXPECT_EQ(out.bytes.size(), stated) << "byte " << i;
        }
    }
}

}  // namespace
