// AddStep's loop four frames at a time with AVX2: the blend of the two phases in 32 bits, the
// scaling by the step widened to 64.
#include "band_limited_step.h"
#include "mix_cpu.h"

#if ZORBU_MIX_X86
#include <immintrin.h>

namespace mix {

[[gnu::target("avx2")]] void AddStepAvx2(std::int64_t* acc, const std::int32_t* row0, const std::int32_t* row1,
                                         std::uint32_t length, std::int32_t blend, std::int32_t delta)
{
    const __m128i weight = _mm_set1_epi32(blend);
    const __m256i step = _mm256_set1_epi64x(delta);
    std::uint32_t k = 0;
    for (; k + 4 <= length; k += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + k));
        const __m128i value =
            _mm_add_epi32(a, _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(b, a), weight), kStepBlendBits));
        __m256i* out = reinterpret_cast<__m256i*>(acc + k);
        const __m256i scaled = _mm256_mul_epi32(_mm256_cvtepi32_epi64(value), step);
        _mm256_storeu_si256(out, _mm256_add_epi64(_mm256_loadu_si256(out), scaled));
    }
    AddStepPlain(acc + k, row0 + k, row1 + k, length - k, blend, delta);
}

}  // namespace mix

#endif
