// One voice at a time over a block: runs of frames up to the next loop boundary, each a plain
// loop of reads and adds, the boundary's wrap or turn handled once per run.
#include "voice_mixer.h"

#include <algorithm>

#include "mix_cpu.h"
#include "voice_run_avx2.h"

namespace tracker {

namespace {

constexpr std::uint64_t kPointOne = std::uint64_t(1) << kFractionBits;
// A ping-pong loop shorter than a step turns several times in one frame; past this many turns
// the voice is simply left at the loop's start.
constexpr int kMostTurns = 64;

struct Nearest {
    static constexpr bool kLinear = false;
    static std::int32_t Value(const std::int16_t* data, std::uint64_t pos)
    {
        return data[pos >> kFractionBits];
    }
};

// A straight line between the point the position is in and the next, with a 15-bit fraction so
// that the product of a 16-bit difference and the fraction stays inside 32 bits.
struct Linear {
    static constexpr bool kLinear = true;
    static std::int32_t Value(const std::int16_t* data, std::uint64_t pos)
    {
        const std::size_t i = std::size_t(pos >> kFractionBits);
        const std::int32_t f = std::int32_t((pos >> (kFractionBits - 15)) & 0x7FFF);
        const std::int32_t s0 = data[i];
        const std::int32_t s1 = data[i + 1];
        return s0 + (((s1 - s0) * f) >> 15);
    }
};

struct Gains {
    std::int32_t left;
    std::int32_t right;
};

Gains TargetGains(const Voice& voice, std::uint32_t width)
{
    const std::int32_t pan = 128 + (std::int32_t(std::min<std::uint16_t>(voice.pan, 256)) - 128) * std::int32_t(width) / 256;
    const std::int64_t volume = std::min<std::uint32_t>(voice.volume, Voice::kFullVolume);
    // One below 1.0 at the most, so that a point times a gain always fits 32 bits.
    constexpr std::int64_t kMostGain = Voice::kFullVolume - 1;
    Gains g{std::int32_t(std::min(volume * (256 - pan) / 256, kMostGain)),
            std::int32_t(std::min(volume * pan / 256, kMostGain))};
    // Surround: the right side in opposite phase, as the trackers' surround did it.
    if (voice.surround)
        g.right = -g.right;
    return g;
}

std::int32_t Filtered(Voice& voice, std::int32_t x)
{
    const VoiceFilter& f = voice.filter;
    const std::int64_t y = (std::int64_t(f.a0) * x + std::int64_t(f.b0) * voice.filterY1 +
                            std::int64_t(f.b1) * voice.filterY2) >> 24;
    const std::int32_t clamped = std::int32_t(std::clamp<std::int64_t>(y, -65536, 65535));
    voice.filterY2 = voice.filterY1;
    voice.filterY1 = clamped;
    return clamped;
}

// The contribution of one value at a gain: a 32-bit product, as the vector loop takes it.
inline std::int32_t Scaled(std::int32_t v, std::int32_t gain)
{
    return (v * gain) >> 16;
}

// `frames` frames from the voice's position in one direction, none crossing a boundary; the
// gains move toward their targets by `ramp` steps first.
template <class Read, bool kFilter>
void AddRun(Voice& voice, const std::vector<std::int16_t>& block, std::int64_t step, std::int32_t* left,
            std::int32_t* right, std::uint32_t frames, Gains target, std::uint32_t rampFrames, bool avx2)
{
    const std::int16_t* data = block.data();
    std::uint64_t pos = voice.position;
    std::uint32_t k = 0;
    if (rampFrames > 0 && (voice.gainLeft != target.left || voice.gainRight != target.right)) {
        // Each ramp spreads the change over rampFrames frames from where the gains stand.
        const std::int32_t stepL = (target.left - voice.gainLeft) / std::int32_t(rampFrames);
        const std::int32_t stepR = (target.right - voice.gainRight) / std::int32_t(rampFrames);
        for (; k < frames && (voice.gainLeft != target.left || voice.gainRight != target.right); ++k) {
            voice.gainLeft = stepL == 0 || std::abs(target.left - voice.gainLeft) <= std::abs(stepL)
                                 ? target.left
                                 : voice.gainLeft + stepL;
            voice.gainRight = stepR == 0 || std::abs(target.right - voice.gainRight) <= std::abs(stepR)
                                  ? target.right
                                  : voice.gainRight + stepR;
            std::int32_t v = Read::Value(data, pos);
            if constexpr (kFilter) {
                v = Filtered(voice, v);
                left[k] += std::int32_t((std::int64_t(v) * voice.gainLeft) >> 16);
                right[k] += std::int32_t((std::int64_t(v) * voice.gainRight) >> 16);
            } else {
                left[k] += Scaled(v, voice.gainLeft);
                right[k] += Scaled(v, voice.gainRight);
            }
            pos += std::uint64_t(step);
        }
    } else {
        voice.gainLeft = target.left;
        voice.gainRight = target.right;
    }
    const std::int32_t gl = voice.gainLeft;
    const std::int32_t gr = voice.gainRight;
    if constexpr (kFilter) {
        for (; k < frames; ++k) {
            const std::int32_t v = Filtered(voice, Read::Value(data, pos));
            left[k] += std::int32_t((std::int64_t(v) * gl) >> 16);
            right[k] += std::int32_t((std::int64_t(v) * gr) >> 16);
            pos += std::uint64_t(step);
        }
    } else {
        if (avx2 && k < frames)
            k += AddRunAvx2(data, block.size(), pos, step, Read::kLinear, gl, gr, left + k, right + k, frames - k);
        for (; k < frames; ++k) {
            const std::int32_t v = Read::Value(data, pos);
            left[k] += Scaled(v, gl);
            right[k] += Scaled(v, gr);
            pos += std::uint64_t(step);
        }
    }
    voice.position = pos;
}

// The loop in force: the sustain loop while the note is held, then the sample's own.
const Loop* LoopInForce(const Voice& voice, std::uint32_t points)
{
    const Sample& s = *voice.sample;
    const Loop* loop = voice.sustainHeld && s.sustain.Active() ? &s.sustain : s.loop.Active() ? &s.loop : nullptr;
    if (loop != nullptr && (loop->end > points || loop->start >= loop->end))
        return nullptr;
    return loop;
}

// Brings a position past a boundary back inside the loop (or stops the voice): true when the
// voice goes on.
bool Wrap(Voice& voice, const Loop* loop, std::uint32_t points)
{
    if (loop == nullptr) {
        // A sustain loop let go of with no loop after it: on to the sample's end.
        voice.backwards = false;
        if (voice.position >= std::uint64_t(points) << kFractionBits) {
            voice.active = false;
            return false;
        }
        return true;
    }
    const std::uint64_t start = std::uint64_t(loop->start) << kFractionBits;
    const std::uint64_t end = std::uint64_t(loop->end) << kFractionBits;
    const std::uint64_t length = end - start;
    if (loop->kind == LoopKind::kForward) {
        voice.backwards = false;
        if (voice.position >= end)
            voice.position = start + (voice.position - end) % length;
        return true;
    }
    // Ping-pong: the position is mirrored about the last point at the end and about the first at
    // the start (each played twice at a whole step), turning the direction each time.
    const auto mirrored = [&](std::uint64_t pivot, std::uint64_t distance, bool down) {
        if (distance >= length)
            return start;
        return down ? (pivot >= start + distance ? pivot - distance : start)
                    : std::min(pivot + distance, end - 1);
    };
    for (int turns = 0; turns < kMostTurns; ++turns) {
        if (!voice.backwards && voice.position >= end) {
            voice.position = mirrored(end - kPointOne, voice.position - end, true);
            voice.backwards = true;
        } else if (voice.backwards && (voice.position < start || voice.position >= end)) {
            // Moving back, the position has gone below the start; below 0 it has wrapped round, and
            // the unsigned difference is still the distance.
            const std::uint64_t under = start - voice.position;
            voice.position = under >= kPointOne ? mirrored(start, under - kPointOne, false) : start;
            voice.backwards = false;
        } else {
            return true;
        }
    }
    voice.position = start;
    voice.backwards = false;
    return true;
}

// kSilent: the runs move the position only.
template <class Read, bool kFilter, bool kSilent = false>
void MixVoice(Voice& voice, std::int32_t* left, std::int32_t* right, std::uint32_t frames, Gains target,
              const VoiceMixSettings& settings, std::uint32_t rampFrames, bool avx2)
{
    const Sample& s = *voice.sample;
    // The block holds the points and at least one guard point after them; a block without room
    // for the guard is read only up to its last point but one.
    const std::uint32_t points =
        std::uint32_t(std::min<std::size_t>(s.length, s.data.empty() ? 0 : s.data.size() - 1));
    const std::uint64_t step = StepFor(voice.frequency, settings.rate);
    std::uint32_t k = 0;
    while (k < frames) {
        const Loop* loop = LoopInForce(voice, points);
        if (!Wrap(voice, loop, points))
            return;
        std::uint64_t run;
        if (voice.backwards) {
            const std::uint64_t start = std::uint64_t(loop->start) << kFractionBits;
            run = step == 0 ? frames - k : (voice.position - start) / step + 1;
        } else {
            const std::uint64_t end = std::uint64_t(loop ? loop->end : points) << kFractionBits;
            run = step == 0 ? frames - k : (end - voice.position + step - 1) / step;
        }
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(run, frames - k));
        const std::int64_t signedStep = voice.backwards ? -std::int64_t(step) : std::int64_t(step);
        if constexpr (kSilent)
            voice.position += std::uint64_t(signedStep) * n;
        else
            AddRun<Read, kFilter>(voice, s.data, signedStep, left + k, right + k, n, target, rampFrames, avx2);
        k += n;
    }
    Wrap(voice, LoopInForce(voice, points), points);
}

template <class Read>
void MixOne(Voice& voice, std::int32_t* left, std::int32_t* right, std::uint32_t frames, Gains target,
            const VoiceMixSettings& settings, std::uint32_t rampFrames, bool avx2)
{
    if (voice.filter.enabled)
        MixVoice<Read, true>(voice, left, right, frames, target, settings, rampFrames, avx2);
    else
        MixVoice<Read, false>(voice, left, right, frames, target, settings, rampFrames, avx2);
}

}  // namespace

std::uint64_t StepFor(std::uint64_t frequency, std::uint32_t rate)
{
    if (rate == 0)
        return 0;
    // Frequencies stay far below 2^40 (Hz x 65536 for 16 MHz), so the shift cannot overflow.
    return (std::min<std::uint64_t>(frequency, std::uint64_t(1) << 40) << 16) / rate;
}

void MixVoices(VoicePool& pool, std::int32_t* left, std::int32_t* right, std::uint32_t frames,
               const VoiceMixSettings& settings)
{
    const bool avx2 = mix::HasAvx2();
    const std::uint32_t used = std::min<std::uint32_t>(pool.used, VoicePool::kVoices);
    for (std::uint32_t v = 0; v < used; ++v) {
        Voice& voice = pool.voices[v];
        if (!voice.Sounding()) {
            voice.gainLeft = voice.gainRight = 0;
            continue;
        }
        Gains target = TargetGains(voice, settings.width);
        if (voice.channel < 64 && (settings.mutedChannels >> voice.channel & 1) != 0)
            target = {0, 0};
        if (settings.read == VoiceRead::kNearest)
            MixOne<Nearest>(voice, left, right, frames, target, settings, pool.rampFrames, avx2);
        else
            MixOne<Linear>(voice, left, right, frames, target, settings, pool.rampFrames, avx2);
    }
}

void SkipVoices(VoicePool& pool, std::uint32_t frames, const VoiceMixSettings& settings)
{
    const std::uint32_t used = std::min<std::uint32_t>(pool.used, VoicePool::kVoices);
    for (std::uint32_t v = 0; v < used; ++v) {
        Voice& voice = pool.voices[v];
        if (voice.Sounding())
            MixVoice<Nearest, false, true>(voice, nullptr, nullptr, frames, Gains{}, settings, 0, false);
    }
}

}  // namespace tracker
