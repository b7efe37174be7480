/*
 * Builds modules in memory with S3mBuilder, passes their bytes to s3mformat::Load and compares the
 * resulting song with what went in. A load gives either a song or a failure text, so the tests
 * assert the song before they read from it. The damage tests start from a finished file instead,
 * then overwrite words or cut the end off and look at the failure text. They find their offsets by
 * following the file's own pointers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "format/s3m/s3m_loader.h"
#include "s3m_builder.h"

namespace {

using modbuild::S3mBuilder;
using modbuild::S3mFx;
using modbuild::S3mNote;
using modbuild::S3mSample;

tracker::LoadOutcome Load(const std::vector<std::uint8_t>& bytes)
{
    return s3mformat::Load(bytes.data(), bytes.size());
}

// Reads a little-endian word: bytes 0x34, 0x12 give 0x1234. The shift binds tighter than the or.
// Nothing checks the range, so at + 1 must lie inside b.
std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// The inverse of Word, low byte first, with the same demand on the range.
void PutWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

TEST(S3mLoader, ReadsTheHeaderChannelsAndOrders)
{
    // Enables channels 0 to 2, which leaves channel 3 to stand for a disabled one below.
    S3mBuilder m(3);
    m.title = "a song";
    m.speed = 4;
    m.tempo = 150;
    m.globalVolume = 48;
    // The top bit means stereo and the lower seven are the mixing volume, so this must load as the
    // stereo flag and 40.
    m.masterVolume = 0x80 | 40;
    m.flags = s3mformat::kFlagAmigaLimits;
    m.trackerVersion = 0x1321;
    m.SetChannel(5, 20); // A5
    m.SetOrders({0, 254, 1, 255, 0});
    m.SetPatternCount(2);
    const tracker::LoadOutcome out = Load(m.Bytes());
    ASSERT_TRUE(out.song) << out.failure;
    const tracker::Song& s = *out.song;
    EXPECT_EQ(s.title, "a song");
    EXPECT_EQ(s.tracker, "Scream Tracker 3.21");
    EXPECT_EQ(s.initialSpeed, 4);
    EXPECT_EQ(s.initialTempo, 150);
    EXPECT_EQ(s.globalVolume, 48);
    EXPECT_EQ(s.mixVolume, 40);
    EXPECT_TRUE(s.Has(tracker::kFlagStereo));
    EXPECT_TRUE(s.Has(tracker::kFlagAmigaLimits));
    EXPECT_FALSE(s.Has(tracker::kFlagFastVolumeSlides));
    // The markers 254 and 255 stay in the list, as does the entry after the end marker; acting on
    // them is left to the player.
    EXPECT_EQ(s.orders, (std::vector<std::uint16_t>{0, 254, 1, 255, 0}));
    ASSERT_EQ(s.channels, 32u);
    EXPECT_TRUE(s.channelSettings[0].enabled);
    // A four-bit panning is spread over 0 to 255 by 17: 3 becomes 51 and 0xC becomes 204.
    EXPECT_EQ(s.channelSettings[0].pan, 0x3 * 17); // L1
    EXPECT_EQ(s.channelSettings[1].pan, 0xC * 17); // R1
    EXPECT_FALSE(s.channelSettings[3].enabled);
    EXPECT_TRUE(s.channelSettings[5].enabled);
    EXPECT_EQ(s.channelSettings[5].raw, 20);
    EXPECT_EQ(s.patterns.size(), 2u);
}

TEST(S3mLoader, NamesTheTrackerFromItsVersionWord)
{
    struct Case {
        std::uint16_t version;
        const char* name;
    };
    // The top digit picks the tracker and the other three are its version: 0x3214 is 3, Impulse
    // Tracker, and 2.14. A top digit without a name reports the whole word.
    for (const Case& c : {Case{0x1320, "Scream Tracker 3.20"}, Case{0x1300, "Scream Tracker 3.00"},
             Case{0x3214, "Impulse Tracker 2.14"}, Case{0x2104, "Imago Orpheus 1.04"},
             Case{0x4050, "Schism Tracker 0.50"}, Case{0x9123, "an unknown tracker (version word 0x9123)"}})
        EXPECT_EQ(s3mformat::TrackerName(c.version), c.name);
}

TEST(S3mLoader, FastVolumeSlidesByFlagOrByScreamTracker300)
{
    // Either condition is enough: the third module has no flag set and still slides fast because
    // of its version.
    for (auto [flags, version, fast] :
        {std::tuple{0, 0x1320, false}, std::tuple{64, 0x1320, true}, std::tuple{0, 0x1300, true}}) {
        S3mBuilder m;
        m.flags = std::uint16_t(flags);
        m.trackerVersion = std::uint16_t(version);
        m.SetOrders({0});
        m.SetPatternCount(1);
        const tracker::LoadOutcome out = Load(m.Bytes());
        ASSERT_TRUE(out.song);
        EXPECT_EQ(out.song->Has(tracker::kFlagFastVolumeSlides), fast) << flags << " " << version;
    }
}

TEST(S3mLoader, MonoFilesCentreEveryChannelAndGivenPanningsCountOnlyWithBit5)
{
    S3mBuilder m(2);
    std::array<std::uint8_t, 32> pans{};
    // Bit 5 says that the low four bits count, so channel 0 gets 7 x 17 = 119. The entry below
    // lacks it, and its 0x0F must not be used.
    pans[0] = 0x20 | 0x7; // given
    pans[1] = 0x0F; // not given: R1 keeps its side
    m.pannings = pans;
    m.SetOrders({0});
    m.SetPatternCount(1);
    const tracker::LoadOutcome stereo = Load(m.Bytes());
    ASSERT_TRUE(stereo.song);
    EXPECT_TRUE(stereo.song->Has(tracker::kFlagDefaultPanning));
    EXPECT_EQ(stereo.song->channelSettings[0].pan, 7 * 17);
    EXPECT_EQ(stereo.song->channelSettings[1].pan, 0xC * 17);
    // Clears the stereo bit and keeps the rest of the module. Channel 0 now goes to the centre,
    // 128, although its panning is given.
    m.masterVolume = 48;
    const tracker::LoadOutcome mono = Load(m.Bytes());
    ASSERT_TRUE(mono.song);
    EXPECT_EQ(mono.song->channelSettings[0].pan, 128);
    EXPECT_EQ(mono.song->channelSettings[1].pan, 128);
}

TEST(S3mLoader, ReadsSamplesOfEitherWidthAndSignAsInt16WithGuardPoints)
{
    // The same points must come back from both encodings, so the loader has to undo the offset of
    // unsigned data.
    for (std::uint16_t format : {s3mformat::kSamplesSigned, s3mformat::kSamplesUnsigned}) {
        S3mBuilder m;
        m.sampleFormat = format;
        S3mSample eight;
        // Multiples of 256, since only the upper byte survives in an 8-bit sample: 32512 is 127 x
        // 256. The 16-bit points below include -1 and 1, which need the lower byte too.
        eight.points = {-32768, -256, 0, 256, 32512};
        eight.c2speed = 22050;
        eight.volume = 40;
        eight.loop = true;
        eight.loopBegin = 1;
        eight.loopEnd = 9; // past the end: cut to the length
        S3mSample sixteen;
        sixteen.sixteenBit = true;
        sixteen.points = {-32768, -1, 0, 1, 32767};
        m.AddSample(eight);
        m.AddSample(sixteen);
        m.SetOrders({0});
        m.SetPatternCount(1);
        const tracker::LoadOutcome out = Load(m.Bytes());
        ASSERT_TRUE(out.song) << out.failure;
        ASSERT_EQ(out.song->samples.size(), 2u);
        const tracker::Sample& a = out.song->samples[0];
        EXPECT_EQ(a.length, 5u);
        EXPECT_EQ(std::vector<std::int16_t>(a.data.begin(), a.data.begin() + 5), eight.points);
        // The guard points lie after the sample's own and are not part of its length.
        EXPECT_EQ(a.data.size(), 5 + tracker::Sample::kGuardPoints);
        EXPECT_EQ(a.data.back(), 32512);
        EXPECT_EQ(a.c5Speed, 22050u);
        EXPECT_EQ(a.volume, 40);
        EXPECT_EQ(a.loop.kind, tracker::LoopKind::kForward);
        EXPECT_EQ(a.loop.start, 1u);
        EXPECT_EQ(a.loop.end, 5u);
        const tracker::Sample& b = out.song->samples[1];
        EXPECT_TRUE(b.sixteenBit);
        EXPECT_EQ(std::vector<std::int16_t>(b.data.begin(), b.data.begin() + 5), sixteen.points);
        EXPECT_FALSE(b.loop.Active());
    }
}

TEST(S3mLoader, ReadsAdlibPatchesAndEmptySlots)
{
    S3mBuilder m;
    // An empty slot keeps its number, so the AdLib patch after it is samples[1] and the cells'
    // instrument numbers stay right.
    m.AddEmptyInstrument();
    m.AddSample(S3mSample::Adlib({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 50));
    m.SetOrders({0});
    m.SetPatternCount(1);
    const tracker::LoadOutcome out = Load(m.Bytes());
    ASSERT_TRUE(out.song) << out.failure;
    EXPECT_TRUE(out.song->samples[0].Empty());
    const tracker::Sample& fm = out.song->samples[1];
    EXPECT_TRUE(fm.adlib);
    // A patch has no sample points but must not pass for an empty slot.
    EXPECT_FALSE(fm.Empty());
    EXPECT_EQ(fm.volume, 50);
    EXPECT_EQ(fm.patch.registers[0], 1);
    EXPECT_EQ(fm.patch.registers[11], 12);
}

TEST(S3mLoader, UnpacksCellsIntoNotesInstrumentsVolumesAndEffects)
{
    S3mBuilder m;
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1, 33, 'H', 0x42));
    m.SetCell(0, 0, 2, S3mNote(7, 11));
    // The last row and last channel, the far corner of a pattern of 64 rows by 32 channels.
    m.SetCell(0, 63, 31, S3mFx('T', 0x80));
    m.SetCell(0, 5, 1, modbuild::S3mCut());
    m.SetOrders({0});
    const tracker::LoadOutcome out = Load(m.Bytes());
    ASSERT_TRUE(out.song) << out.failure;
    const tracker::Pattern& p = out.song->patterns[0];
    // Notes count from 1, as 0 means none: C-4 is 4 x 12 + 0 + 1 = 49. Effects are numbered by
    // letter, so H is 8. The true marks a volume as present, which keeps a volume of 0 apart from
    // an empty column.
    EXPECT_EQ(p.At(0, 0, 32), (tracker::Cell{49, 1, 33, true, 8, 0x42})); // C-4
    EXPECT_EQ(p.At(0, 2, 32), (tracker::Cell{96, 0, 0, false, 0, 0})); // B-7
    EXPECT_EQ(p.At(63, 31, 32), (tracker::Cell{0, 0, 0, false, 20, 0x80}));
    EXPECT_EQ(p.At(5, 1, 32).note, tracker::kNoteCut);
    EXPECT_EQ(p.At(1, 0, 32), tracker::Cell{});
}

// The good file, spoiled one way per case: each is refused with the step that failed.
TEST(S3mLoader, RefusesDamagedFilesWithTheStepThatFailed)
{
    S3mBuilder m;
    // Makes the file carry a panning table, which one of the cases needs to cut into.
    m.pannings = std::array<std::uint8_t, 32>{};
    m.AddSample(S3mSample::Constant(64, 10));
    m.SetCell(0, 0, 0, S3mNote(4, 0, 1));
    m.SetOrders({0, 0});
    const std::vector<std::uint8_t> good = m.Bytes();
    // Shows that the file loads before it is spoiled, so each refusal below comes from the damage
    // alone.
    ASSERT_TRUE(Load(good).song);
    // The header and channel settings take 96 bytes and the two orders 2 more. One word per
    // instrument follows, then one per pattern, so with one instrument the pattern's pointer is at
    // pointers + 2.
    const std::size_t pointers = 96 + 2;
    // Pointers count in units of 16 bytes. The 0xFFF0 used in the cases is therefore byte
    // 1,048,320, far past the end of this file.
    const std::size_t instrument = std::size_t(Word(good, pointers)) * 16;
    const std::size_t pattern = std::size_t(Word(good, pointers + 2)) * 16;

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* failure;
    };
    const Case cases[] = {
        {"not an S3M", [](auto& b) { b[44] = 'X'; }, "the header is not a Scream Tracker 3 module's"},
        {"orders cut",
            [](auto& b) {
                // Claims 200 orders, which would reach to byte 296 in a file cut to 200.
                b[32] = 200;
                b.resize(200);
            },
            "the order list runs past the end of the file"},
        {"pointers cut", [&](auto& b) { b.resize(pointers + 3); },
            "the instrument and pattern pointers run past the end of the file"},
        {"pannings cut", [&](auto& b) { b.resize(pointers + 4 + 10); },
            "the channel pannings run past the end of the file"},
        {"instrument far", [&](auto& b) { PutWord(b, pointers, 0xFFF0); },
            "instrument 1's header runs past the end of the file"},
        {"sample far", [&](auto& b) { PutWord(b, instrument + 14, 0xFFF0); },
            "instrument 1's sample lies past the end of the file"},
        {"pattern far", [&](auto& b) { PutWord(b, pointers + 2, 0xFFF0); }, "pattern 1 lies past the end of the file"},
        {"rows cut",
            [&](auto& b) {
                // Moves the sample to byte 16, inside what remains after the cut. Samples are
                // stored at the end of the file, so the old pointer would be refused before the
                // rows were looked at.
                PutWord(b, instrument + 14, 1);
                b.resize(pattern + 20);
            },
            "pattern 1's rows run past the end of the file"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the damage does not add up.
        std::vector<std::uint8_t> bytes = good;
        c.spoil(bytes);
        const tracker::LoadOutcome out = Load(bytes);
        EXPECT_FALSE(out.song) << c.name;
        EXPECT_EQ(out.failure, c.failure) << c.name;
    }
}

TEST(S3mLoader, KeepsWhatTheFileHoldsOfASampleCutShort)
{
    S3mBuilder m;
    m.AddSample(S3mSample::Constant(100, 10));
    m.SetOrders({0});
    m.SetPatternCount(1);
    std::vector<std::uint8_t> bytes = m.Bytes();
    // The sample's data is the last thing in the file at one byte a point, so losing 30 bytes
    // leaves 70 of the 100 points. A short sample is shortened, not refused, unlike one that
    // starts past the end.
    bytes.resize(bytes.size() - 30);
    const tracker::LoadOutcome out = Load(bytes);
    ASSERT_TRUE(out.song) << out.failure;
    EXPECT_EQ(out.song->samples[0].length, 70u);
}

} // namespace
