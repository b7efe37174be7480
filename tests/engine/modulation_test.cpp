// Vibrato and tremolo: table values, depth scaling with truncation, phase stepping and carry,
// waveforms, clamps. Channel 0 reads its effects row by row; values are checked tick by tick.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

namespace enginetest {
namespace {

// Selects the result to check: the step that follows from the vibrato period, or the mix volume
// that tremolo sets.
enum class Watch { Period, MixVolume };

// Rows last 6 ticks, so tick 7 is the first of row 1 and tick 13 the first of row 2.
struct ModulationCase {
    // Becomes part of the test's name, so it must be letters and digits and differ from the others
    // in its suite.
    const char* name;
    std::vector<std::pair<unsigned, Cell>> cells;  // row -> cell of channel 0
    int firstTick;                                 // 1-based tick of the first value
    Watch watch;
    std::int32_t base;                             // nPeriod or nVolume, which the modulation leaves alone
    std::vector<std::int32_t> values;              // p (from the step) or nMixVolume, tick by tick
};

class ModulationTest : public testing::TestWithParam<ModulationCase> {};

TEST_P(ModulationTest, TickByTick)
{
    const ModulationCase& c = GetParam();
    ModuleBuilder m = SequencerSong();
    for (const auto& [row, cell] : c.cells)
        m.SetCell(0, row, 0, cell);
    auto mod = Load(m);
    // The ticks before the first value run unchecked, to build up the phase and parameter that the
    // case relies on.
    Ticks(*mod, c.firstTick - 1);
    const ChannelState& ch = mod->m_Channels[0];
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        Ticks(*mod, 1);
        const int tick = c.firstTick + static_cast<int>(i);
        if (c.watch == Watch::Period) {
            // The modulated period is not kept in the channel, so it is checked through the step
            // it leads to. nPeriod must stay at the base, or the modulation would add up from tick
            // to tick.
            EXPECT_EQ(ch.nStep, StepFor(ch.nBaseRate >> 10, 44100, c.values[i])) << "tick " << tick << " p " << c.values[i];
            EXPECT_EQ(ch.nPeriod, c.base) << "tick " << tick;
        } else {
            EXPECT_EQ(ch.nMixVolume, c.values[i]) << "tick " << tick;
            EXPECT_EQ(ch.nVolume, c.base) << "tick " << tick;
        }
        EXPECT_GE(ch.nVibPhase, 0);
        EXPECT_LE(ch.nVibPhase, 63);
        EXPECT_GE(ch.nTremPhase, 0);
        EXPECT_LE(ch.nTremPhase, 63);
    }
}

// Sample numbers in SequencerSong, counted from 1 as a cell gives them. The tremolo cases start
// from mix volume 128 with kFlat and 256 with kLoop.
constexpr std::uint8_t kRamp = 1;
constexpr std::uint8_t kFlat = 2;
constexpr std::uint8_t kLoop = 3;

// A tick applies the current phase and then steps it, so the first value is the bare period. A
// zero parameter keeps the earlier one, while 0x80 replaces it whole and leaves depth 0. At speed
// 4 a cycle of 64 takes 16 ticks, so the repeat of tick 7 comes at tick 23. In the clamp case the
// downward swing takes period 5 below 1, and 1 is used.
INSTANTIATE_TEST_SUITE_P(Vibrato, ModulationTest, testing::Values(
    // Sine at speed 4, depth 15: table values x 15 / 127, truncated toward zero (-5.79 gives -5).
    ModulationCase{"SineCarriedAcrossRows", {{0, Note(113, kRamp, 4, 0x4F)}, {1, Fx(4, 0)}}, 1, Watch::Period, 113,
                   {113, 118, 123, 126, 128, 126, 123, 118, 113, 108, 103, 100}},
    ModulationCase{"RampWaveform", {{0, Note(113, kRamp, 0xE, 0x41)}, {1, Fx(4, 0x8F)}}, 7, Watch::Period, 113,
                   {113, 110, 106, 102, 128, 124}},
    ModulationCase{"SquareWaveform", {{0, Note(113, kRamp, 0xE, 0x42)}, {1, Fx(4, 0x8F)}}, 7, Watch::Period, 113,
                   {128, 128, 128, 128, 98, 98}},
    ModulationCase{"RandomWaveform", {{0, Note(113, kRamp, 0xE, 0x43)}, {1, Fx(4, 0x4F)}}, 7, Watch::Period, 113,
                   {124, 125, 127, 105, 115, 126}},
    // The fourth table is constant: a second cycle repeats the first.
    ModulationCase{"RandomWaveformRepeats",
                   {{0, Note(113, kRamp, 0xE, 0x43)}, {1, Fx(4, 0x4F)}, {2, Fx(4, 0)}, {3, Fx(4, 0)}, {4, Fx(4, 0)}}, 23,
                   Watch::Period, 113, {124, 125, 127, 105, 115, 126}},
    ModulationCase{"WholeByteParameter", {{0, Note(113, kRamp, 4, 0x4F)}, {1, Fx(4, 0x80)}}, 7, Watch::Period, 113,
                   {113, 113, 113, 113, 113, 113}},
    ModulationCase{"PhaseRestartsAfterRowWithout", {{0, Note(113, kRamp, 4, 0x4F)}, {2, Fx(4, 0)}}, 13,
                   Watch::Period, 113, {113, 118, 123}},
    ModulationCase{"Effect6KeepsPhaseAndParameter", {{0, Note(113, kRamp, 4, 0x4F)}, {1, Fx(6, 0x01)}}, 7,
                   Watch::Period, 113, {123, 118, 113, 108}},
    ModulationCase{"Effect6AfterRowWithoutRestarts", {{0, Note(113, kRamp, 4, 0x4F)}, {2, Fx(6, 0)}}, 13,
                   Watch::Period, 113, {113, 118}},
    ModulationCase{"ModifiedPeriodClampsAtOne", {{0, Note(5, kRamp, 4, 0xFF)}}, 1, Watch::Period, 5,
                   {5, 19, 7, 1}},
    ModulationCase{"NotesKeepTheRunningPhase", {{0, Note(113, kRamp, 4, 0x4F)}, {1, Note(113, 0, 4, 0)}}, 7,
                   Watch::Period, 113, {123, 118}}),
    [](const testing::TestParamInfo<ModulationCase>& info) { return std::string(info.param.name); });

// The offset is added to the volume and the sum is kept within 0..256. With the square wave at
// depth 15, 256 + 15 stays 256 and 256 - 15 gives 241; from volume 0 the same wave gives 15 and
// then 0. On a row without the effect the mix volume returns to the volume itself.
INSTANTIATE_TEST_SUITE_P(Tremolo, ModulationTest, testing::Values(
    ModulationCase{"SineCarriedAcrossRows", {{0, Note(428, kFlat, 7, 0x4F)}, {1, Fx(7, 0)}}, 1, Watch::MixVolume,
                   128, {128, 133, 138, 141, 143, 141, 138, 133, 128, 123, 118, 115}},
    ModulationCase{"RampWaveform", {{0, Note(428, kFlat, 0xE, 0x71)}, {1, Fx(7, 0x4F)}}, 7, Watch::MixVolume, 128,
                   {128, 127, 125, 123, 121, 119}},
    ModulationCase{"RandomWaveform", {{0, Note(428, kFlat, 0xE, 0x73)}, {1, Fx(7, 0x4F)}}, 7, Watch::MixVolume, 128,
                   {139, 140, 142, 120, 130, 141}},
    ModulationCase{"ClampsHigh", {{0, Note(428, kLoop, 0xE, 0x72)}, {1, Fx(7, 0x8F)}}, 7, Watch::MixVolume, 256,
                   {256, 256, 256, 256, 241, 241}},
    ModulationCase{"ClampsLow", {{0, Note(428, kLoop, 0xE, 0x72)}, {1, Fx(0xC, 0)}, {2, Fx(7, 0x8F)}}, 13,
                   Watch::MixVolume, 0, {15, 15, 15, 15, 0, 0}},
    ModulationCase{"WholeByteParameter", {{0, Note(428, kFlat, 7, 0x4F)}, {1, Fx(7, 0x80)}}, 7, Watch::MixVolume,
                   128, {128, 128, 128}},
    ModulationCase{"PhaseRestartsAfterRowWithout", {{0, Note(428, kFlat, 7, 0x4F)}, {2, Fx(7, 0)}}, 13,
                   Watch::MixVolume, 128, {128, 133, 138}},
    ModulationCase{"EndsWithItsRow", {{0, Note(428, kFlat, 7, 0x4F)}, {1, Cell{}}}, 7, Watch::MixVolume, 128,
                   {128, 128}}),
    [](const testing::TestParamInfo<ModulationCase>& info) { return std::string(info.param.name); });

TEST(Modulation, PhasesStepByTheSpeedNibbleAndWrap)
{
    ModuleBuilder m = SequencerSong();
    m.SetCell(0, 0, 0, Note(113, kRamp, 4, 0xF1));
    m.SetCell(0, 0, 1, Note(428, kFlat, 7, 0xB1));
    auto mod = Load(m);
    Ticks(*mod, 6);
    // Six steps of 15 make 90, which wraps to 26; on the next line six steps of 11 make 66, which
    // wraps to 2. The low nibble, the depth, has no part in it.
    EXPECT_EQ(mod->m_Channels[0].nVibPhase, (6 * 15) & 63);
    EXPECT_EQ(mod->m_Channels[1].nTremPhase, (6 * 11) & 63);
    EXPECT_EQ(mod->m_Channels[0].nVibParam, 0xF1);
    EXPECT_EQ(mod->m_Channels[1].nTremParam, 0xB1);
}

TEST(Modulation, StoppedChannelNeitherStepsPhaseNorTouchesMixVolume)
{
    ModuleBuilder m = SequencerSong();
    m.SetCell(0, 0, 0, Note(428, kFlat, 7, 0x4F));
    m.SetCell(0, 1, 0, Fx(0xE, 0xC0));
    m.SetCell(0, 2, 0, Fx(7, 0));
    auto mod = Load(m);
    Ticks(*mod, 6);
    // The mix volume of the sixth tick, 141 by the sine values above and not the plain 128, so a
    // reset on the later rows would show.
    const std::int16_t mix = mod->m_Channels[0].nMixVolume;
    // Row 1 cuts the note and row 2 asks for tremolo again. With the channel stopped, neither row
    // may bring the mix volume back to 128 or modulate it.
    Ticks(*mod, 12);
    EXPECT_EQ(mod->m_Channels[0].nPeriod, 0);
    EXPECT_EQ(mod->m_Channels[0].nMixVolume, mix);
    EXPECT_EQ(mod->m_Channels[0].nTremPhase, 0);  // row 2 restarts it and no tick steps it
}

}  // namespace
}  // namespace enginetest
