/*
 * Builds XM files in memory with XmBuilder and checks what the tracker's loader makes of them. A
 * file's bytes go first to the format probe and then to the load function of the entry it returns,
 * so each load depends on the probe claiming the file. The tests of good files compare the
 * resulting song's header, cells, samples and instruments with what the builder was given. The
 * refusal tests damage one thing at a time, in the builder or in the finished bytes, and compare
 * the failure text exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "format_table.h"
#include "xm_builder.h"

namespace {

using xmbuild::Cell;
using xmbuild::Note;

// Bytes the probe does not claim give a default outcome without reaching a loader. The refusal
// tests expect a loader's message, so their damaged files must still pass the probe.
tracker::LoadOutcome Load(const std::vector<std::uint8_t>& bytes)
{
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    if (entry == nullptr)
        return {};
    return entry->load(bytes.data(), bytes.size());
}

TEST(XmProbe, ClaimsTheSignatureWithItsMarkerOnly)
{
    std::vector<std::uint8_t> bytes = xmbuild::XmBuilder(2).Bytes();
    const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->format, tracker::Format::kXm);
    EXPECT_STREQ(entry->article, "an XM file");
    // The 17-byte signature text and the 20-byte title come first, which puts the marker at offset
    // 37. The text stays intact here, so the marker alone decides.
    bytes[37] = ' ';
    EXPECT_EQ(tracker::FormatOf(bytes.data(), bytes.size()), nullptr);
    // 30 bytes end before offset 37, so the probe has to go by the size it is given.
    EXPECT_EQ(tracker::FormatOf(bytes.data(), 30), nullptr);
}

TEST(XmLoader, ReadsTheHeaderOrdersAndPackedCells)
{
    xmbuild::XmBuilder xm(6);
    xm.SetTitle("song title");
    xm.SetLinear(false);
    xm.SetSpeed(3);
    xm.SetTempo(150);
    xm.SetOrders({1, 0, 1});
    xm.SetRestart(2);
    xm.SetRows(1, 17);
    // Counting from 0, row 16 of 17 and channel 5 of 6 are the pattern's last cell: a miscount
    // while unpacking any cell before it would show here.
    xm.SetCell(1, 16, 5, {Note("B-7"), 2, 0x40, 0x1B, 0x12});
    xm.SetCell(0, 3, 0, {xmbuild::kKeyOff, 0, 0, 0, 0});
    const tracker::LoadOutcome out = Load(xm.Bytes());
    ASSERT_NE(out.song, nullptr) << out.failure;
    const tracker::Song& song = *out.song;
    EXPECT_EQ(song.format, tracker::Format::kXm);
    EXPECT_EQ(song.title, "song title");
    EXPECT_EQ(song.tracker, "modbuild");
    EXPECT_FALSE(song.Has(tracker::kFlagLinearSlides));
    EXPECT_EQ(song.channels, 6u);
    EXPECT_EQ(song.initialSpeed, 3);
    EXPECT_EQ(song.initialTempo, 150);
    EXPECT_EQ(song.orders, (std::vector<std::uint16_t>{1, 0, 1}));
    EXPECT_EQ(song.restart, 2);
    ASSERT_EQ(song.patterns.size(), 2u);
    EXPECT_EQ(song.patterns[1].rows, 17);
    const tracker::Cell& cell = song.patterns[1].At(16, 5, 6);
    // Notes count from 1 at C-0, so B-7 is 7 * 12 + 11 + 1 = 96.
    EXPECT_EQ(cell.note, 96); // B-7
    EXPECT_EQ(cell.instrument, 2);
    EXPECT_EQ(cell.volume, 0x40);
    EXPECT_EQ(cell.effect, 0x1B);
    EXPECT_EQ(cell.param, 0x12);
    EXPECT_EQ(song.patterns[0].At(3, 0, 6).note, tracker::kNoteOff);
    EXPECT_EQ(song.patterns[0].At(4, 0, 6), tracker::Cell{});
}

TEST(XmLoader, AnOrderNamingAPatternTheFileLacksPlaysAnEmptyOneOf64Rows)
{
    xmbuild::XmBuilder xm(2);
    xm.SetRows(0, 8);
    xm.SetOrders({0, 3});
    const tracker::LoadOutcome out = Load(xm.Bytes());
    ASSERT_NE(out.song, nullptr) << out.failure;
    // The pattern list grows to cover the highest order: 3 needs four entries. The empty pattern's
    // 64 rows of 2 channels make the 128 cells below.
    ASSERT_EQ(out.song->patterns.size(), 4u);
    EXPECT_EQ(out.song->patterns[3].rows, 64);
    EXPECT_EQ(out.song->patterns[3].cells.size(), 128u);
}

TEST(XmLoader, NumbersSamplesAcrossInstrumentsAndMapsNotesToThem)
{
    xmbuild::XmBuilder xm(2);
    xm.AddInstrument(xmbuild::Instrument::Of(xmbuild::Sample::OneShot(10)));
    xmbuild::Instrument two;
    two.samples = {xmbuild::Sample::OneShot(4), xmbuild::Sample::OneShot(6)};
    two.noteMap.fill(1);
    two.noteMap[0] = 0;
    two.noteMap[1] = 7; // past its samples: none
    xm.AddInstrument(two);
    const tracker::LoadOutcome out = Load(xm.Bytes());
    ASSERT_NE(out.song, nullptr) << out.failure;
    ASSERT_EQ(out.song->samples.size(), 3u);
    const tracker::Instrument& ins = out.song->instruments[1];
    // The file's note map counts from 0 within its instrument; the song's numbers count from 1
    // across all instruments, with 0 for none. The first instrument owns sample 1, so this one's
    // entries 0 and 1 become 2 and 3, and entry 7 becomes 0.
    EXPECT_EQ(ins.noteSample[0], 2);
    EXPECT_EQ(ins.noteSample[1], 0);
    EXPECT_EQ(ins.noteSample[95], 3);
    EXPECT_EQ(out.song->instruments[0].noteSample[50], 1);
}

TEST(XmLoader, DecodesDeltaSamplesLoopsAndTheSampleHeader)
{
    xmbuild::XmBuilder xm(2);
    xmbuild::Sample eight;
    // XM stores each point as the difference from the one before. From -20 to 127 is 147, too much
    // for a signed byte, so the decoder's sum must wrap at 8 bits.
    eight.points = {10, -20, 127, -128};
    eight.loopType = 2;
    eight.loopStart = 1;
    eight.loopLength = 2;
    eight.volume = 80; // past 64
    eight.finetune = -100;
    eight.pan = 200;
    eight.relativeNote = -12;
    xmbuild::Sample sixteen;
    sixteen.sixteenBit = true;
    // The step from 1000 to -32768 likewise overflows 16 bits and has to wrap.
    sixteen.points = {1000, -32768, 32767};
    sixteen.loopType = 1;
    sixteen.loopStart = 1;
    sixteen.loopLength = 10; // past the end: up to it
    xmbuild::Instrument ins;
    ins.samples = {eight, sixteen};
    xm.AddInstrument(ins);
    const tracker::LoadOutcome out = Load(xm.Bytes());
    ASSERT_NE(out.song, nullptr) << out.failure;
    const tracker::Sample& a = out.song->samples[0];
    EXPECT_EQ(a.length, 4u);
    EXPECT_EQ(std::vector<std::int16_t>(a.data.begin(), a.data.begin() + 4),
        (std::vector<std::int16_t>{10 * 256, -20 * 256, 127 * 256, -128 * 256}));
    // Guard points follow the real ones and are not counted in the length; the last of them
    // repeats the final point.
    EXPECT_EQ(a.data.size(), 4u + tracker::Sample::kGuardPoints);
    EXPECT_EQ(a.data.back(), -128 * 256);
    EXPECT_EQ(a.loop.kind, tracker::LoopKind::kPingPong);
    EXPECT_EQ(a.loop.start, 1u);
    // The end is exclusive: start 1 plus length 2 gives 3.
    EXPECT_EQ(a.loop.end, 3u);
    EXPECT_EQ(a.volume, 64);
    EXPECT_EQ(a.finetune, -100);
    EXPECT_EQ(a.pan, 200);
    EXPECT_EQ(a.relativeNote, -12);
    const tracker::Sample& b = out.song->samples[1];
    EXPECT_TRUE(b.sixteenBit);
    // Length counts points, not bytes: these three take six bytes in the file.
    EXPECT_EQ(b.length, 3u);
    EXPECT_EQ(b.data[1], -32768);
    EXPECT_EQ(b.data[2], 32767);
    EXPECT_EQ(b.loop.kind, tracker::LoopKind::kForward);
    EXPECT_EQ(b.loop.end, 3u);
}

TEST(XmLoader, ReadsEnvelopesVibratoAndFadeout)
{
    xmbuild::XmBuilder xm(2);
    xmbuild::Instrument ins = xmbuild::Instrument::Of(xmbuild::Sample::OneShot(4));
    // The flags are enabled, sustain and loop; the numbers after them are indexes of points, not
    // ticks. The two envelopes set different flags, so a mix-up between sustain and loop shows.
    ins.volume = {{{0, 64}, {10, 32}, {20, 80}}, true, true, false, 1, 0, 0};
    ins.pan = {{{0, 0}, {5, 64}}, true, false, true, 0, 0, 1};
    ins.vibratoType = 2;
    ins.vibratoSweep = 3;
    ins.vibratoDepth = 4;
    ins.vibratoRate = 5;
    // Wider than one byte, so losing the high byte would show.
    ins.fadeout = 0x123;
    xm.AddInstrument(ins);
    const tracker::LoadOutcome out = Load(xm.Bytes());
    ASSERT_NE(out.song, nullptr) << out.failure;
    const tracker::Instrument& i = out.song->instruments[0];
    ASSERT_EQ(i.volumeEnvelope.points.size(), 3u);
    EXPECT_EQ(i.volumeEnvelope.points[1].tick, 10);
    EXPECT_EQ(i.volumeEnvelope.points[1].value, 32);
    EXPECT_EQ(i.volumeEnvelope.points[2].value, 64); // 80 drawn at the top
    EXPECT_TRUE(i.volumeEnvelope.enabled);
    EXPECT_TRUE(i.volumeEnvelope.sustain);
    EXPECT_EQ(i.volumeEnvelope.sustainStart, 1);
    ASSERT_EQ(i.panEnvelope.points.size(), 2u);
    // Panning is stored as 0 to 64 and kept as an offset from the centre, 32: 0 becomes -32 and 64
    // becomes 32.
    EXPECT_EQ(i.panEnvelope.points[0].value, -32);
    EXPECT_EQ(i.panEnvelope.points[1].value, 32);
    EXPECT_TRUE(i.panEnvelope.loop);
    EXPECT_EQ(i.panEnvelope.loopEnd, 1);
    EXPECT_EQ(i.vibratoType, 2);
    EXPECT_EQ(i.vibratoSweep, 3);
    EXPECT_EQ(i.vibratoDepth, 4);
    EXPECT_EQ(i.vibratoRate, 5);
    EXPECT_EQ(i.fadeout, 0x123);
}

TEST(XmLoader, ReadsVersion102WithInstrumentsBeforePatterns)
{
    xmbuild::XmBuilder xm(2);
    xm.SetVersion(0x0102);
    xm.SetRows(0, 5);
    xm.SetCell(0, 4, 1, {Note("C-4"), 1, 0, 0, 0});
    xmbuild::Sample s;
    s.points = {1, 2, 3};
    xm.AddInstrument(xmbuild::Instrument::Of(s));
    const tracker::LoadOutcome out = Load(xm.Bytes());
    ASSERT_NE(out.song, nullptr) << out.failure;
    EXPECT_EQ(out.song->patterns[0].rows, 5);
    EXPECT_EQ(out.song->patterns[0].At(4, 1, 2).note, Note("C-4"));
    // The last point is the sum of all the differences, so it is right only if the sample data was
    // found at the right place.
    EXPECT_EQ(out.song->samples[0].data[2], 3 * 256);
}

// A damaged file is refused with the step that failed.
struct Refusal {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Either changes the builder and leaves the bytes empty, or fills the bytes with a finished,
    // damaged file.
    void (*damage)(xmbuild::XmBuilder&, std::vector<std::uint8_t>&);
    const char* failure;
};

class XmRefusal : public testing::TestWithParam<Refusal> { };

TEST_P(XmRefusal, NamesTheStepThatFailed)
{
    xmbuild::XmBuilder xm(4);
    xm.SetCell(0, 0, 0, {Note("C-4"), 1, 0, 0, 0});
    xm.AddInstrument(xmbuild::Instrument::Of(xmbuild::Sample::OneShot(100)));
    std::vector<std::uint8_t> bytes;
    GetParam().damage(xm, bytes);
    // Built only after the damage, so that changes to the builder reach the file.
    if (bytes.empty())
        bytes = xm.Bytes();
    const tracker::LoadOutcome out = Load(bytes);
    EXPECT_EQ(out.song, nullptr);
    EXPECT_EQ(out.failure, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(Damage, XmRefusal,
    testing::Values(Refusal{"SamplesCutShort",
                        [](xmbuild::XmBuilder& xm, std::vector<std::uint8_t>& bytes) {
                            bytes = xm.Bytes();
                            // Sample data comes last in the file, so one missing byte cuts only
                            // that.
                            bytes.resize(bytes.size() - 1);
                        },
                        "instrument 1's samples run past the end of the file"},
        Refusal{"PatternCutShort",
            [](xmbuild::XmBuilder& xm, std::vector<std::uint8_t>& bytes) {
                bytes = xm.Bytes();
                // The headers take 60 + 276 = 336 bytes and the pattern's own header 9, leaving 2
                // bytes of cells where 64 rows of 4 channels need at least 256.
                bytes.resize(336 + 9 + 2);
            },
            "pattern 0 runs past the end of the file"},
        Refusal{"TooManyChannels",
            [](xmbuild::XmBuilder& xm, std::vector<std::uint8_t>& bytes) {
                bytes = xm.Bytes();
                // The low byte of the channel count; the high byte stays 0, so the loader reads
                // 33.
                bytes[68] = 33;
            },
            "the header names 33 channels, not 1 to 32"},
        Refusal{"UnknownVersion", [](xmbuild::XmBuilder& xm, std::vector<std::uint8_t>&) { xm.SetVersion(0x0105); },
            "format version 1.05 is not one FastTracker 2 wrote (1.02 to 1.04)"},
        Refusal{"TooManySamples",
            [](xmbuild::XmBuilder& xm, std::vector<std::uint8_t>&) {
                xmbuild::Instrument big;
                // One more than the limit. The test has already added an instrument, hence number
                // 2 in the message.
                big.samples.assign(17, xmbuild::Sample::OneShot(1));
                xm.AddInstrument(big);
            },
            "instrument 2 has 17 samples, more than 16"},
        Refusal{"HeaderCutShort",
            [](xmbuild::XmBuilder& xm, std::vector<std::uint8_t>& bytes) {
                bytes = xm.Bytes();
                // Keeps the marker at offset 37, so the probe still claims the file, but ends
                // right after the channel count.
                bytes.resize(70);
            },
            "the header ends early"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

}  // namespace
