#include <algorithm>
#include <utility>

#include "checks.h"
#include "mix_cpu.h"
#include "module_promises.h"

using fuzztrial::Trial;
using fuzztrial::Share;
using promises::Require;

namespace checks {

namespace {

constexpr std::uint32_t kMaxSeeks = 3;
constexpr std::uint32_t kMaxPiece = 3000;

// One copy's rendering into its own part of a common record, up to a frame count.
struct Copy {
    Copy(CModuleFile& m, std::size_t bytes, bool observe) : module(m), out(bytes), observed(observe) {}

    CModuleFile& module;
    std::vector<std::uint8_t> out;
    bool observed;
    std::uint32_t done = 0;
    bool stopped = false;  // a call rendered nothing: the song has ended
    promises::TickLog log;

    void RenderTo(std::uint32_t until, std::uint32_t frameBytes, auto&& pieceSize, auto&& beforeCall)
    {
        while (!stopped && done < until) {
            const std::uint32_t n = std::min(pieceSize(), until - done);
            beforeCall();
            log.Expect(done, n);
            const std::uint32_t got =
                module.Render(out.data() + std::size_t(done) * frameBytes, n * frameBytes, observed ? &log : nullptr);
            promises::CheckVoices(module);
            stopped = got == 0;
            done += got;
        }
    }
};

}  // namespace

std::optional<Twins> CompareCuts(Trial& s, Share share, std::unique_ptr<CModuleFile> unplayed)
{
    const std::uint32_t total = share.frames / 2;
    if (total == 0)
        return std::nullopt;
    auto whole = unplayed ? std::move(unplayed) : s.Load();
    if (whole->m_nLoadState != kLoadComplete)
        return std::nullopt;
    // The mask given after loading instead of with the options, and the levels metered or not
    // the other way round: neither may change a byte.
    PlaybackOptions unmasked = s.plan.options;
    unmasked.mutedChannels = 0;
    auto pieces = s.Load(unmasked);
    Require(pieces->m_nLoadState == kLoadComplete, "the same file loads the same way twice");
    pieces->SetChannelMask(s.plan.options.mutedChannels);
    pieces->SetLevelMetering(!s.plan.Has(fuzzplan::kMetering));

    const std::uint32_t frameBytes = s.format.nBytesPerFrame;
    Copy a(*whole, std::size_t(total) * frameBytes, s.plan.Has(fuzzplan::kObserver));
    Copy b(*pieces, a.out.size(), true);

    // Seeks at the same frames in both, the first before any sound.
    std::uint32_t at[kMaxSeeks + 1];
    const std::uint32_t seeks = s.rng.Below(kMaxSeeks + 1);
    at[0] = 0;
    for (std::uint32_t i = 1; i <= seeks; ++i)
        at[i] = s.rng.Below(total);
    std::sort(at + 1, at + 1 + seeks);

    const std::uint32_t buffer = std::max<std::uint32_t>(1, BufferFrames(s.format));
    for (std::uint32_t i = 0; i <= seeks && !a.stopped && !b.stopped; ++i) {
        if (i == 0) {
            const SongPosition start = s.Start(share, *whole, 2);
            whole->SetSongPosition(start);
            pieces->SetSongPosition(start);
        } else {
            const SongPosition target = s.AnyPosition(*whole);
            if (s.Seeks(share, *whole, 2)) {
                whole->SetSongPosition(target);
                pieces->SetSongPosition(target);
            }
        }
        const std::uint32_t until = i < seeks ? at[i + 1] : total;
        a.RenderTo(until, frameBytes, [&] { return buffer; }, [] { mix::AllowVectorInstructions(true); });
        b.RenderTo(
            until, frameBytes, [&] { return s.rng.OneIn(4) ? 1 : s.rng.Below(kMaxPiece) + 1; },
            [&] { mix::AllowVectorInstructions(s.rng.OneIn(2)); });
    }
    mix::AllowVectorInstructions(true);

    // The call in which a song ends still fills its whole buffer, so where the output stops
    // depends on the cut; up to there, every frame must agree.
    const std::uint32_t common = std::min(a.done, b.done);
    Require(std::equal(a.out.begin(), a.out.begin() + std::ptrdiff_t(common) * frameBytes, b.out.begin()),
            "the same frames however the buffers are cut");
    // A song end of a number of passes cuts its buffer where the last pass, or its fade, ends.
    if (s.plan.options.end.passes != 0)
        Require(a.stopped == b.stopped && a.done == b.done,
                "the end of the last pass, or of its fade, is the same frame however cut");
    if (a.stopped || b.stopped)
        return std::nullopt;
    Require(promises::PictureOf(*whole) == promises::PictureOf(*pieces),
            "the same state after the same frames however they are cut");
    if (a.observed)
        Require(a.log.Hash() == b.log.Hash() && a.log.Ticks() == b.log.Ticks(),
                "the same ticks at the same frames however the buffers are cut");
    return Twins{std::move(whole), std::move(pieces)};
}

}  // namespace checks
