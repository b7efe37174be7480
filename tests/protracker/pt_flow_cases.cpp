// Where the song goes, row by row: speed and tempo, jumps, breaks, loops, delays, and where
// the song ends. Sources are named as in pt_channel_cases.cpp.
#include "pt_case.h"

namespace ptcases {

namespace {

using modbuild::Fx;
using modbuild::ModuleBuilder;

constexpr std::uint8_t kJump = 0xB, kBreak = 0xD, kExtended = 0xE, kSpeed = 0xF;
constexpr int kTempo = 125;

void Put(ModuleBuilder& m, unsigned pattern, unsigned row, unsigned channel, std::uint8_t effect, std::uint8_t param)
{
    m.SetCell(pattern, row, channel, Fx(effect, param));
}

}  // namespace

const std::vector<FlowCase>& FlowCases()
{
    static const std::vector<FlowCase> cases = {
        {"SpeedSetsTheTicksOfItsOwnRow", "Fxx below 20 sets the ticks per row from its own row on (effect list)",
         [](ModuleBuilder& m) { Put(m, 0, 1, 0, kSpeed, 0x03); },
         {0},
         {{0, 0, 6, 6, {kTempo}}, {0, 1, 3, 3, {kTempo}}, {0, 2, 3, 3, {kTempo}}},
         false},
        {"TempoFrom20Up", "Fxx of 20 or more sets the tempo in BPM; 1F is the longest speed (effect list)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x1F);
             Put(m, 0, 0, 1, kSpeed, 0x20);
         },
         {0},
         {{0, 0, 31, 31, {kTempo, 32}}, {0, 1, 31, 31, {32}}},
         false},
        {"TempoTakesEffectOnTheNextTick",
         "F20..FF loads ProTracker's timer for its next interrupt: the tick that reads it keeps the tempo it "
         "started with, the tempo changes from the tick after (ProTracker's replayer)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x03);
             Put(m, 0, 1, 1, kSpeed, 0x40);
             Put(m, 0, 2, 1, kSpeed, 0x50);
             Put(m, 0, 2, 2, kSpeed, 0x01);
         },
         {0},
         {{0, 0, 3, 3, {kTempo}}, {0, 1, 3, 3, {kTempo, 64}}, {0, 2, 1, 1, {64}}, {0, 3, 1, 1, {0x50}}},
         false},
        {"F00PlaysTheFirstTickOfItsRow",
         "F00 stops the song once its own row's first tick has played: the row's notes start (ProTracker's "
         "replayer)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x03);
             Put(m, 0, 2, 1, kSpeed, 0x00);
         },
         {0},
         {{0, 0, 3, 3, {kTempo}}, {0, 1, 3, 3, {kTempo}}, {0, 2, 1, 3, {kTempo}}},
         true},
        {"LaterChannelsSpeedWins", "channels are read in order, so of two Fxx of a kind on a row the later one "
                                   "holds (our reading)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x04);
             Put(m, 0, 0, 1, kSpeed, 0x03);
         },
         {0},
         {{0, 0, 3, 3, {kTempo}}},
         false},
        {"JumpBackEndsTheSong", "Bxx back to a row already played ends a song that does not loop (the issue)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 2, 0, kJump, 0x00);
         },
         {0},
         {{0, 0, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}}, {0, 2, 1, 1, {kTempo}}},
         true},
        {"JumpPastTheLastOrderEndsTheSong",
         "Bxx to an order past the song's length goes back to the first order, a row already played: the end "
         "of a song that does not loop (the issue; our reading of a jump past the end)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 1, 0, kJump, 0x7F);
         },
         {0},
         {{0, 0, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}}},
         true},
        {"JumpGoesToRowZeroOfItsOrder", "Bxx: after this row, order xx from row 0 (effect list)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 1, 0, kJump, 0x02);
         },
         {0, 1, 2},
         {{0, 0, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}}, {2, 0, 1, 1, {kTempo}}, {2, 1, 1, 1, {kTempo}}},
         false},
        {"BreakGoesToADecimalRowOfTheNextOrder",
         "Dxy: after this row, the next order from row x*10+y, the parameter read as decimal (effect list; "
         "FireLight 5.14)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 0, 1, kBreak, 0x15);
         },
         {0, 1},
         {{0, 0, 1, 1, {kTempo}}, {1, 15, 1, 1, {kTempo}}, {1, 16, 1, 1, {kTempo}}},
         false},
        {"BreakPastTheLastRowGoesToRowZero", "a break to a row past 63 goes to row 0 (MODFIL)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 0, 1, kBreak, 0x70);
         },
         {0, 1},
         {{0, 0, 1, 1, {kTempo}}, {1, 0, 1, 1, {kTempo}}, {1, 1, 1, 1, {kTempo}}},
         false},
        {"JumpAndBreakOnOneRowGoToThatOrdersRow",
         "Bxx and Dyy on the same row: order xx, from row yy (FireLight 5.12; OpenMPT tests, pattern jump)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kJump, 0x02);
             Put(m, 0, 0, 1, kBreak, 0x05);
             Put(m, 0, 0, 2, kSpeed, 0x01);
         },
         {0, 1, 2},
         {{0, 0, 1, 1, {kTempo}}, {2, 5, 1, 1, {kTempo}}, {2, 6, 1, 1, {kTempo}}},
         false},
        {"BreakOnTheLastOrderEndsTheSong", "past the last order the song ends (the issue)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x02);
             Put(m, 0, 1, 0, kBreak, 0x00);
         },
         {0},
         {{0, 0, 2, 2, {kTempo}}, {0, 1, 2, 2, {kTempo}}},
         true},
        {"PatternLoopPlaysTheRowsAgain",
         "E6x: back to the loop's start (row 0 when none is set) x more times, then on (effect list; FireLight "
         "E6x)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 1, 0, kExtended, 0x62);
         },
         {0},
         {{0, 0, 1, 1, {kTempo}},
          {0, 1, 1, 1, {kTempo}},
          {0, 0, 1, 1, {kTempo}},
          {0, 1, 1, 1, {kTempo}},
          {0, 0, 1, 1, {kTempo}},
          {0, 1, 1, 1, {kTempo}},
          {0, 2, 1, 1, {kTempo}}},
         false},
        {"PatternLoopStartsWhereE60Is", "E60 marks the row the loop goes back to (effect list; FireLight E6x)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 1, 0, kExtended, 0x60);
             Put(m, 0, 2, 0, kExtended, 0x61);
         },
         {0},
         {{0, 0, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}}, {0, 2, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}},
          {0, 2, 1, 1, {kTempo}}, {0, 3, 1, 1, {kTempo}}},
         false},
        {"PatternLoopDoesNotEndTheSong",
         "the rows a loop plays again are not a return to a row already played: with their loop counters in "
         "another state, the song goes on to its real end (the issue)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x01);
             Put(m, 0, 1, 0, kExtended, 0x61);
             Put(m, 0, 2, 0, kJump, 0x00);
         },
         {0},
         {{0, 0, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}}, {0, 0, 1, 1, {kTempo}}, {0, 1, 1, 1, {kTempo}},
          {0, 2, 1, 1, {kTempo}}},
         true},
        {"PatternDelayCountsItsTicksOn", "EEx plays the row x more times; the trace's tick counts on (the issue)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x03);
             Put(m, 0, 0, 1, kExtended, 0xE2);
         },
         {0},
         {{0, 0, 9, 3, {kTempo}}, {0, 1, 3, 3, {kTempo}}},
         false},
        {"SongWithDelayEndsAfterItsLastTick", "a delayed row's repeats belong to the song's length (the issue)",
         [](ModuleBuilder& m) {
             Put(m, 0, 0, 0, kSpeed, 0x02);
             Put(m, 0, 0, 1, kExtended, 0xE1);
             Put(m, 0, 1, 0, kJump, 0x00);
         },
         {0},
         {{0, 0, 4, 2, {kTempo}}, {0, 1, 2, 2, {kTempo}}},
         true},
    };
    return cases;
}

}  // namespace ptcases
