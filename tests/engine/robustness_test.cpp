// Long runs and extreme values: the engine must stay within its ranges and free of undefined
// behaviour however long a looping song with period slides plays.
#include <climits>

#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

namespace enginetest {
namespace {

// Order 0 (pattern 0) is the song and holds only effects; order 2 (pattern 1), outside the song,
// starts the notes. Positioned at order 2 the song plays pattern 1 once, then loops over pattern 0
// for ever with nothing that resets a period.
ModuleBuilder EndlessSlides()
{
    ModuleBuilder m = SequencerSong();
    m.SetOrders({0, 64, 1});
    for (unsigned ch = 0; ch < 4; ++ch)
        m.SetCell(1, 0, ch, Note(4095, 3));
    m.SetCell(0, 0, 3, Fx(0xF, 0x1F));
    const Cell cycle[] = {Fx(2, 0xFF), Fx(0, 0xFF), Fx(0xE, 0x2F), Fx(4, 0xFF), Fx(6, 0x0F),
                          Fx(3, 0xFF), Fx(5, 0xF0), Fx(7, 0xFF), Fx(0xA, 0xF0), Fx(9, 0xFF)};
    for (unsigned row = 1; row < 64; ++row) {
        m.SetCell(0, row, 0, Fx(2, 0xFF));
        m.SetCell(0, row, 1, Fx(1, 0xFF));
        m.SetCell(0, row, 2, row % 2 ? Fx(2, 0xFF) : cycle[(row / 2) % std::size(cycle)]);
        m.SetCell(0, row, 3, cycle[row % std::size(cycle)]);
    }
    return m;
}

void ExpectInRange(const CModuleFile& mod)
{
    for (unsigned c = 0; c < 4; ++c) {
        const ChannelState& ch = mod.m_Channels[c];
        ASSERT_GE(ch.nVolume, 0);
        ASSERT_LE(ch.nVolume, 256);
        ASSERT_GE(ch.nMixVolume, 0);
        ASSERT_LE(ch.nMixVolume, 256);
        ASSERT_GE(ch.nPeriod, 0);
        ASSERT_GE(ch.nVibPhase, 0);
        ASSERT_LE(ch.nVibPhase, 63);
        ASSERT_GE(ch.nTremPhase, 0);
        ASSERT_LE(ch.nTremPhase, 63);
    }
    ASSERT_LT(mod.m_nOrder, CModuleFile::kOrderEntries);
}

TEST(Robustness, PeriodsNearTheTopStayDefined)
{
    auto mod = Load(EndlessSlides(), Format{44100, true, true, true});
    mod->SetSongPosition(128);
    Ticks(*mod, 31 * 64);
    ASSERT_EQ(mod->m_nOrder, 0u);
    for (unsigned c : {0u, 2u, 3u})
        mod->m_Channels[c].nPeriod = INT_MAX - 3000;
    mod->m_Channels[1].nPeriod = 3000;
    for (int i = 0; i < 31 * 64 * 4; ++i) {
        mod->ProcessTick();
        ExpectInRange(*mod);
    }
    EXPECT_GT(mod->m_Channels[0].nPeriod, INT_MAX - 3000);
    EXPECT_EQ(mod->m_Channels[0].nStep, 0u);
    EXPECT_EQ(mod->m_Channels[1].nPeriod, 1);
}

TEST(Robustness, LoopingSlidesForMillionsOfTicks)
{
    auto mod = Load(EndlessSlides(), Format{11025, true, true, true});
    mod->SetSongPosition(128);
    // 255 a tick takes about 8.4 million ticks to climb from 4095 to the top of the range.
    constexpr int kTicks = 9'000'000;
    for (int i = 0; i < kTicks; ++i)
        mod->ProcessTick();
    ExpectInRange(*mod);
    EXPECT_FALSE(mod->HasEnded());
    EXPECT_GT(mod->m_Channels[0].nPeriod, INT_MAX - 255 * 31);
    EXPECT_EQ(mod->m_Channels[0].nStep, 0u);
}

TEST(Robustness, RenderingThroughSaturatedPeriodsIsSilentButSound)
{
    auto mod = Load(EndlessSlides(), Format{44100, true, true, true});
    mod->SetSongPosition(128);
    Ticks(*mod, 31 * 64);
    for (unsigned c = 0; c < 4; ++c)
        mod->m_Channels[c].nPeriod = INT_MAX - 100;
    std::vector<std::uint8_t> buf(44100 * 4);
    for (int call = 0; call < 20; ++call)
        ASSERT_EQ(mod->Render(buf.data(), static_cast<std::uint32_t>(buf.size())), 44100u);
    ExpectInRange(*mod);
}

}  // namespace
}  // namespace enginetest
