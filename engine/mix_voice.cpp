// One channel over a block of frames: runs of frames up to the next sample end, each a loop of
// a few integer operations with no test inside.
#include <algorithm>

#include "mix_kernels.h"

namespace mix {

namespace {

constexpr std::uint64_t kPositionLimit = std::uint64_t(1) << 32;

// One frame taken the plain way, for the positions where a run cannot be counted ahead (the
// 32-bit position would wrap around before reaching the end).
void StepOneFrame(Voice& voice, std::int32_t& sum)
{
    ChannelState& ch = *voice.channel;
    const std::uint32_t i = ch.nPos >> 10;
    const std::int32_t f = std::int32_t(ch.nPos & 1023);
    const std::int32_t s0 = voice.data[i];
    const std::int32_t s1 = voice.data[i + 1];
    const std::int32_t v = (s0 + (((s1 - s0) * f) >> 10)) * voice.volume;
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
// the position would pass 32 bits first. kPositionLimit stands for "never" (no step).
std::uint64_t FramesToEnd(std::uint32_t pos, std::uint32_t step, std::uint32_t end)
{
    if (step == 0)
        return pos >= end ? 0 : kPositionLimit;
    const std::uint64_t frames = pos >= end ? 1 : (std::uint64_t(end - pos) + step - 1) / step;
    return pos + frames * step < kPositionLimit ? frames : 0;
}

// The interpolating loop: `frames` frames from `pos`, none of them reaching the end. Returns
// the value of the last frame.
std::int32_t AddRun(const std::int8_t* data, std::uint32_t& pos, std::uint32_t step, std::int32_t volume,
                    std::int32_t* sums, std::uint32_t frames)
{
    std::uint32_t p = pos;
    std::int32_t v = 0;
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::uint32_t i = p >> 10;
        const std::int32_t f = std::int32_t(p & 1023);
        const std::int32_t s0 = data[i];
        const std::int32_t s1 = data[i + 1];
        v = (s0 + (((s1 - s0) * f) >> 10)) * volume;
        sums[k] += v;
        p += step;
    }
    pos = p;
    return v;
}

}  // namespace

void AddVoice(Voice& voice, std::int32_t* sums, std::uint32_t frames, std::int32_t& held)
{
    ChannelState& ch = *voice.channel;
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
            StepOneFrame(voice, sums[k]);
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
            ch.nLastOut = AddRun(voice.data, pos, ch.nStep, voice.volume, sums + k, run);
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

}  // namespace mix
