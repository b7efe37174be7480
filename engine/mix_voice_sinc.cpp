// One channel over a block through the windowed-sinc kernel. Positions move and wrap exactly as
// in the other reads; only the value of each frame differs. The kernel reads 7 points before
// the position and 8 after: inside the run that is the sample itself, at the edges the points
// the voice plays next to them (the loop's other end once it has wrapped, silence before the
// first point, the last point held after a sample without a loop).
#include "mix_cpu.h"
#include "mix_kernels.h"
#include "sinc_kernel.h"

#if ZORBU_MIX_X86
#include <emmintrin.h>
#endif

namespace mix {

namespace {

constexpr std::int32_t kHighest = 32767;
constexpr std::int32_t kLowest = -32768;

struct Run {
    const std::int8_t* data;
    std::int64_t lo;        // first point of the run being played
    std::int64_t hi;        // one past its last point
    std::int64_t loopStart; // where the next run starts; loopLength 0 = none
    std::int64_t loopLength;
};

std::int32_t PointAt(const Run& run, std::int64_t i, bool wrapped)
{
    if (i < run.lo) {
        if (!wrapped)
            return i < 0 ? 0 : run.data[i];
        // A later run of the loop: before its start came the loop's end.
        i = run.hi - 1 - (run.lo - 1 - i) % run.loopLength;
        return run.data[i];
    }
    if (i >= run.hi) {
        if (run.loopLength == 0)
            return run.data[run.hi - 1];
        return run.data[run.loopStart + (i - run.hi) % run.loopLength];
    }
    return run.data[i];
}

#if ZORBU_MIX_X86
// The 16 points from `points` weighed by a phase's taps, as four partial sums, by SSE2's 16-bit
// multiply-add: its pairs of products cannot overflow, and the sum is the same in any order.
[[gnu::always_inline]] inline __m128i Partials(const std::int8_t* points, const std::int16_t* taps)
{
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(points));
    // Each byte into the high half of a 16-bit lane, then shifted down with its sign.
    const __m128i low = _mm_srai_epi16(_mm_unpacklo_epi8(raw, raw), 8);
    const __m128i high = _mm_srai_epi16(_mm_unpackhi_epi8(raw, raw), 8);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + 8));
    return _mm_add_epi32(_mm_madd_epi16(low, first), _mm_madd_epi16(high, second));
}
#endif

// The 16 points from `points` weighed by a phase's taps.
std::int32_t Dot(const std::int8_t* points, const std::int16_t* taps)
{
#if ZORBU_MIX_X86
    __m128i sum = Partials(points, taps);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
#else
    std::int32_t sum = 0;
    for (std::uint32_t k = 0; k < kSincTaps; ++k)
        sum += std::int32_t(points[k]) * taps[k];
    return sum;
#endif
}

// The kernel rings past the sample's range near a full-scale edge: such frames are clipped to 16
// bits, so that group sums keep the range the output stage expects.
std::int32_t Scaled(std::int32_t sum, std::int32_t volume)
{
    const std::int32_t v = (sum * volume) >> kSincFractionBits;
    return v < kLowest ? kLowest : v > kHighest ? kHighest : v;
}

// Frames from the position on, up to `frames`, whose 16 points all lie inside the run being
// played: none before its first point, none past its last, so no frame of them reaches the end.
// 0 when the position's own points do not.
std::uint32_t InsideFrames(const VoiceState& ch, const VoiceMemory& memory, std::uint32_t frames)
{
    const std::int64_t i = ch.nPos >> 10;
    const std::int64_t lo = memory.wrapped ? std::int64_t(ch.nLoopStart >> 10) : 0;
    const std::int64_t hi = ch.nEnd >> 10;
    if (i < lo + std::int64_t(kSincTapsBefore) || i + std::int64_t(kSincTaps - kSincTapsBefore) > hi)
        return 0;
    // The first position whose last point is past the run's.
    const std::uint64_t limit = std::uint64_t(hi - std::int64_t(kSincTaps - kSincTapsBefore) + 1) << 10;
    if (ch.nStep == 0)
        return frames;
    const std::uint64_t inside = (limit - ch.nPos + ch.nStep - 1) / ch.nStep;
    return inside < frames ? std::uint32_t(inside) : frames;
}

std::int32_t SincValue(const Voice& voice, const VoiceMemory& memory, const SincKernel& kernel, std::uint32_t pos)
{
    const VoiceState& ch = *voice.channel;
    const std::int64_t i = pos >> 10;
    const std::int16_t* taps = kernel.taps[pos & 1023];
    const std::int64_t lo = memory.wrapped ? std::int64_t(ch.nLoopStart >> 10) : 0;
    const std::int64_t hi = ch.nEnd >> 10;
    std::int32_t sum = 0;
    if (i >= lo + std::int64_t(kSincTapsBefore) && i + std::int64_t(kSincTaps - kSincTapsBefore) <= hi) {
        sum = Dot(voice.data + (i - kSincTapsBefore), taps);
    } else {
        const Run run{voice.data, lo, hi, std::int64_t(ch.nLoopStart >> 10),
                      ch.nLoopEnd != 0 ? std::int64_t((ch.nLoopEnd - ch.nLoopStart) >> 10) : 0};
        for (std::uint32_t k = 0; k < kSincTaps; ++k)
            sum += PointAt(run, i - kSincTapsBefore + k, memory.wrapped) * taps[k];
    }
    return Scaled(sum, voice.volume);
}

// The frames whose points lie inside the run, in one loop without tests: the position moves
// as one frame at a time would move it, and the end is not reached inside.
void AddInside(Voice& voice, const SincKernel& kernel, std::int32_t* sums, std::uint32_t frames)
{
    VoiceState& ch = *voice.channel;
    std::uint32_t pos = ch.nPos;
    const std::uint32_t step = ch.nStep;
    if (voice.volume == 0) {
        ch.nPos = pos + frames * step;
        ch.nLastOut = 0;
        return;
    }
    std::int32_t v = 0;
    std::uint32_t k = 0;
#if ZORBU_MIX_X86
    // Four frames at a time: their partial sums added across in one transposition, then scaled
    // and clipped together (the saturating pack clips to 16 bits).
    const __m128i vol = _mm_set1_epi32(voice.volume);
    for (; k + 4 <= frames; k += 4) {
        __m128i partials[4];
        for (__m128i& partial : partials) {
            partial = Partials(voice.data + ((pos >> 10) - kSincTapsBefore), kernel.taps[pos & 1023]);
            pos += step;
        }
        const __m128i t01 = _mm_add_epi32(_mm_unpacklo_epi32(partials[0], partials[1]),
                                          _mm_unpackhi_epi32(partials[0], partials[1]));
        const __m128i t23 = _mm_add_epi32(_mm_unpacklo_epi32(partials[2], partials[3]),
                                          _mm_unpackhi_epi32(partials[2], partials[3]));
        const __m128i total = _mm_add_epi32(_mm_unpacklo_epi64(t01, t23), _mm_unpackhi_epi64(t01, t23));
        // The low halves of the unsigned products are the signed products, which fit 32 bits.
        const __m128i even = _mm_mul_epu32(total, vol);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(total, 32), vol);
        const __m128i product = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                                   _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        const __m128i scaled = _mm_srai_epi32(product, kSincFractionBits);
        const __m128i clipped = _mm_packs_epi32(scaled, scaled);
        const __m128i values = _mm_srai_epi32(_mm_unpacklo_epi16(clipped, clipped), 16);
        __m128i* out = reinterpret_cast<__m128i*>(sums + k);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), values));
        v = _mm_cvtsi128_si32(_mm_shuffle_epi32(values, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; k < frames; ++k) {
        v = Scaled(Dot(voice.data + ((pos >> 10) - kSincTapsBefore), kernel.taps[pos & 1023]), voice.volume);
        sums[k] += v;
        pos += step;
    }
    ch.nPos = pos;
    ch.nLastOut = v;
}

}  // namespace

void AddVoiceSinc(Voice& voice, VoiceMemory& memory, std::int32_t* sums, std::uint32_t frames, std::int32_t& held)
{
    VoiceState& ch = *voice.channel;
    // The sequencer moved the position since the last block: a new note, played from its start.
    // So is a voice no longer inside its loop, whatever its position: ProTracker's chip can be
    // given a new run, or new loop registers, that happen to leave the position where it was.
    if (ch.nPos != memory.lastPos || ch.nPos < ch.nLoopStart || ch.nEnd != ch.nLoopEnd)
        memory.wrapped = false;
    const SincKernel& kernel = SincKernelFor(ch.nStep);
    std::uint32_t k = 0;
    while (k < frames && voice.data != nullptr) {
        // Inside the run a stretch of frames at once; at its edges, where points come from the
        // loop's other end or stand for silence, one frame at a time.
        if (const std::uint32_t inside = InsideFrames(ch, memory, frames - k)) {
            AddInside(voice, kernel, sums + k, inside);
            k += inside;
        } else {
            const std::int32_t v = voice.volume == 0 ? 0 : SincValue(voice, memory, kernel, ch.nPos);
            ch.nLastOut = v;
            sums[k] += v;
            ch.nPos += ch.nStep;
            ++k;
        }
        if (ch.nPos >= ch.nEnd) {
            ch.nEnd = ch.nLoopEnd;
            ch.nPos = ch.nLoopStart + (ch.nPos & 1023);
            memory.wrapped = ch.nEnd != 0;
            if (ch.nEnd == 0)
                voice.data = nullptr;
        }
    }
    if (voice.data == nullptr) {
        memory.wrapped = false;
        if (k == 0) {
            held += ch.nLastOut;
        } else {
            for (; k < frames; ++k)
                sums[k] += ch.nLastOut;
        }
    }
    memory.lastPos = ch.nPos;
}

}  // namespace mix
