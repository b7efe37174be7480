// Holds libxmp's side of the trace comparison to our columns: what libxmp reports, and how it is
// turned into ours, on small modules built in code. If a new libxmp reports differently, these
// fail before the comparison quietly goes wrong.
#include <gtest/gtest.h>

#include "libxmp_trace.h"
#include "module_builder.h"

namespace {

using namespace modbuild;
using tracecmp::ChannelTick;
using tracecmp::Tick;

LibxmpTrace Trace(const ModuleBuilder& m, std::size_t maxTicks = 100000)
{
    const std::vector<std::uint8_t> bytes = m.Bytes();
    return TraceWithLibxmp(bytes.data(), bytes.size(), maxTicks);
}

Sample Looped(const char* name, std::uint8_t volume = 64)
{
    Sample s = Sample::Square(name, 2000, 32).Loop(0, 2000);
    s.volume = volume;
    return s;
}

TEST(LibxmpTrace, EachTickIsReadAfterItsEffects)
{
    ModuleBuilder m(4);
    const int lead = m.AddSample(Looped("lead"));
    m.SetCell(0, 0, 0, Note(428, lead, 0x1, 0x02));
    m.SetCell(0, 1, 0, Fx(0xB, 0x00));
    const LibxmpTrace t = Trace(m);
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.trace.size(), 12u);
    for (int k = 0; k < 6; ++k) {
        const Tick& tick = t.trace[std::size_t(k)];
        EXPECT_EQ((std::vector<int>{tick.order, tick.row, tick.tick, tick.speed, tick.tempo}),
                  (std::vector<int>{0, 0, k, 6, 125}));
        EXPECT_EQ(tick.channels[0], (ChannelTick{428 - 2 * k, 64, 1})) << "tick " << k;
    }
    EXPECT_EQ(t.trace[6].row, 1);
    EXPECT_EQ(t.trace[6].channels[0].period, 418);
}

TEST(LibxmpTrace, SamplesCountFromOneAndChannelsWithoutANoteShowNothing)
{
    ModuleBuilder m(4);
    m.AddSample(Looped("one"));
    const int two = m.AddSample(Looped("two", 40));
    m.SetCell(0, 0, 0, Note(214, two));
    m.SetCell(0, 0, 1, Note(0, two));  // a sample number and no note yet
    m.SetCell(0, 1, 0, Fx(0xC, 0x20));
    m.SetCell(0, 2, 0, Fx(0xB, 0x00));
    const LibxmpTrace t = Trace(m);
    ASSERT_EQ(t.trace.size(), 18u);
    EXPECT_EQ(t.trace[0].channels,
              (std::vector<ChannelTick>{{214, 40, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(t.trace[6].channels[0], (ChannelTick{214, 32, 2}));
    EXPECT_EQ(t.trace[6].channels[1], (ChannelTick{0, 0, 0}));
}

TEST(LibxmpTrace, ASampleNumberWithoutANoteLeavesThePlayingSample)
{
    ModuleBuilder m(4);
    const int one = m.AddSample(Looped("one", 20));
    const int two = m.AddSample(Looped("two", 50));
    m.SetCell(0, 0, 0, Note(428, one));
    m.SetCell(0, 1, 0, Note(0, two));
    m.SetCell(0, 2, 0, Fx(0xB, 0x00));
    const LibxmpTrace t = Trace(m);
    ASSERT_EQ(t.trace.size(), 18u);
    EXPECT_EQ(t.trace[0].channels[0], (ChannelTick{428, 20, 1}));
    EXPECT_EQ(t.trace[6].channels[0], (ChannelTick{428, 50, 1}));
}

// libxmp reports volume 0 once such a sample has played out, and no volume change after: the
// trace says it does not tell, until the next note.
TEST(LibxmpTrace, AOneShotSampleTellsNoVolumeAfterItsEnd)
{
    ModuleBuilder m(4);
    const int shot = m.AddSample(Sample::Square("shot", 64, 8));  // over within the first tick
    const int lead = m.AddSample(Looped("lead"));
    m.SetCell(0, 0, 0, Note(428, shot));
    m.SetCell(0, 2, 0, Note(428, lead, 0xC, 0x10));
    m.SetCell(0, 3, 0, Fx(0xB, 0x00));
    const LibxmpTrace t = Trace(m);
    ASSERT_EQ(t.trace.size(), 24u);
    EXPECT_EQ(t.trace[0].channels[0], (ChannelTick{428, 64, 1}));
    for (std::size_t k = 1; k < 12; ++k)
        EXPECT_EQ(t.trace[k].channels[0], (ChannelTick{428, tracecmp::kVolumeNotTold, 1})) << "tick " << k;
    EXPECT_EQ(t.trace[12].channels[0], (ChannelTick{428, 16, 2}));
}

TEST(LibxmpTrace, ADelayedRowCountsItsTicksOn)
{
    ModuleBuilder m(4);
    const int lead = m.AddSample(Looped("lead"));
    m.SetCell(0, 0, 0, Note(428, lead, 0xE, 0xE2));
    m.SetCell(0, 1, 0, Fx(0xB, 0x00));
    const LibxmpTrace t = Trace(m);
    ASSERT_EQ(t.trace.size(), 24u);
    EXPECT_EQ(t.trace[17].row, 0);
    EXPECT_EQ(t.trace[17].tick, 17);
    EXPECT_EQ(t.trace[18].row, 1);
    EXPECT_EQ(t.trace[18].tick, 0);
}

TEST(LibxmpTrace, EndsWhereTheSongComesBackToARowItPlayed)
{
    ModuleBuilder m(4);
    const int lead = m.AddSample(Looped("lead"));
    m.SetCell(0, 0, 0, Note(428, lead, 0xF, 0x02));
    m.SetCell(0, 1, 0, Fx(0xD, 0x00));
    m.SetCell(1, 1, 0, Fx(0xB, 0x01));  // back to the second order, played already
    m.SetOrders({0, 1});
    const LibxmpTrace t = Trace(m);
    EXPECT_TRUE(t.songEnded);
    ASSERT_EQ(t.trace.size(), 8u);
    EXPECT_EQ(t.trace[7].order, 1);
    EXPECT_EQ(t.trace[7].row, 1);
    EXPECT_DOUBLE_EQ(t.totalSeconds, 0.16);
    EXPECT_DOUBLE_EQ(tracecmp::TraceSeconds(t.trace), 0.16);
}

TEST(LibxmpTrace, StopsAtTheTickLimit)
{
    ModuleBuilder m(4);
    m.AddSample(Looped("lead"));
    const LibxmpTrace t = Trace(m, 10);
    EXPECT_EQ(t.trace.size(), 10u);
    EXPECT_FALSE(t.songEnded);
}

TEST(LibxmpTrace, PlaysEveryChannelOfAnEightChannelFile)
{
    ModuleBuilder m(8);
    const int lead = m.AddSample(Looped("lead"));
    m.SetCell(0, 0, 7, Note(428, lead, 0x0, 0x37));
    m.SetCell(0, 1, 7, Fx(0xB, 0x00));
    const LibxmpTrace t = Trace(m);
    ASSERT_EQ(t.trace.size(), 12u);
    ASSERT_EQ(t.trace[0].channels.size(), 8u);
    // Arpeggio in semitones: 428 up 3 and 7 semitones is 360 and 285 in the period table;
    // libxmp's own pitch arithmetic lands within one of them.
    const int periods[] = {428, 360, 285, 428, 360, 285};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(t.trace[k].channels[7].period, periods[k], 1) << "tick " << k;
}

TEST(LibxmpTrace, TellsAFileItCannotRead)
{
    const std::vector<std::uint8_t> bytes(100, 0x55);
    EXPECT_FALSE(TraceWithLibxmp(bytes.data(), bytes.size(), 10).loaded);
}

}  // namespace
