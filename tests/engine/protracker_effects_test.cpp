// ProTracker mode, one channel tick by tick: the period, volume and sample the sound chip holds
// for each effect and combination, ProTracker's quirks included, as tables of ticks.
#include <gtest/gtest.h>

#include <sstream>

#include "engine_fixture.h"
#include "protracker_tables.h"

using modbuild::Cell;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

// The samples of every module here.
enum : std::uint8_t {
    kLoop = 1,   // 2048 points looped from 512 to the end, volume 64
    kHalf = 2,   // the same at volume 32
    kShot = 3,   // 64 points, no loop, beginning with two zeros, volume 64
    kEmpty = 4,  // no data, volume 40
    kUp = 5,     // as kLoop, finetune +1
    kDown = 6,   // as kLoop, finetune -1
};

Sample Looped(const char* name, std::uint8_t volume, std::uint8_t finetune)
{
    Sample s = Sample::Square(name, 2048, 32).Loop(512, 1536);
    s.volume = volume;
    s.finetune = finetune;
    return s;
}

ModuleBuilder ProTrackerSong(unsigned channels = 4)
{
    ModuleBuilder m(channels);
    m.AddSample(Looped("loop", 64, 0));
    m.AddSample(Looped("half", 32, 0));
    Sample shot = Sample::Square("shot", 64, 8);
    shot.data[0] = shot.data[1] = 0;
    m.AddSample(shot);
    Sample empty;
    empty.name = "empty";
    empty.volume = 40;
    m.AddSample(empty);
    m.AddSample(Looped("up", 64, 1));
    m.AddSample(Looped("down", 64, 15));
    return m;
}

// The channel's first ticks: one value per tick, or one value for all of them.
struct Expect {
    std::vector<std::uint32_t> periods;
    std::vector<std::uint32_t> volumes;
    std::vector<std::uint32_t> samples;
};

struct TraceCase {
    const char* name;
    std::vector<std::pair<unsigned, Cell>> cells;  // row -> cell of channel 0, pattern 0
    std::uint8_t speed;                            // set on row 0 by the last channel
    Expect expect;
    std::vector<std::pair<unsigned, Cell>> otherCells = {};  // row -> cell of channel 1
    unsigned channels = 4;
};

std::uint32_t At(const std::vector<std::uint32_t>& values, std::size_t tick)
{
    return values.size() == 1 ? values[0] : values[tick];
}

class ProTrackerTraceTest : public testing::TestWithParam<TraceCase> {};

TEST_P(ProTrackerTraceTest, ChipHoldsPeriodVolumeAndSample)
{
    const TraceCase& c = GetParam();
    ModuleBuilder m = ProTrackerSong(c.channels);
    for (const auto& [row, cell] : c.cells)
        m.SetCell(0, row, 0, cell);
    for (const auto& [row, cell] : c.otherCells)
        m.SetCell(0, row, 1, cell);
    m.SetCell(0, 0, c.channels - 1, Fx(0xF, c.speed));
    auto mod = Load(m, {}, kProTrackerMode);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    mod->SetSongPosition(0);
    const std::size_t ticks = std::max({c.expect.periods.size(), c.expect.volumes.size(), c.expect.samples.size()});
    std::ostringstream got, want;
    for (std::size_t t = 0; t < ticks; ++t) {
        mod->ProcessTick();
        const ChipChannel chip = mod->GetChipChannel(0);
        got << chip.nPeriod << "/" << chip.nVolume << "/" << chip.nSample << " ";
        want << At(c.expect.periods, t) << "/" << At(c.expect.volumes, t) << "/" << At(c.expect.samples, t) << " ";
        if ((t + 1) % c.speed == 0) {
            got << "| ";
            want << "| ";
        }
    }
    EXPECT_EQ(got.str(), want.str()) << "period/volume/sample by tick, rows between |";
}

std::string CaseName(const testing::TestParamInfo<TraceCase>& info)
{
    return info.param.name;
}

Cell Ext(std::uint8_t command, std::uint8_t x, std::uint16_t period = 0, std::uint8_t sample = 0)
{
    return Note(period, sample, 0xE, std::uint8_t(command << 4 | x));
}

std::vector<std::uint32_t> Repeat(std::vector<std::uint32_t> values, unsigned times)
{
    std::vector<std::uint32_t> out;
    for (unsigned i = 0; i < times; ++i)
        out.insert(out.end(), values.begin(), values.end());
    return out;
}

std::vector<std::uint32_t> Join(std::initializer_list<std::vector<std::uint32_t>> parts)
{
    std::vector<std::uint32_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(Pitch, ProTrackerTraceTest, testing::Values(
    // The semitones come by the tick counter modulo 3; after the arpeggio the note comes back.
    TraceCase{"ArpeggioSteps", {{0, Note(428, kLoop, 0x0, 0x37)}}, 6,
              {Join({{428, 360, 285, 428, 360, 285}, Repeat({428}, 6)}), {64}, {kLoop}}},
    // A#3 plus 2 semitones is the 0 that closes finetune 0's row; plus 3 runs on into finetune
    // +1's row: its C-1, 850.
    TraceCase{"ArpeggioPastB3ReadsTheRowsZeroThenTheNextFinetunes", {{0, Note(120, kLoop, 0x0, 0x23)}}, 6,
              {{120, 0, 850, 120, 0, 850}, {64}, {kLoop}}},
    TraceCase{"ArpeggioInTheSamplesFinetune", {{0, Note(428, kUp, 0x0, 0x37)}}, 3, {{425, 357, 284}, {64}, {kUp}}},
    TraceCase{"SlidesStopAt113And856",
              {{0, Note(120, kLoop, 0x1, 0x05)}, {1, Note(808, kLoop, 0x2, 0x20)}, {2, Fx(0x1, 0x00)}}, 4,
              {{120, 115, 113, 113, 808, 840, 856, 856, 856, 856, 856, 856}, {64}, {kLoop}}},
    // Finetune -1 has D-2 at 384: the target of a D-2 is one entry lower than the first its
    // period reaches, as ProTracker aims for negative finetunes. 300 goes on from the memory.
    TraceCase{"TonePortamentoToANegativeFinetunesNote",
              {{0, Note(428, kDown)}, {1, Note(381, 0, 0x3, 0x04)}, {2, Fx(0x3, 0x00)}, {3, Fx(0x3, 0x00)}}, 6,
              {Join({Repeat({431}, 6), {431, 427, 423, 419, 415, 411}, {411, 407, 403, 399, 395, 391},
                     {391, 387, 384, 384, 384, 384}}),
               {64}, {kDown}}},
    TraceCase{"GlissandoRoundsDownToASemitone", {{0, Ext(0x3, 1, 428, kLoop)}, {1, Note(360, 0, 0x3, 0x10)}}, 6,
              {Join({Repeat({428}, 6), {428, 404, 381, 360, 360, 360}}), {64}, {kLoop}}},
    // Vibrato acts from tick 1. After it, Cxx's tick 0 leaves the chip at the vibrato's last
    // period: ProTracker gives the period back there only after other effects.
    TraceCase{"VibratoThenSetVolumeKeepsTheLastPeriodOnTickZero",
              {{0, Note(428, kLoop, 0x4, 0x48)}, {1, Fx(0xC, 0x40)}}, 6,
              {Join({{428, 428, 434, 439, 442, 443}, {443}, Repeat({428}, 5)}), {64}, {kLoop}}},
    TraceCase{"VibratoThenNothingGivesThePeriodBack", {{0, Note(428, kLoop, 0x4, 0x48)}}, 6,
              {Join({{428, 428, 434, 439, 442, 443}, Repeat({428}, 6)}), {64}, {kLoop}}},
    TraceCase{"VibratoRampClimbs", {{0, Ext(0x4, 1, 428, kLoop)}, {1, Fx(0x4, 0x48)}}, 6,
              {Join({Repeat({428}, 6), {428, 428, 430, 432, 434, 436}}), {64}, {kLoop}}},
    TraceCase{"VibratoSquare", {{0, Ext(0x4, 2, 428, kLoop)}, {1, Fx(0x4, 0x48)}}, 6,
              {Join({Repeat({428}, 6), {428, 443, 443, 443, 443, 443}}), {64}, {kLoop}}},
    // EDx sets the channel's period on tick 0 though the note starts later, or never: the row
    // after hears the note's pitch on the old sound.
    TraceCase{"NoteDelayPastTheRowStillTakesThePeriod",
              {{0, Note(428, kLoop)}, {1, Ext(0xD, 5, 320, kLoop)}}, 4,
              {Join({Repeat({428}, 8), Repeat({320}, 4)}), {64}, {kLoop}}},
    TraceCase{"FineSlideActsAgainOnEachRepeatOfADelayedRow", {{0, Note(428, kLoop)}, {1, Ext(0x1, 2)}}, 3,
              {Join({Repeat({428}, 3), Repeat({426}, 3), Repeat({424}, 3)}), {64}, {kLoop}},
              {{1, Ext(0xE, 1)}}},
    // A note outside C-1..B-3, which other trackers write. In a file of four channels it goes
    // through ProTracker's lookup: above the table it is the finetune's C-1; below it the lookup
    // stops on the 0 that closes the finetune's row, and the note plays period 0.
    TraceCase{"NoteAboveTheTableIsTheFinetunesFirst", {{0, Note(906, kLoop)}, {1, Note(960, kUp)}}, 3,
              {Join({Repeat({856}, 3), Repeat({850}, 3)}), {64}, {kLoop, kLoop, kLoop, kUp, kUp, kUp}}},
    TraceCase{"NoteBelowTheTablePlaysPeriodZero", {{0, Note(107, kLoop)}, {1, Note(85, kUp)}}, 3,
              {{0}, {64}, {kLoop, kLoop, kLoop, kUp, kUp, kUp}}},
    // In a file of another channel count our reading plays such notes at their own periods.
    TraceCase{"NoteBelowTheTablePlaysItsOwnPeriod", {{0, Note(107, kLoop)}, {1, Note(906, kLoop)}}, 3,
              {Join({Repeat({107}, 3), Repeat({906}, 3)}), {64}, {kLoop}}, {}, 8},
    TraceCase{"NoteOutsideTheTableInATwoChannelFile", {{0, Note(107, kLoop)}, {1, Note(906, kLoop)}}, 3,
              {Join({Repeat({107}, 3), Repeat({906}, 3)}), {64}, {kLoop}}, {}, 2}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Volume, ProTrackerTraceTest, testing::Values(
    TraceCase{"TremoloFromTickOneAndTheVolumeBackAfter", {{0, Note(428, kHalf, 0x7, 0x48)}, {1, Fx(0xF, 0x06)}}, 6,
              {{428}, Join({{32, 32, 44, 54, 61, 63}, Repeat({32}, 6)}), {kHalf}}},
    // The tremolo's ramp takes its half of the cycle from the vibrato's position: here the
    // vibrato stands in its second half, so the ramp starts from the top.
    TraceCase{"TremoloRampReadsTheVibratosPosition",
              {{0, Ext(0x7, 1, 428, kHalf)}, {1, Fx(0x4, 0x81)}, {2, Fx(0x7, 0x41)}}, 6,
              {Join({Repeat({428}, 6), {428, 428, 429, 429, 429, 428}, Repeat({428}, 6)}),
               Join({Repeat({32}, 12), {32, 35, 35, 34, 34, 33}}), {kHalf}}},
    TraceCase{"VolumeSlideFromTickOne", {{0, Note(428, kHalf, 0xA, 0x02)}, {1, Fx(0xA, 0x21)}}, 4,
              {{428}, {32, 30, 28, 26, 26, 28, 30, 32}, {kHalf}}},
    TraceCase{"FineVolumeAndSetVolumeOnTickZero",
              {{0, Note(428, kLoop, 0xC, 0x50)}, {1, Ext(0xB, 5)}, {2, Ext(0xA, 0xF)}}, 2,
              {{428}, {64, 64, 59, 59, 64, 64}, {kLoop}}},
    TraceCase{"NoteCutOnItsTick", {{0, Ext(0xC, 2, 428, kLoop)}}, 6, {{428}, {64, 64, 0, 0, 0, 0}, {kLoop}}},
    TraceCase{"SampleNumberAloneTakesItsVolumeAtOnce", {{0, Note(428, kLoop)}, {1, Cell{0, kHalf, 0, 0}}}, 3,
              {{428}, {64, 64, 64, 32, 32, 32}, {kLoop}}},
    TraceCase{"OneShotKeepsItsVolume", {{0, Note(428, kShot)}}, 3, {{428}, {64}, {kShot}}},
    TraceCase{"EmptySampleTakesPeriodAndVolume", {{0, Note(428, kEmpty)}}, 3, {{428}, {40}, {kEmpty}}},
    TraceCase{"NoteWithoutAnySampleTakesItsPeriod", {{0, Note(428)}, {1, Fx(0xC, 0x10)}}, 2, {{428}, {0, 0, 16, 16}, {0}}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Samples, ProTrackerTraceTest, testing::Values(
    // A sample number without a note: the playing note is still the old sample's until E9x
    // restarts the channel; without a note in its row E9x restarts on tick 0 too.
    TraceCase{"RetriggerPlaysTheSwappedSample", {{0, Note(428, kLoop)}, {1, Cell{0, kHalf, 0xE, 0x93}}}, 6,
              {{428}, Join({Repeat({64}, 6), Repeat({32}, 6)}), Join({Repeat({kLoop}, 6), Repeat({kHalf}, 6)})}},
    TraceCase{"NoteDelayStartsItsNoteOnItsTick", {{0, Note(428, kLoop)}, {1, Ext(0xD, 3, 320, kHalf)}}, 6,
              {Join({Repeat({428}, 9), Repeat({320}, 3)}), Join({Repeat({64}, 6), Repeat({32}, 6)}),
               Join({Repeat({kLoop}, 9), Repeat({kHalf}, 3)})}},
    TraceCase{"SetFinetuneWithItsNote", {{0, Ext(0x5, 1, 428, kLoop)}, {1, Note(428)}, {2, Note(428, kLoop)}}, 1,
              {{425, 425, 428}, {64}, {kLoop}}}),
    CaseName);

// ---- What the voices play -------------------------------------------------------------------

TEST(ProTrackerTables, FinetuneZeroIsTheFormatsNoteRow)
{
    for (std::uint32_t n = 0; n < modformat::kNotes; ++n)
        EXPECT_EQ(protracker::kPeriods[n], modformat::kNotePeriods[n]) << "note " << n;
}

struct Voices {
    std::unique_ptr<CModuleFile> mod;
    const ProTrackerChannel& Channel(unsigned c) const { return mod->m_Pt.channels[c]; }
    std::uint32_t Pos(unsigned c) const { return Channel(c).nPos >> 10; }
};

Voices Play(const std::vector<std::tuple<unsigned, unsigned, Cell>>& cells, int ticks)
{
    ModuleBuilder m = ProTrackerSong();
    Sample big = Sample::Constant("big", 70000, 3);  // more than 32767 words
    m.AddSample(big);
    m.SetCell(0, 0, 3, Fx(0xF, 1));
    for (const auto& [row, channel, cell] : cells)
        m.SetCell(0, row, channel, cell);
    Voices v{Load(m, {}, kProTrackerMode)};
    EXPECT_EQ(v.mod->m_nLoadState, 2u);
    v.mod->SetSongPosition(0);
    Ticks(*v.mod, ticks);
    return v;
}

// 9xx moves the start of the sample on; ProTracker moves it once before the note starts and
// once after, so a later note without a sample number starts twice as far in.
TEST(ProTrackerVoices, SampleOffsetMovesTheStartTwice)
{
    Voices v = Play({{0, 0, Note(428, kLoop, 0x9, 0x02)}, {0, 1, Note(428, kLoop)}, {1, 0, Note(428)}}, 1);
    const std::uint32_t start = v.Pos(1);
    EXPECT_EQ(v.Pos(0), start + 512);
    Ticks(*v.mod, 1);
    EXPECT_EQ(v.Pos(0), start + 1024);
}

TEST(ProTrackerVoices, SampleOffsetRemembersItsValue)
{
    Voices v = Play({{0, 0, Note(428, kLoop, 0x9, 0x02)}, {0, 1, Note(428, kLoop)}, {1, 0, Note(428, kLoop, 0x9, 0x00)}},
                    2);
    EXPECT_EQ(v.Pos(0), v.Pos(1) + 512);
}

// Past the sample's end the note plays one word and then its loop; on a sample longer than 32767
// words ProTracker's signed comparison takes any offset as past the end.
TEST(ProTrackerVoices, SampleOffsetPastTheEndPlaysOneWord)
{
    const std::uint8_t kBig = 7;
    for (const Cell cell : {Note(428, kShot, 0x9, 0x01), Note(428, kBig, 0x9, 0x01)}) {
        Voices v = Play({{0, 0, cell}}, 1);
        EXPECT_EQ(v.Channel(0).nEnd - v.Channel(0).nPos, 2u << 10) << "sample " << int(cell.sample);
    }
}

// The sample number alone: the loop registers take the new sample's loop at once, and the
// playing part goes on to its end.
TEST(ProTrackerVoices, SampleSwapLoadsTheNewLoopAndLeavesThePlayingPart)
{
    Voices v = Play({{0, 0, Note(428, kLoop)}, {0, 1, Note(428, kHalf)}, {1, 0, Cell{0, kHalf, 0, 0}}}, 1);
    const std::uint32_t end = v.Channel(0).nEnd;
    EXPECT_NE(v.Channel(0).nLoopStart, v.Channel(1).nLoopStart);
    Ticks(*v.mod, 1);
    EXPECT_EQ(v.Channel(0).nEnd, end);
    EXPECT_EQ(v.Channel(0).nLoopStart, v.Channel(1).nLoopStart);
    EXPECT_EQ(v.Channel(0).nLoopEnd, v.Channel(1).nLoopEnd);
}

// EFx inverts the loop's bytes one after the other, in the sample itself.
TEST(ProTrackerVoices, FunkRepeatInvertsTheLoopByteByByte)
{
    Voices v = Play({{0, 0, Ext(0xF, 0xF, 428, kLoop)}}, 3);
    const ProTrackerChannel& ch = v.Channel(0);
    const std::int8_t* loop = ch.pSample + ch.nRepeatByte;
    // Square points 512..527 are 100: the first three after the loop's start are inverted.
    EXPECT_EQ(loop[0], 100);
    EXPECT_EQ(loop[1], -101);
    EXPECT_EQ(loop[2], -101);
    EXPECT_EQ(loop[3], -101);
    EXPECT_EQ(loop[4], 100);
}

// A one-shot sample played out idles on its first word, two zeros: the voice stands still
// then and the mixer adds nothing for it.
TEST(ProTrackerVoices, OneShotPlayedOutGoesSilent)
{
    ModuleBuilder m = ProTrackerSong(1);
    m.SetCell(0, 0, 0, Note(428, kShot));
    auto mod = Load(m, kMono16, kProTrackerMode);
    mod->SetSongPosition(0);
    const std::vector<std::int16_t> s = Samples16(RenderFrames(*mod, 4000));
    EXPECT_NE(s[10], 0);
    for (std::size_t f = 2000; f < s.size(); ++f)
        ASSERT_EQ(s[f], 0) << "frame " << f;
    EXPECT_EQ(mod->m_Pt.channels[0].nEnd, 0u);
    EXPECT_EQ(mod->GetChipChannel(0).nVolume, 64u);
    EXPECT_EQ(mod->GetChipChannel(0).nSample, kShot);
}

TEST(ProTrackerVoices, EveryChannelOfASixteenChannelFile)
{
    ModuleBuilder m = ProTrackerSong(16);
    m.SetCell(0, 0, 15, Note(428, kLoop, 0x1, 0x02));
    auto mod = Load(m, {}, kProTrackerMode);
    mod->SetSongPosition(0);
    Ticks(*mod, 3);
    EXPECT_EQ(mod->GetChipChannel(15).nPeriod, 424u);
    EXPECT_NE(mod->m_Pt.channels[15].nStep, 0u);
}

}  // namespace
}  // namespace enginetest
