#include "format/it/it_decompress.h"

#include <gtest/gtest.h>

#include <random>

#include "it_builder.h"

namespace {

// Points that exercise every width: silence, small steps, large jumps, full swings.
std::vector<std::int16_t> Varied(std::size_t count, bool sixteen, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::int16_t> points;
    std::int32_t level = 0;
    const std::int32_t top = sixteen ? 32767 : 127;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t kind = (i / 37) % 4;
        const std::int32_t reach = kind == 0 ? 0 : kind == 1 ? 3 : kind == 2 ? top / 8 : top;
        level = std::clamp<std::int32_t>(level + std::int32_t(random() % (2 * reach + 1)) - reach, -top - 1, top);
        points.push_back(std::int16_t(level));
    }
    return points;
}

struct RoundTrip {
    const char* name;
    bool sixteen;
    bool doubleDelta;
    std::size_t points;  // past one block for each kind
};

class DecompressRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(DecompressRoundTrip, GivesBackThePointsPacked)
{
    const RoundTrip& c = GetParam();
    const std::vector<std::int16_t> points = Varied(c.points, c.sixteen, 7);
    const std::vector<std::uint8_t> packed = itbuild::Compress(points, c.sixteen, c.doubleDelta);
    std::vector<std::int16_t> out(points.size());
    const itformat::DecompressOutcome outcome =
        itformat::Decompress(packed, {std::uint32_t(points.size()), c.sixteen, c.doubleDelta}, out.data());
    ASSERT_TRUE(outcome.ok) << outcome.failure;
    EXPECT_EQ(outcome.consumed, packed.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        ASSERT_EQ(out[i], c.sixteen ? points[i] : points[i] * 256) << "point " << i;
}

INSTANTIATE_TEST_SUITE_P(Packings, DecompressRoundTrip,
                         testing::Values(RoundTrip{"Bits8", false, false, 0x8000 + 500},
                                         RoundTrip{"Bits8DoubleDelta", false, true, 0x8000 + 500},
                                         RoundTrip{"Bits16", true, false, 0x4000 + 500},
                                         RoundTrip{"Bits16DoubleDelta", true, true, 0x4000 + 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decompress, RefusesABlockCutShortAndNeverReadsPastIt)
{
    const std::vector<std::int16_t> points = Varied(3000, false, 3);
    std::vector<std::uint8_t> packed = itbuild::Compress(points, false, false);
    std::vector<std::int16_t> out(points.size());
    // The block claims fewer bytes than its points need: the bits run out inside it.
    const std::size_t bytes = packed[0] | packed[1] << 8;
    packed[0] = std::uint8_t((bytes / 2) & 0xFF);
    packed[1] = std::uint8_t((bytes / 2) >> 8);
    packed.resize(2 + bytes / 2);
    const itformat::DecompressOutcome outcome = itformat::Decompress(packed, {3000, false, false}, out.data());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure, "its compressed block 1 runs past its end");
}

TEST(Decompress, RefusesBlocksPastTheDataAndMissingOnes)
{
    const std::vector<std::int16_t> points = Varied(0x8000 + 10, false, 5);
    std::vector<std::uint8_t> packed = itbuild::Compress(points, false, false);
    std::vector<std::int16_t> out(points.size());
    std::vector<std::uint8_t> cut(packed.begin(), packed.end() - 1);
    EXPECT_EQ(itformat::Decompress(cut, {std::uint32_t(points.size()), false, false}, out.data()).failure,
              "its compressed block 2 runs past the end of the file");
    const std::size_t first = 2 + (packed[0] | packed[1] << 8);
    std::vector<std::uint8_t> one(packed.begin(), packed.begin() + std::ptrdiff_t(first));
    EXPECT_EQ(itformat::Decompress(one, {std::uint32_t(points.size()), false, false}, out.data()).failure,
              "its compressed block 2 is missing");
}

TEST(Decompress, RefusesAWidthPastTheWidest)
{
    // At 9 bits, 0x10F asks for width (0x10F + 1) & 0xFF = 16, more than an 8-bit block has.
    const std::vector<std::uint8_t> packed = {2, 0, 0x0F, 0x01};
    std::int16_t out[4];
    EXPECT_EQ(itformat::Decompress(packed, {4, false, false}, out).failure,
              "its compressed block 1 asks for a width it cannot have");
}

}  // namespace
