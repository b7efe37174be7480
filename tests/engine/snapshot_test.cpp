// A snapshot holds everything the sound goes on from: restored, with any channel mask, the render
// goes on byte for byte as one that never stopped, in every playback mode and sound option.
#include "module_snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "mix_shaped.h"

namespace enginetest {
namespace {

using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

// Looped and one-shot samples, vibrato and slides, a funk repeat (EFx) that edits its loop, the
// LED filter switched, a pattern played twice: one pass of about 2.6 s.
std::vector<std::uint8_t> SongBytes()
{
    ModuleBuilder m(4);
    Sample loop = Sample::Square("loop", 512, 32);
    loop.loopStart = 128;
    loop.loopLength = 384;
    const auto looped = static_cast<std::uint8_t>(m.AddSample(loop));
    const auto ramp = static_cast<std::uint8_t>(m.AddSample(Sample::Ramp("ramp", 2000)));
    m.SetCell(0, 0, 0, Note(428, looped, 0xF, 3));
    m.SetCell(0, 0, 1, Note(214, looped, 0xE, 0xF7));
    m.SetCell(0, 1, 2, Note(320, ramp, 0x4, 0x47));
    m.SetCell(0, 4, 3, Note(113, ramp, 0xE, 0x00));
    m.SetCell(0, 16, 0, Note(856, looped, 0x1, 0x02));
    m.SetCell(0, 20, 2, Note(160, looped, 0xA, 0x02));
    m.SetCell(0, 32, 3, Note(508, ramp, 0xE, 0x01));
    m.SetCell(0, 40, 1, Note(0, 0, 0xE, 0xFF));
    m.SetCell(0, 63, 2, Note(240, looped, 0x3, 0x10));
    m.SetOrders({0, 0});
    return m.Bytes();
}

struct OptionSet {
    std::string name;
    PlaybackOptions options;
    bool loop;
};

std::vector<OptionSet> EveryOptionSet()
{
    std::vector<OptionSet> sets;
    for (const PlaybackMode mode : {PlaybackMode::kClassic, PlaybackMode::kProTracker}) {
        for (int sound = 0; sound < 5; ++sound) {
            for (const bool fade : {false, true}) {
                PlaybackOptions o;
                o.mode = mode;
                if (sound == 1)
                    o.interpolation = Interpolation::kNone;
                if (sound == 2)
                    o.interpolation = Interpolation::kSinc;
                if (sound == 3)
                    o.amiga = AmigaOutput::kA500;
                if (sound == 4)
                    o.amiga = AmigaOutput::kA1200;
                if (fade)
                    o.end = SongEnd{1, 3000};
                static const char* const kSounds[] = {"linear", "none", "sinc", "a500", "a1200"};
                sets.push_back({std::string(PlaybackModeName(mode)) + "_" + kSounds[sound] + (fade ? "_fade" : "_loop"),
                                o, !fade});
            }
        }
    }
    return sets;
}

class SnapshotTest : public testing::TestWithParam<OptionSet> {};

std::vector<std::uint8_t> Render(CModuleFile& module, std::uint32_t frames)
{
    std::vector<std::uint8_t> out(std::size_t(frames) * 4);
    std::size_t done = 0;
    // Buffers of an odd size, so that restore points fall inside ticks.
    while (done < out.size()) {
        const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(out.size() - done, 4 * 1237));
        const std::uint32_t got = module.Render(out.data() + done, want);
        if (got == 0)
            break;
        done += std::size_t(got) * 4;
    }
    out.resize(done);
    return out;
}

// The second channel is muted throughout the reference. The module under test takes its
// snapshot with that mask (the same-mask case) or with every channel heard (the case of a mute
// while playing, which restores the state heard and renders on with the new mask).
void CheckRestores(const OptionSet& set, bool maskChangedAtRestore)
{
    const std::vector<std::uint8_t> bytes = SongBytes();
    constexpr std::uint32_t kMask = 0b0010;
    constexpr std::uint32_t kAfter = 20000;
    CModuleFile reference(bytes, 44100, true, true, set.loop, set.options);
    ASSERT_EQ(reference.m_nLoadState, kLoadComplete);
    reference.SetChannelMask(kMask);
    const std::vector<std::uint8_t> whole = Render(reference, 260000);
    // Through the Amiga's output stage a channel muted at the splice is still heard leaving: its
    // level steps down through the filters over the steps' length, as it does when a channel is
    // muted while playing. Everything after that, and every other path, is exact.
    const std::size_t settle = maskChangedAtRestore && set.options.amiga != AmigaOutput::kOff
                                   ? mix::StepAccumulator::kCarry
                                   : 0;

    for (const std::uint32_t point : {0u, 881u, 12345u, 60000u, 113000u, 150001u, 200000u}) {
        CModuleFile module(bytes, 44100, true, true, set.loop, set.options);
        if (!maskChangedAtRestore)
            module.SetChannelMask(kMask);
        Render(module, point);
        ModuleSnapshot snapshot;
        module.TakeSnapshot(snapshot);
        Render(module, 7000);  // plays on, editing samples and filter state, before going back
        module.SetChannelMask(kMask);
        module.RestoreSnapshot(snapshot);
        const std::vector<std::uint8_t> after = Render(module, kAfter);
        const std::size_t from = std::size_t(point) * 4;
        const std::size_t expected = std::min<std::size_t>(whole.size() - std::min(from, whole.size()), kAfter * 4);
        ASSERT_EQ(after.size(), expected) << "restored at frame " << point;
        const std::size_t skip = std::min(after.size(), settle * 4);
        EXPECT_TRUE(std::equal(after.begin() + std::ptrdiff_t(skip), after.end(),
                               whole.begin() + std::ptrdiff_t(from + skip)))
            << "restored at frame " << point;
    }
}

TEST_P(SnapshotTest, RestoredRendersOnAsAnUninterruptedRenderWithTheSameMask)
{
    CheckRestores(GetParam(), false);
}

TEST_P(SnapshotTest, RestoredAfterAMuteRendersOnAsARenderMutedThroughout)
{
    CheckRestores(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(EveryOptionSet, SnapshotTest, testing::ValuesIn(EveryOptionSet()),
                         [](const auto& info) { return info.param.name; });

TEST(Snapshot, OfAnotherModuleIsIgnored)
{
    const std::vector<std::uint8_t> bytes = SongBytes();
    CModuleFile a(bytes, 44100, true, true, false);
    CModuleFile b(bytes, 44100, true, true, false);
    Render(a, 50000);
    ModuleSnapshot snapshot;
    a.TakeSnapshot(snapshot);
    const SongPosition before = b.GetSongPosition();
    b.RestoreSnapshot(snapshot);
    EXPECT_EQ(b.GetSongPosition(), before);
}

}  // namespace
}  // namespace enginetest
