#include <algorithm>

#include "checks.h"
#include "mix_cpu.h"
#include "module_promises.h"

using fuzztrial::Trial;
using fuzztrial::Share;
using promises::Require;

namespace checks {

namespace {

constexpr int kMaxSteps = 64;
constexpr std::uint32_t kMaxTickRun = 32;

// The end question reads every row it can reach from where it starts, which may be more than
// the first pass plays: up to every row of the song, at a quarter of a tick each.
std::uint32_t EndQuestionTicks(std::uint32_t length)
{
    return 16 + length * CModuleFile::kRowsPerPattern / 4;
}

}  // namespace

void PlayScript(Trial& s, CModuleFile& m, Share share)
{
    const std::uint32_t length = m.GetSongLength();
    const std::uint32_t endTicks = EndQuestionTicks(length);
    const auto posMax = static_cast<std::int64_t>(length * CModuleFile::kRowsPerPattern);
    // A song end of a number of passes plays on across the song's end as looping does.
    const bool loop = m.m_bLoop != 0;
    bool metering = s.plan.Has(fuzzplan::kMetering);
    std::uint32_t mask = m.ChannelMask();
    promises::TickLog log;
    std::uint64_t rendered = 0;

    m.SetSongPosition(s.Start(share, m, 1));
    for (int step = 0; step < kMaxSteps && share.frames > 0; ++step) {
        switch (s.rng.Below(20)) {
        case 0:
        case 1: {
            const SongPosition p = s.AnyPosition(m);
            if (s.Seeks(share, m, 1))
                m.SetSongPosition(p);
            break;
        }
        case 2: {  // the document's jump a pattern back
            const std::uint32_t p = m.GetSongPosition();
            if (s.Seeks(share, m, 1))
                m.SetSongPosition((p < 64 ? 0 : p - 64) & 0xFFC0);
            break;
        }
        case 3: {  // and forward
            std::int64_t p = std::int64_t(m.m_nOrder + 1) * 64 + m.m_nRow;
            if (p >= posMax)
                p = posMax - 1;
            if (s.Seeks(share, m, 1))
                m.SetSongPosition(static_cast<SongPosition>(p) & 0xFFC0);
            break;
        }
        case 4:  // the duration twice over
            if (!s.Walks(share, m, 2))
                break;
            Require(m.GetSongDuration() == (s.DurationMs(m) + 500) / 1000,
                    "the duration in seconds is the milliseconds rounded, and playing leaves it alone");
            Require(m.GetSongLength() == length, "the song length stays");
            break;
        case 5: {
            const SongPosition p = s.AnyPosition(m);
            if (share.ticks < endTicks)
                break;
            share.ticks -= endTicks;
            (void)m.SongEndsFrom(p);
            break;
        }
        case 12: {  // seeking by time: a row's time and the row at that time
            const SongPosition p = s.AnyPosition(m);
            // The row's time, the duration, the row at that time and its time: four walks.
            if (!s.Walks(share, m, 4))
                break;
            const std::uint64_t at = m.TimeAtPositionMs(p);
            const std::uint64_t duration = s.DurationMs(m);
            Require(at <= duration, "a row's time lies within the first pass");
            if (at < duration) {
                const SongPosition q = m.PositionAtTimeMs(at);
                Require(q >= p, "the row at a row's time is that row or one after it");
                Require(m.TimeAtPositionMs(q) == at, "the row at a row's time starts at that time");
            }
            break;
        }
        case 6:
            Require(m.Render(nullptr, 4096) == 0, "a null buffer renders nothing");
            break;
        case 7:  // less than two frames
            share.frames -= 1;
            promises::RenderChecked(m, s.buf, s.rng.Below(s.format.nBytesPerFrame * 2));
            break;
        case 8:
            mask = s.rng.OneIn(3) ? 0 : s.rng.Next() << s.rng.Below(2);
            m.SetChannelMask(mask);
            break;
        case 9:
            metering = !metering;
            m.SetLevelMetering(metering);
            break;
        case 10:
            mix::AllowVectorInstructions(s.rng.OneIn(2));
            break;
        case 11: {
            const std::uint32_t ticks = std::min(share.ticks, s.rng.Below(kMaxTickRun) + 1);
            share.ticks -= ticks;
            for (std::uint32_t t = 0; t < ticks; ++t) {
                m.ProcessTick();
                promises::CheckVoices(m);
            }
            break;
        }
        default: {
            // Mostly the player's own 100 ms buffers, sometimes odd sizes; never more than is left.
            std::uint32_t frames = BufferFrames(s.format);
            if (s.rng.OneIn(3))
                frames = s.rng.Below(5000) + 1;
            frames = std::min(frames, share.frames);
            share.frames -= frames;
            std::uint32_t size = frames * s.format.nBytesPerFrame;
            if (s.rng.OneIn(4))
                size += s.rng.Below(s.format.nBytesPerFrame);  // a part frame at the end
            const bool observe = s.plan.Has(fuzzplan::kObserver);
            log.Expect(rendered, frames);
            const std::uint32_t got = promises::RenderChecked(m, s.buf, size, observe ? &log : nullptr);
            rendered += got;
            if (got > 0)
                promises::CheckLevels(m, metering, mask);
            if (loop && got > 0 && !promises::LoopingSongMayEnd(m))
                Require(!m.HasEnded(), "a looping song never ends");
            break;
        }
        }
    }
}

}  // namespace checks
