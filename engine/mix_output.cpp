// Group sums to PCM, one loop per output format. The channel count is a template argument so
// that the divisions by n and 8 x n become multiplications; the loops have no branches on the
// format and vectorise.
#include <array>
#include <utility>

#include "mix_kernels.h"

namespace mix {

namespace {

// Two groups sound mostly on opposite sides: 13/16 of a group on its own side, 3/16 on the
// other.
constexpr std::int32_t kNearWeight = 13;
constexpr std::int32_t kFarWeight = 3;

// An odd channel count can push a stereo sample past 16 bits at full scale.
inline std::int32_t Clamp16(std::int32_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

inline void Put16(std::uint8_t* out, std::int32_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    out[0] = static_cast<std::uint8_t>(u & 0xFF);
    out[1] = static_cast<std::uint8_t>(u >> 8);
}

// The high byte of the 16-bit value, made unsigned.
inline std::uint8_t To8(std::int32_t v)
{
    return static_cast<std::uint8_t>(((v >> 8) + 128) & 0xFF);
}

// kChannels 0 = a count outside the table, divided at run time.
template <std::uint32_t kChannels>
inline std::int32_t Divisor(std::uint32_t channels)
{
    return std::int32_t(kChannels != 0 ? kChannels : channels);
}

template <std::uint32_t kChannels>
void WriteStereo16(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                   std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = 8 * Divisor<kChannels>(channels);
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int32_t A = a[k] + heldA, B = b[k] + heldB;
        Put16(out + 4 * k, Clamp16((kNearWeight * A + kFarWeight * B) / d));
        Put16(out + 4 * k + 2, Clamp16((kNearWeight * B + kFarWeight * A) / d));
    }
}

template <std::uint32_t kChannels>
void WriteStereo8(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                  std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = 8 * Divisor<kChannels>(channels);
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int32_t A = a[k] + heldA, B = b[k] + heldB;
        out[2 * k] = To8(Clamp16((kNearWeight * A + kFarWeight * B) / d));
        out[2 * k + 1] = To8(Clamp16((kNearWeight * B + kFarWeight * A) / d));
    }
}

// In mono every output fits 16 bits: no clamp.
template <std::uint32_t kChannels>
void WriteMono16(std::uint8_t* out, const std::int32_t* a, const std::int32_t*, std::int32_t heldA, std::int32_t heldB,
                 std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = Divisor<kChannels>(channels);
    const std::int32_t held = heldA + heldB;
    for (std::uint32_t k = 0; k < frames; ++k)
        Put16(out + 2 * k, (a[k] + held) / d);
}

template <std::uint32_t kChannels>
void WriteMono8(std::uint8_t* out, const std::int32_t* a, const std::int32_t*, std::int32_t heldA, std::int32_t heldB,
                std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = Divisor<kChannels>(channels);
    const std::int32_t held = heldA + heldB;
    for (std::uint32_t k = 0; k < frames; ++k)
        out[k] = To8((a[k] + held) / d);
}

constexpr std::uint32_t kTableChannels = CModuleFile::kMaxChannels;
using WriterTable = std::array<std::array<FrameWriter, kTableChannels + 1>, 4>;

// Row: format (bit 1 = 16-bit, bit 0 = stereo); column: channel count, 0 = any other.
template <std::size_t... kCounts>
constexpr WriterTable MakeTable(std::index_sequence<kCounts...>)
{
    return {{
        {&WriteMono8<kCounts>...},
        {&WriteStereo8<kCounts>...},
        {&WriteMono16<kCounts>...},
        {&WriteStereo16<kCounts>...},
    }};
}

constexpr WriterTable kWriters = MakeTable(std::make_index_sequence<kTableChannels + 1>());

}  // namespace

FrameWriter WriterFor(bool b16Bit, bool bStereo, std::uint32_t channels)
{
    const std::size_t format = (b16Bit ? 2u : 0u) | (bStereo ? 1u : 0u);
    return kWriters[format][channels <= kTableChannels ? channels : 0];
}

}  // namespace mix
