// One channel over a block of frames: runs of frames up to the next sample end, each a loop of
// a few integer operations with no test inside. The same runs serve the linear interpolation
// (the classic mixer's) and the nearest-point read.
#include <algorithm>

#include "mix_cpu.h"
#include "mix_kernels.h"
#include "mix_voice_avx2.h"
#include "mix_voice_sse2.h"

namespace mix {

namespace {

constexpr std::uint64_t kPositionLimit = std::uint64_t(1) << 32;
constexpr std::uint32_t kPoint = 1024;  // one sample point in position units

using RunLoop = std::uint32_t (*)(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                                  std::int32_t* sums, std::uint32_t frames);

// AVX2 where the processor has it and the step reads every point (it takes none or all of the
// run); else, and for what it leaves, SSE2, the baseline of every x86-64 processor. Elsewhere
// the plain loop takes the whole run.
template <RunLoop kAvx2, RunLoop kSse2>
std::uint32_t VectorRunWith(const std::int8_t* data, std::uint32_t pos, std::uint32_t step, std::int32_t volume,
                            std::int32_t* sums, std::uint32_t frames, bool avx2)
{
#if ZORBU_MIX_X86
    if (avx2 && step < kPoint && frames >= 8) {
        if (const std::uint32_t taken = kAvx2(data, pos, step, volume, sums, frames))
            return taken;
    }
    return kSse2(data, pos, step, volume, sums, frames);
#else
    (void)data, (void)pos, (void)step, (void)volume, (void)sums, (void)frames, (void)avx2;
    return 0;
#endif
}

// The value of one frame at a position: linear interpolation with a 10-bit fraction.
struct Linear {
    static std::int32_t Value(const std::int8_t* data, std::uint32_t pos, std::int32_t volume)
    {
        const std::uint32_t i = pos >> 10;
        const std::int32_t f = std::int32_t(pos & 1023);
        const std::int32_t s0 = data[i];
        const std::int32_t s1 = data[i + 1];
        return (s0 + (((s1 - s0) * f) >> 10)) * volume;
    }
    // Frames of a run the vector loops take, from the first; the rest go the plain way.
    static std::uint32_t VectorRun(const std::int8_t* data, std::uint32_t pos, std::uint32_t step,
                                   std::int32_t volume, std::int32_t* sums, std::uint32_t frames, bool avx2)
    {
        return VectorRunWith<AddRunAvx2, AddRunSse2>(data, pos, step, volume, sums, frames, avx2);
    }
};

// The point the position falls in, held until the next: no interpolation.
struct Nearest {
    static std::int32_t Value(const std::int8_t* data, std::uint32_t pos, std::int32_t volume)
    {
        return std::int32_t(data[pos >> 10]) * volume;
    }
    static std::uint32_t VectorRun(const std::int8_t* data, std::uint32_t pos, std::uint32_t step,
                                   std::int32_t volume, std::int32_t* sums, std::uint32_t frames, bool avx2)
    {
        return VectorRunWith<AddNearestRunAvx2, AddNearestRunSse2>(data, pos, step, volume, sums, frames, avx2);
    }
};

// One frame taken the plain way, for the positions where a run cannot be counted ahead.
template <class Read>
void StepOneFrame(Voice& voice, std::int32_t& sum)
{
    VoiceState& ch = *voice.channel;
    const std::int32_t v = Read::Value(voice.data, ch.nPos, voice.volume);
    ch.nLastOut = v;
    sum += v;
    ch.nPos += ch.nStep;
    if (ch.nPos >= ch.nEnd) {
        ch.nEnd = ch.nLoopEnd;
        ch.nPos = ch.nLoopStart + (ch.nPos & 1023);
        if (ch.nEnd == 0)
            voice.data = nullptr;
    }
}

// Frames from `pos` until the one whose step reaches `end` (that frame included), or 0 when
// that cannot be counted ahead: the position would pass 32 bits first, or it stands at the end
// without a step. kPositionLimit stands for "never" (no step, before the end).
std::uint64_t FramesToEnd(std::uint32_t pos, std::uint32_t step, std::uint32_t end)
{
    if (step == 0)
        return pos >= end ? 0 : kPositionLimit;
    const std::uint64_t frames = pos >= end ? 1 : (std::uint64_t(end - pos) + step - 1) / step;
    return pos + frames * step < kPositionLimit ? frames : 0;
}

// The reading loop: `frames` frames from `pos`, none of them reaching the end. Returns the
// value of the last frame.
template <class Read>
std::int32_t AddRun(const std::int8_t* data, std::uint32_t& pos, std::uint32_t step, std::int32_t volume,
                    std::int32_t* sums, std::uint32_t frames, bool avx2)
{
    std::uint32_t p = pos;
    std::uint32_t k = Read::VectorRun(data, p, step, volume, sums, frames, avx2);
    p += k * step;
    for (; k < frames; ++k) {
        sums[k] += Read::Value(data, p, volume);
        p += step;
    }
    pos = p;
    return Read::Value(data, p - step, volume);
}

template <class Read>
void AddVoiceWith(Voice& voice, std::int32_t* sums, std::uint32_t frames, std::int32_t& held, bool avx2)
{
    VoiceState& ch = *voice.channel;
    std::uint32_t k = 0;
    while (k < frames) {
        if (voice.data == nullptr) {
            // Silent: the last mixed value goes on into every remaining frame.
            if (k == 0) {
                held += ch.nLastOut;
            } else {
                for (; k < frames; ++k)
                    sums[k] += ch.nLastOut;
            }
            return;
        }
        const std::uint64_t toEnd = FramesToEnd(ch.nPos, ch.nStep, ch.nEnd);
        if (toEnd == 0) {
            StepOneFrame<Read>(voice, sums[k]);
            ++k;
            continue;
        }
        const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(toEnd, frames - k));
        std::uint32_t pos = ch.nPos;
        if (voice.volume == 0) {
            // Nothing to add, but the position still moves and the held value becomes 0.
            pos += run * ch.nStep;
            ch.nLastOut = 0;
        } else {
            ch.nLastOut = AddRun<Read>(voice.data, pos, ch.nStep, voice.volume, sums + k, run, avx2);
        }
        k += run;
        ch.nPos = pos;
        if (run == toEnd) {
            // Whole points past the end are dropped: only the fraction carries over.
            ch.nEnd = ch.nLoopEnd;
            ch.nPos = ch.nLoopStart + (pos & 1023);
            if (ch.nEnd == 0)
                voice.data = nullptr;
        }
    }
}

}  // namespace

void AddVoice(Voice& voice, std::int32_t* sums, std::uint32_t frames, std::int32_t& held, bool avx2)
{
    AddVoiceWith<Linear>(voice, sums, frames, held, avx2);
}

void AddVoiceNearest(Voice& voice, std::int32_t* sums, std::uint32_t frames, std::int32_t& held, bool avx2)
{
    AddVoiceWith<Nearest>(voice, sums, frames, held, avx2);
}

}  // namespace mix
