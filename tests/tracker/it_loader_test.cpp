#include "format/it/it_loader.h"

#include <gtest/gtest.h>

#include "it_builder.h"

namespace {

using itbuild::Fx;

tracker::LoadOutcome LoadModule(const itbuild::Module& m)
{
    const std::vector<std::uint8_t> bytes = m.Bytes();
    return itformat::Load(bytes.data(), bytes.size());
}

TEST(ItLoader, ProbesTheSignatureOnly)
{
    const std::uint8_t it[] = {'I', 'M', 'P', 'M', 0};
    const std::uint8_t other[] = {'I', 'M', 'P', 'S', 0};
    EXPECT_TRUE(itformat::Probe(it, sizeof it));
    EXPECT_FALSE(itformat::Probe(other, sizeof other));
    EXPECT_FALSE(itformat::Probe(it, 3));
}

TEST(ItLoader, ReadsTheHeaderChannelsOrdersAndMessage)
{
    itbuild::Module m;
    m.title = "Song";
    m.flags |= itformat::kFlagOldEffects | itformat::kFlagCompatibleGxx;
    m.globalVolume = 100;
    m.mixVolume = 80;
    m.speed = 4;
    m.tempo = 140;
    m.separation = 64;
    m.channelPan[0] = 0;
    m.channelPan[1] = itformat::kPanSurround;
    m.channelPan[2] = 64 | itformat::kChannelDisabled;
    m.channelVolume[1] = 20;
    m.message = "first line\nsecond";
    m.AddSample(itbuild::Sample::Looped());
    m.SetCell(0, 0, 2, {.note = 60, .instrument = 1});
    m.orders = {0, 254, 0};
    const tracker::LoadOutcome out = LoadModule(m);
    ASSERT_TRUE(out.song) << out.failure;
    const tracker::Song& s = *out.song;
    EXPECT_EQ(s.format, tracker::Format::kIt);
    EXPECT_EQ(s.title, "Song");
    EXPECT_EQ(s.tracker, "Impulse Tracker 2.14");
    EXPECT_TRUE(s.Has(tracker::kFlagStereo) && s.Has(tracker::kFlagLinearSlides) && s.Has(tracker::kFlagOldEffects) &&
                s.Has(tracker::kFlagCompatibleGxx));
    EXPECT_FALSE(s.Has(tracker::kFlagInstruments));
    EXPECT_EQ(s.globalVolume, 100);
    EXPECT_EQ(s.mixVolume, 80);
    EXPECT_EQ(s.initialSpeed, 4);
    EXPECT_EQ(s.initialTempo, 140);
    EXPECT_EQ(s.panSeparation, 64);
    EXPECT_EQ(s.channels, 3u);  // the highest channel a pattern writes to
    ASSERT_EQ(s.channelSettings.size(), 3u);
    EXPECT_EQ(s.channelSettings[0].pan, 0);
    EXPECT_TRUE(s.channelSettings[1].surround);
    EXPECT_EQ(s.channelSettings[1].volume, 20);
    EXPECT_FALSE(s.channelSettings[2].enabled);
    EXPECT_EQ(s.channelSettings[2].pan, 255);
    EXPECT_EQ(s.orders, (std::vector<std::uint16_t>{0, 254, 0, 255}));
    EXPECT_EQ(s.message, "first line\nsecond");
}

TEST(ItLoader, ReadsSamplesPlainAndCompressed)
{
    itbuild::Module m;
    itbuild::Sample eight = itbuild::Sample::Square(100, 10, 90);
    eight.loop = true;
    eight.pingPong = true;
    eight.loopStart = 10;
    eight.loopEnd = 200;  // past the end: held to it
    eight.sustain = true;
    eight.sustainStart = 4;
    eight.sustainEnd = 8;
    eight.c5Speed = 22050;
    eight.volume = 40;
    eight.globalVolume = 30;
    eight.pan = 16;
    eight.vibratoSpeed = 5;
    eight.vibratoDepth = 6;
    eight.vibratoRate = 7;
    eight.vibratoType = 2;
    m.AddSample(eight);
    itbuild::Sample sixteen = itbuild::Sample::Square(300, 30, 30000);
    sixteen.sixteenBit = true;
    m.AddSample(sixteen);
    itbuild::Sample packed = itbuild::Sample::Square(500, 50, 100);
    packed.compressed = true;
    m.AddSample(packed);
    itbuild::Sample packed215 = sixteen;
    packed215.compressed = packed215.doubleDelta = true;
    m.AddSample(packed215);
    m.AddSample(itbuild::Sample{});  // no points
    m.orders = {0};
    m.PatternAt(0);
    const tracker::LoadOutcome out = LoadModule(m);
    ASSERT_TRUE(out.song) << out.failure;
    const auto& s = out.song->samples;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].length, 100u);
    EXPECT_EQ(s[0].data[0], 90 * 256);
    EXPECT_EQ(s[0].data[5], -90 * 256);
    EXPECT_EQ(s[0].data.size(), 100u + tracker::Sample::kGuardPoints);
    EXPECT_EQ(s[0].data.back(), s[0].data[99]);
    EXPECT_EQ(s[0].loop.kind, tracker::LoopKind::kPingPong);
    EXPECT_EQ(s[0].loop.start, 10u);
    EXPECT_EQ(s[0].loop.end, 100u);
    EXPECT_EQ(s[0].sustain.kind, tracker::LoopKind::kForward);
    EXPECT_EQ(s[0].sustain.end, 8u);
    EXPECT_EQ(s[0].c5Speed, 22050u);
    EXPECT_EQ(s[0].volume, 40);
    EXPECT_EQ(s[0].globalVolume, 30);
    EXPECT_TRUE(s[0].hasPan);
    EXPECT_EQ(s[0].pan, 64);
    EXPECT_EQ(s[0].vibratoRate, 5);
    EXPECT_EQ(s[0].vibratoDepth, 6);
    EXPECT_EQ(s[0].vibratoSweep, 7);
    EXPECT_EQ(s[0].vibratoType, 2);
    EXPECT_TRUE(s[1].sixteenBit);
    EXPECT_EQ(s[1].data[0], 30000);
    EXPECT_EQ(s[1].data[20], -30000);
    EXPECT_EQ(s[2].data[0], 100 * 256);
    EXPECT_EQ(s[2].data[499], -100 * 256);
    EXPECT_EQ(s[3].data[14], 30000);
    EXPECT_EQ(s[3].data[299], -30000);
    EXPECT_TRUE(s[4].Empty());
}

TEST(ItLoader, ReadsInstrumentsOfTheNewLayout)
{
    itbuild::Module m;
    m.AddSample(itbuild::Sample::Looped());
    itbuild::Instrument ins = itbuild::Instrument::Of(1);
    ins.nna = 2;
    ins.dct = 3;
    ins.dca = 1;
    ins.fadeout = 256;
    ins.pitchPanSeparation = -8;
    ins.pitchPanCenter = 48;
    ins.globalVolume = 100;
    ins.pan = 10;
    ins.randomVolume = 25;
    ins.randomPan = 5;
    ins.cutoff = 90;
    ins.resonance = 40;
    ins.noteMap[60] = 72;
    ins.volume = {.on = true, .loop = true, .sustain = true, .loopStart = 1, .loopEnd = 2, .sustainStart = 0,
                  .sustainEnd = 1, .nodes = {{0, 64}, {10, 32}, {20, 0}}};
    ins.pitch = {.on = true, .filter = true, .nodes = {{0, -32}, {5, 32}}};
    m.AddInstrument(ins);
    m.orders = {0};
    m.PatternAt(0);
    const tracker::LoadOutcome out = LoadModule(m);
    ASSERT_TRUE(out.song) << out.failure;
    ASSERT_EQ(out.song->instruments.size(), 1u);
    const tracker::Instrument& i = out.song->instruments[0];
    EXPECT_TRUE(out.song->Has(tracker::kFlagInstruments));
    EXPECT_EQ(i.newNoteAction, tracker::NewNoteAction::kNoteOff);
    EXPECT_EQ(i.duplicateCheck, tracker::DuplicateCheck::kInstrument);
    EXPECT_EQ(i.duplicateAction, tracker::DuplicateAction::kNoteOff);
    EXPECT_EQ(i.fadeout, 256);
    EXPECT_EQ(i.pitchPanSeparation, -8);
    EXPECT_EQ(i.pitchPanCenter, 48);
    EXPECT_EQ(i.globalVolume, 100);
    EXPECT_TRUE(i.hasPan);
    EXPECT_EQ(i.pan, 10);
    EXPECT_EQ(i.randomVolume, 25);
    EXPECT_EQ(i.randomPan, 5);
    EXPECT_TRUE(i.hasCutoff && i.hasResonance);
    EXPECT_EQ(i.cutoff, 90);
    EXPECT_EQ(i.resonance, 40);
    EXPECT_EQ(i.noteSample[60], 1);
    EXPECT_EQ(i.noteMap[60], 73);  // tracker numbering: C-6
    const tracker::Envelope& v = i.volumeEnvelope;
    EXPECT_TRUE(v.enabled && v.loop && v.sustain);
    ASSERT_EQ(v.points.size(), 3u);
    EXPECT_EQ(v.points[1].tick, 10);
    EXPECT_EQ(v.points[1].value, 32);
    EXPECT_TRUE(i.pitchEnvelope.filter);
    EXPECT_EQ(i.pitchEnvelope.points[0].value, -32);
    EXPECT_FALSE(i.panEnvelope.enabled);
}

TEST(ItLoader, ReadsAnInstrumentOfTheOldLayout)
{
    itbuild::Module m;
    m.AddSample(itbuild::Sample::Looped());
    m.AddInstrument(itbuild::Instrument::Of(1));
    m.cmwt = 0x0100;
    m.orders = {0};
    m.PatternAt(0);
    std::vector<std::uint8_t> bytes = m.Bytes();
    // Rewrite the instrument in the old layout, which is a little longer: put it at the end.
    const std::size_t pointer = itformat::kHeaderSize + 2;
    const std::uint32_t at = std::uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[pointer + std::size_t(i)] = std::uint8_t(at >> (8 * i));
    std::vector<std::uint8_t> old(itformat::kOldInstrumentSize, 0);
    std::memcpy(old.data(), "IMPI", 4);
    old[0x11] = itformat::kEnvelopeOn | itformat::kEnvelopeSustain;
    old[0x14] = 1;  // sustain from node 1
    old[0x15] = 1;
    old[0x18] = 20;  // fadeout, in halves of the new layout's
    old[0x1A] = 3;   // fade
    old[0x1B] = 1;   // duplicate notes checked
    for (int n = 0; n < 120; ++n) {
        old[itformat::kKeyboardOffset + 2 * std::size_t(n)] = std::uint8_t(n);
        old[itformat::kKeyboardOffset + 2 * std::size_t(n) + 1] = 1;
    }
    const std::uint8_t nodes[] = {0, 64, 4, 32, 8, 0, 0xFF, 0xFF};
    std::memcpy(old.data() + itformat::kOldEnvelopeNodesOffset, nodes, sizeof nodes);
    bytes.insert(bytes.end(), old.begin(), old.end());
    const tracker::LoadOutcome out = itformat::Load(bytes.data(), bytes.size());
    ASSERT_TRUE(out.song) << out.failure;
    const tracker::Instrument& i = out.song->instruments[0];
    EXPECT_EQ(i.fadeout, 40);
    EXPECT_EQ(i.newNoteAction, tracker::NewNoteAction::kFade);
    EXPECT_EQ(i.duplicateCheck, tracker::DuplicateCheck::kNote);
    ASSERT_EQ(i.volumeEnvelope.points.size(), 3u);
    EXPECT_EQ(i.volumeEnvelope.points[1].tick, 4);
    EXPECT_EQ(i.volumeEnvelope.points[1].value, 32);
    EXPECT_TRUE(i.volumeEnvelope.enabled && i.volumeEnvelope.sustain && !i.volumeEnvelope.loop);
    EXPECT_EQ(i.noteSample[10], 1);
}

TEST(ItLoader, UnpacksCellsWithTheLastValuesAndTheNoteCodes)
{
    itbuild::Module m;
    m.AddSample(itbuild::Sample::Looped());
    m.orders = {0};
    m.SetRows(0, 4);
    std::vector<std::uint8_t> bytes = m.Bytes();
    // Replace the pattern's packed rows: channel 2 note C-5 instrument 1 volume 32 effect A06,
    // channel 3 a note; then channel 2 again by its "last" bits only; then note off and cut by
    // masks of their own, and on channel 3 a fade by the mask it had before.
    const std::vector<std::uint8_t> rows = {
        0x82, 0x0F, 60, 1, 32, Fx('A'), 6, 0x83, 0x01, 100, 0,  // row 0
        0x82, 0xF0, 0,                                          // row 1
        0x81, 0x01, 255, 0x82, 0x01, 254, 0x03, 200, 0,         // row 2
        0,                                                      // row 3
    };
    const std::size_t patternPointer = itformat::kHeaderSize + 2 + 4;
    std::uint32_t at = 0;
    for (int i = 0; i < 4; ++i)
        at |= std::uint32_t(bytes[patternPointer + std::size_t(i)]) << (8 * i);
    bytes.resize(at);
    const std::uint8_t header[8] = {std::uint8_t(rows.size()), 0, 4, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), header, header + 8);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    // The sample's points went with the cut: put them after the new rows.
    const std::size_t samplePointer = itformat::kHeaderSize + 2;
    std::uint32_t sampleAt = 0;
    for (int i = 0; i < 4; ++i)
        sampleAt |= std::uint32_t(bytes[samplePointer + std::size_t(i)]) << (8 * i);
    const std::uint32_t data = std::uint32_t(bytes.size());
    bytes.insert(bytes.end(), 64, 0);
    for (int i = 0; i < 4; ++i)
        bytes[sampleAt + 0x48 + std::size_t(i)] = std::uint8_t(data >> (8 * i));
    const tracker::LoadOutcome out = itformat::Load(bytes.data(), bytes.size());
    ASSERT_TRUE(out.song) << out.failure;
    const tracker::Song& s = *out.song;
    ASSERT_EQ(s.channels, 3u);
    const tracker::Cell full{61, 1, 32, true, Fx('A'), 6};
    EXPECT_EQ(s.patterns[0].At(0, 1, 3), full);
    EXPECT_EQ(s.patterns[0].At(1, 1, 3), full);
    EXPECT_EQ(s.patterns[0].At(2, 0, 3).note, tracker::kNoteOff);
    EXPECT_EQ(s.patterns[0].At(2, 1, 3).note, tracker::kNoteCut);
    EXPECT_EQ(s.patterns[0].At(0, 2, 3).note, 101);
    EXPECT_EQ(s.patterns[0].At(2, 2, 3).note, tracker::kNoteFade);
    EXPECT_EQ(s.patterns[0].At(3, 1, 3), tracker::Cell{});
}

// Damaged files, each cut or bent at one step, and the words that say which.
struct Damage {
    const char* name;
    void (*bend)(std::vector<std::uint8_t>&);
    const char* failure;
};

std::uint32_t At32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The test module: two orders and their end, one instrument, one compressed sample, one pattern.
constexpr std::size_t kInstrumentPointer = itformat::kHeaderSize + 3;
constexpr std::size_t kSamplePointer = kInstrumentPointer + 4;
constexpr std::size_t kPatternPointer = kSamplePointer + 4;

class ItLoaderDamage : public testing::TestWithParam<Damage> {};

TEST_P(ItLoaderDamage, RefusesWithTheStepThatFailed)
{
    itbuild::Module m;
    itbuild::Sample s = itbuild::Sample::Square(2000, 50);
    s.compressed = true;
    m.AddSample(s);
    m.AddInstrument(itbuild::Instrument::Of(1));
    m.SetCell(0, 0, 0, {.note = 60, .instrument = 1});
    m.orders = {0, 0};
    std::vector<std::uint8_t> bytes = m.Bytes();
    ASSERT_TRUE(itformat::Load(bytes.data(), bytes.size()).song);
    GetParam().bend(bytes);
    const tracker::LoadOutcome out = itformat::Load(bytes.data(), bytes.size());
    EXPECT_FALSE(out.song);
    EXPECT_EQ(out.failure, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ItLoaderDamage,
    testing::Values(
        Damage{"HeaderCut", [](auto& b) { b.resize(100); }, "its header is cut short"},
        Damage{"PointersCut", [](auto& b) { b.resize(kPatternPointer + 2); },
               "its order list and part pointers run past the end of the file"},
        Damage{"InstrumentPastTheEnd", [](auto& b) { b[kInstrumentPointer + 3] = 0x7F; },
               "instrument 1: it runs past the end of the file"},
        Damage{"InstrumentSignature", [](auto& b) { b[At32(b, kInstrumentPointer)] = 'X'; },
               "instrument 1: it does not start with IMPI"},
        Damage{"SampleSignature", [](auto& b) { b[At32(b, kSamplePointer)] = 'X'; },
               "sample 1: its header does not start with IMPS"},
        Damage{"SampleLength", [](auto& b) { b[At32(b, kSamplePointer) + 0x33] = 0x7F; },
               "sample 1: it claims 2130708432 points"},
        Damage{"CompressedBlockCut", [](auto& b) { b.resize(b.size() - 1); },
               "sample 1: its compressed block 1 runs past the end of the file"},
        Damage{"PatternRows", [](auto& b) { b[At32(b, kPatternPointer) + 2] = 201; },
               "pattern 0: it has 201 rows (1 to 200 can be)"},
        Damage{"PatternPacked", [](auto& b) { b[At32(b, kPatternPointer)] = 1; },
               "pattern 0: its rows run past its packed length"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
