// The mixer: renders PCM frames, driving the sequencer once per tick.
//
// Between two ticks nothing but the mixer touches the channels, so the frames up to the next
// tick are mixed a channel at a time rather than a frame at a time: each channel's run goes
// into 32-bit sums per group (integer sums do not depend on their order), and the sums are
// written out once per block. The bytes are the same as mixing frame by frame.
#include "mix_cpu.h"
#include "mix_kernels.h"
#include "module_file.h"

namespace {

// With 4 channels the outer two (0 and 3) form one group; otherwise even and odd channels.
bool InGroupA(std::uint32_t channel, std::uint32_t channels)
{
    if (channels == 4)
        return channel == 1 || channel == 2;
    return (channel & 1) == 0;
}

}  // namespace

std::uint32_t CModuleFile::Render(std::uint8_t* buffer, std::uint32_t size)
{
    // A module that stopped loading half-way has no sequencer start values.
    if (m_nLoadState != 2)
        return 0;
    const std::uint32_t frameBytes = BytesPerFrame();
    const std::uint32_t frames = size / frameBytes;
    if (frames == 0 || buffer == nullptr)
        return 0;

    const std::uint32_t n = m_nChannels;
    mix::Voice voices[32];
    bool groupA[32];
    // Volumes and sample pointers are taken at the start and after every tick only.
    auto refresh = [&] {
        for (std::uint32_t c = 0; c < n; ++c) {
            voices[c].channel = &m_Channels[c];
            voices[c].volume = m_Channels[c].nMixVolume;
            voices[c].data = m_Channels[c].nEnd != 0 ? m_Channels[c].pSample : nullptr;
        }
    };
    for (std::uint32_t c = 0; c < n; ++c)
        groupA[c] = InGroupA(c, n);
    refresh();

    if (HasEnded())
        return 0;

    const mix::FrameWriter write = mix::WriterFor(m_b16Bit != 0, m_bStereo != 0, n);
    const bool avx2 = mix::HasAvx2();
    // In mono the groups are simply added, so every channel goes into one set of sums.
    const bool stereo = m_bStereo != 0;
    std::int32_t sumsA[mix::kBlockFrames];
    std::int32_t sumsB[mix::kBlockFrames];

    std::uint8_t* out = buffer;
    std::uint32_t left = frames;
    while (left > 0) {
        // The frame that finds the countdown at 0 runs a tick before it is mixed; the frames
        // after it share its cache until the countdown runs out again.
        if (m_nTickFrames == 0) {
            m_nTickFrames = ~0u;
            ProcessTick();
            refresh();
        } else {
            m_nTickFrames -= 1;
        }
        const std::uint32_t more = m_nTickFrames < left - 1 ? m_nTickFrames : left - 1;
        m_nTickFrames -= more;
        std::uint32_t run = more + 1;
        left -= run;

        while (run > 0) {
            const std::uint32_t block = run < mix::kBlockFrames ? run : mix::kBlockFrames;
            std::int32_t heldA = 0, heldB = 0;
            for (std::uint32_t k = 0; k < block; ++k)
                sumsA[k] = 0;
            if (stereo) {
                for (std::uint32_t k = 0; k < block; ++k)
                    sumsB[k] = 0;
            }
            for (std::uint32_t c = 0; c < n; ++c) {
                const bool a = groupA[c] || !stereo;
                mix::AddVoice(voices[c], a ? sumsA : sumsB, block, a ? heldA : heldB, avx2);
            }
            write(out, sumsA, sumsB, heldA, heldB, block, n);
            out += block * frameBytes;
            run -= block;
        }
    }
    return frames;
}
