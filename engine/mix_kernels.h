// The two halves of Render's inner work, each over a block of frames that no tick interrupts:
// one channel's samples added into a group's sums, and the group sums turned into PCM.
#pragma once

#include <cstdint>

#include "play_state.h"

namespace mix {

// Frames mixed into the sums before they are written out; the sums of a block stay in the
// first-level cache.
constexpr std::uint32_t kBlockFrames = 1024;

// The classic cross-mix: each group sounds mostly on its own side, 13/16 of it there and 3/16
// on the other; with a divisor of 8 x channels a full group of n/2 channels fills 16 bits.
constexpr std::int32_t kNearWeight = 13;
constexpr std::int32_t kFarWeight = 3;
constexpr std::int32_t kCrossMixDivisor = 8;
// A separation's weights are in percent: a group's own side takes 100 + P, the other 100 - P,
// over 2 x 100 per channel: the same loudness per channel as the classic cross-mix.
constexpr std::int32_t kSeparationDivisor = 100;

// One channel's part of a block, as the cache of Render sees it.
struct Voice {
    VoiceState* channel;
    const std::int8_t* data;  // null = silent, adding its held value
    std::int32_t volume;
};

// Adds `frames` frames of the voice to sums[0..frames), moving its position and wrapping it
// exactly as the frame-by-frame mixer does. A voice silent for the whole block adds its held
// value to `held` instead of to every sum. avx2: the processor has it (see mix_cpu.h).
void AddVoice(Voice& voice, std::int32_t* sums, std::uint32_t frames, std::int32_t& held, bool avx2);

// The same with each frame the point its position is in: no interpolation.
void AddVoiceNearest(Voice& voice, std::int32_t* sums, std::uint32_t frames, std::int32_t& held, bool avx2);

// What the mixer keeps of a channel from one block to the next, for the reads that need more
// than the voice.
struct VoiceMemory {
    std::uint32_t lastPos = 0;      // the position as the last block left it
    bool wrapped = false;           // sinc: the voice plays a later run of its loop
    std::int32_t contributed = 0;   // Amiga output: the level this channel's steps have built up
};

// The same through the 16-tap windowed sinc (see sinc_kernel.h). Positions move as in AddVoice.
void AddVoiceSinc(Voice& voice, VoiceMemory& memory, std::int32_t* sums, std::uint32_t frames, std::int32_t& held);

struct StepTable;
// As Paula plays it: the level of the point the position is in, into `sums` as in
// AddVoiceNearest, and each change of level as a band-limited step into `steps` (the group's
// accumulator, index 0 = the block's first frame). The position moves by the voice's step, up to
// maxStep a frame: the fastest the chip's DMA brings points (see amiga_output_stage.h). audible
// false: the voice moves on, adding nothing to either.
void AddVoicePaula(Voice& voice, VoiceMemory& memory, const StepTable& table, std::uint32_t maxStep,
                   std::int32_t* sums, std::int64_t* steps, std::uint32_t frames, std::int32_t& held, bool audible,
                   bool avx2);

// Writes `frames` frames in the module's output format. In stereo `a` and `b` are the group
// sums; in mono `a` holds both groups and `b` is unused. heldA/heldB are added to every frame.
using FrameWriter = void (*)(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                             std::int32_t heldB, std::uint32_t frames, std::uint32_t channels);

// The writer for a format and channel count.
FrameWriter WriterFor(bool b16Bit, bool bStereo, std::uint32_t channels);

// The same for the optional paths, with the weights of a group on its own side and on the other
// given: over 8 x channels in stereo (100 x channels with a separation), over the channel count
// in mono, where `a` and `b` are added. Every value is clamped to 16 bits.
using MixdownWriter = void (*)(std::uint8_t* out, const std::int32_t* a, const std::int32_t* b, std::int32_t heldA,
                               std::int32_t heldB, std::uint32_t frames, std::int32_t nearWeight,
                               std::int32_t farWeight);

// channels: 1..16, as many as a module has.
MixdownWriter MixdownWriterFor(bool b16Bit, bool bStereo, bool separation, std::uint32_t channels);

}  // namespace mix
