// The mixer: renders PCM frames, driving the sequencer once per tick.
//
// Between two ticks nothing but the mixer touches the channels, so the frames up to the next
// tick are mixed a channel at a time rather than a frame at a time: each channel's run goes
// into 32-bit sums per group (integer sums do not depend on their order), and the sums are
// written out once per block. The bytes are the same as mixing frame by frame.
#include <cstring>

#include "mix_cpu.h"
#include "mix_kernels.h"
#include "mix_shaped.h"
#include "module_file.h"

namespace {

// Fills the block with copies of its first frame, doubling the copied part each time.
void RepeatFirstFrame(std::uint8_t* out, std::uint32_t frameBytes, std::uint32_t frames)
{
    const std::size_t total = std::size_t(frames) * frameBytes;
    for (std::size_t filled = frameBytes; filled < total;) {
        const std::size_t count = filled < total - filled ? filled : total - filled;
        std::memcpy(out + filled, out, count);
        filled += count;
    }
}

// Sums of a group in which no channel sounds: only held values, which go in apart.
constexpr std::int32_t kNoSums[mix::kBlockFrames] = {};

// One block of frames between ticks: every channel into its group's sums, then the sums out.
void MixBlock(mix::Voice* voices, const bool* groupA, std::uint32_t n, bool stereo, bool avx2, mix::FrameWriter write,
              std::uint8_t* out, std::uint32_t frameBytes, std::uint32_t frames)
{
    // A channel silent as the block starts stays silent to its end, so a group without a
    // sounding channel needs no sums, and a block without any is one frame repeated.
    bool soundingA = false, soundingB = false;
    for (std::uint32_t c = 0; c < n; ++c) {
        if (voices[c].data != nullptr)
            (groupA[c] || !stereo ? soundingA : soundingB) = true;
    }
    std::int32_t sumsA[mix::kBlockFrames];
    std::int32_t sumsB[mix::kBlockFrames];
    std::int32_t heldA = 0, heldB = 0;
    if (soundingA)
        std::memset(sumsA, 0, frames * sizeof sumsA[0]);
    if (soundingB)
        std::memset(sumsB, 0, frames * sizeof sumsB[0]);
    for (std::uint32_t c = 0; c < n; ++c) {
        const bool a = groupA[c] || !stereo;
        mix::AddVoice(voices[c], a ? sumsA : sumsB, frames, a ? heldA : heldB, avx2);
    }
    if (soundingA || soundingB) {
        write(out, soundingA ? sumsA : kNoSums, soundingB ? sumsB : kNoSums, heldA, heldB, frames, n);
        return;
    }
    write(out, kNoSums, kNoSums, heldA, heldB, 1, n);
    RepeatFirstFrame(out, frameBytes, frames);
}

}  // namespace

std::uint32_t CModuleFile::MixFrames(std::uint8_t* buffer, std::uint32_t size, ITickObserver* observer)
{
    // A module that stopped loading half-way has no sequencer start values.
    if (m_nLoadState != kLoadComplete)
        return 0;
    const std::uint32_t frameBytes = BytesPerFrame();
    const std::uint32_t frames = size / frameBytes;
    if (frames == 0 || buffer == nullptr)
        return 0;
    if (m_pTracker)
        return MixTracker(buffer, frames, observer);

    const std::uint32_t n = m_nChannels;
    mix::Voice voices[32];
    bool groupA[32];
    // Volumes and sample pointers are taken at the start and after every tick only.
    auto refresh = [&] {
        for (std::uint32_t c = 0; c < n; ++c) {
            VoiceState& voice = VoiceAt(c);
            voices[c].channel = &voice;
            voices[c].volume = voice.nMixVolume;
            voices[c].data = voice.nEnd != 0 ? voice.pSample : nullptr;
        }
    };
    for (std::uint32_t c = 0; c < n; ++c)
        groupA[c] = mix::InFirstGroup(std::nullopt, c, n);
    refresh();

    if (HasEnded())
        return 0;

    const mix::FrameWriter write = mix::WriterFor(m_b16Bit != 0, m_bStereo != 0, n);
    const bool avx2 = mix::HasAvx2();
    // In mono the groups are simply added, so every channel goes into one set of sums.
    const bool stereo = m_bStereo != 0;
    mix::ShapedMix& shaped = *m_pShaped;
    std::uint8_t* out = buffer;
    std::uint32_t left = frames;
    while (left > 0) {
        // The frame that finds the countdown at 0 runs a tick before it is mixed; the frames
        // after it share its cache until the countdown runs out again.
        if (m_nTickFrames == 0) {
            m_nTickFrames = ~0u;
            ProcessTick();
            refresh();
            if (shaped.metering)
                shaped.StartTick();
            if (observer != nullptr)
                observer->OnTick(*this, frames - left);
        } else {
            m_nTickFrames -= 1;
        }
        const std::uint32_t more = m_nTickFrames < left - 1 ? m_nTickFrames : left - 1;
        m_nTickFrames -= more;
        std::uint32_t run = more + 1;
        left -= run;

        while (run > 0) {
            const std::uint32_t block = run < mix::kBlockFrames ? run : mix::kBlockFrames;
            if (shaped.Classic())
                MixBlock(voices, groupA, n, stereo, avx2, write, out, frameBytes, block);
            else
                mix::MixShapedBlock(shaped, voices, m_b16Bit != 0, stereo, m_bLedFilter, avx2, out, block);
            out += block * frameBytes;
            run -= block;
        }
    }
    return frames;
}
