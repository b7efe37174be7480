// FastTracker 2's effects, tick by tick on one channel: each case a few rows of cells and the
// rates and volumes the trace must show. Rates are worked out from the tracker's own formulas:
// linear periods 7680 - 64 x note (C-4 = 4608 = 8363 Hz, 768 to the octave), Amiga periods
// with 8363 x 1712 / period.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "xm_trace.h"

namespace {

using xmbuild::Cell;
using xmbuild::Note;

const std::uint8_t C4 = Note("C-4");

struct EffectCase {
    const char* name;
    std::uint16_t speed;
    std::vector<std::pair<std::uint32_t, Cell>> cells; // row, cell on channel 0
    std::vector<std::uint32_t> hz; // per tick from the first; empty: not judged
    std::vector<std::uint32_t> volume;
    bool linear = true;
};

EffectCase Case(const char* name, std::uint16_t speed, std::vector<std::pair<std::uint32_t, Cell>> cells,
    std::vector<std::uint32_t> hz, std::vector<std::uint32_t> volume = {}, bool linear = true)
{
    return EffectCase{name, speed, std::move(cells), std::move(hz), std::move(volume), linear};
}

class XmEffect : public testing::TestWithParam<EffectCase> { };

TEST_P(XmEffect, TraceShowsTheTrackersTicks)
{
    const EffectCase& c = GetParam();
    xmbuild::XmBuilder xm(2);
    xm.SetLinear(c.linear);
    xm.SetSpeed(c.speed);
    xm.AddInstrument(xmtest::Tone());
    for (const auto& [row, cell] : c.cells)
        xm.SetCell(0, row, 0, cell);
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    const auto rows = run.Ticks(std::max(c.hz.size(), c.volume.size()));
    if (!c.hz.empty()) {
        EXPECT_EQ(xmtest::Hz(rows), c.hz);
    }
    if (!c.volume.empty()) {
        EXPECT_EQ(xmtest::Volumes(rows), c.volume);
    }
}

INSTANTIATE_TEST_SUITE_P(Ft2, XmEffect,
    testing::Values(
        // Arpeggio reads FastTracker 2's down-counting timer: the order depends on the speed.
        Case("ArpeggioAtSpeed3", 3, {{0, {C4, 1, 0, 0x0, 0x37}}}, {8363, 12530, 9945, 8363}),
        Case("ArpeggioAtSpeed6", 6, {{0, {C4, 1, 0, 0x0, 0x37}}}, {8363, 12530, 9945, 8363, 12530, 9945, 8363}),
        Case("ArpeggioAtSpeed4StartsOnTheNote", 4, {{0, {C4, 1, 0, 0x0, 0x37}}}, {8363, 8363, 12530, 9945}),
        // 1xx and 2xx: four period units a step, each its own memory.
        Case("PortaUpWithMemory", 3, {{0, {C4, 1, 0, 0x1, 0x02}}, {1, xmbuild::Fx(0x1, 0)}, {2, xmbuild::Fx(0x2, 0)}},
            {8363, 8424, 8485, 8485, 8546, 8608, 8608, 8608, 8608}),
        // 3xx: 4 x xx a tick toward the note, held there once reached.
        Case("TonePortamento", 4, {{0, {C4, 1, 0, 0, 0}}, {1, {Note("D-4"), 0, 0, 0x3, 0x10}}},
            {8363, 8363, 8363, 8363, 8363, 8860, 9387, 9387}),
        // The volume column's Gx moves sixteen times as far as 3x0 and shares its memory.
        Case("VolumeColumnPortamentoSharesTheSpeed", 4,
            {{0, {C4, 1, 0, 0, 0}}, {1, {Note("D-4"), 0, 0xF1, 0, 0}}, {2, {C4, 0, 0, 0x3, 0}}},
            {8363, 8363, 8363, 8363, 8363, 8860, 9387, 9387, 9387, 8860, 8363, 8363}),
        // Vibrato runs on the later ticks; on the next row's tick 0 a vibrato going on keeps
        // its last pitch, any other effect puts the note's back.
        Case("VibratoKeepsItsPitchOnTickZero", 4, {{0, {C4, 1, 0, 0x4, 0x44}}, {1, xmbuild::Fx(0x4, 0)}},
            {8363, 8363, 8273, 8199, 8199, 8147}),
        Case("VibratoEndsOnTheNextRow", 4, {{0, {C4, 1, 0, 0x4, 0x44}}}, {8363, 8363, 8273, 8199, 8363}),
        Case("FinePortaAndExtraFinePortaOnTickZero", 2, {{0, {C4, 1, 0, 0xE, 0x12}}, {1, xmbuild::Fx(0x21, 0x22)}},
            {8424, 8424, 8408, 8408}),
        Case("E5xSetsTheNotesFinetune", 1, {{0, {C4, 1, 0, 0xE, 0x5F}}}, {8797}),
        Case("AmigaPeriods", 2, {{0, {C4, 1, 0, 0x1, 0x01}}, {1, {Note("C-5"), 1, 0, 0, 0}}}, {8363, 8383, 16726}, {},
            false),
        // A period slid past the linear table's bottom wraps in FastTracker 2's 16-bit
        // arithmetic into a rate near nothing.
        Case("LinearPeriodWrapsPastTheBottom", 3, {{0, {Note("C-0"), 1, 0, 0x2, 0xFF}}}, {523, 208, 0}),
        // Axy slides on the later ticks only; a fine slide on tick 0, its memory kept.
        Case("VolumeSlideDown", 3, {{0, {C4, 1, 0, 0xA, 0x02}}}, {}, {1024, 992, 960, 960}),
        Case("VolumeSlideUpWinsOverDown", 3, {{0, {C4, 1, 0x20, 0xA, 0x21}}}, {}, {256, 288, 320}),
        Case("FineVolumeSlidesWithMemory", 1,
            {{0, {C4, 1, 0x30, 0xE, 0xA2}}, {1, xmbuild::Fx(0xE, 0xA0)}, {2, xmbuild::Fx(0xE, 0xB5)}}, {},
            {544, 576, 496}),
        Case("VolumeColumnSetSlideAndFineSlide", 3,
            {{0, {C4, 1, 0x30, 0, 0}}, {1, {0, 0, 0x62, 0, 0}}, {2, {0, 0, 0x93, 0, 0}}}, {},
            {512, 512, 512, 512, 480, 448, 496, 496, 496}),
        Case("SetVolumeAndGlobalVolume", 3, {{0, {C4, 1, 0, 0xC, 0x20}}, {1, xmbuild::Fx(0x10, 0x20)}}, {},
            {512, 512, 512, 256, 256, 256}),
        Case("GlobalVolumeSlide", 3, {{0, {C4, 1, 0, 0x10, 0x20}}, {1, xmbuild::Fx(0x11, 0x02)}}, {},
            {512, 512, 512, 512, 480, 448}),
        Case("NoteCut", 4, {{0, {C4, 1, 0, 0xE, 0xC2}}}, {}, {1024, 1024, 0, 0}),
        // EDx: the whole cell waits, the note before sounds on until then.
        Case("NoteDelay", 4, {{0, {C4, 1, 0x20, 0, 0}}, {1, {Note("D-4"), 1, 0x30, 0xE, 0xD2}}},
            {8363, 8363, 8363, 8363, 8363, 8363, 9387, 9387}, {256, 256, 256, 256, 256, 256, 512, 512}),
        // Rxy counts its ticks on across rows: x = 7 halves the volume at each retrigger.
        Case("MultiRetrigCountsAcrossRows", 6, {{0, {C4, 1, 0, 0x1B, 0x72}}, {1, xmbuild::Fx(0x1B, 0x72)}}, {},
            {1024, 1024, 512, 512, 256, 256, 256, 128}),
        // Txy: x + 1 ticks heard, y + 1 silent.
        Case("Tremor", 8, {{0, {C4, 1, 0, 0x1D, 0x11}}}, {}, {1024, 1024, 1024, 0, 0, 1024, 1024, 0}),
        // Tremolo moves the heard volume, not the note's; nothing puts it back on the next row.
        Case("TremoloLeavesTheVolumeWhereItWas", 4, {{0, {C4, 1, 0x30, 0x7, 0x48}}}, {}, {512, 512, 704, 864, 864}),
        // Without a volume envelope a key-off silences at once; K00 does too, and the note
        // beside it is not played.
        Case("KeyOffWithoutEnvelope", 2, {{0, {C4, 1, 0, 0, 0}}, {1, {xmbuild::kKeyOff, 0, 0, 0, 0}}}, {},
            {1024, 1024, 0, 0}),
        Case("K00IgnoresTheNoteBesideIt", 2, {{0, {C4, 1, 0, 0, 0}}, {1, {Note("D-4"), 0, 0, 0x14, 0}}},
            {8363, 8363, 8363, 8363}, {1024, 1024, 0, 0}),
        Case("KxxAtItsTick", 4, {{0, {C4, 1, 0, 0x14, 0x02}}}, {}, {1024, 1024, 0, 0}),
        // An instrument without a note brings the sample's volume back; a note without one keeps
        // the volume it has.
        Case("InstrumentAloneResetsTheVolume", 1,
            {{0, {C4, 1, 0x20, 0, 0}}, {1, {0, 1, 0, 0, 0}}, {2, {0, 0, 0x20, 0, 0}}, {3, {Note("D-4"), 0, 0, 0, 0}}},
            {8363, 8363, 8363, 9387}, {256, 1024, 256, 256})),
    [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

// E9x starts the sample again on every x-th tick; the 9xx offset is where it starts.
TEST(XmEffects, RetrigAndSampleOffsetStartTheSampleWhereTheySay)
{
    xmbuild::XmBuilder xm(2);
    xm.SetSpeed(6);
    xm.AddInstrument(xmbuild::Instrument::Of(xmbuild::Sample::Square(2048, 16)));
    xm.SetCell(0, 0, 0, {C4, 1, 0, 0xE, 0x93});
    xm.SetCell(0, 1, 0, {C4, 1, 0, 0x9, 0x02});
    xm.SetCell(0, 2, 0, {C4, 1, 0, 0x9, 0x10}); // past the end: silent
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    std::vector<std::uint32_t> starts;
    for (std::uint32_t tick = 0; tick < 6; ++tick) {
        run.voices->voices[0].position = std::uint64_t(100) << 32;
        run.Step();
        starts.push_back(std::uint32_t(run.voices->voices[0].position >> 32));
    }
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 100, 100, 0, 100, 100}));
    run.Step();
    EXPECT_EQ(run.voices->voices[0].position >> 32, 512u);
    run.Ticks(5);
    EXPECT_EQ(run.Step().channels[0].hz, 0u);
}

}  // namespace
