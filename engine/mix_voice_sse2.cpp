// The reading loops eight frames at a time with SSE2, in 16-bit lanes. SSE2 has no gather: each
// frame's two points come in one 16-bit load into its lane. Every value fits 16 bits on the way:
// a difference of points times a 10-bit fraction is taken as its low and high halves, and a
// point times a volume of at most 256 lies in -32768..32512, so the products are exact.
#include "mix_cpu.h"
#include "mix_voice_sse2.h"

#if ZORBU_MIX_X86
#include <emmintrin.h>

#include <cstring>

namespace mix {

namespace {

constexpr std::int32_t kMaxVolume = 256;

// The points of a frame's position: the one it is in as the low byte and the next as the high
// one; without interpolation the point alone, sign-extended.
template <bool kInterpolate>
[[gnu::always_inline]] inline int Points(const std::int8_t* data, std::uint32_t pos)
{
    if constexpr (kInterpolate) {
        std::uint16_t pair;
        std::memcpy(&pair, data + (pos >> 10), sizeof pair);
        return pair;
    } else {
        return data[pos >> 10];
    }
}

template <bool kInterpolate>
[[gnu::always_inline]] inline __m128i Gather(const std::int8_t* data, std::uint32_t pos, std::uint32_t step)
{
    __m128i x = _mm_cvtsi32_si128(Points<kInterpolate>(data, pos));
    x = _mm_insert_epi16(x, Points<kInterpolate>(data, pos + step), 1);
    x = _mm_insert_epi16(x, Points<kInterpolate>(data, pos + 2 * step), 2);
    x = _mm_insert_epi16(x, Points<kInterpolate>(data, pos + 3 * step), 3);
    x = _mm_insert_epi16(x, Points<kInterpolate>(data, pos + 4 * step), 4);
    x = _mm_insert_epi16(x, Points<kInterpolate>(data, pos + 5 * step), 5);
    x = _mm_insert_epi16(x, Points<kInterpolate>(data, pos + 6 * step), 6);
    return _mm_insert_epi16(x, Points<kInterpolate>(data, pos + 7 * step), 7);
}

template <bool kInterpolate>
[[gnu::always_inline]] inline std::uint32_t AddRun(const std::int8_t* data, std::uint32_t pos, std::uint32_t step,
                                                   std::int32_t volume, std::int32_t* sums, std::uint32_t frames)
{
    if (volume < 0 || volume > kMaxVolume)
        return 0;
    const __m128i vol = _mm_set1_epi16(std::int16_t(volume));
    const __m128i fractionMask = _mm_set1_epi16(1023);
    // The positions' low 16 bits: enough for their fractions.
    __m128i p = _mm_setr_epi16(std::int16_t(pos), std::int16_t(pos + step), std::int16_t(pos + 2 * step),
                               std::int16_t(pos + 3 * step), std::int16_t(pos + 4 * step),
                               std::int16_t(pos + 5 * step), std::int16_t(pos + 6 * step),
                               std::int16_t(pos + 7 * step));
    const __m128i groupStep = _mm_set1_epi16(std::int16_t(8 * step));
    std::uint32_t k = 0;
    for (; k + 8 <= frames; k += 8) {
        const __m128i points = Gather<kInterpolate>(data, pos, step);
        __m128i value = points;
        if constexpr (kInterpolate) {
            const __m128i s0 = _mm_srai_epi16(_mm_slli_epi16(points, 8), 8);
            const __m128i s1 = _mm_srai_epi16(points, 8);
            // (s1 - s0) x f >> 10 from the product's halves: the high half's part is a multiple
            // of 64, the low half's below it.
            const __m128i d = _mm_sub_epi16(s1, s0);
            const __m128i f = _mm_and_si128(p, fractionMask);
            const __m128i delta = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(d, f), 6),
                                               _mm_srli_epi16(_mm_mullo_epi16(d, f), 10));
            value = _mm_add_epi16(s0, delta);
        }
        const __m128i v = _mm_mullo_epi16(value, vol);
        // Each 16-bit value sign-extended into a 32-bit sum.
        __m128i* out = reinterpret_cast<__m128i*>(sums + k);
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), low));
        _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), high));
        p = _mm_add_epi16(p, groupStep);
        pos += 8 * step;
    }
    return k;
}

}  // namespace

std::uint32_t AddRunSse2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                         std::int32_t* sums, std::uint32_t frames)
{
    return AddRun<true>(data, pos, step, volume, sums, frames);
}

std::uint32_t AddNearestRunSse2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                                std::int32_t* sums, std::uint32_t frames)
{
    return AddRun<false>(data, pos, step, volume, sums, frames);
}

}  // namespace mix

#endif
