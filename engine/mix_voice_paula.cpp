// One channel over a block as Paula plays it: the level of the point the position is in, held
// until the position crosses into the next point, each change of level a band-limited step at
// the exact time of the crossing. The plain held levels go into the block's sums like any
// other read; the steps' corrections go into the output's step accumulator.
#include "band_limited_step.h"
#include "mix_kernels.h"

namespace mix {

namespace {

// The fraction of a frame by which the crossing of `point` (position units) came before `next`,
// the position of the first frame after it, at `step` per frame.
std::uint32_t Before(std::uint32_t next, std::uint32_t point, std::uint32_t step)
{
    return static_cast<std::uint32_t>((std::uint64_t(next - point) << kStepTimeBits) / step);
}

}  // namespace

void AddVoicePaula(Voice& voice, VoiceMemory& memory, const StepTable& table, std::uint32_t maxStep,
                   std::int32_t* sums, std::int64_t* steps, std::uint32_t frames, std::int32_t& held, bool audible,
                   bool avx2)
{
    VoiceState& ch = *voice.channel;
    const std::int32_t volume = voice.volume;
    // No faster than the chip's DMA brings the points.
    const std::uint32_t stride = ch.nStep < maxStep ? ch.nStep : maxStep;
    // The level as the block starts: a new note or volume since the last block is a step at the
    // block's first frame.
    std::int32_t level = voice.data != nullptr ? std::int32_t(voice.data[ch.nPos >> 10]) * volume : ch.nLastOut;
    auto step = [&](std::uint32_t first, std::uint32_t before, std::int32_t delta) {
        if (audible && delta != 0)
            AddStep(steps + first, table, before, delta, avx2);
    };
    const std::int32_t start = audible ? level : 0;
    step(0, 0, start - memory.contributed);
    const bool silentFromStart = voice.data == nullptr;

    std::uint32_t k = 0;
    for (; k < frames && voice.data != nullptr; ++k) {
        if (audible)
            sums[k] += level;
        ch.nLastOut = level;
        const std::uint32_t pos = ch.nPos;
        const std::uint32_t next = pos + stride;
        const std::int8_t* data = voice.data;
        // Points crossed before the next frame, up to the end of the run.
        const bool ends = next >= ch.nEnd;
        const std::uint32_t lastCrossed = ends ? (ch.nEnd >> 10) - 1 : next >> 10;
        for (std::uint32_t p = (pos >> 10) + 1; p <= lastCrossed; ++p) {
            const std::int32_t to = std::int32_t(data[p]) * volume;
            step(k + 1, Before(next, p << 10, stride), to - level);
            level = to;
        }
        if (!ends) {
            ch.nPos = next;
            continue;
        }
        // The run is over. Whole points past its end are dropped: the next run starts at its
        // first point plus the fraction, which came that fraction of a step ago.
        ch.nEnd = ch.nLoopEnd;
        ch.nPos = ch.nLoopStart + (next & 1023);
        if (ch.nEnd == 0) {
            // No loop: the last point's level stays.
            voice.data = nullptr;
            ch.nLastOut = level;
            break;
        }
        const std::int32_t to = std::int32_t(data[ch.nPos >> 10]) * volume;
        step(k + 1, Before(next, next - (next & 1023), stride), to - level);
        level = to;
    }
    if (voice.data == nullptr && audible) {
        if (silentFromStart) {
            held += level;
        } else {
            // Ended in frame k, which has had its level: the frames after it hold the last one.
            for (++k; k < frames; ++k)
                sums[k] += level;
        }
    }
    memory.contributed = audible ? level : 0;
}

}  // namespace mix
