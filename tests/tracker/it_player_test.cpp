// The Impulse Tracker player, pinned by per-tick traces of small modules built in code.
#include <gtest/gtest.h>

#include <functional>

#include "it_trace.h"
#include "player/it2/it2_filter.h"
#include "player/it2/it2_player.h"

namespace {

using itbuild::Cell;
using itbuild::Fx;
using ittest::Hz;
using ittest::Play;
using ittest::Volume;
using Column = std::vector<std::uint32_t>;

constexpr std::uint8_t kC5 = 60;  // the file's C-5, the note a sample plays at its C5 speed

struct Placed {
    std::uint32_t row;
    std::uint32_t channel;
    Cell cell;
};

// One looped sample at 8363 Hz, one pattern of `rows` rows holding the cells.
itbuild::Module Song(std::vector<Placed> cells, std::uint16_t rows = 8)
{
    itbuild::Module m;
    m.AddSample(itbuild::Sample::Looped());
    m.orders = {0};
    m.SetRows(0, rows);
    for (const Placed& p : cells)
        m.SetCell(0, p.row, p.channel, p.cell);
    return m;
}

// A case: the module, what to look at, and the column it must show tick by tick.
struct TraceCase {
    const char* name;
    std::function<itbuild::Module()> module;
    bool volume;  // the volume column, else hz
    Column expected;
};

class ItTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(ItTrace, ShowsTheColumnTickByTick)
{
    const TraceCase& c = GetParam();
    const ittest::TraceRun run = Play(c.module(), c.expected.size());
    ASSERT_TRUE(run.song);
    EXPECT_EQ(c.volume ? Volume(run) : Hz(run), c.expected);
}

std::vector<Placed> Repeat(Cell first, Cell then, std::uint32_t rows)
{
    std::vector<Placed> cells = {{0, 0, first}};
    for (std::uint32_t r = 1; r < rows; ++r)
        cells.push_back({r, 0, then});
    return cells;
}

itbuild::Module Enveloped(itbuild::Instrument ins, std::vector<Placed> cells)
{
    itbuild::Module m = Song(std::move(cells));
    m.AddInstrument(std::move(ins));
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, ItTrace,
    testing::Values(
        // Exx/Fxx: 1/16 semitone a tick on the later ticks; FFx four times finer once, FEx finer still.
        TraceCase{"LinearSlidesCoarseFineExtraFine",
                  [] {
                      return Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('F'), .param = 0x10}},
                                   {1, 0, {.effect = Fx('F'), .param = 0xF4}},
                                   {2, 0, {.effect = Fx('F'), .param = 0xE4}}});
                  },
                  false,
                  {8363, 8860, 9387, 9945, 10537, 11163, 11326, 11326, 11326, 11326, 11326, 11326, 11367}},
        // Without linear slides the same figures move an Amiga period.
        TraceCase{"AmigaSlides",
                  [] {
                      itbuild::Module m = Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('F'), .param = 0x10}},
                                                {1, 0, {.effect = Fx('E'), .param = 0x08}}});
                      m.flags &= ~itformat::kFlagLinearSlides;
                      return m;
                  },
                  false, {8363, 8688, 9039, 9419, 9833, 10286, 10286, 10054, 9833, 9622, 9419, 9225}},
        TraceCase{"TonePortamentoStopsAtTheNote",
                  [] {
                      return Song({{0, 0, {.note = kC5, .instrument = 1}},
                                   {1, 0, {.note = kC5 + 2, .effect = Fx('G'), .param = 0x10}},
                                   {2, 0, {.effect = Fx('G')}}});
                  },
                  false, {8363, 8363, 8363, 8363, 8363, 8363, 8363, 8860, 9387, 9387, 9387, 9387, 9387, 9387}},
        TraceCase{"ArpeggioOnTheTicksOfTheRow",
                  [] { return Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('J'), .param = 0x47}}}); },
                  false, {8363, 10537, 12530, 8363, 10537, 12530}},
        // Hxy moves on every tick, the first included, upwards first; depth 8 is half a semitone.
        TraceCase{"VibratoFromTheFirstTick",
                  [] { return Song(Repeat({.note = kC5, .instrument = 1, .effect = Fx('H'), .param = 0x48},
                                          {.effect = Fx('H')}, 2)); },
                  false, {8363, 8454, 8531, 8585, 8608, 8585, 8531, 8454, 8363, 8273, 8191, 8140}},
        // Old effects mode: twice as deep.
        TraceCase{"VibratoOldEffects",
                  [] {
                      itbuild::Module m = Song(Repeat({.note = kC5, .instrument = 1, .effect = Fx('H'), .param = 0x48},
                                                      {.effect = Fx('H')}, 2));
                      m.flags |= itformat::kFlagOldEffects;
                      return m;
                  },
                  false, {8363, 8363, 8546, 8710, 8820, 8860}},
        TraceCase{"TremoloAroundTheVolume",
                  [] { return Song(Repeat({.note = kC5, .instrument = 1, .volume = 32, .effect = Fx('R'), .param = 0x48},
                                          {.effect = Fx('R')}, 2)); },
                  true, {512, 704, 864, 976, 1024, 976, 864, 704, 512, 320, 144, 32}},
        TraceCase{"TremorHeardTwoSilentOne",
                  [] { return Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('I'), .param = 0x21}}}); },
                  true, {1024, 1024, 0, 1024, 1024, 0}},
        // a3 b. c2 d4: the volume column's fine and per-tick slides.
        TraceCase{"VolumeColumnSlides",
                  [] {
                      return Song({{0, 0, {.note = kC5, .instrument = 1, .volume = 40}},
                                   {1, 0, {.volume = itformat::kVolSlideDown + 4}},
                                   {2, 0, {.volume = itformat::kVolSlideUp + 2}},
                                   {3, 0, {.volume = itformat::kVolFineUp + 3}}});
                  },
                  true, {640, 640, 640, 640, 640, 640, 640, 576, 512, 448, 384, 320, 320, 352, 384, 416, 448, 480, 528}},
        // Dxy, DxF and DFy; a D with both halves set does nothing.
        TraceCase{"VolumeSlides",
                  [] {
                      return Song({{0, 0, {.note = kC5, .instrument = 1, .volume = 32, .effect = Fx('D'), .param = 0x20}},
                                   {1, 0, {.effect = Fx('D'), .param = 0x4F}},
                                   {2, 0, {.effect = Fx('D'), .param = 0xF8}},
                                   {3, 0, {.effect = Fx('D'), .param = 0x23}}});
                  },
                  true, {512, 544, 576, 608, 640, 672, 736, 736, 736, 736, 736, 736, 608, 608, 608, 608, 608, 608, 608,
                         608}},
        // Channel volume, its slide, global volume and its slide all multiply in.
        TraceCase{"ChannelAndGlobalVolumes",
                  [] {
                      itbuild::Module m = Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('M'), .param = 0x20}},
                                                {1, 0, {.effect = Fx('N'), .param = 0x04}},
                                                {2, 0, {.effect = Fx('V'), .param = 0x40}},
                                                {3, 0, {.effect = Fx('W'), .param = 0x20}}});
                      m.globalVolume = 64;
                      m.samples[0].globalVolume = 32;
                      return m;
                  },
                  true, {128, 128, 128, 128, 128, 128, 128, 112, 96, 80, 64, 48, 48, 48, 48, 48, 48, 48, 48, 50, 51, 53}},
        TraceCase{"NoteCutAndDelay",
                  [] {
                      return Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('S'), .param = 0xC2}},
                                   {1, 0, {.note = kC5, .instrument = 1, .effect = Fx('S'), .param = 0xD3}}});
                  },
                  true, {1024, 1024, 0, 0, 0, 0, 0, 0, 0, 1024, 1024, 1024}},
        // A volume envelope holds at its sustain node until the note off, then walks on to 0
        // and the note ends; the pitch envelope's nodes are half semitones.
        TraceCase{"VolumeEnvelopeSustainAndEnd",
                  [] {
                      itbuild::Instrument ins = itbuild::Instrument::Of(1);
                      ins.volume = {.on = true, .sustain = true, .sustainStart = 1, .sustainEnd = 1,
                                    .nodes = {{0, 64}, {2, 32}, {4, 0}}};
                      return Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1}}, {1, 0, {.note = 255}}});
                  },
                  true, {1024, 768, 512, 512, 512, 512, 512, 256, 0, 0, 0}},
        TraceCase{"PitchEnvelope",
                  [] {
                      itbuild::Instrument ins = itbuild::Instrument::Of(1);
                      ins.pitch = {.on = true, .nodes = {{0, 0}, {4, 8}, {8, -8}}};
                      return Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1}}});
                  },
                  false, {8363, 8860, 9387, 9945, 10537, 9387, 8363, 7451, 6638, 6638}},
        // Without a volume envelope a note off fades the note out by the instrument's fadeout.
        TraceCase{"NoteOffFadesOut",
                  [] {
                      itbuild::Instrument ins = itbuild::Instrument::Of(1);
                      ins.fadeout = 256;
                      return Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1}}, {1, 0, {.note = 255}}});
                  },
                  true, {1024, 1024, 1024, 1024, 1024, 1024, 768, 512, 256, 0, 0}},
        TraceCase{"InstrumentAndSampleGlobalVolumes",
                  [] {
                      itbuild::Instrument ins = itbuild::Instrument::Of(1);
                      ins.globalVolume = 64;
                      itbuild::Module m = Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1, .volume = 32}}});
                      m.samples[0].globalVolume = 32;
                      m.channelVolume[0] = 32;
                      return m;
                  },
                  true, {64, 64}},
        // SEx repeats the row, its tick counting on; S6x adds ticks; Txx slides the tempo.
        TraceCase{"RowDelaysKeepTheSlidesGoing",
                  [] {
                      return Song({{0, 0, {.note = kC5, .instrument = 1, .volume = 0, .effect = Fx('D'), .param = 0x10}},
                                   {0, 1, {.effect = Fx('S'), .param = 0xE1}},
                                   {0, 2, {.effect = Fx('S'), .param = 0x62}}});
                  },
                  true, {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 208}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItPlayer, PlacesCountRepeatedTicksAndTempoSlides)
{
    itbuild::Module m = Song({{0, 0, {.effect = Fx('S'), .param = 0xE1}}, {1, 0, {.effect = Fx('T'), .param = 0x12}}},
                             2);
    m.speed = 2;
    const ittest::TraceRun run = Play(m, 100);
    ASSERT_EQ(run.ticks.size(), 6u);
    const std::uint32_t ticks[] = {0, 1, 2, 3, 0, 1};
    const std::uint32_t tempos[] = {125, 125, 125, 125, 125, 127};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(run.ticks[i].place.tick, ticks[i]) << i;
        EXPECT_EQ(run.ticks[i].place.tempo, tempos[i]) << i;
    }
    EXPECT_TRUE(run.ended);
}

// The song's end: past the last order, or back to a row played, but not by a pattern loop.
struct EndCase {
    const char* name;
    std::function<itbuild::Module()> module;
    std::size_t ticks;  // played before the end
};

class ItSongEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ItSongEnd, EndsWhereTheTrackerWould)
{
    const ittest::TraceRun run = Play(GetParam().module(), 10000);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.ticks.size(), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, ItSongEnd,
    testing::Values(
        EndCase{"PastTheLastOrderSkippingMarkers",
                [] {
                    itbuild::Module m = Song({}, 4);
                    m.orders = {0, 254, 0};
                    return m;
                },
                48},
        EndCase{"JumpBackToARowPlayed", [] { return Song({{3, 0, {.effect = Fx('B'), .param = 0}}}, 4); }, 24},
        EndCase{"BreakToARowOfTheNextOrder",
                [] {
                    itbuild::Module m = Song({{1, 0, {.effect = Fx('C'), .param = 2}}}, 4);
                    m.orders = {0, 0};
                    return m;
                },
                6 * 4},
        // SB0 at row 1, SB2 at row 2: rows 1 and 2 three times, then on; no end for it.
        EndCase{"PatternLoopPlaysItsRowsAgain",
                [] {
                    return Song({{1, 0, {.effect = Fx('S'), .param = 0xB0}}, {2, 0, {.effect = Fx('S'), .param = 0xB2}}},
                                4);
                },
                6 * 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItPlayer, LoopingGoesOnFromTheStartCountingPasses)
{
    const itbuild::Module m = Song({}, 2);
    const ittest::TraceRun run = Play(m, 12 * 3 + 1, tracker::PlayerConfig{.loop = true});
    ASSERT_EQ(run.ticks.size(), 37u);
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.ticks[36].place.row, 0u);
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const tracker::LoadOutcome loaded = tracker::FormatOf(bytes.data(), bytes.size())->load(bytes.data(), bytes.size());
    it2::Player player(*loaded.song, {.loop = true});
    tracker::VoicePool pool;
    // A pass is counted where the song moves on from its last tick: at the start of the tick after.
    for (int i = 0; i < 12 * 3; ++i)
        player.Tick(pool);
    EXPECT_EQ(player.Passes(), 2u);
    player.Tick(pool);
    EXPECT_EQ(player.Passes(), 3u);
}

// Instrument mode's new-note actions: the old note goes on in a background voice the trace
// does not show, by its action, while the channel plays the new one.
struct ActionCase {
    const char* name;
    std::uint8_t nna;
    std::uint8_t dct, dca;
    std::uint32_t backgroundVolume;  // the old note's voice volume (0..1024) two ticks into the new one; 0 = gone
};

class ItNewNoteAction : public testing::TestWithParam<ActionCase> {};

TEST_P(ItNewNoteAction, SendsTheOldNoteToTheBackground)
{
    const ActionCase& c = GetParam();
    itbuild::Instrument ins = itbuild::Instrument::Of(1);
    ins.nna = c.nna;
    ins.dct = c.dct;
    ins.dca = c.dca;
    ins.fadeout = 128;
    itbuild::Module m = Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1}}, {1, 0, {.note = kC5, .instrument = 1}}});
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const tracker::LoadOutcome loaded = tracker::FormatOf(bytes.data(), bytes.size())->load(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.song);
    it2::Player player(*loaded.song, {});
    tracker::VoicePool pool;
    for (int i = 0; i < 9; ++i)
        player.Tick(pool);
    const tracker::TraceChannel fore = player.Trace(0, pool);
    EXPECT_EQ(fore.volume, 1024u);
    EXPECT_EQ(fore.hz, 8363u);
    std::uint32_t sounding = 0;
    for (std::uint32_t v = 0; v < pool.used; ++v)
        sounding += pool.voices[v].Sounding();
    EXPECT_EQ(sounding, c.backgroundVolume ? 2u : 1u);
    // A note sent to the background keeps its voice (the channel's own, 0); the new one takes the
    // next free one.
    if (c.backgroundVolume) {
        EXPECT_EQ((pool.voices[0].volume + 32) >> 6, c.backgroundVolume);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, ItNewNoteAction,
                         testing::Values(ActionCase{"Cut", 0, 0, 0, 0}, ActionCase{"Continue", 1, 0, 0, 1024},
                                         ActionCase{"NoteOffFades", 2, 0, 0, 1024 - 3 * 128},
                                         ActionCase{"Fade", 3, 0, 0, 1024 - 3 * 128},
                                         ActionCase{"DuplicateNoteCut", 1, 1, 0, 0},
                                         ActionCase{"DuplicateSampleFade", 1, 2, 2, 1024 - 3 * 128},
                                         ActionCase{"DuplicateInstrumentOff", 1, 3, 1, 1024 - 3 * 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ItPlayer, PastNoteCutEndsTheBackgroundVoices)
{
    itbuild::Instrument ins = itbuild::Instrument::Of(1);
    ins.nna = 1;
    itbuild::Module m = Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1}},
                                        {1, 0, {.note = kC5 + 12, .instrument = 1}},
                                        {2, 0, {.effect = Fx('S'), .param = 0x70}}});
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const tracker::LoadOutcome loaded = tracker::FormatOf(bytes.data(), bytes.size())->load(bytes.data(), bytes.size());
    it2::Player player(*loaded.song, {});
    tracker::VoicePool pool;
    auto sounding = [&] {
        std::uint32_t n = 0;
        for (std::uint32_t v = 0; v < pool.used; ++v)
            n += pool.voices[v].Sounding();
        return n;
    };
    for (int i = 0; i < 7; ++i)
        player.Tick(pool);
    EXPECT_EQ(sounding(), 2u);
    for (int i = 0; i < 6; ++i)
        player.Tick(pool);
    EXPECT_EQ(sounding(), 1u);
    EXPECT_EQ(player.Trace(0, pool).hz, 16726u);
}

TEST(ItPlayer, FilterFromTheInstrumentAndZxx)
{
    itbuild::Instrument ins = itbuild::Instrument::Of(1);
    ins.cutoff = 64;
    ins.resonance = 0;
    itbuild::Module m = Enveloped(ins, {{0, 0, {.note = kC5, .instrument = 1}},
                                        {1, 0, {.effect = Fx('Z'), .param = 0x7F}},
                                        {2, 0, {.effect = Fx('Z'), .param = 0x8F}}});
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const tracker::LoadOutcome loaded = tracker::FormatOf(bytes.data(), bytes.size())->load(bytes.data(), bytes.size());
    it2::Player player(*loaded.song, {.rate = 44100});
    tracker::VoicePool pool;
    player.Tick(pool);
    const tracker::VoiceFilter low = pool.voices[0].filter;
    ASSERT_TRUE(low.enabled);
    // A low-pass passes what stays still: its gains sum to one.
    EXPECT_NEAR(double(low.a0 + low.b0 + low.b1) / (1 << 24), 1.0, 1e-5);
    for (int i = 0; i < 6; ++i)
        player.Tick(pool);
    EXPECT_FALSE(pool.voices[0].filter.enabled);  // Z7F: the cutoff wide open, no resonance
    for (int i = 0; i < 6; ++i)
        player.Tick(pool);
    // Z8F: resonance 120 at the open cutoff, its poles nearer the unit circle than without.
    const tracker::VoiceFilter resonant = pool.voices[0].filter;
    ASSERT_TRUE(resonant.enabled);
    EXPECT_EQ(resonant.b1, it2::FilterFor(127, 120, 44100).b1);
    EXPECT_GT(-resonant.b1, -it2::FilterFor(127, 0, 44100).b1);
}

TEST(ItPlayer, RandomVariationIsTheSameEveryRun)
{
    itbuild::Instrument ins = itbuild::Instrument::Of(1);
    ins.randomVolume = 50;
    std::vector<Placed> cells;
    for (std::uint32_t r = 0; r < 8; ++r)
        cells.push_back({r, 0, {.note = kC5, .instrument = 1}});
    const itbuild::Module m = Enveloped(ins, cells);
    const Column first = Volume(Play(m, 48));
    EXPECT_EQ(first, Volume(Play(m, 48)));
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 48);  // it does vary
}

TEST(ItPlayer, SampleOffsetAndItsHighPart)
{
    itbuild::Module m = Song({{0, 0, {.note = kC5, .instrument = 1, .effect = Fx('O'), .param = 0x01}}});
    m.samples[0] = itbuild::Sample::Square(0x400, 16);  // no loop: ends after 0x400 points
    const ittest::TraceRun run = Play(m, 6);
    // 0x300 points at 8363 Hz, 50 ticks a second: 167 points a tick, so five ticks and a bit.
    EXPECT_EQ(Volume(run), (Column{1024, 1024, 1024, 1024, 1024, 0}));
}

// Without compatible Gxx a tone portamento with another sample's number changes to it from its
// start, the slide going on from where the pitch was; with it, the old sample plays on.
TEST(ItPlayer, TonePortamentoWithANewSample)
{
    for (const bool compatible : {false, true}) {
        itbuild::Module m = Song({{0, 0, {.note = kC5, .instrument = 1}},
                                  {1, 0, {.note = kC5 + 12, .instrument = 2, .effect = Fx('G'), .param = 0x40}}},
                                 2);
        itbuild::Sample other = itbuild::Sample::Looped();
        other.c5Speed = 16726;
        m.AddSample(other);
        if (compatible)
            m.flags |= itformat::kFlagCompatibleGxx;
        const ittest::TraceRun run = Play(m, 12);
        const Column samples = ittest::SampleColumn(run);
        EXPECT_EQ(samples[5], 1u);
        EXPECT_EQ(samples[6], compatible ? 1u : 2u) << "compatible Gxx " << compatible;
        EXPECT_EQ(Hz(run)[6], 8363u);  // the slide starts from the pitch reached
        EXPECT_GT(Hz(run)[7], 8363u);
    }
}

TEST(ItPlayer, SetPositionTakesTheSongsSpeedThere)
{
    itbuild::Module m = Song({{0, 0, {.effect = Fx('A'), .param = 3}}, {2, 0, {.effect = Fx('T'), .param = 0x50}}}, 4);
    m.orders = {0, 0};
    const std::vector<std::uint8_t> bytes = m.Bytes();
    const tracker::LoadOutcome loaded = tracker::FormatOf(bytes.data(), bytes.size())->load(bytes.data(), bytes.size());
    it2::Player player(*loaded.song, {});
    player.SetPosition(1, 1);
    tracker::VoicePool pool;
    player.Tick(pool);
    EXPECT_EQ(player.Place().order, 1u);
    EXPECT_EQ(player.Place().row, 1u);
    EXPECT_EQ(player.Place().speed, 3u);
    EXPECT_EQ(player.Place().tempo, 0x50u);
}

}  // namespace
