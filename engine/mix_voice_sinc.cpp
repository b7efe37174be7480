// One channel over a block through the windowed-sinc kernel. Positions move and wrap exactly as
// in the other reads; only the value of each frame differs. The kernel reads 7 points before
// the position and 8 after: inside the run that is the sample itself, at the edges the points
// the voice plays next to them (the loop's other end once it has wrapped, silence before the
// first point, the last point held after a sample without a loop).
#include "mix_kernels.h"
#include "sinc_kernel.h"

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

std::int32_t SincValue(const Voice& voice, const VoiceMemory& memory, const SincKernel& kernel, std::uint32_t pos)
{
    const VoiceState& ch = *voice.channel;
    const std::int64_t i = pos >> 10;
    const std::int16_t* taps = kernel.taps[pos & 1023];
    const std::int64_t lo = memory.wrapped ? std::int64_t(ch.nLoopStart >> 10) : 0;
    const std::int64_t hi = ch.nEnd >> 10;
    std::int32_t sum = 0;
    if (i >= lo + std::int64_t(kSincTapsBefore) && i + std::int64_t(kSincTaps - kSincTapsBefore) <= hi) {
        const std::int8_t* points = voice.data + (i - kSincTapsBefore);
        for (std::uint32_t k = 0; k < kSincTaps; ++k)
            sum += std::int32_t(points[k]) * taps[k];
    } else {
        const Run run{voice.data, lo, hi, std::int64_t(ch.nLoopStart >> 10),
                      ch.nLoopEnd != 0 ? std::int64_t((ch.nLoopEnd - ch.nLoopStart) >> 10) : 0};
        for (std::uint32_t k = 0; k < kSincTaps; ++k)
            sum += PointAt(run, i - kSincTapsBefore + k, memory.wrapped) * taps[k];
    }
    // The kernel rings past the sample's range near a full-scale edge: such frames are clipped
    // to 16 bits, so that group sums keep the range the output stage expects.
    const std::int32_t v = (sum * voice.volume) >> kSincFractionBits;
    return v < kLowest ? kLowest : v > kHighest ? kHighest : v;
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
    for (; k < frames && voice.data != nullptr; ++k) {
        const std::int32_t v = voice.volume == 0 ? 0 : SincValue(voice, memory, kernel, ch.nPos);
        ch.nLastOut = v;
        sums[k] += v;
        ch.nPos += ch.nStep;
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
