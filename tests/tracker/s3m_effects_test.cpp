// Scream Tracker 3.21's effects, tick by tick: one channel, one sample, the trace's hz and vol
// columns per tick. Periods are Scream Tracker's (C-4 of an 8363 Hz sample is 1712, hz =
// 14,317,056 / period); vol is min(volume, 63) x global volume / 4.
#include <gtest/gtest.h>

#include "s3m_builder.h"
#include "trace_runner.h"

namespace {

using modbuild::S3mBuilder;
using modbuild::S3mCell;
using modbuild::S3mFx;
using modbuild::S3mNote;
using modbuild::S3mSample;

// One traced tick of channel 1. Both numbers are integers, so hz is compared after rounding:
// 14,317,056 / 1712 is 8362.8 and appears as 8363.
struct HzVol {
    std::uint32_t hz;
    // At the full global volume of 64 one unit of volume is worth 64 / 4 = 16 here, so 32 traces
    // as 512 and the top is 63 x 16 = 1008.
    std::uint32_t vol;
    bool operator==(const HzVol&) const = default;
};

// Found by GoogleTest through the type's namespace; without it a failing comparison would print
// the raw bytes of each entry. The braces give the same form as the entries in kCases.
std::ostream& operator<<(std::ostream& os, const HzVol& v)
{
    return os << "{" << v.hz << ", " << v.vol << "}";
}

// The members with defaults come last so that a case may leave them off. A case that needs only a
// c2speed still has to write out the flags before it, as the one with 16726 does.
struct Case {
    // Also becomes the test's name once everything but letters and digits is replaced, so two
    // names must differ in more than punctuation.
    const char* name;
    std::uint8_t speed;
    std::vector<S3mCell> rows; // channel 1, row by row
    // Its length also decides how many ticks are played: rows beyond it are never reached. With no
    // pattern delay in these cases, each row takes up speed entries.
    std::vector<HzVol> ticks; // what channel 1 traces, tick by tick from the start
    // Header flags of the module. With kFlagFastVolumeSlides, D04 from volume 32 traces 448 on the
    // first tick, where the same cell without the flag still traces 512.
    std::uint16_t flags = 0;
    // At 8363 the C-4 period is 1712. Twice that speed halves the period to 856, which traces as
    // 16726 Hz.
    std::uint32_t c2speed = 8363;
};

// GoogleTest picks this up for the parameter's description, so a failure names the case instead of
// dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Semitones above C within an octave, the second argument of S3mNote.
constexpr std::uint8_t kC = 0, kD = 2, kE = 4, kG = 7, kB = 11;

// C-4 on instrument 1. An absent volume leaves the sample's own in force, which traces as 1008;
// that is not the same as passing 0, which plays the note silently.
S3mCell C4(std::optional<std::uint8_t> volume = std::nullopt, char effect = 0, std::uint8_t param = 0)
{
    return S3mNote(4, kC, 1, volume, effect, param);
}

// Builds a module of one channel, one sample and one pattern from the case and returns what its
// first channel traces. If the module gives no player the result is empty, and since no case
// expects an empty list, that fails the comparison instead of dereferencing null.
std::vector<HzVol> Trace(const Case& c)
{
    S3mBuilder m(1);
    m.speed = c.speed;
    m.flags = c.flags;
    S3mSample s = S3mSample::Constant(4000, 50);
    s.c2speed = c.c2speed;
    m.AddSample(s);
    // Element r of the case lands in row r of pattern 0, channel 0. The rows after the last one
    // stay empty, and the song simply runs into them if more ticks are asked for.
    for (std::size_t r = 0; r < c.rows.size(); ++r)
        m.SetCell(0, std::uint32_t(r), 0, c.rows[r]);
    m.SetOrders({0});
    tracetest::Run run = tracetest::Start(m.Bytes());
    std::vector<HzVol> out;
    if (!run.player)
        return out;
    // Ticks stops early when the song ends, so a song that ended too soon gives a shorter list and
    // is caught by its length.
    for (const tracetest::Tick& t : run.Ticks(c.ticks.size()))
        out.push_back({t.channels[0].hz, t.channels[0].volume});
    return out;
}

// In the Gxx case, 0x10 moves the period 16 x 4 = 64 units on each tick after a row's first: 1712,
// 1648, 1584 trace as 8363, 8688, 9039. The next row's first tick holds 9039, its second reaches
// D-4's 1520 as 9419, and there the slide stays. In the case of D00 after F02 the volume goes 64,
// 62, 60 but traces 1008, 992, 960: the cap of 63 applies to what is heard, not to the value that
// slides.
const Case kCases[] = {
    {"a volume of 64 plays as 63", 1, {C4(64), C4(63), C4(32), C4(0)},
        {{8363, 1008}, {8363, 1008}, {8363, 512}, {8363, 0}}},
    {"D0y slides down after the first tick", 3, {C4(32, 'D', 0x04)}, {{8363, 512}, {8363, 448}, {8363, 384}}},
    {"Dx0 slides up", 3, {C4(32, 'D', 0x40)}, {{8363, 512}, {8363, 576}, {8363, 640}}},
    {"DFy slides down once on the first tick", 3, {C4(32, 'D', 0xF2)}, {{8363, 480}, {8363, 480}, {8363, 480}}},
    {"DxF slides up once on the first tick", 3, {C4(32, 'D', 0x2F)}, {{8363, 544}, {8363, 544}, {8363, 544}}},
    {"D0F slides down by 15 on every tick, the first too", 3, {C4(32, 'D', 0x0F)},
        {{8363, 272}, {8363, 32}, {8363, 0}}},
    {"DF0 slides up by 15 on every tick", 3, {C4(32, 'D', 0xF0)}, {{8363, 752}, {8363, 992}, {8363, 1008}}},
    {"Dxy with both halves slides down", 3, {C4(32, 'D', 0x24)}, {{8363, 512}, {8363, 448}, {8363, 384}}},
    {"D00 slides on with the last parameter", 3, {C4(32, 'D', 0x04), S3mFx('D', 0)},
        {{8363, 512}, {8363, 448}, {8363, 384}, {8363, 384}, {8363, 320}, {8363, 256}}},
    {"fast volume slides slide on the first tick too", 3, {C4(32, 'D', 0x04)}, {{8363, 448}, {8363, 384}, {8363, 320}},
        s3mformat::kFlagFastVolumeSlides},
    {"volume slides stop at 0 and 64", 2, {C4(2, 'D', 0x04), C4(62, 'D', 0x40)},
        {{8363, 32}, {8363, 0}, {8363, 992}, {8363, 1008}}},
    {"Fxx slides the period down four units a step", 3, {C4(std::nullopt, 'F', 0x01)},
        {{8363, 1008}, {8382, 1008}, {8402, 1008}}},
    {"Exx slides it up", 3, {C4(std::nullopt, 'E', 0x01)}, {{8363, 1008}, {8343, 1008}, {8324, 1008}}},
    {"FFx is fine, once on the first tick", 3, {C4(std::nullopt, 'F', 0xF1)},
        {{8382, 1008}, {8382, 1008}, {8382, 1008}}},
    {"FEx is extra fine, one unit", 3, {C4(std::nullopt, 'F', 0xE1)}, {{8368, 1008}, {8368, 1008}, {8368, 1008}}},
    {"EFx fine slides up the period", 2, {C4(std::nullopt, 'E', 0xF2)}, {{8324, 1008}, {8324, 1008}}},
    {"one memory for E, F and D: D00 after F02 slides the volume by 2", 3, {C4(std::nullopt, 'F', 0x02), S3mFx('D', 0)},
        {{8363, 1008}, {8402, 1008}, {8442, 1008}, {8442, 1008}, {8442, 992}, {8442, 960}}},
    {"Gxx slides to the note and stays there", 3, {C4(), S3mNote(4, kD, 0, std::nullopt, 'G', 0x10), S3mFx('G', 0)},
        {{8363, 1008}, {8363, 1008}, {8363, 1008}, {8363, 1008}, {8688, 1008}, {9039, 1008}, {9039, 1008}, {9419, 1008},
            {9419, 1008}}},
    {"S11 glissando steps the tone porta by semitones", 3,
        {C4(std::nullopt, 'S', 0x11), S3mNote(4, kD, 0, std::nullopt, 'G', 0x10)},
        {{8363, 1008}, {8363, 1008}, {8363, 1008}, {8363, 1008}, {8860, 1008}, {9419, 1008}}},
    {"Hxy vibrato: the wave moves on after the first tick", 4, {C4(std::nullopt, 'H', 0x84)},
        {{8363, 1008}, {8363, 1008}, {8257, 1008}, {8214, 1008}}},
    {"Uxy is four times finer", 4, {C4(std::nullopt, 'U', 0x84)},
        {{8363, 1008}, {8363, 1008}, {8338, 1008}, {8329, 1008}}},
    {"H00 goes on where the wave is, on the first tick too", 2, {C4(std::nullopt, 'H', 0x84), S3mFx('H', 0)},
        {{8363, 1008}, {8363, 1008}, {8257, 1008}, {8257, 1008}}},
    {"Jxy arpeggio: note, +x, +y semitones", 3, {C4(std::nullopt, 'J', 0x47)},
        {{8363, 1008}, {10653, 1008}, {12603, 1008}}},
    {"Ixy tremor: on x ticks, off y", 6, {C4(std::nullopt, 'I', 0x21)},
        {{8363, 1008}, {8363, 1008}, {8363, 0}, {8363, 1008}, {8363, 1008}, {8363, 0}}},
    {"Ixy tremor counts 0 as 1 and runs on across rows", 3, {C4(std::nullopt, 'I', 0x10), S3mFx('I', 0)},
        {{8363, 1008}, {8363, 0}, {8363, 1008}, {8363, 0}, {8363, 1008}, {8363, 0}}},
    {"Qxy retriggers every y ticks, x changing the volume", 6, {C4(32, 'Q', 0x12)},
        {{8363, 512}, {8363, 512}, {8363, 496}, {8363, 496}, {8363, 480}, {8363, 480}}},
    {"Qxy counts the ticks across rows", 3, {C4(32, 'Q', 0x92), S3mFx('Q', 0)},
        {{8363, 512}, {8363, 512}, {8363, 528}, {8363, 528}, {8363, 544}, {8363, 544}}},
    {"Qxy without a note retriggers on tick 0 too", 2, {C4(32), S3mFx('Q', 0x92)},
        {{8363, 512}, {8363, 512}, {8363, 528}, {8363, 528}}},
    {"Q retrigger with x=6 takes two thirds", 2, {C4(48, 'Q', 0x61)}, {{8363, 768}, {8363, 512}}},
    {"Rxy tremolo", 4, {C4(32, 'R', 0x84)}, {{8363, 512}, {8363, 512}, {8363, 688}, {8363, 752}}},
    {"SCx cuts the note's volume at tick x", 4, {C4(std::nullopt, 'S', 0xC2)},
        {{8363, 1008}, {8363, 1008}, {8363, 0}, {8363, 0}}},
    {"SC0 does nothing", 2, {C4(std::nullopt, 'S', 0xC0)}, {{8363, 1008}, {8363, 1008}}},
    {"SDx delays the whole cell to tick x", 4, {C4(16, 'S', 0xD2)}, {{0, 0}, {0, 0}, {8363, 256}, {8363, 256}}},
    {"SDx at or past the row's end never plays", 2, {C4(std::nullopt, 'S', 0xD2), S3mFx('A', 2)},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"S2x sets the finetune's C2SPD", 1, {C4(std::nullopt, 'S', 0x20)}, {{7897, 1008}}},
    {"Vxx sets the global volume; past 64 it is ignored", 1, {C4(std::nullopt, 'V', 0x20), S3mFx('V', 0x41)},
        {{8363, 504}, {8363, 504}}},
    {"the note cut silences the note until the next, volumes between or not", 2,
        {C4(), modbuild::S3mCut(), S3mCell{s3mformat::kNoteNone, 0, 40, s3mformat::kVolumeSlide, 0x40}, C4(20)},
        {{8363, 1008}, {8363, 1008}, {8363, 0}, {8363, 0}, {8363, 0}, {8363, 0}, {8363, 320}, {8363, 320}}},
    {"an instrument without a note sets its volume, the note goes on", 1, {C4(20), modbuild::S3mInstrument(1)},
        {{8363, 320}, {8363, 1008}}},
    {"a note without an instrument keeps the volume", 1, {C4(20), S3mNote(4, kD)}, {{8363, 320}, {9419, 320}}},
    {"the C2SPD scales the period", 1, {C4()}, {{16726, 1008}}, 0, 16726},
    {"high octaves keep the table's rounding: B-7 is 907 >> 7 = 7, period 112", 1, {S3mNote(7, kB, 1)},
        {{127831, 1008}}},
    {"slides stop at period 64", 2, {S3mNote(7, kB, 1, std::nullopt, 'F', 0x40)}, {{127831, 1008}, {223704, 1008}}},
    {"Amiga limits stop slides at the Amiga's highest note", 3, {S3mNote(5, kC, 1, std::nullopt, 'F', 0x40)},
        {{16883, 1008}, {24184, 1008}, {31675, 1008}}, s3mformat::kFlagAmigaLimits},
    {"arpeggio past the note of E-4", 3, {S3mNote(4, kE, 1, std::nullopt, 'J', 0x00)},
        {{10653, 1008}, {10653, 1008}, {10653, 1008}}},
    {"with the zero-volume flag a note silent for over two rows stops", 1,
        {C4(0), S3mFx('A', 1), S3mFx('A', 1), S3mFx('A', 1)}, {{8363, 0}, {8363, 0}, {8363, 0}, {0, 0}},
        s3mformat::kFlagZeroVolumeStop},
    {"without it the note plays on", 1, {C4(0), S3mFx('A', 1), S3mFx('A', 1), S3mFx('A', 1)},
        {{8363, 0}, {8363, 0}, {8363, 0}, {8363, 0}}},
    {"G with a note that is not playing starts it", 2, {S3mNote(4, kG, 1, std::nullopt, 'G', 0x10)},
        {{12603, 1008}, {12603, 1008}}},
};

// Holds no state: every case builds its own module and player in Trace, so effect memory cannot
// leak from one case to the next.
class S3mEffect : public testing::TestWithParam<Case> { };

TEST_P(S3mEffect, TracesTickByTick)
{
    // Compares the whole lists, so a missing tick fails just as a wrong value does.
    EXPECT_EQ(Trace(GetParam()), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    ScreamTracker321, S3mEffect, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name and
        // insists that names be unique. "SC0 does nothing" becomes SC0_does_nothing.
        std::string name;
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
