// Group sums to PCM, one loop per output format. The channel count is a template argument so
// that the divisions by n, 8 x n and 100 x n become multiplications, and the loops have no
// branches on the format. Each loop is built twice: for the baseline instruction set and, picked at run
// time where the processor has it, for AVX2 with its wider vectors and 32-bit multiplies.
#include <bit>
#include <cstring>
#include <utility>

#include "mix_cpu.h"
#include "mix_kernels.h"
#include "mod_format.h"

#if ZORBU_MIX_X86
#include <emmintrin.h>
#endif

namespace mix {

namespace {

#define ZORBU_MIX_INLINE [[gnu::always_inline]] inline

// An odd channel count can push a stereo sample past 16 bits at full scale.
ZORBU_MIX_INLINE std::int32_t Clamp16(std::int32_t v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

// The high byte of the 16-bit value, made unsigned.
ZORBU_MIX_INLINE std::uint8_t To8(std::int32_t v)
{
    return static_cast<std::uint8_t>(((v >> 8) + 128) & 0xFF);
}

// 16-bit samples are little-endian: on such a host the values are stored as they are.
ZORBU_MIX_INLINE void Store16(std::uint8_t* out, const std::int16_t* values, std::uint32_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, values, count * sizeof(std::int16_t));
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto u = static_cast<std::uint16_t>(values[i]);
            out[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
            out[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
        }
    }
}

// Both samples of every frame, clamped to 16 bits and interleaved. On x86 the saturating pack
// does the clamp as it narrows, four frames at a time: the compilers do not find it themselves.
ZORBU_MIX_INLINE void ClampInterleave(std::int16_t* values, const std::int32_t* first, const std::int32_t* second,
                                      std::uint32_t frames)
{
    std::uint32_t k = 0;
#if ZORBU_MIX_X86
    for (; k + 4 <= frames; k += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + 2 * k),
                         _mm_packs_epi32(_mm_unpacklo_epi32(f, s), _mm_unpackhi_epi32(f, s)));
    }
#endif
    for (; k < frames; ++k) {
        values[2 * k] = static_cast<std::int16_t>(Clamp16(first[k]));
        values[2 * k + 1] = static_cast<std::int16_t>(Clamp16(second[k]));
    }
}

// One sample per frame, clamped to 16 bits, in the same way.
ZORBU_MIX_INLINE void ClampNarrow(std::int16_t* values, const std::int32_t* wide, std::uint32_t frames)
{
    std::uint32_t k = 0;
#if ZORBU_MIX_X86
    for (; k + 8 <= frames; k += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + k));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + k), _mm_packs_epi32(low, high));
    }
#endif
    for (; k < frames; ++k)
        values[k] = static_cast<std::int16_t>(Clamp16(wide[k]));
}

// kChannels 0 = a count outside the table, divided at run time.
template <std::uint32_t kChannels>
ZORBU_MIX_INLINE std::int32_t Divisor(std::uint32_t channels)
{
    return std::int32_t(kChannels != 0 ? kChannels : channels);
}

// Both samples of every frame, clamped to 16 bits, interleaved. Computed side by side and
// interleaved after: each of the two loops vectorises, a single one would not.
template <std::uint32_t kChannels>
ZORBU_MIX_INLINE void StereoValues(std::int16_t* values, const std::int32_t* a, const std::int32_t* b,
                                   std::int32_t heldA, std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = kCrossMixDivisor * Divisor<kChannels>(channels);
    std::int32_t first[kBlockFrames], second[kBlockFrames];
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int32_t A = a[k] + heldA, B = b[k] + heldB;
        first[k] = (kNearWeight * A + kFarWeight * B) / d;
        second[k] = (kNearWeight * B + kFarWeight * A) / d;
    }
    ClampInterleave(values, first, second, frames);
}

template <std::uint32_t kChannels>
ZORBU_MIX_INLINE void Stereo16(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                               std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    std::int16_t values[2 * kBlockFrames];
    StereoValues<kChannels>(values, a, b, heldA, heldB, frames, channels);
    Store16(out, values, 2 * frames);
}

// Through 16-bit values first: two plain loops vectorise where one interleaving bytes does not.
template <std::uint32_t kChannels>
ZORBU_MIX_INLINE void Stereo8(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                              std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    std::int16_t values[2 * kBlockFrames];
    StereoValues<kChannels>(values, a, b, heldA, heldB, frames, channels);
    for (std::uint32_t i = 0; i < 2 * frames; ++i)
        out[i] = To8(values[i]);
}

// In mono every output fits 16 bits: no clamp.
template <std::uint32_t kChannels>
ZORBU_MIX_INLINE void Mono16(std::uint8_t* out, const std::int32_t* a, const std::int32_t*, std::int32_t heldA,
                             std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = Divisor<kChannels>(channels);
    const std::int32_t held = heldA + heldB;
    std::int16_t values[kBlockFrames];
    for (std::uint32_t k = 0; k < frames; ++k)
        values[k] = static_cast<std::int16_t>((a[k] + held) / d);
    Store16(out, values, frames);
}

template <std::uint32_t kChannels>
ZORBU_MIX_INLINE void Mono8(std::uint8_t* out, const std::int32_t* a, const std::int32_t*, std::int32_t heldA,
                            std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)
{
    const std::int32_t d = Divisor<kChannels>(channels);
    const std::int32_t held = heldA + heldB;
    for (std::uint32_t k = 0; k < frames; ++k)
        out[k] = To8((a[k] + held) / d);
}

// The mixdowns of the optional paths: any weights, over a divisor fixed at compile time. Every
// value is clamped to 16 bits, since the Amiga output's steps may overshoot in mono too.
template <std::int32_t kDivisor>
ZORBU_MIX_INLINE void WeightedStereoValues(std::int16_t* values, const std::int32_t* a, const std::int32_t* b,
                                           std::int32_t heldA, std::int32_t heldB, std::uint32_t frames,
                                           std::int32_t nearWeight, std::int32_t farWeight)
{
    std::int32_t first[kBlockFrames], second[kBlockFrames];
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int32_t A = a[k] + heldA, B = b[k] + heldB;
        first[k] = (nearWeight * A + farWeight * B) / kDivisor;
        second[k] = (nearWeight * B + farWeight * A) / kDivisor;
    }
    ClampInterleave(values, first, second, frames);
}

template <std::int32_t kDivisor>
ZORBU_MIX_INLINE void WeightedMonoValues(std::int16_t* values, const std::int32_t* a, const std::int32_t* b,
                                         std::int32_t heldA, std::int32_t heldB, std::uint32_t frames)
{
    const std::int32_t held = heldA + heldB;
    std::int32_t wide[kBlockFrames];
    for (std::uint32_t k = 0; k < frames; ++k)
        wide[k] = (a[k] + b[k] + held) / kDivisor;
    ClampNarrow(values, wide, frames);
}

template <std::int32_t kDivisor, bool kStereo, bool k16Bit>
ZORBU_MIX_INLINE void Weighted(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                               std::int32_t heldB, std::uint32_t frames, std::int32_t nearWeight,
                               std::int32_t farWeight)
{
    std::int16_t values[2 * kBlockFrames];
    if constexpr (kStereo)
        WeightedStereoValues<kDivisor>(values, a, b, heldA, heldB, frames, nearWeight, farWeight);
    else
        WeightedMonoValues<kDivisor>(values, a, b, heldA, heldB, frames);
    const std::uint32_t count = kStereo ? 2 * frames : frames;
    if constexpr (k16Bit) {
        Store16(out, values, count);
    } else {
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = To8(values[i]);
    }
}

#define ZORBU_MIX_WRITER(name, loop, ...)                                                                       \
    template <std::uint32_t kChannels>                                                                          \
    __VA_ARGS__ void name(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,  \
                          std::int32_t heldB, std::uint32_t frames, std::uint32_t channels)                     \
    {                                                                                                           \
        loop<kChannels>(out, a, b, heldA, heldB, frames, channels);                                             \
    }

ZORBU_MIX_WRITER(WriteStereo16, Stereo16)
ZORBU_MIX_WRITER(WriteStereo8, Stereo8)
ZORBU_MIX_WRITER(WriteMono16, Mono16)
ZORBU_MIX_WRITER(WriteMono8, Mono8)
#if ZORBU_MIX_X86
ZORBU_MIX_WRITER(WriteStereo16Avx2, Stereo16, [[gnu::target("avx2")]])
ZORBU_MIX_WRITER(WriteStereo8Avx2, Stereo8, [[gnu::target("avx2")]])
ZORBU_MIX_WRITER(WriteMono16Avx2, Mono16, [[gnu::target("avx2")]])
ZORBU_MIX_WRITER(WriteMono8Avx2, Mono8, [[gnu::target("avx2")]])
#endif

#define ZORBU_MIX_WEIGHTED(name, ...)                                                                              \
    template <std::int32_t kDivisor, bool kStereo, bool k16Bit>                                                      \
    __VA_ARGS__ void name(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,      \
                          std::int32_t heldB, std::uint32_t frames, std::int32_t nearWeight, std::int32_t farWeight) \
    {                                                                                                                \
        Weighted<kDivisor, kStereo, k16Bit>(out, a, b, heldA, heldB, frames, nearWeight, farWeight);                 \
    }

ZORBU_MIX_WEIGHTED(WriteWeighted)
#if ZORBU_MIX_X86
ZORBU_MIX_WEIGHTED(WriteWeightedAvx2, [[gnu::target("avx2")]])
#endif

constexpr std::uint32_t kTableChannels = modformat::kMaxChannels;
// Row: format (bit 1 = 16-bit, bit 0 = stereo); column: channel count, 0 = any other.
using WriterTable = FrameWriter[4][kTableChannels + 1];

template <std::size_t... kCounts>
struct Tables {
    static constexpr WriterTable kBaseline = {
        {&WriteMono8<kCounts>...},
        {&WriteStereo8<kCounts>...},
        {&WriteMono16<kCounts>...},
        {&WriteStereo16<kCounts>...},
    };
#if ZORBU_MIX_X86
    static constexpr WriterTable kAvx2 = {
        {&WriteMono8Avx2<kCounts>...},
        {&WriteStereo8Avx2<kCounts>...},
        {&WriteMono16Avx2<kCounts>...},
        {&WriteStereo16Avx2<kCounts>...},
    };
#endif
};

template <std::size_t... kCounts>
constexpr auto MakeTables(std::index_sequence<kCounts...>) -> Tables<kCounts...>
{
    return {};
}

using AllTables = decltype(MakeTables(std::make_index_sequence<kTableChannels + 1>()));

// The weighted writers by divisor: a row per kind of mixdown, a column per channel count.
// Row: 0 mono (n), 1 mono 8-bit (n), then stereo 16- and 8-bit over 8 x n and over 100 x n.
using WeightedTable = MixdownWriter[6][kTableChannels + 1];

template <bool kAvx2, std::int32_t kDivisor, bool kStereo, bool k16Bit>
constexpr MixdownWriter Pick()
{
    if constexpr (kDivisor == 0) {
        return nullptr;  // no module has 0 channels
#if ZORBU_MIX_X86
    } else if constexpr (kAvx2) {
        return &WriteWeightedAvx2<kDivisor, kStereo, k16Bit>;
#endif
    } else {
        return &WriteWeighted<kDivisor, kStereo, k16Bit>;
    }
}

template <bool kAvx2, std::size_t... kCounts>
struct WeightedTables {
    static constexpr WeightedTable kTable = {
        {Pick<kAvx2, std::int32_t(kCounts), false, true>()...},
        {Pick<kAvx2, std::int32_t(kCounts), false, false>()...},
        {Pick<kAvx2, std::int32_t(kCounts) * kCrossMixDivisor, true, true>()...},
        {Pick<kAvx2, std::int32_t(kCounts) * kCrossMixDivisor, true, false>()...},
        {Pick<kAvx2, std::int32_t(kCounts) * kSeparationDivisor, true, true>()...},
        {Pick<kAvx2, std::int32_t(kCounts) * kSeparationDivisor, true, false>()...},
    };
};

template <bool kAvx2, std::size_t... kCounts>
constexpr auto MakeWeighted(std::index_sequence<kCounts...>) -> WeightedTables<kAvx2, kCounts...>
{
    return {};
}

using BaselineWeighted = decltype(MakeWeighted<false>(std::make_index_sequence<kTableChannels + 1>()));
#if ZORBU_MIX_X86
using Avx2Weighted = decltype(MakeWeighted<true>(std::make_index_sequence<kTableChannels + 1>()));
#endif

}  // namespace

FrameWriter WriterFor(bool b16Bit, bool bStereo, std::uint32_t channels)
{
    const std::size_t format = (b16Bit ? 2u : 0u) | (bStereo ? 1u : 0u);
    const std::size_t column = channels <= kTableChannels ? channels : 0;
#if ZORBU_MIX_X86
    if (HasAvx2())
        return AllTables::kAvx2[format][column];
#endif
    return AllTables::kBaseline[format][column];
}

MixdownWriter MixdownWriterFor(bool b16Bit, bool bStereo, bool separation, std::uint32_t channels)
{
    const std::size_t row = !bStereo ? (b16Bit ? 0 : 1) : (separation ? 4 : 2) + (b16Bit ? 0 : 1);
#if ZORBU_MIX_X86
    if (HasAvx2())
        return Avx2Weighted::kTable[row][channels];
#endif
    return BaselineWeighted::kTable[row][channels];
}

}  // namespace mix
