#include <algorithm>

#include "checks.h"
#include "module_promises.h"

using fuzztrial::Trial;
using fuzztrial::Share;
using promises::Require;

namespace checks {

namespace {

constexpr std::uint32_t kMaxSteps = 16;

bool Silent(const std::vector<std::uint8_t>& buf, std::uint32_t bytes, bool b16Bit)
{
    const std::uint8_t silence = b16Bit ? 0x00 : 0x80;
    return std::all_of(buf.begin(), buf.begin() + bytes, [&](std::uint8_t v) { return v == silence; });
}

}  // namespace

void CompareMuted(Trial& s, Share share, std::optional<Twins> twins, std::unique_ptr<CModuleFile> unplayed)
{
    const std::uint32_t total = share.frames / 2;
    if (total == 0)
        return;
    const bool metering = s.plan.Has(fuzzplan::kMetering);
    // Muted from the first frame on: the Amiga output's steps of sound already played still
    // ring out after a channel is muted.
    const bool mutedThroughout = !twins;
    if (twins) {
        twins->first->SetChannelMask(0);
        twins->first->SetLevelMetering(metering);
        twins->second->SetLevelMetering(metering);
    } else {
        PlaybackOptions heardOptions = s.plan.options;
        heardOptions.mutedChannels = 0;
        // The mask given after loading is the mask given with the options (CompareCuts holds it so).
        if (unplayed)
            unplayed->SetChannelMask(0);
        twins = Twins{unplayed ? std::move(unplayed) : s.Load(heardOptions), nullptr};
        if (twins->first->m_nLoadState != kLoadComplete)
            return;
        twins->second = s.Load(heardOptions);
        Require(twins->second->m_nLoadState == kLoadComplete, "the same file loads the same way twice");
        const SongPosition start = s.Start(share, *twins->first, 2);
        twins->first->SetSongPosition(start);
        twins->second->SetSongPosition(start);
    }
    CModuleFile* const heard = twins->first.get();
    CModuleFile* const muted = twins->second.get();
    const std::uint32_t all = (std::uint64_t(1) << muted->m_nChannels) - 1;
    // Every channel, one channel, or any mask (bits past the song's channels included).
    std::uint32_t mask;
    switch (s.rng.Below(4)) {
    case 0:
        mask = all;
        break;
    case 1:
        mask = 1u << s.rng.Below(muted->m_nChannels);
        break;
    default:
        mask = s.rng.Next() << s.rng.Below(2);
        break;
    }
    muted->SetChannelMask(mask);
    std::vector<std::uint8_t> other;  // what the copy that hears every channel rendered

    std::uint32_t left = total;
    for (std::uint32_t step = 0; step < kMaxSteps && left > 0; ++step) {
        if (s.rng.OneIn(6)) {
            const SongPosition p = s.AnyPosition(*heard);
            if (s.Seeks(share, *heard, 2)) {
                heard->SetSongPosition(p);
                muted->SetSongPosition(p);
            }
        }
        const std::uint32_t frames = std::min(left, s.rng.OneIn(2) ? BufferFrames(s.format) : s.rng.Below(2000) + 1);
        left -= frames;
        const std::uint32_t size = frames * s.format.nBytesPerFrame;
        const std::uint32_t got = promises::RenderChecked(*heard, s.buf, size);
        other.swap(s.buf);
        Require(promises::RenderChecked(*muted, s.buf, size) == got, "muting leaves the song's length alone");
        Require(promises::PictureOf(*heard) == promises::PictureOf(*muted),
                "a muted channel changes no channel's state, its own included");
        if (got == 0)
            break;
        promises::CheckLevels(*muted, metering, mask);
        const std::uint32_t bytes = got * s.format.nBytesPerFrame;
        if ((mask & all) == all && mutedThroughout)
            Require(Silent(s.buf, bytes, s.format.b16Bit), "every channel muted is silence");
        if ((mask & all) == 0)
            Require(std::equal(s.buf.begin(), s.buf.begin() + bytes, other.begin()),
                    "muting channels the song lacks changes nothing");
    }
}

}  // namespace checks
