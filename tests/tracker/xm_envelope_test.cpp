// Instruments as FastTracker 2 plays them: the volume envelope's points, sustain and loop,
// fadeout after a key-off, and auto-vibrato.
#include <gtest/gtest.h>

#include "xm_trace.h"

namespace {

using xmbuild::Note;

const std::uint8_t C4 = Note("C-4");

struct EnvelopeCase {
    const char* name;
    xmbuild::Envelope volume;
    std::uint16_t fadeout;
    std::uint16_t speed;
    std::vector<std::pair<std::uint32_t, xmbuild::Cell>> cells;
    std::vector<std::uint32_t> volumes; // per tick
};

class XmEnvelope : public testing::TestWithParam<EnvelopeCase> { };

TEST_P(XmEnvelope, VolumeFollowsTheEnvelope)
{
    const EnvelopeCase& c = GetParam();
    xmbuild::XmBuilder xm(1);
    xm.SetSpeed(c.speed);
    xmbuild::Instrument ins = xmtest::Tone();
    ins.volume = c.volume;
    ins.fadeout = c.fadeout;
    xm.AddInstrument(ins);
    for (const auto& [row, cell] : c.cells)
        xm.SetCell(0, row, 0, cell);
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(xmtest::Volumes(run.Ticks(c.volumes.size())), c.volumes);
}

xmbuild::Envelope Env(
    std::vector<std::pair<std::uint16_t, std::uint16_t>> points, int sustain = -1, int loopStart = -1, int loopEnd = -1)
{
    xmbuild::Envelope e;
    e.points = std::move(points);
    e.on = true;
    e.sustainOn = sustain >= 0;
    e.sustain = std::uint8_t(std::max(sustain, 0));
    e.loopOn = loopStart >= 0;
    e.loopStart = std::uint8_t(std::max(loopStart, 0));
    e.loopEnd = std::uint8_t(std::max(loopEnd, 0));
    return e;
}

const xmbuild::Cell kNote{C4, 1, 0, 0, 0};
const xmbuild::Cell kOff{xmbuild::kKeyOff, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(Ft2, XmEnvelope,
    testing::Values(
        // From 64 to 0 over four ticks, the first point's value on the note's own tick.
        EnvelopeCase{"Interpolates", Env({{0, 64}, {4, 0}}), 0, 8, {{0, kNote}}, {1024, 768, 512, 256, 0, 0}},
        // Held at the sustain point until the key-off, then on from there.
        EnvelopeCase{"HoldsAtTheSustainPointUntilKeyOff", Env({{0, 64}, {2, 32}, {4, 0}}, 1), 0, 4,
            {{0, kNote}, {1, kOff}}, {1024, 768, 512, 512, 512, 256, 0, 0}},
        // A loop's end goes back to its start, on the tick it is reached.
        EnvelopeCase{"Loops", Env({{0, 64}, {2, 0}}, -1, 0, 1), 0, 8, {{0, kNote}}, {1024, 512, 1024, 512, 1024}},
        // After the key-off the fadeout takes its share from 32768 each tick, the key-off's own
        // tick too; a sustain loop at the held point stays.
        EnvelopeCase{"FadesOutAfterKeyOff", Env({{0, 64}, {10, 64}}, 0), 8192, 2, {{0, kNote}, {1, kOff}},
            {1024, 1024, 768, 512, 256, 0, 0}},
        // A new note brings the envelope and the fadeout back to their start.
        EnvelopeCase{"ANoteStartsItOver", Env({{0, 64}, {10, 64}}, 0), 16384, 1,
            {{0, kNote}, {1, kOff}, {2, {0, 0, 0, 0, 0}}, {3, kNote}}, {1024, 512, 0, 1024}},
        // Lxx puts both walks at the tick it names.
        EnvelopeCase{"SetEnvelopePosition", Env({{0, 64}, {8, 0}}), 0, 2, {{0, kNote}, {1, {0, 0, 0, 0x15, 6}}},
            {1024, 896, 256, 128}}),
    [](const testing::TestParamInfo<EnvelopeCase>& info) { return info.param.name; });

struct VibratoCase {
    const char* name;
    std::uint8_t type, sweep, depth, rate;
    std::vector<std::uint32_t> hz;
};

class XmAutoVibrato : public testing::TestWithParam<VibratoCase> { };

// Depth 8 swings the period by up to 8 units (1/96 octave): C-4's 4608 between 4600 and 4616.
TEST_P(XmAutoVibrato, SwingsThePitchFromTheNotesFirstTick)
{
    const VibratoCase& c = GetParam();
    xmbuild::XmBuilder xm(1);
    xm.SetSpeed(8);
    xmbuild::Instrument ins = xmtest::Tone();
    ins.vibratoType = c.type;
    ins.vibratoSweep = c.sweep;
    ins.vibratoDepth = c.depth;
    ins.vibratoRate = c.rate;
    xm.AddInstrument(ins);
    xm.SetCell(0, 0, 0, kNote);
    tracetest::Run run = xmtest::Start(xm);
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(xmtest::Hz(run.Ticks(c.hz.size())), c.hz);
}

INSTANTIATE_TEST_SUITE_P(Ft2, XmAutoVibrato,
    testing::Values(VibratoCase{"Sine", 0, 0, 8, 64, {8424, 8363, 8303, 8363, 8424}},
        VibratoCase{"Square", 1, 0, 8, 64, {8424, 8303, 8303, 8424}},
        // The sweep grows the depth by depth / sweep each tick: 4, then the full 8.
        VibratoCase{"Sweep", 0, 2, 8, 64, {8393, 8363, 8303, 8363}}),
    [](const testing::TestParamInfo<VibratoCase>& info) { return info.param.name; });

}  // namespace
