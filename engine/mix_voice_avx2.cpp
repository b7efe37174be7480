// The reading loops eight frames at a time with AVX2, for steps below one sample point per frame
// (every usual pitch at 44.1 kHz). With such a step the eight frames read at most nine
// consecutive points, so two 8-byte loads and a lane permutation stand in for a gather.
#include "mix_cpu.h"
#include "mix_voice_avx2.h"

#if ZORBU_MIX_X86
#include <immintrin.h>

namespace mix {

namespace {

// The values of eight frames at positions p, whose points lie in window .. window + 8: linearly
// interpolated, or the point each position is in.
template <bool kInterpolate>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Group(const std::int8_t* data, std::uint32_t window,
                                                                 __m256i p, __m256i volume)
{
    const std::int8_t* points = data + window;
    const __m256i here = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(points)));
    const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(p, 10), _mm256_set1_epi32(std::int32_t(window)));
    const __m256i s0 = _mm256_permutevar8x32_epi32(here, offset);
    if constexpr (!kInterpolate)
        return _mm256_mullo_epi32(s0, volume);
    const __m256i next = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(points + 1)));
    const __m256i s1 = _mm256_permutevar8x32_epi32(next, offset);
    const __m256i f = _mm256_and_si256(p, _mm256_set1_epi32(1023));
    const __m256i delta = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), f), 10);
    return _mm256_mullo_epi32(_mm256_add_epi32(s0, delta), volume);
}

template <bool kInterpolate>
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t AddRun(const std::int8_t* data, std::uint32_t pos,
                                                                        std::uint32_t step, std::int32_t volume,
                                                                        std::int32_t* sums, std::uint32_t frames)
{
    // The run reads every point from its first to its last, since no step skips one. A group
    // reads nine points from its own first (eight without interpolation); near the end of the
    // run they end at the run's last point instead, so that no byte is read that the
    // frame-by-frame loop would not read.
    const std::uint32_t firstPoint = pos >> 10;
    const std::uint32_t lastPoint = ((pos + (frames - 1) * step) >> 10) + (kInterpolate ? 1 : 0);
    // How far the last point a group reads lies beyond its window's first.
    constexpr std::uint32_t kSpan = kInterpolate ? 8 : 7;
    if (lastPoint < firstPoint + kSpan)
        return 0;  // a run of fewer points than a group reads: left to the other loops
    auto windowAt = [&](std::uint32_t position) {
        const std::uint32_t first = position >> 10;
        return first + kSpan > lastPoint ? lastPoint - kSpan : first;
    };

    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i vol = _mm256_set1_epi32(volume);
    __m256i p = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(pos)),
                                 _mm256_mullo_epi32(lanes, _mm256_set1_epi32(std::int32_t(step))));
    const __m256i groupStep = _mm256_set1_epi32(std::int32_t(8 * step));

    std::uint32_t k = 0;
    for (; k + 8 <= frames; k += 8) {
        const __m256i v = Group<kInterpolate>(data, windowAt(pos), p, vol);
        __m256i* out = reinterpret_cast<__m256i*>(sums + k);
        _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), v));
        p = _mm256_add_epi32(p, groupStep);
        pos += 8 * step;
    }
    if (k < frames) {
        // The last few frames: lanes past the run compute values that are masked off, and the
        // masked load and store leave the sums past the run alone.
        const __m256i inRun = _mm256_cmpgt_epi32(_mm256_set1_epi32(std::int32_t(frames - k)), lanes);
        const __m256i v = Group<kInterpolate>(data, windowAt(pos), p, vol);
        _mm256_maskstore_epi32(sums + k, inRun, _mm256_add_epi32(_mm256_maskload_epi32(sums + k, inRun), v));
        k = frames;
    }
    return k;
}

}  // namespace

[[gnu::target("avx2")]] std::uint32_t AddRunAvx2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step,
                                                 std::int32_t volume, std::int32_t* sums, std::uint32_t frames)
{
    return AddRun<true>(data, pos, step, volume, sums, frames);
}

[[gnu::target("avx2")]] std::uint32_t AddNearestRunAvx2(const std::int8_t* data, std::uint32_t pos, std::uint32_t step,
                                                        std::int32_t volume, std::int32_t* sums, std::uint32_t frames)
{
    return AddRun<false>(data, pos, step, volume, sums, frames);
}

}  // namespace mix

#endif
