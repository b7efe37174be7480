#include "voice_run_avx2.h"

#include <immintrin.h>

namespace tracker {

namespace {

// The low 32 bits of each of two vectors' four 64-bit lanes, as one vector of eight.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LowHalves(__m256i a, __m256i b)
{
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, pick), _mm256_permutevar8x32_epi32(b, pick), 0xF0);
}


// Eight frames' values from the pair of points each reads: s0 at the position, s1 after it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Value(__m256i s0, __m256i s1, __m256i p0, __m256i p1,
                                                                 bool linear)
{
    if (!linear)
        return s0;
    const __m256i f =
        _mm256_and_si256(LowHalves(_mm256_srli_epi64(p0, 17), _mm256_srli_epi64(p1, 17)), _mm256_set1_epi32(0x7FFF));
    return _mm256_add_epi32(s0, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), f), 15));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Add(std::int32_t* to, __m256i v, __m256i gain)
{
    const __m256i add = _mm256_srai_epi32(_mm256_mullo_epi32(v, gain), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(to)), add));
}

}  // namespace

[[gnu::target("avx2")]] std::uint32_t AddRunAvx2(const std::int16_t* data, std::size_t points, std::uint64_t& pos,
                                                 std::int64_t step, bool linear, std::int32_t gainLeft,
                                                 std::int32_t gainRight, std::int32_t* left, std::int32_t* right,
                                                 std::uint32_t frames)
{
    const std::uint32_t groups = frames / 8;
    if (groups == 0)
        return 0;
    const auto s = std::uint64_t(step);
    __m256i p0 = _mm256_setr_epi64x(std::int64_t(pos), std::int64_t(pos + s), std::int64_t(pos + 2 * s),
                                    std::int64_t(pos + 3 * s));
    __m256i p1 = _mm256_add_epi64(p0, _mm256_set1_epi64x(std::int64_t(4 * s)));
    const __m256i step8 = _mm256_set1_epi64x(std::int64_t(8 * s));
    const __m256i gl = _mm256_set1_epi32(gainLeft);
    const __m256i gr = _mm256_set1_epi32(gainRight);
    // Forward at less than a point a frame, eight frames read at most nine points in a row: two
    // loads and a permutation of their lanes stand in for a gather, when the nine lie in the block.
    const std::uint64_t last = (pos + (std::uint64_t(groups) * 8 - 1) * s) >> 32;
    const bool window = step > 0 && s < (std::uint64_t(1) << 32) && last + 9 <= points;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const __m256i index = LowHalves(_mm256_srli_epi64(p0, 32), _mm256_srli_epi64(p1, 32));
        __m256i s0, s1;
        if (window) {
            const std::int16_t* first = data + _mm256_cvtsi256_si32(index);
            const __m256i here = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)));
            const __m256i next = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 1)));
            const __m256i offset = _mm256_sub_epi32(index, _mm256_set1_epi32(_mm256_cvtsi256_si32(index)));
            s0 = _mm256_permutevar8x32_epi32(here, offset);
            s1 = _mm256_permutevar8x32_epi32(next, offset);
        } else {
            // A 32-bit read at a point holds it in its low half and the next point in its high half.
            const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(data), index, 2);
            s0 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
            s1 = _mm256_srai_epi32(pair, 16);
        }
        const __m256i v = Value(s0, s1, p0, p1, linear);
        Add(left + 8 * g, v, gl);
        Add(right + 8 * g, v, gr);
        p0 = _mm256_add_epi64(p0, step8);
        p1 = _mm256_add_epi64(p1, step8);
    }
    pos += std::uint64_t(groups) * 8 * s;
    return groups * 8;
}

[[gnu::target("avx2")]] std::uint32_t WriteStereo16Avx2(const std::int32_t* left, const std::int32_t* right,
                                                        std::int32_t gain, std::uint8_t* out, std::uint32_t frames)
{
    const std::uint32_t groups = frames / 8;
    const __m256i g = _mm256_set1_epi32(gain);
    const __m256i hi = _mm256_set1_epi32(kSumLimit);
    const __m256i lo = _mm256_set1_epi32(-kSumLimit);
    for (std::uint32_t k = 0; k < groups; ++k) {
        __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + 8 * k));
        __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + 8 * k));
        l = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_max_epi32(_mm256_min_epi32(l, hi), lo), g), 8);
        r = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_max_epi32(_mm256_min_epi32(r, hi), lo), g), 8);
        // Interleaved per 128-bit half, then packed with saturation: the frames come out in order.
        const __m256i first = _mm256_unpacklo_epi32(l, r);
        const __m256i second = _mm256_unpackhi_epi32(l, r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), _mm256_packs_epi32(first, second));
    }
    return groups * 8;
}

}  // namespace tracker
