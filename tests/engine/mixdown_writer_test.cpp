// The mixdown of the optional paths (separation, muting, levels, the other reads) held to its
// formula: a group's weights over 8 x channels (100 x channels with a separation), the sum over
// the channel count in mono, clamped to 16 bits, then 16-bit little-endian or the high byte made
// unsigned. Swept across the sums where the values reach the clamp and where the division's
// truncation turns, in every format, with and without the vector loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "mix_cpu.h"
#include "mix_shaped.h"

namespace {

struct WriterCase {
    const char* name;
    bool b16Bit;
    bool bStereo;
    std::optional<std::uint32_t> separation;
    std::uint32_t channels;
};

constexpr WriterCase kCases[] = {
    {"Stereo16Classic4", true, true, std::nullopt, 4},
    {"Stereo16Classic3", true, true, std::nullopt, 3},
    {"Stereo16Classic16", true, true, std::nullopt, 16},
    {"Stereo8Classic1", false, true, std::nullopt, 1},
    {"Stereo16Separation0", true, true, 0, 4},
    {"Stereo16Separation50", true, true, 50, 6},
    {"Stereo16Separation100", true, true, 100, 1},
    {"Stereo8Separation30", false, true, 30, 8},
    {"Stereo8Separation100", false, true, 100, 16},
    {"Mono16Of1", true, false, std::nullopt, 1},
    {"Mono16Of7", true, false, 50, 7},
    {"Mono8Of4", false, false, std::nullopt, 4},
    {"Mono8Of16", false, false, 20, 16},
};

std::int32_t Clamp16(std::int64_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : std::int32_t(v);
}

void Put(std::vector<std::uint8_t>& out, std::int32_t v, bool b16Bit)
{
    if (b16Bit) {
        out.push_back(std::uint8_t(std::uint16_t(v) & 0xFF));
        out.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    } else {
        out.push_back(std::uint8_t(((v >> 8) + 128) & 0xFF));
    }
}

// The mixdown one frame at a time, written out from the rule.
std::vector<std::uint8_t> ByTheFormula(const WriterCase& c, const std::vector<std::int32_t>& a,
                                       const std::vector<std::int32_t>& b, std::int32_t heldA, std::int32_t heldB)
{
    const auto n = std::int64_t(c.channels);
    const std::int64_t p = c.separation ? std::int64_t(*c.separation) : 0;
    const std::int64_t nearWeight = c.separation ? 100 + p : 13, farWeight = c.separation ? 100 - p : 3;
    const std::int64_t divisor = c.separation ? 100 * n : 8 * n;
    std::vector<std::uint8_t> out;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::int64_t A = a[k] + heldA, B = b[k] + heldB;
        if (c.bStereo) {
            Put(out, Clamp16((nearWeight * A + farWeight * B) / divisor), c.b16Bit);
            Put(out, Clamp16((nearWeight * B + farWeight * A) / divisor), c.b16Bit);
        } else {
            Put(out, Clamp16((A + B) / n), c.b16Bit);
        }
    }
    return out;
}

// Sums on both sides of each edge: the clamp at either end of 16 bits, 0 (where the division
// truncates toward it), and the 8-bit outputs' steps of 256, each over a span of two divisors,
// with the other group silent, equal, or opposite.
void EdgeSums(const WriterCase& c, std::vector<std::int32_t>& a, std::vector<std::int32_t>& b)
{
    const auto n = std::int32_t(c.channels);
    const std::int32_t weights = c.bStereo ? (c.separation ? 200 : 16) : 1;
    const std::int32_t divisor = c.bStereo ? (c.separation ? 100 * n : 8 * n) : n;
    for (const std::int32_t edge : {-32769, -32768, -256, 0, 255, 256, 32767, 32768}) {
        const std::int32_t centre = std::int32_t(std::int64_t(edge) * divisor / weights);
        for (std::int32_t d = -2 * divisor; d <= 2 * divisor; ++d) {
            for (const std::int32_t other : {0, 1, -1}) {
                a.push_back(centre + d);
                b.push_back(other * (centre + d));
            }
        }
    }
    // The full scale of 16 channels and past it, as the Amiga output's steps may overshoot.
    for (const std::int32_t v : {32512 * 16, -32768 * 16, 1 << 22, -(1 << 22)}) {
        a.push_back(v);
        b.push_back(-v);
    }
}

std::vector<std::uint8_t> ByTheWriter(const WriterCase& c, const std::vector<std::int32_t>& a,
                                      const std::vector<std::int32_t>& b, std::int32_t heldA, std::int32_t heldB)
{
    const mix::Mixdown mixdown = mix::MixdownFor(c.separation, c.channels);
    const std::size_t frameBytes = (c.b16Bit ? 2u : 1u) * (c.bStereo ? 2u : 1u);
    std::vector<std::uint8_t> out(a.size() * frameBytes);
    for (std::size_t at = 0; at < a.size(); at += mix::kBlockFrames) {
        const auto frames = std::uint32_t(std::min<std::size_t>(mix::kBlockFrames, a.size() - at));
        mix::WriteMixdown(out.data() + at * frameBytes, a.data() + at, b.data() + at, heldA, heldB, frames, c.b16Bit,
                          c.bStereo, mixdown);
    }
    return out;
}

class MixdownWriterTest : public testing::TestWithParam<std::tuple<WriterCase, bool>> {
    void SetUp() override { mix::AllowVectorInstructions(std::get<1>(GetParam())); }
    void TearDown() override { mix::AllowVectorInstructions(true); }
};

TEST_P(MixdownWriterTest, WritesWhatTheFormulaGivesAtTheEdges)
{
    const WriterCase& c = std::get<0>(GetParam());
    std::vector<std::int32_t> a, b;
    EdgeSums(c, a, b);
    // In mono the writer adds the groups; the mixer leaves the second at 0.
    if (!c.bStereo)
        std::fill(b.begin(), b.end(), 0);
    // The held values of silent channels shift every frame alike: the edges once with them, once
    // without.
    for (const auto& [heldA, heldB] : {std::pair{0, 0}, std::pair{-300, 77}}) {
        const std::vector<std::uint8_t> expected = ByTheFormula(c, a, b, heldA, heldB);
        const std::vector<std::uint8_t> written = ByTheWriter(c, a, b, heldA, heldB);
        ASSERT_EQ(written.size(), expected.size());
        std::size_t first = 0;
        while (first < expected.size() && written[first] == expected[first])
            ++first;
        EXPECT_EQ(first, expected.size()) << "first different byte " << first << " held " << heldA << "/" << heldB;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MixdownWriterTest, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Vector" : "Baseline");
                         });

}  // namespace
