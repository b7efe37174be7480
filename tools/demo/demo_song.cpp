#include "demo_song.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "samples.h"

namespace demo {

using modbuild::Cell;
using modbuild::ModuleBuilder;

namespace {

// "---" is no note. A name outside the table is a mistake in the score below.
std::uint16_t Period(const char* name)
{
    if (std::strcmp(name, "---") == 0)
        return 0;
    for (std::uint16_t period : modformat::kNotePeriods) {
        if (std::strcmp(modformat::NameOfPeriod(period).text, name) == 0)
            return period;
    }
    std::fprintf(stderr, "unknown note %s\n", name);
    std::abort();
}

using namespace modformat;

constexpr std::uint8_t NoteCut(std::uint8_t tick) { return std::uint8_t(kNoteCut << 4) | tick; }

enum Channel : unsigned { kBass = 0, kDrums = 1, kHats = 2, kLead = 3 };

// Samples, in the order they are added.
enum Instrument : std::uint8_t { kBassSample = 1, kKick, kSnare, kHat, kLeadSample, kPluck };

enum Pattern : unsigned { kIntro = 0, kVerse, kVariation, kFill, kOutro };

// One line of a score: a cell at a row of one channel.
struct ScoreCell {
    unsigned row;
    const char* note;
    std::uint8_t sample;  // 0 = the channel's current one
    std::uint8_t effect;
    std::uint8_t param;
};

template <std::size_t N>
void Write(ModuleBuilder& m, unsigned pattern, Channel channel, const ScoreCell (&score)[N])
{
    for (const ScoreCell& c : score)
        m.SetCell(pattern, c.row, channel, Cell{Period(c.note), c.sample, c.effect, c.param});
}

// A minor: Am, F, C, G, one bar of 16 rows each.
struct Chord {
    const char* root;    // bass, low
    const char* octave;  // bass, an octave up
    const char* tones[3];
};
constexpr Chord kProgression[4] = {
    {"A-1", "A-2", {"A-2", "C-3", "E-3"}},
    {"F-1", "F-2", {"F-2", "A-2", "C-3"}},
    {"C-2", "C-3", {"C-3", "E-3", "G-3"}},
    {"G-1", "G-2", {"G-2", "B-2", "D-3"}},
};
constexpr unsigned kBarRows = 16;

// The bass of one bar: root and octave, with three short notes that die away within their row.
// Each note names its sample, which restores the volume that the fades took.
void BassBar(ModuleBuilder& m, unsigned pattern, unsigned bar, const Chord& chord)
{
    const unsigned r = bar * kBarRows;
    const ScoreCell line[] = {
        {r + 0, chord.root, kBassSample, 0, 0},
        {r + 3, chord.root, kBassSample, kVolumeSlide, 0x0F},
        {r + 6, chord.octave, kBassSample, 0, 0},
        {r + 8, chord.root, kBassSample, 0, 0},
        {r + 10, chord.root, kBassSample, kVolumeSlide, 0x0F},
        {r + 12, chord.octave, kBassSample, 0, 0},
        {r + 14, chord.root, kBassSample, kVolumeSlide, 0x08},
    };
    Write(m, pattern, kBass, line);
}

// Kick on one and three, snare on two and four.
void DrumBar(ModuleBuilder& m, unsigned pattern, unsigned bar)
{
    const unsigned r = bar * kBarRows;
    const ScoreCell line[] = {
        {r + 0, "C-2", kKick, 0, 0},
        {r + 4, "C-2", kSnare, 0, 0},
        {r + 8, "C-2", kKick, 0, 0},
        {r + 12, "C-2", kSnare, 0, 0},
    };
    Write(m, pattern, kDrums, line);
}

// Eighth-note hats, the off-beats softer.
void HatBar(ModuleBuilder& m, unsigned pattern, unsigned bar)
{
    for (unsigned i = 0; i < kBarRows; i += 2) {
        const std::uint8_t volume = (i % 4 == 0) ? 48 : 32;
        m.SetCell(pattern, bar * kBarRows + i, kHats, Cell{Period("A-3"), kHat, kSetVolume, volume});
    }
}

// Hats on the beats, a plucked chord tone on every off-beat.
void PluckBar(ModuleBuilder& m, unsigned pattern, unsigned bar, const Chord& chord)
{
    for (unsigned i = 0; i < kBarRows; i += 2) {
        const unsigned row = bar * kBarRows + i;
        if (i % 4 == 0)
            m.SetCell(pattern, row, kHats, Cell{Period("A-3"), kHat, kSetVolume, 36});
        else
            m.SetCell(pattern, row, kHats, Cell{Period(chord.tones[(i / 4) % 3]), kPluck, kSetVolume, 40});
    }
}

void ComposeIntro(ModuleBuilder& m)
{
    for (unsigned bar = 0; bar < 4; ++bar) {
        DrumBar(m, kIntro, bar);
        HatBar(m, kIntro, bar);
        if (bar >= 2)
            BassBar(m, kIntro, bar, kProgression[bar]);
    }
    // The song's own timing, stated once: 6 ticks a row at tempo 125.
    m.SetCell(kIntro, 0, kDrums, Cell{Period("C-2"), kKick, kSpeedTempo, 6});
    m.SetCell(kIntro, 0, kHats, Cell{Period("A-3"), kHat, kSpeedTempo, 125});
    // A rising lead note leads into the verse.
    const ScoreCell riser[] = {
        {56, "E-2", kLeadSample, kSetVolume, 20},
        {57, "---", 0, kPortaUp, 3},
        {58, "---", 0, kPortaUp, 0},
        {59, "---", 0, kPortaUp, 0},
        {60, "---", 0, kPortaUp, 0},
        {61, "---", 0, kPortaUp, 0},
        {62, "---", 0, kPortaUp, 0},
        {63, "---", 0, kPortaUp, 0},
    };
    Write(m, kIntro, kLead, riser);
}

void ComposeVerse(ModuleBuilder& m)
{
    for (unsigned bar = 0; bar < 4; ++bar) {
        BassBar(m, kVerse, bar, kProgression[bar]);
        DrumBar(m, kVerse, bar);
        HatBar(m, kVerse, bar);
    }
    const ScoreCell melody[] = {
        {0, "A-2", kLeadSample, 0, 0},   {2, "---", 0, kVibrato, 0x34},  {4, "---", 0, kVibrato, 0},
        {6, "C-3", 0, 0, 0},             {8, "E-3", 0, 0, 0},            {10, "---", 0, kVibrato, 0x44},
        {12, "---", 0, kVibrato, 0},     {14, "D-3", 0, 0, 0},
        {16, "C-3", 0, 0, 0},            {18, "---", 0, kVibrato, 0x34}, {20, "---", 0, kVibrato, 0},
        {22, "A-2", 0, 0, 0},            {24, "F-2", 0, 0, 0},           {26, "A-2", 0, kTonePorta, 8},
        {27, "---", 0, kTonePorta, 0},   {28, "---", 0, kTonePorta, 0},  {30, "---", 0, kVibrato, 0x34},
        {32, "G-2", 0, 0, 0},            {34, "C-3", 0, 0, 0},           {36, "E-3", 0, 0, 0},
        {38, "---", 0, kVibrato, 0x34},  {40, "G-3", 0, 0, 0},           {42, "---", 0, kVibrato, 0x44},
        {44, "---", 0, kVibrato, 0},     {46, "E-3", 0, 0, 0},
        {48, "D-3", 0, 0, 0},            {50, "---", 0, kVibrato, 0x34}, {52, "B-2", 0, 0, 0},
        {54, "D-3", 0, 0, 0},            {56, "G-2", 0, 0, 0},           {58, "---", 0, kVibrato, 0x34},
        {59, "---", 0, kVibrato, 0},     {60, "---", 0, kVolumeSlide, 0x02},
        {61, "---", 0, kVolumeSlide, 0x02}, {62, "---", 0, kVolumeSlide, 0x02},
    };
    Write(m, kVerse, kLead, melody);
}

void ComposeVariation(ModuleBuilder& m)
{
    for (unsigned bar = 0; bar < 4; ++bar) {
        BassBar(m, kVariation, bar, kProgression[bar]);
        DrumBar(m, kVariation, bar);
        PluckBar(m, kVariation, bar, kProgression[bar]);
    }
    // Higher and busier: arpeggio shimmer, slides into and out of notes.
    const ScoreCell melody[] = {
        {0, "E-3", kLeadSample, kArpeggio, 0x47}, {1, "---", 0, kArpeggio, 0x47}, {2, "---", 0, kArpeggio, 0x47},
        {3, "---", 0, kArpeggio, 0x47},           {4, "C-3", 0, 0, 0},             {6, "D-3", 0, 0, 0},
        {8, "E-3", 0, 0, 0},                      {10, "G-3", 0, 0, 0},            {12, "A-3", 0, kVibrato, 0x45},
        {13, "---", 0, kVibrato, 0},              {14, "---", 0, kVibrato, 0},     {15, "---", 0, kVibrato, 0},
        {16, "A-3", 0, kVibrato, 0},              {18, "---", 0, kVibrato, 0},     {20, "G-3", 0, 0, 0},
        {22, "F-3", 0, 0, 0},                     {24, "E-3", 0, kPortaDown, 1},   {25, "---", 0, kPortaDown, 0},
        {26, "---", 0, kPortaDown, 0},            {28, "C-3", 0, 0, 0},            {30, "---", 0, kVibrato, 0x34},
        {32, "C-3", 0, kArpeggio, 0x37},          {33, "---", 0, kArpeggio, 0x37}, {34, "---", 0, kArpeggio, 0x37},
        {35, "---", 0, kArpeggio, 0x37},          {36, "E-3", 0, 0, 0},            {38, "G-3", 0, 0, 0},
        {40, "A-3", 0, 0, 0},                     {41, "---", 0, kPortaUp, 1},     {42, "---", 0, kPortaUp, 0},
        {43, "---", 0, kPortaUp, 0},              {44, "G-3", 0, 0, 0},            {46, "E-3", 0, 0, 0},
        {48, "D-3", 0, kVibrato, 0x34},           {49, "---", 0, kVibrato, 0},     {52, "B-2", 0, 0, 0},
        {54, "D-3", 0, 0, 0},                     {56, "D-3", 0, 0, 0},            {58, "G-3", 0, kTonePorta, 6},
        {59, "---", 0, kTonePorta, 0},            {60, "---", 0, kVibrato, 0x56},  {61, "---", 0, kVibrato, 0},
        {62, "---", 0, kVolumeSlide, 0x01},       {63, "---", 0, kVolumeSlide, 0x01},
    };
    Write(m, kVariation, kLead, melody);
}

// Half a pattern, a little faster: a snare roll that gets closer and louder, cut short by a
// pattern break.
void ComposeFill(ModuleBuilder& m)
{
    constexpr unsigned kRows = 32;
    for (unsigned row = 0; row < kRows; row += 4) {
        const ScoreCell bass[] = {
            {row, "A-1", kBassSample, 0, 0},
            {row + 2, "A-2", kBassSample, kVolumeSlide, 0x0F},
        };
        Write(m, kFill, kBass, bass);
    }
    const ScoreCell drums[] = {
        {0, "C-2", kKick, kSpeedTempo, 5}, {4, "C-2", kSnare, 0, 0},  {8, "C-2", kKick, 0, 0},
        {12, "C-2", kSnare, 0, 0},    {16, "C-2", kSnare, kSetVolume, 24}, {18, "C-2", kSnare, kSetVolume, 30},
        {20, "C-2", kSnare, kSetVolume, 36}, {22, "C-2", kSnare, kSetVolume, 42},
    };
    Write(m, kFill, kDrums, drums);
    // The last eight rows skip the attack of the snare (sample offset) for a lighter roll.
    for (unsigned row = 24; row < kRows; ++row) {
        const std::uint8_t offset = (row % 2 == 0) ? 2 : 4;
        m.SetCell(kFill, row, kDrums, Cell{Period("C-2"), kSnare, kSampleOffset, offset});
    }
    const ScoreCell lead[] = {
        {0, "E-3", kLeadSample, 0, 0},    {2, "---", 0, kVibrato, 0x46},   {3, "---", 0, kVibrato, 0},
        {4, "---", 0, kVibrato, 0},       {5, "---", 0, kVibrato, 0},      {6, "---", 0, kVibrato, 0},
        {7, "---", 0, kVibrato, 0},       {16, "A-3", 0, kTonePorta, 4},   {17, "---", 0, kTonePorta, 0},
        {18, "---", 0, kTonePorta, 0},    {19, "---", 0, kTonePorta, 0},   {20, "---", 0, kTonePorta, 0},
        {21, "---", 0, kTonePorta, 0},    {24, "---", 0, kVibrato, 0x68},  {25, "---", 0, kVibrato, 0},
        {26, "---", 0, kVibrato, 0},      {27, "---", 0, kVibrato, 0},     {28, "---", 0, kVibrato, 0},
        {29, "---", 0, kVibrato, 0},      {30, "---", 0, kVibrato, 0},     {31, "---", 0, kVibrato, 0},
    };
    Write(m, kFill, kLead, lead);
    for (unsigned row = 0; row < kRows; row += 2)
        m.SetCell(kFill, row, kHats, Cell{Period("A-3"), kHat, kSetVolume, static_cast<std::uint8_t>(16 + row)});
    m.SetCell(kFill, kRows - 1, kHats, Cell{0, 0, kPatternBreak, 0});
}

// Back to speed 6 on A minor; everything fades and stops, and a break ends the song early.
// The cuts come after the fades: a channel that stops holds its last level, which is then 0.
void ComposeOutro(ModuleBuilder& m)
{
    const ScoreCell bass[] = {
        {0, "A-1", kBassSample, 0, 0},      {16, "---", 0, kVolumeSlide, 0x01}, {20, "---", 0, kVolumeSlide, 0x01},
        {24, "---", 0, kVolumeSlide, 0x02}, {28, "---", 0, kVolumeSlide, 0x02}, {32, "---", 0, kVolumeSlide, 0x04},
        {34, "---", 0, kVolumeSlide, 0x04}, {36, "---", 0, kVolumeSlide, 0x0F}, {38, "---", 0, kExtended, NoteCut(0)},
    };
    Write(m, kOutro, kBass, bass);
    const ScoreCell drums[] = {
        {0, "C-2", kKick, kSpeedTempo, 6}, {4, "C-2", kSnare, 0, 0}, {8, "C-2", kKick, 0, 0},
        {12, "C-2", kSnare, 0, 0},    {16, "C-2", kKick, 0, 0},
    };
    Write(m, kOutro, kDrums, drums);
    HatBar(m, kOutro, 0);
    const ScoreCell lead[] = {
        {0, "E-3", kLeadSample, 0, 0},      {4, "C-3", 0, 0, 0},                {8, "A-2", 0, 0, 0},
        {10, "---", 0, kVibrato, 0x24},     {12, "---", 0, kVibrato, 0},        {14, "---", 0, kVibrato, 0},
        {16, "---", 0, kVibrato, 0x34},     {20, "---", 0, kVibrato, 0},        {24, "---", 0, kVolumeSlide, 0x01},
        {26, "---", 0, kVolumeSlide, 0x01}, {28, "---", 0, kVolumeSlide, 0x02}, {30, "---", 0, kVolumeSlide, 0x02},
        {32, "---", 0, kVolumeSlide, 0x04}, {34, "---", 0, kVolumeSlide, 0x08}, {36, "---", 0, kVolumeSlide, 0x0F},
        {38, "---", 0, kExtended, NoteCut(0)},
    };
    Write(m, kOutro, kLead, lead);
    m.SetCell(kOutro, 40, kHats, Cell{0, 0, kPatternBreak, 0});
}

}  // namespace

ModuleBuilder ComposeDemoSong()
{
    ModuleBuilder m(4);
    m.SetTitle("ZORBU Demo");
    m.AddSample(BassSample());
    m.AddSample(KickSample());
    m.AddSample(SnareSample());
    m.AddSample(HatSample());
    m.AddSample(LeadSample());
    m.AddSample(PluckSample());
    ComposeIntro(m);
    ComposeVerse(m);
    ComposeVariation(m);
    ComposeFill(m);
    ComposeOutro(m);
    m.SetOrders({kIntro, kVerse, kVariation, kVerse, kFill, kOutro});
    return m;
}

}  // namespace demo
