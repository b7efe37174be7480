// The trace comparison: reading traces, setting two side by side, and scoring where they agree.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tick_trace.h"
#include "trace_alignment.h"
#include "trace_context.h"
#include "trace_score.h"

namespace {

using namespace tracecmp;

// A row of a song as a trace shows it: where it is and how many ticks it lasts.
struct Row {
    int order;
    int row;
    int ticks;
};

// Ticks for the rows in turn, at 125 BPM, two channels whose values follow the place, so two
// traces of the same rows agree everywhere.
Trace TraceOf(const std::vector<Row>& rows)
{
    Trace trace;
    for (const Row& r : rows) {
        for (int t = 0; t < r.ticks; ++t) {
            const int period = 428 - r.row - t;
            trace.push_back({r.order, r.row, t, 6, 125, {{period, 64 - t, 1}, {0, 0, 0}}});
        }
    }
    return trace;
}

std::vector<Row> Rows(int order, int first, int count, int ticks = 6)
{
    std::vector<Row> rows;
    for (int r = first; r < first + count; ++r)
        rows.push_back({order, r, ticks});
    return rows;
}

std::vector<Row> Join(std::vector<std::vector<Row>> parts)
{
    std::vector<Row> rows;
    for (const auto& p : parts)
        rows.insert(rows.end(), p.begin(), p.end());
    return rows;
}

// The alignment as letters: p paired, o a tick of ours alone, t a tick of theirs alone.
std::string Letters(const std::vector<AlignedTick>& alignment)
{
    std::string s;
    for (const AlignedTick& at : alignment)
        s += at.ours && at.theirs ? 'p' : at.ours ? 'o' : 't';
    return s;
}

// Runs of letters, as "p12 o1 p30".
std::string Runs(const std::string& letters)
{
    std::string out;
    for (std::size_t i = 0; i < letters.size();) {
        std::size_t j = i;
        while (j < letters.size() && letters[j] == letters[i])
            ++j;
        out += (out.empty() ? "" : " ") + std::string(1, letters[i]) + std::to_string(j - i);
        i = j;
    }
    return out;
}

TEST(ReadTrace, ReadsEveryColumnOfEachLineAndSkipsBlankLines)
{
    std::string error;
    const auto trace = ReadTraceText("0\t0\t0\t6\t125\t428\t64\t1\t0\t0\t0\n"
                                     "\n"
                                     "1\t63\t5\t3\t-1\t113\t0\t31\t856\t12\t2\n",
                                     error);
    ASSERT_TRUE(trace) << error;
    ASSERT_EQ(trace->size(), 2u);
    EXPECT_EQ((*trace)[0], (Tick{0, 0, 0, 6, 125, {{428, 64, 1}, {0, 0, 0}}}));
    EXPECT_EQ((*trace)[1], (Tick{1, 63, 5, 3, -1, {{113, 0, 31}, {856, 12, 2}}}));
}

TEST(ReadTrace, WhatItWritesReadsBackTheSame)
{
    const Trace trace = TraceOf(Join({Rows(0, 0, 3), Rows(1, 10, 2, 4)}));
    std::string text;
    for (const Tick& t : trace)
        text += FormatTick(t) + '\n';
    std::string error;
    const auto back = ReadTraceText(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, trace);
}

struct BadTrace {
    const char* name;
    const char* text;
    const char* error;
};

class ReadTraceRefuses : public testing::TestWithParam<BadTrace> {};

TEST_P(ReadTraceRefuses, NamingTheLine)
{
    std::string error;
    EXPECT_FALSE(ReadTraceText(GetParam().text, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTraceRefuses,
    testing::Values(
        BadTrace{"Word", "order\trow\ttick\tspeed\ttempo\n", "line 1: not tab-separated whole numbers"},
        BadTrace{"SpaceSeparated", "0 0 0 6 125\n", "line 1: not tab-separated whole numbers"},
        BadTrace{"EmptyField", "0\t0\t\t6\t125\n", "line 1: not tab-separated whole numbers"},
        BadTrace{"TrailingTab", "0\t0\t0\t6\t125\t\n", "line 1: not tab-separated whole numbers"},
        BadTrace{"Fraction", "0\t0\t0\t6\t125.5\n", "line 1: not tab-separated whole numbers"},
        BadTrace{"TooFewFields", "0\t0\t0\t6\n", "line 1: 4 fields; expected 5 and 3 for each channel"},
        BadTrace{"HalfAChannel", "0\t0\t0\t6\t125\t428\t64\n", "line 1: 7 fields; expected 5 and 3 for each channel"},
        BadTrace{"ChannelsChange", "0\t0\t0\t6\t125\t428\t64\t1\n\n0\t0\t1\t6\t125\n",
                 "line 3: 0 channels after 1 on the lines before"}),
    [](const testing::TestParamInfo<BadTrace>& info) { return info.param.name; });

TEST(TraceSeconds, EachTickLastsTwoAndAHalfSecondsOverTheTempo)
{
    Trace trace = TraceOf(Rows(0, 0, 50, 1));  // 50 ticks at 125 BPM
    EXPECT_DOUBLE_EQ(TraceSeconds(trace), 1.0);
    trace.push_back({0, 50, 0, 6, 250, {}});
    trace.push_back({0, 51, 0, 6, 0, {}});
    EXPECT_DOUBLE_EQ(TraceSeconds(trace), 1.01);
    EXPECT_DOUBLE_EQ(TraceSeconds({}), 0.0);
}

struct AlignCase {
    const char* name;
    std::vector<Row> ours;
    std::vector<Row> theirs;
    const char* runs;  // the alignment, as runs of letters (see Letters)
};

class AlignTracesCase : public testing::TestWithParam<AlignCase> {};

TEST_P(AlignTracesCase, PairsTicksAndSkipsWhatOnlyOneSideHas)
{
    const AlignCase& c = GetParam();
    const Trace ours = TraceOf(c.ours), theirs = TraceOf(c.theirs);
    const std::vector<AlignedTick> alignment = AlignTraces(ours, theirs);
    EXPECT_EQ(Runs(Letters(alignment)), c.runs);
    // Every tick of each side once, in order.
    std::size_t nextOurs = 0, nextTheirs = 0;
    for (const AlignedTick& at : alignment) {
        if (at.ours) {
            EXPECT_EQ(*at.ours, nextOurs++);
        }
        if (at.theirs) {
            EXPECT_EQ(*at.theirs, nextTheirs++);
        }
    }
    EXPECT_EQ(nextOurs, ours.size());
    EXPECT_EQ(nextTheirs, theirs.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignTracesCase,
    testing::Values(
        AlignCase{"SameSong", Rows(0, 0, 8), Rows(0, 0, 8), "p48"},
        AlignCase{"BothEmpty", {}, {}, ""},
        AlignCase{"OursEmpty", {}, Rows(0, 0, 2), "t12"},
        AlignCase{"OursEndsEarly", Rows(0, 0, 5), Rows(0, 0, 8), "p30 t18"},
        AlignCase{"TheirsEndsEarly", Rows(0, 0, 8), Rows(0, 0, 7), "p42 o6"},
        // A row one tick longer on our side (a tick of pattern delay, say).
        AlignCase{"ExtraTickInARow", Join({Rows(0, 0, 3), {{0, 3, 7}}, Rows(0, 4, 4)}), Rows(0, 0, 8),
                  "p24 o1 p24"},
        AlignCase{"MissingTickInARow", Join({Rows(0, 0, 3), {{0, 3, 5}}, Rows(0, 4, 4)}), Rows(0, 0, 8),
                  "p23 t1 p24"},
        AlignCase{"FirstRowShorter", Join({{{0, 0, 5}}, Rows(0, 1, 3)}), Rows(0, 0, 4), "p5 t1 p18"},
        // A row played twice on their side.
        AlignCase{"RepeatedRow", Rows(0, 0, 6), Join({Rows(0, 0, 3), Rows(0, 2, 4)}), "p18 t6 p18"},
        // The same time told apart: we are on another row for one row's length, then agree.
        AlignCase{"OneRowElsewhere", Join({Rows(0, 0, 2), Rows(5, 9, 1), Rows(0, 3, 3)}), Rows(0, 0, 6), "p36"},
        // A pattern loop that plays its two rows three times here and twice there: the third
        // pass is theirs alone, and the loop's repeated places do not pull the rest apart.
        AlignCase{"ShorterPatternLoop", Join({Rows(0, 0, 2), Rows(0, 0, 2), Rows(0, 2, 4)}),
                  Join({Rows(0, 0, 2), Rows(0, 0, 2), Rows(0, 0, 2), Rows(0, 2, 4)}), "p24 t12 p24"},
        // Two songs with nothing in common pair tick by tick.
        AlignCase{"NothingInCommon", Rows(0, 0, 4), Rows(1, 20, 4), "p24"}),
    [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST(AlignTraces, TheVeryFirstTickMissing)
{
    const Trace theirs = TraceOf(Rows(0, 0, 4));
    const Trace ours(theirs.begin() + 1, theirs.end());
    EXPECT_EQ(Runs(Letters(AlignTraces(ours, theirs))), "t1 p23");
    EXPECT_EQ(Runs(Letters(AlignTraces(theirs, ours))), "o1 p23");
}

TEST(AlignTraces, LooksNoFurtherAheadThanItsWindow)
{
    // Their side has 30 ticks ours does not; within a window of 29 no way back into step is
    // found and the ticks pair by time to the end.
    const Trace ours = TraceOf(Rows(0, 0, 10));
    const Trace theirs = TraceOf(Join({Rows(0, 0, 2), Rows(3, 0, 5), Rows(0, 2, 8)}));
    EXPECT_EQ(Runs(Letters(AlignTraces(ours, theirs, {.window = 29}))), "p60 t30");
    EXPECT_EQ(Runs(Letters(AlignTraces(ours, theirs, {.window = 30}))), "p12 t30 p48");
}

TEST(ScoreTraces, TheSameTraceAgreesEverywhere)
{
    const Trace trace = TraceOf(Rows(0, 0, 4));
    const TraceScore s = ScoreTraces(trace, trace, AlignTraces(trace, trace));
    EXPECT_EQ(s.steps, 24u);
    EXPECT_EQ(s.place, 24u);
    EXPECT_EQ(s.tempo, 24u);
    EXPECT_EQ(s.all, 24u);
    EXPECT_EQ(s.channelSteps, 48u);
    EXPECT_EQ(s.channelTotal.period, 48u);
    EXPECT_EQ(s.channelTotal.volume, 48u);
    EXPECT_EQ(s.channelTotal.sample, 48u);
    EXPECT_FALSE(s.firstDifference);
}

struct ColumnCase {
    const char* name;
    void (*change)(Tick&);
    bool place, tempo, period, volume, sample;  // what still agrees on the changed tick
};

class ScoreTracesColumn : public testing::TestWithParam<ColumnCase> {};

TEST_P(ScoreTracesColumn, CountsADifferenceInItsColumnOnly)
{
    const ColumnCase& c = GetParam();
    const Trace ours = TraceOf(Rows(0, 0, 2));
    Trace theirs = ours;
    c.change(theirs[7]);
    const TraceScore s = ScoreTraces(ours, theirs, AlignTraces(ours, theirs));
    EXPECT_EQ(s.steps, 12u);
    EXPECT_EQ(s.place, 12u - !c.place);
    EXPECT_EQ(s.tempo, 12u - !c.tempo);
    EXPECT_EQ(s.channels[0].period, 12u - !c.period);
    EXPECT_EQ(s.channels[0].volume, 12u - !c.volume);
    EXPECT_EQ(s.channels[0].sample, 12u - !c.sample);
    EXPECT_EQ(s.channels[1].period, 12u);
    EXPECT_EQ(s.channelTotal.period, 24u - !c.period);
    const bool same = c.place && c.tempo && c.period && c.volume && c.sample;
    EXPECT_EQ(s.all, 12u - !same);
    EXPECT_EQ(s.firstDifference, same ? std::nullopt : std::optional<std::size_t>(7));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreTracesColumn,
    testing::Values(
        ColumnCase{"PeriodOneAbove", [](Tick& t) { t.channels[0].period += 1; }, true, true, true, true, true},
        ColumnCase{"PeriodOneBelow", [](Tick& t) { t.channels[0].period -= 1; }, true, true, true, true, true},
        ColumnCase{"PeriodTwoAway", [](Tick& t) { t.channels[0].period += 2; }, true, true, false, true, true},
        ColumnCase{"Volume", [](Tick& t) { t.channels[0].volume -= 1; }, true, true, true, false, true},
        ColumnCase{"Sample", [](Tick& t) { t.channels[0].sample = 2; }, true, true, true, true, false},
        ColumnCase{"Speed", [](Tick& t) { t.speed = 5; }, true, false, true, true, true},
        ColumnCase{"Tempo", [](Tick& t) { t.tempo = 126; }, true, false, true, true, true},
        ColumnCase{"Row", [](Tick& t) { t.row = 9; }, false, true, true, true, true}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

TEST(ScoreTraces, ATickOnlyOneSideHasAgreesWithNothing)
{
    const Trace ours = TraceOf(Join({Rows(0, 0, 1), {{0, 1, 7}}}));  // 13 ticks
    const Trace theirs = TraceOf(Rows(0, 0, 2));                     // 12 ticks
    const TraceScore s = ScoreTraces(ours, theirs, AlignTraces(ours, theirs));
    EXPECT_EQ(s.oursTicks, 13u);
    EXPECT_EQ(s.theirsTicks, 12u);
    EXPECT_EQ(s.steps, 13u);
    EXPECT_EQ(s.oursOnly, 1u);
    EXPECT_EQ(s.theirsOnly, 0u);
    EXPECT_EQ(s.place, 12u);
    EXPECT_EQ(s.all, 12u);
    EXPECT_EQ(s.channelTotal.volume, 24u);
    EXPECT_EQ(s.firstDifference, std::optional<std::size_t>(12));
}

// A volume one side does not tell is left out of the volume column's count and does not stop
// the tick agreeing in all; where both tell one, it is judged as ever.
TEST(ScoreTraces, AVolumeOneSideDoesNotTellIsNotJudged)
{
    const Trace ours = TraceOf(Rows(0, 0, 2));
    Trace theirs = ours;
    for (std::size_t k = 3; k < 6; ++k)
        theirs[k].channels[0].volume = kVolumeNotTold;
    theirs[9].channels[0].volume = 1;
    const TraceScore s = ScoreTraces(ours, theirs, AlignTraces(ours, theirs));
    EXPECT_EQ(s.channels[0].volumeJudged, 9u);
    EXPECT_EQ(s.channels[0].volume, 8u);
    EXPECT_EQ(s.channels[1].volumeJudged, 12u);
    EXPECT_EQ(s.channelTotal.volumeJudged, 21u);
    EXPECT_EQ(s.channelTotal.volume, 20u);
    EXPECT_EQ(s.all, 11u);
    EXPECT_EQ(s.firstDifference, std::optional<std::size_t>(9));
    EXPECT_EQ(FirstDifferenceIn(ours, theirs, AlignTraces(ours, theirs), kVolume), std::optional<std::size_t>(9));
}

TEST(ScoreTraces, AChannelOnlyOneSideHasAgreesWithNothing)
{
    const Trace ours = TraceOf(Rows(0, 0, 1));
    Trace theirs = ours;
    for (Tick& t : theirs)
        t.channels.push_back({0, 0, 0});
    const TraceScore s = ScoreTraces(ours, theirs, AlignTraces(ours, theirs));
    ASSERT_EQ(s.channels.size(), 3u);
    EXPECT_EQ(s.channels[2].period, 0u);
    EXPECT_EQ(s.channels[1].period, 6u);
    EXPECT_EQ(s.channelSteps, 18u);
    EXPECT_EQ(s.channelTotal.sample, 12u);
    EXPECT_EQ(s.all, 0u);
    EXPECT_EQ(s.place, 6u);
}

TEST(ScoreTraces, TotalsAddModulesTickForTick)
{
    const Trace a = TraceOf(Rows(0, 0, 1));
    Trace b = a;
    b[0].channels[0].volume = 1;
    TraceScore total = ScoreTraces(a, a, AlignTraces(a, a));
    total += ScoreTraces(a, b, AlignTraces(a, b));
    EXPECT_EQ(total.steps, 12u);
    EXPECT_EQ(total.all, 11u);
    EXPECT_EQ(total.channelSteps, 24u);
    EXPECT_EQ(total.channelTotal.volume, 23u);
    EXPECT_EQ(Share(total.all, total.steps), 100.0 * 11 / 12);
    EXPECT_FALSE(Share(0, 0));
}

TEST(FirstDifferenceIn, LooksOnlyInTheColumnsGiven)
{
    const Trace ours = TraceOf(Rows(0, 0, 2));
    Trace theirs = ours;
    for (Tick& t : theirs)
        t.tempo = 120;  // every step differs in tempo
    theirs[4].channels[1].volume = 9;
    theirs[9].channels[0].period += 5;
    const auto alignment = AlignTraces(ours, theirs);
    EXPECT_EQ(FirstDifferenceIn(ours, theirs, alignment, kAllColumns), std::optional<std::size_t>(0));
    EXPECT_EQ(FirstDifferenceIn(ours, theirs, alignment, kVolume), std::optional<std::size_t>(4));
    EXPECT_EQ(FirstDifferenceIn(ours, theirs, alignment, kPeriod | kSample), std::optional<std::size_t>(9));
    EXPECT_EQ(FirstDifferenceIn(ours, theirs, alignment, kPlace | kSample), std::nullopt);
    // A tick only one side has differs everywhere.
    const Trace shorter(ours.begin(), ours.end() - 1);
    EXPECT_EQ(FirstDifferenceIn(shorter, ours, AlignTraces(shorter, ours), kSample), std::optional<std::size_t>(11));
}

TEST(DescribeSteps, ShowsBothSidesAroundTheStepWithTheDifferencesMarked)
{
    Trace ours = TraceOf(Rows(0, 0, 1, 3));
    ours[1].channels[0].volume = 40;
    Trace theirs = ours;
    theirs[1].channels[0].volume = 41;
    theirs.pop_back();
    const auto alignment = AlignTraces(ours, theirs);
    const std::string text = DescribeSteps(ours, theirs, alignment, 1, 1, 5, "libxmp");
    EXPECT_EQ(text,
              "step, side: order row tick speed tempo | period volume sample of each channel\n"
              "       0 ours      0   0   0   6  125  |  428  64   1  |    0   0   0 \n"
              "         libxmp    0   0   0   6  125  |  428  64   1  |    0   0   0 \n"
              ">      1 ours      0   0   1   6  125  |  427 [40]  1  |    0   0   0 \n"
              "         libxmp    0   0   1   6  125  |  427 [41]  1  |    0   0   0 \n"
              "       2 ours      0   0   2   6  125  |  426  62   1  |    0   0   0 \n"
              "         libxmp  -\n");
}

}  // namespace
