// What one channel shows, tick by tick, for each effect and combination.
//
// Where a reading comes from:
// - "effect list": the effect commands list that came with ProTracker 1.1B and 2.x.
// - "FireLight": FireModDoc 1.0, section 5, which marks for every effect whether it acts on
//   tick 0 of a row, on the ticks in between, or both.
// - "MODFIL": Thunder's MODFIL10/12 text on the MOD format and its effects.
// - "replaying notes": "MOD replaying notes" (Carraro, Matsuoka), ProTracker 2.3d's handling of
//   notes and sample numbers, tested on an emulated Amiga.
// - "OpenMPT tests": the OpenMPT wiki's MOD test cases, each described against ProTracker.
// - "the issue": our own definition of the trace's columns.
// Periods: ProTracker's period tables (C-2 428, D-2 381, D#2 360, F-2 320, G-2 285, B-3 113,
// C-1 856; finetune +1: C-2 425, D#2 357, G-2 284; finetune -1: C-2 431); the vibrato table
// 0 24 49 74 97 120 141 161 180 197 212 224 235 244 250 253 255 and back down, over half a
// cycle of 32 steps; a cycle is 64 steps.
#include "pt_case.h"

#include <deque>
#include <string>

namespace ptcases {

namespace {

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

constexpr std::uint8_t kArpeggio = 0x0, kSlideUp = 0x1, kSlideDown = 0x2, kTonePorta = 0x3, kVibrato = 0x4,
                       kPortaVolSlide = 0x5, kVibVolSlide = 0x6, kTremolo = 0x7, kVolumeSlide = 0xA, kVolume = 0xC,
                       kExtended = 0xE;

// Extended effects Ex: the command in the high nibble of the parameter.
Cell Ext(std::uint8_t command, std::uint8_t x, std::uint16_t period = 0, std::uint8_t sample = 0)
{
    return Note(period, sample, kExtended, std::uint8_t(command << 4 | x));
}

void Put(ModuleBuilder& m, unsigned row, Cell cell, unsigned channel = 0)
{
    m.SetCell(0, row, channel, cell);
}

// The edges of ProTracker's period table, by finetune: the row's notes that the cases below
// play, and what a lookup past them finds. Each row of ProTracker's table holds a 0 after its
// B-3, and the rows follow one another; after the last row our reading takes zeros.
struct FinetuneEdges {
    const char* name;
    std::uint8_t finetune;  // as the sample's header holds it
    int c3, a3, b3;
    int a3Plus15;           // 15 entries on from A-3: the next row's 12th
    int belowTheTable;      // where 3xx aimed below B-3 ends: no target with a finetune of 0 and up
};

constexpr FinetuneEdges kFinetuneEdges[] = {
    {"Finetune0", 0x0, 214, 127, 113, 450, 214},
    {"FinetunePlus3", 0x3, 209, 125, 111, 441, 209},
    {"FinetunePlus7", 0x7, 204, 121, 108, 480, 204},
    {"FinetuneMinus8", 0x8, 226, 135, 120, 477, 120},
    {"FinetuneMinus2", 0xE, 217, 129, 115, 457, 115},
    {"FinetuneMinus1", 0xF, 216, 128, 114, 0, 114},
};

// A slide up that overshoots the table: 200 - 255 wraps the 16-bit period to 0xFFC9, whose low
// 12 bits, 4041, are above 113 and go to the chip unclamped; 255 more makes 0xFECA, 3786.
constexpr int kWrapped = 0xFFC9, kWrappedChip = 0xFC9;

// One probe of a table edge, run in every finetune of the table above.
struct EdgeProbe {
    const char* name;
    const char* reading;
    int speed;
    void (*compose)(ModuleBuilder& m, const FinetuneEdges& f);
    std::vector<RowExpect> (*rows)(const FinetuneEdges& f);
};

const EdgeProbe kEdgeProbes[] = {
    {"NoteBelowB3PlaysPeriod0",
     "a note below B-3 finds the 0 that closes its finetune's row: period 0, silence (ProTracker's replayer)", 3,
     [](ModuleBuilder& m, const FinetuneEdges&) { Put(m, 0, Note(100, kTuned)); },
     [](const FinetuneEdges&) { return std::vector<RowExpect>{{0, 0, 3, {0}, {64}, {kTuned}}}; }},
    {"Arpeggio0FFOnA3ReadsTheNextRow",
     "0FF on A-3 counts 15 entries on, past the row's closing 0 into the next finetune's row (ProTracker's "
     "replayer)",
     3, [](ModuleBuilder& m, const FinetuneEdges&) { Put(m, 0, Note(127, kTuned, kArpeggio, 0xFF)); },
     [](const FinetuneEdges& f) {
         return std::vector<RowExpect>{{0, 0, 3, {f.a3, f.a3Plus15, f.a3Plus15}, {64}, {kTuned}}};
     }},
    {"TonePortamentoToB3EndsOnTheFinetunesB3",
     "3xx aimed at B-3 ends on the finetune's own B-3; a negative finetune's lookup finds the row's closing "
     "0 and takes the entry before it (ProTracker's replayer)",
     3,
     [](ModuleBuilder& m, const FinetuneEdges&) {
         Put(m, 0, Note(214, kTuned));
         Put(m, 1, Note(113, 0, kTonePorta, 0xFF));
     },
     [](const FinetuneEdges& f) {
         return std::vector<RowExpect>{{0, 0, 3, {f.c3}, {64}, {kTuned}}, {0, 1, 3, {f.c3, f.b3, f.b3}, {64}, {kTuned}}};
     }},
    {"TonePortamentoBelowTheTable",
     "3xx aimed below B-3 finds the row's closing 0, no target: the slide stays put; a negative finetune "
     "aims at the entry before, B-3 (ProTracker's replayer)",
     3,
     [](ModuleBuilder& m, const FinetuneEdges&) {
         Put(m, 0, Note(214, kTuned));
         Put(m, 1, Note(100, 0, kTonePorta, 0xFF));
     },
     [](const FinetuneEdges& f) {
         return std::vector<RowExpect>{{0, 0, 3, {f.c3}, {64}, {kTuned}},
                                       {0, 1, 3, {f.c3, f.belowTheTable, f.belowTheTable}, {64}, {kTuned}}};
     }},
    {"SlideUpPastTheTopWraps",
     "1FF from period 200 wraps the 16-bit period; the chip gets its low 12 bits unclamped, and the next "
     "row's first tick the whole wrapped word (ProTracker's replayer)",
     2,
     [](ModuleBuilder& m, const FinetuneEdges& f) {
         Put(m, 0, Note(214, kTuned, kSlideUp, std::uint8_t(f.c3 - 200)));
         Put(m, 1, Fx(kSlideUp, 0xFF));
     },
     [](const FinetuneEdges& f) {
         return std::vector<RowExpect>{{0, 0, 2, {f.c3, 200}, {64}, {kTuned}},
                                       {0, 1, 2, {200, kWrappedChip}, {64}, {kTuned}},
                                       {0, 2, 2, {kWrapped}, {64}, {kTuned}}};
     }},
};

// Every probe in every finetune: its name the probe's and the finetune's.
std::vector<ChannelCase> TableEdgeCases()
{
    static std::deque<std::string> names;  // the cases' names point into it
    std::vector<ChannelCase> cases;
    for (const EdgeProbe& probe : kEdgeProbes) {
        for (const FinetuneEdges& f : kFinetuneEdges) {
            names.push_back(std::string(probe.name) + "In" + f.name);
            const auto compose = [&probe, &f](ModuleBuilder& m) { probe.compose(m, f); };
            cases.push_back({names.back().c_str(), probe.reading, probe.speed, compose, 0, probe.rows(f), 4, f.finetune});
        }
    }
    return cases;
}

}  // namespace

const std::vector<ChannelCase>& ChannelCases()
{
    static const std::vector<ChannelCase> cases = {
        // Notes and sample numbers.
        {"NoteTakesItsSamplesVolumeAndNumber",
         "a note with a sample number plays that sample at its own volume from tick 0 (replaying notes)", 3,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kHalf)); },
         0,
         {{0, 0, 3, {428}, {32}, {kHalf}}, {0, 1, 3, {428}, {32}, {kHalf}}}},
        {"ChannelWithoutNotesShowsZeros", "0 period, volume and sample before any note (the issue)", 3,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kFull)); },
         1,
         {{0, 0, 3, {0}, {0}, {0}}, {0, 1, 3, {0}, {0}, {0}}}},
        {"NoteWithoutSampleKeepsTheVolume",
         "a note without a sample number plays the channel's sample at the volume it has now (replaying "
         "notes: ProTracker 2.3 'switch')",
         3,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kHalf, kVolume, 0x10));
             Put(m, 1, Note(320));
         },
         0,
         {{0, 0, 3, {428}, {16}, {kHalf}}, {0, 1, 3, {320}, {16}, {kHalf}}}},
        {"SampleWithoutNoteSetsItsVolume",
         "a sample number without a note sets that sample's volume and leaves the note playing (replaying "
         "notes)",
         3,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVolume, 0x10));
             Put(m, 1, Note(0, kFull));
         },
         0,
         {{0, 0, 3, {428}, {16}, {kFull}}, {0, 1, 3, {428}, {64}, {kFull}}}},
        {"SampleSwapTakesOverAtARetrigger",
         "another sample's number without a note sets its volume at once and the sample takes over when the "
         "playing loop ends (OpenMPT tests, sample swapping); the note still playing is the old sample's, so "
         "the sample column keeps it (our reading of the issue's column) until E9x restarts the channel, "
         "which then plays the new sample. Whether E9x also restarts on tick 0 of a row without a note is "
         "left open",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull));
             Put(m, 1, Note(0, kHalf));
             Put(m, 2, Ext(0x9, 2));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}},
          {0, 1, 6, {428}, {32}, {kFull}},
          {0, 2, 6, {428}, {32}, {kAny, kAny, kHalf, kHalf, kHalf, kHalf}}}},
        {"OneShotSampleKeepsItsVolumeAfterItsEnd",
         "the sound chip's volume register keeps its value when a sample without a loop has run out (the "
         "issue)",
         3, [](ModuleBuilder& m) { Put(m, 0, Note(428, kShot)); }, 0,
         {{0, 0, 3, {428}, {64}, {kShot}}, {0, 1, 3, {428}, {64}, {kShot}}, {0, 2, 3, {428}, {64}, {kShot}}}},
        {"NoteOnAnEmptySampleStillSetsPeriodAndVolume",
         "a note on a sample of length 0 takes the period and the header's volume like any other; nothing "
         "sounds (our reading: ProTracker does not skip the note)",
         3, [](ModuleBuilder& m) { Put(m, 0, Note(428, kEmpty)); }, 0, {{0, 0, 3, {428}, {40}, {kEmpty}}}},
        {"EveryChannelOfAnEightChannelFile", "channel 8 of an 8-channel file plays like channel 1 (the issue)", 6,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kFull, kSlideUp, 0x02), 7); }, 7,
         {{0, 0, 6, {428, 426, 424, 422, 420, 418}, {64}, {kFull}}}, 8},

        // 0xy arpeggio.
        {"ArpeggioStepsBySemitonesOnTheTickCounter",
         "0xy: the note, then x semitones up, then y, by the tick counter modulo 3: tick 0 the note, 1 +x, "
         "2 +y, 3 the note (FireLight 5.1; effect list); without it the base period comes back",
         6,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kFull, kArpeggio, 0x37)); },
         0,
         {{0, 0, 6, {428, 360, 285, 428, 360, 285}, {64}, {kFull}}, {0, 1, 6, {428}, {64}, {kFull}}}},
        {"ArpeggioCounterStartsAgainEachRow", "the counter is the tick within the row (FireLight 5.1)", 5,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kArpeggio, 0x37));
             Put(m, 1, Fx(kArpeggio, 0x37));
         },
         0,
         {{0, 0, 5, {428, 360, 285, 428, 360}, {64}, {kFull}}, {0, 1, 5, {428, 360, 285, 428, 360}, {64}, {kFull}}}},
        {"ArpeggioKeepsTheSamplesFinetune",
         "the semitones come from the period table of the sample's finetune: C-2 at finetune +1 is 425, "
         "D#2 357, G-2 284 (ProTracker's finetune tables)",
         6, [](ModuleBuilder& m) { Put(m, 0, Note(428, kTunedUp, kArpeggio, 0x37)); }, 0,
         {{0, 0, 6, {425, 357, 284, 425, 357, 284}, {64}, {kTunedUp}}}},

        // 1xx, 2xx and the fine slides.
        {"SlideUpActsFromTickOne", "1xx: the period goes down by xx on every tick but the first (effect list)", 6,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kFull, kSlideUp, 0x02)); }, 0,
         {{0, 0, 6, {428, 426, 424, 422, 420, 418}, {64}, {kFull}}, {0, 1, 6, {418}, {64}, {kFull}}}},
        {"SlideUpStopsAtB3", "1xx stops at period 113, B-3 (the issue; MODFIL)", 4,
         [](ModuleBuilder& m) { Put(m, 0, Note(120, kFull, kSlideUp, 0x05)); }, 0,
         {{0, 0, 4, {120, 115, 113, 113}, {64}, {kFull}}}},
        {"SlideDownStopsAtC1", "2xx: up by xx from tick 1, stopping at 856, C-1 (the issue; MODFIL)", 4,
         [](ModuleBuilder& m) { Put(m, 0, Note(808, kFull, kSlideDown, 0x20)); }, 0,
         {{0, 0, 4, {808, 840, 856, 856}, {64}, {kFull}}}},
        {"SlideWithoutParameterDoesNothing", "100 and 200 have no memory: they slide by 0 (effect list; MODFIL)", 4,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kSlideUp, 0x02));
             Put(m, 1, Fx(kSlideUp, 0x00));
             Put(m, 2, Fx(kSlideDown, 0x00));
         },
         0,
         {{0, 0, 4, {428, 426, 424, 422}, {64}, {kFull}},
          {0, 1, 4, {422}, {64}, {kFull}},
          {0, 2, 4, {422}, {64}, {kFull}}}},
        {"FineSlidesActOnTickZeroOnly", "E1x and E2x move the period by x once, on tick 0 (FireLight; effect list)", 3,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x1, 2, 428, kFull));
             Put(m, 1, Ext(0x1, 3));
             Put(m, 2, Ext(0x2, 1));
         },
         0,
         {{0, 0, 3, {426}, {64}, {kFull}}, {0, 1, 3, {423}, {64}, {kFull}}, {0, 2, 3, {424}, {64}, {kFull}}}},
        {"FineSlidesStopAtTheTableEnds", "E1x stops at 113 and E2x at 856, as the other slides (MODFIL)", 3,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x1, 0xF, 120, kFull));
             Put(m, 1, Ext(0x2, 0xF, 856, kFull));
         },
         0,
         {{0, 0, 3, {113}, {64}, {kFull}}, {0, 1, 3, {856}, {64}, {kFull}}}},

        // 3xx tone portamento, E3x glissando, 5xy.
        {"TonePortamentoSlidesToItsNoteAndRemembersSpeedAndTarget",
         "3xx with a note: the note is not started, the period slides towards it by xx from tick 1 and stops "
         "there; 300 goes on at the same speed towards the same note (effect list; FireLight 5.4)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull));
             Put(m, 1, Note(381, 0, kTonePorta, 0x08));
             Put(m, 2, Fx(kTonePorta, 0x00));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}},
          {0, 1, 6, {428, 420, 412, 404, 396, 388}, {64}, {kFull}},
          {0, 2, 6, {388, 381, 381, 381, 381, 381}, {64}, {kFull}}}},
        {"TonePortamentoSlidesDownInPitch", "towards a longer period the slide goes up by xx (FireLight 5.4)", 4,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(302, kFull));
             Put(m, 1, Note(320, 0, kTonePorta, 0x0A));
         },
         0,
         {{0, 0, 4, {302}, {64}, {kFull}}, {0, 1, 4, {302, 312, 320, 320}, {64}, {kFull}}}},
        {"TonePortamentoWithASampleSetsItsVolumeWithoutRestarting",
         "a sample number beside 3xx and a note sets the sample's volume; the note is not restarted, so the "
         "period slides and the sample column stays (replaying notes)",
         4,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVolume, 0x10));
             Put(m, 1, Note(404, kFull, kTonePorta, 0x08));
         },
         0,
         {{0, 0, 4, {428}, {16}, {kFull}}, {0, 1, 4, {428, 420, 412, 404}, {64}, {kFull}}}},
        {"GlissandoMovesInSemitones",
         "E31: the chip gets the slide's period rounded to a semitone of the table, the slide itself going "
         "on unrounded (effect list; FireLight E3x); here it lands one period above a semitone each tick, so "
         "the nearest semitone and the first at or below agree",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x3, 1, 428, kFull));
             Put(m, 1, Note(360, 0, kTonePorta, 0x17));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}}, {0, 1, 6, {428, 404, 381, 360, 360, 360}, {64}, {kFull}}}},
        {"TonePortamentoWithVolumeSlide", "5xy goes on with the tone portamento and slides the volume as Axy (effect list)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull));
             Put(m, 1, Note(381, 0, kTonePorta, 0x08));
             Put(m, 2, Fx(kPortaVolSlide, 0x02));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}},
          {0, 1, 6, {428, 420, 412, 404, 396, 388}, {64}, {kFull}},
          {0, 2, 6, {388, 381, 381, 381, 381, 381}, {64, 62, 60, 58, 56, 54}, {kFull}}}},

        // 4xy vibrato, E4x, 6xy.
        {"VibratoFollowsTheSineFromTickOne",
         "4xy: from tick 1 the period is the note's plus table[position] x depth / 128, adding in the first "
         "half of the cycle and taking away in the second; the position moves by x each tick; on tick 0 the "
         "note's own period; 400 goes on where it was; a row without an effect has the note's period again "
         "(FireLight 5.5; effect list)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVibrato, 0x48));
             Put(m, 1, Fx(kVibrato, 0x00));
         },
         0,
         {{0, 0, 6, {428, 428, 434, 439, 442, 443}, {64}, {kFull}},
          {0, 1, 6, {428, 442, 439, 434, 428, 422}, {64}, {kFull}},
          {0, 2, 6, {428}, {64}, {kFull}}}},
        {"VibratoKeepsSpeedAndDepthApart", "a 0 speed or depth keeps the one set before (FireLight 5.5; MODFIL)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVibrato, 0x48));
             Put(m, 1, Fx(kVibrato, 0x02));
         },
         0,
         {{0, 0, 6, {428, 428, 434, 439, 442, 443}, {64}, {kFull}},
          {0, 1, 6, {428, 431, 430, 429, 428, 427}, {64}, {kFull}}}},
        {"NewNoteStartsTheVibratoAgain", "a new note puts the vibrato back to the start of its cycle (MODFIL; FireLight E4x)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVibrato, 0x48));
             Put(m, 1, Note(428, kFull, kVibrato, 0x00));
         },
         0,
         {{0, 0, 6, {428, 428, 434, 439, 442, 443}, {64}, {kFull}},
          {0, 1, 6, {428, 428, 434, 439, 442, 443}, {64}, {kFull}}}},
        {"VibratoRetriggerBitKeepsThePosition",
         "E4x with 4 added: a new note leaves the vibrato's position where it is (effect list; FireLight E4x)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x4, 4, 428, kFull));
             Put(m, 1, Fx(kVibrato, 0x48));
             Put(m, 2, Note(428, kFull, kVibrato, 0x00));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}},
          {0, 1, 6, {428, 428, 434, 439, 442, 443}, {64}, {kFull}},
          {0, 2, 6, {428, 442, 439, 434, 428, 422}, {64}, {kFull}}}},
        {"VibratoSquareWave", "E42: the wave is 255 for the first half of the cycle (effect list; FireLight E4x)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x4, 2, 428, kFull));
             Put(m, 1, Fx(kVibrato, 0x48));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}}, {0, 1, 6, {428, 443, 443, 443, 443, 443}, {64}, {kFull}}}},
        {"VibratoRampWave",
         "E41: the ramp climbs by 8 a step, position x 8, from 0 over the first half of the cycle (FireLight "
         "E4x; our reading of which way it starts)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x4, 1, 428, kFull));
             Put(m, 1, Fx(kVibrato, 0x48));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}}, {0, 1, 6, {428, 428, 430, 432, 434, 436}, {64}, {kFull}}}},
        {"VibratoWithVolumeSlide", "6xy goes on with the vibrato and slides the volume as Axy (effect list)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kHalf, kVibrato, 0x48));
             Put(m, 1, Fx(kVibVolSlide, 0x10));
         },
         0,
         {{0, 0, 6, {428, 428, 434, 439, 442, 443}, {32}, {kHalf}},
          {0, 1, 6, {428, 442, 439, 434, 428, 422}, {32, 33, 34, 35, 36, 37}, {kHalf}}}},

        // 7xy tremolo.
        {"TremoloFollowsTheSineFromTickOne",
         "7xy: as vibrato, on the volume, with table[position] x depth / 64, the channel's own volume left "
         "as it was (FireLight 5.8; effect list)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kHalf, kTremolo, 0x48));
             Put(m, 1, Fx(kTremolo, 0x00));
             Put(m, 2, Fx(kVolume, 0x20));
         },
         0,
         {{0, 0, 6, {428}, {32, 32, 44, 54, 61, 63}, {kHalf}},
          {0, 1, 6, {428}, {32, 61, 54, 44, 32, 20}, {kHalf}},
          {0, 2, 6, {428}, {32}, {kHalf}}}},
        {"TremoloStaysWithin0And64", "the volume in effect stays within 0..64 (FireLight 5.8)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kTremolo, 0x4F));
             Put(m, 1, Fx(kTremolo, 0x00));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}}, {0, 1, 6, {428}, {64, 64, 64, 64, 64, 42}, {kFull}}}},

        {"TremoloSquareWave", "E72: the tremolo's wave is 255 for the first half of its cycle (effect list; FireLight E7x)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x7, 2, 428, kHalf));
             Put(m, 1, Fx(kTremolo, 0x48));
         },
         0,
         {{0, 0, 6, {428}, {32}, {kHalf}}, {0, 1, 6, {428}, {32, 63, 63, 63, 63, 63}, {kHalf}}}},
        {"TremoloRetriggerBitKeepsThePosition",
         "E7x with 4 added: a new note leaves the tremolo's position where it is (FireLight E7x; MODFIL)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x7, 4, 428, kHalf));
             Put(m, 1, Fx(kTremolo, 0x48));
             Put(m, 2, Note(428, kHalf, kTremolo, 0x00));
         },
         0,
         {{0, 0, 6, {428}, {32}, {kHalf}},
          {0, 1, 6, {428}, {32, 32, 44, 54, 61, 63}, {kHalf}},
          {0, 2, 6, {428}, {32, 61, 54, 44, 32, 20}, {kHalf}}}},

        // Axy, Cxx.
        {"VolumeSlideActsFromTickOne",
         "Axy: the volume goes up by x, or down by y, on every tick but the first (effect list; FireLight 5.11)", 6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kHalf, kVolumeSlide, 0x02));
             Put(m, 1, Fx(kVolumeSlide, 0x20));
         },
         0,
         {{0, 0, 6, {428}, {32, 30, 28, 26, 24, 22}, {kHalf}}, {0, 1, 6, {428}, {22, 24, 26, 28, 30, 32}, {kHalf}}}},
        {"VolumeSlideUpWinsWhenBothAreGiven", "with both x and y given, the slide goes up by x (MODFIL; FireLight 5.11)", 4,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kHalf, kVolumeSlide, 0x21)); }, 0,
         {{0, 0, 4, {428}, {32, 34, 36, 38}, {kHalf}}}},
        {"VolumeSlideStopsAt0And64", "the volume stays within 0..64 (FireLight 5.11)", 4,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVolumeSlide, 0x30));
             Put(m, 1, Fx(kVolumeSlide, 0x0F));
             Put(m, 2, Fx(kVolumeSlide, 0x0F));
         },
         0,
         {{0, 0, 4, {428}, {64}, {kFull}}, {0, 1, 4, {428}, {64, 49, 34, 19}, {kFull}},
          {0, 2, 4, {428}, {19, 4, 0, 0}, {kFull}}}},
        {"SetVolumeOnTickZero", "Cxx sets the volume from tick 0; above 64 it is 64 (effect list; FireLight 5.13)", 3,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kVolume, 0x20));
             Put(m, 1, Fx(kVolume, 0x50));
         },
         0,
         {{0, 0, 3, {428}, {32}, {kFull}}, {0, 1, 3, {428}, {64}, {kFull}}}},
        {"FineVolumeSlidesActOnTickZeroOnly", "EAx and EBx move the volume by x once, on tick 0 (effect list; FireLight)", 3,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0xA, 3, 428, kHalf));
             Put(m, 1, Ext(0xB, 5));
         },
         0,
         {{0, 0, 3, {428}, {35}, {kHalf}}, {0, 1, 3, {428}, {30}, {kHalf}}}},

        // E5x finetune.
        {"SetFinetunePlaysTheNoteOnItsRowInTune",
         "E5x with a note plays it at finetune x, and the channel keeps it until a sample number brings the "
         "sample's own (effect list; MODFIL)",
         3,
         [](ModuleBuilder& m) {
             Put(m, 0, Ext(0x5, 1, 428, kFull));
             Put(m, 1, Note(428));
             Put(m, 2, Note(428, kFull));
         },
         0,
         {{0, 0, 3, {425}, {64}, {kFull}}, {0, 1, 3, {425}, {64}, {kFull}}, {0, 2, 3, {428}, {64}, {kFull}}}},
        {"SampleFinetuneMinusOne", "finetune F is -1: C-2 plays at 431 (ProTracker's finetune tables)", 3,
         [](ModuleBuilder& m) { Put(m, 0, Note(428, kTunedDown)); }, 0, {{0, 0, 3, {431}, {64}, {kTunedDown}}}},

        // ECx, EDx.
        {"NoteCutSetsTheVolumeTo0OnItsTick", "ECx: volume 0 from tick x on (effect list; FireLight)", 6,
         [](ModuleBuilder& m) { Put(m, 0, Ext(0xC, 2, 428, kFull)); }, 0,
         {{0, 0, 6, {428}, {64, 64, 0, 0, 0, 0}, {kFull}}, {0, 1, 6, {428}, {0}, {kFull}}}},
        {"NoteCutPastTheRowDoesNothing", "ECx with x at or past the speed never comes (FireLight)", 4,
         [](ModuleBuilder& m) { Put(m, 0, Ext(0xC, 5, 428, kFull)); }, 0, {{0, 0, 4, {428}, {64}, {kFull}}}},
        {"NoteDelayStartsTheNoteOnItsTick",
         "EDx: the row's note starts on tick x; until then the note before goes on. When the new sample's "
         "volume takes effect, tick 0 or tick x, is left open (effect list; FireLight)",
         6,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull));
             Put(m, 1, Ext(0xD, 3, 320, kHalf));
         },
         0,
         {{0, 0, 6, {428}, {64}, {kFull}},
          {0, 1, 6, {428, 428, 428, 320, 320, 320}, {kAny, kAny, kAny, 32, 32, 32},
           {kFull, kFull, kFull, kHalf, kHalf, kHalf}}}},
        {"NoteDelayPastTheRowNeverStartsTheNote",
         "EDx with x at or past the speed: the note is not played on its row (FireLight); what the rows after "
         "show is left open",
         4,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull));
             Put(m, 1, Ext(0xD, 5, 320, kFull));
         },
         0,
         {{0, 0, 4, {428}, {64}, {kFull}}, {0, 1, 4, {428}, {64}, {kFull}}}},

        // EEx: what a delayed row does on its repeats.
        {"PatternDelayRepeatsTickZeroEffects",
         "EEx plays the row x more times without starting its notes again; the effects of tick 0, such as "
         "EAx, act again at the start of each repeat (the issue; OpenMPT tests, pattern delay)",
         3,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kHalf));
             Put(m, 1, Ext(0xA, 2));
             Put(m, 1, Ext(0xE, 1), 1);
         },
         0,
         {{0, 0, 3, {428}, {32}, {kHalf}}, {0, 1, 6, {428}, {34, 34, 34, 36, 36, 36}, {kHalf}}}},
        {"PatternDelaySlidesOnEachRepeatsFirstTick",
         "a repeat of a delayed row is not read again: its first tick runs what the ticks in between run, so "
         "Axy slides there too (our reading of ProTracker's pattern delay; OpenMPT tests, pattern delay)",
         3,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kHalf));
             Put(m, 1, Fx(kVolumeSlide, 0x02));
             Put(m, 1, Ext(0xE, 1), 1);
         },
         0,
         {{0, 0, 3, {428}, {32}, {kHalf}}, {0, 1, 6, {428}, {32, 30, 28, 26, 24, 22}, {kHalf}}}},
        {"ArpeggioInADelayedRowCountsEachRepeatAfresh",
         "the arpeggio's tick counter starts again with each repeat of a delayed row, while the trace's tick "
         "counts on (our reading, as above; the issue)",
         4,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull, kArpeggio, 0x37));
             Put(m, 0, Ext(0xE, 1), 1);
         },
         0,
         {{0, 0, 8, {428, 360, 285, 428, 428, 360, 285, 428}, {64}, {kFull}}}},

        // The edges of the period table beyond those of every finetune (TableEdgeCases).
        {"ArpeggioOneStepPastB3IsSilence",
         "one semitone past B-3 is the 0 that closes the finetune's row: the chip gets period 0 (ProTracker's "
         "replayer)",
         3, [](ModuleBuilder& m) { Put(m, 0, Note(113, kFull, kArpeggio, 0x10)); }, 0,
         {{0, 0, 3, {113, 0, 113}, {64}, {kFull}}}},
        {"ArpeggioWithoutANoteWritesNothing",
         "an arpeggio on a channel that never had a note finds no note of the row and writes nothing "
         "(ProTracker's replayer)",
         3, [](ModuleBuilder& m) { Put(m, 0, Fx(kArpeggio, 0x37)); }, 0, {{0, 0, 3, {0}, {0}, {0}}}},
        {"NotesOfF00sRowStart", "the row holding F00 plays its first tick: its notes start (ProTracker's replayer)",
         3,
         [](ModuleBuilder& m) {
             Put(m, 0, Note(428, kFull));
             Put(m, 1, Note(320, kHalf));
             Put(m, 1, Fx(0xF, 0x00), 1);
         },
         0, {{0, 0, 3, {428}, {64}, {kFull}}, {0, 1, 1, {320}, {32}, {kHalf}}}},
    };
    static const std::vector<ChannelCase> all = [] {
        std::vector<ChannelCase> joined = cases;
        for (ChannelCase& c : TableEdgeCases())
            joined.push_back(std::move(c));
        return joined;
    }();
    return all;
}

}  // namespace ptcases
