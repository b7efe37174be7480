// The loader: signatures and layouts, sample headers, names, the order list, pattern and sample
// data, and the three load states.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "engine_fixture.h"

using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;
using modbuild::Sample;

namespace enginetest {
namespace {

// ---- Signatures ---------------------------------------------------------------------------------

struct SignatureCase {
    const char* signature;
    unsigned layoutChannels;  // channel count the pattern data is written with
    std::uint32_t samples;
    std::uint32_t channels;
};

// A module written with `channels` channels under `signature`, one cell on row 1 of the last.
ModuleBuilder SignedModule(const char* signature, unsigned channels)
{
    ModuleBuilder m(channels);
    m.SetSignature(signature);
    m.SetCell(0, 1, channels - 1, Note(0x123, 5, 0xA, 0x42));
    return m;
}

// A recognised signature: the patterns follow it, that cell as the file holds it.
void ExpectTheSignedCell(const CModuleFile& mod)
{
    ASSERT_EQ(mod.m_nLoadState, 2u);
    ASSERT_NE(mod.m_pPatterns[0], nullptr);
    const std::uint8_t* cell = mod.m_pPatterns[0] + (1 * mod.m_nChannels + mod.m_nChannels - 1) * 4;
    EXPECT_EQ(cell[0], 0x01);
    EXPECT_EQ(cell[1], 0x23);
    EXPECT_EQ(cell[2], 0x5A);
    EXPECT_EQ(cell[3], 0x42);
}

class SignatureTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTest, SelectsKindAndChannelCount)
{
    const SignatureCase& c = GetParam();
    auto mod = Load(SignedModule(c.signature, c.layoutChannels));
    EXPECT_EQ(mod->m_nSamples, c.samples);
    EXPECT_EQ(mod->m_nChannels, c.channels);
    if (c.samples == 31)
        ExpectTheSignedCell(*mod);
}

INSTANTIATE_TEST_SUITE_P(Loader, SignatureTest, testing::Values(
    SignatureCase{"M.K.", 4, 31, 4},
    SignatureCase{"FLT1", 1, 31, 1},
    SignatureCase{"FLT4", 4, 31, 4},
    SignatureCase{"FLT8", 8, 31, 8},
    SignatureCase{"FLT9", 9, 31, 9},
    SignatureCase{"1CHN", 1, 31, 1},
    SignatureCase{"6CHN", 6, 31, 6},
    SignatureCase{"9CHN", 9, 31, 9},
    SignatureCase{"10CH", 10, 31, 10},
    SignatureCase{"13CH", 13, 31, 13},
    SignatureCase{"16CH", 16, 31, 16},
    // Not recognised: the 15-sample kind with 4 channels.
    SignatureCase{"M!K!", 4, 15, 4},
    SignatureCase{"OKTA", 4, 15, 4},
    SignatureCase{"0CHN", 4, 15, 4},
    SignatureCase{"FLT0", 4, 15, 4},
    SignatureCase{"32CH", 4, 15, 4},
    SignatureCase{"17CH", 4, 15, 4},
    SignatureCase{"20CH", 4, 15, 4},
    SignatureCase{"m.k.", 4, 15, 4},
    SignatureCase{"flt4", 4, 15, 4},
    SignatureCase{"4chn", 4, 15, 4},
    SignatureCase{"FLTA", 4, 15, 4},
    SignatureCase{"ACHN", 4, 15, 4},
    SignatureCase{"1ACH", 4, 15, 4}));

// ProTracker playback also reads the 4-channel 31-sample files of ProTracker's time that carry
// a signature of their own; the classic rules keep taking them for the 15-sample kind.
struct ProTrackerSignatureCase {
    const char* signature;
    std::uint32_t classicSamples;
    std::uint32_t proTrackerSamples;
    std::uint32_t proTrackerChannels;
};

class ProTrackerSignatureTest : public testing::TestWithParam<ProTrackerSignatureCase> {};

TEST_P(ProTrackerSignatureTest, SelectsKindAndChannelCountByMode)
{
    const ProTrackerSignatureCase& c = GetParam();
    const ModuleBuilder m = SignedModule(c.signature, 4);
    auto classic = Load(m);
    EXPECT_EQ(classic->m_nSamples, c.classicSamples);
    auto pt = Load(m, {}, kProTrackerMode);
    EXPECT_EQ(pt->m_nSamples, c.proTrackerSamples);
    EXPECT_EQ(pt->m_nChannels, c.proTrackerChannels);
    if (c.proTrackerSamples == 31)
        ExpectTheSignedCell(*pt);
}

INSTANTIATE_TEST_SUITE_P(Loader, ProTrackerSignatureTest, testing::Values(
    ProTrackerSignatureCase{"M.K.", 31, 31, 4},
    ProTrackerSignatureCase{"FLT4", 31, 31, 4},
    ProTrackerSignatureCase{"M!K!", 15, 31, 4},
    ProTrackerSignatureCase{"M&K!", 15, 31, 4},
    ProTrackerSignatureCase{"FEST", 15, 31, 4},
    ProTrackerSignatureCase{"N.T.", 15, 31, 4},
    ProTrackerSignatureCase{"EXO4", 15, 31, 4},
    ProTrackerSignatureCase{"OKTA", 15, 15, 4},
    ProTrackerSignatureCase{"fest", 15, 15, 4}));

TEST(Loader, FifteenSampleLayoutReadsOrdersAtFourSeventyTwoAndPatternsAtSixHundred)
{
    ModuleBuilder m = ModuleBuilder::FifteenSample();
    m.SetTitle("old song");
    int s = m.AddSample(Sample::Ramp("ramp", 32));
    m.SetOrders({1, 0, 1});
    m.SetCell(0, 0, 0, Note(428, 1));
    m.SetCell(1, 63, 3, Note(0x356, 15, 0xC, 0x20));
    std::vector<std::uint8_t> bytes = m.Bytes();
    ASSERT_EQ(bytes.size(), 600u + 2 * 1024 + 32);
    auto mod = LoadBytes(bytes);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->m_nSamples, 15u);
    EXPECT_EQ(mod->m_nChannels, 4u);
    EXPECT_STREQ(mod->m_szNames[0], "old song");
    EXPECT_EQ(mod->m_Order[0], 1);
    EXPECT_EQ(mod->m_Order[1], 0);
    EXPECT_EQ(mod->m_Order[2], 1);
    ASSERT_NE(mod->m_pPatterns[1], nullptr);
    EXPECT_EQ(mod->m_pPatterns[2], nullptr);
    EXPECT_EQ(0, std::memcmp(mod->m_pPatterns[1] + (63 * 4 + 3) * 4, &bytes[600 + 1024 + (63 * 4 + 3) * 4], 4));
    EXPECT_EQ(mod->m_pPatterns[0][1], 428 & 0xFF);
    ASSERT_EQ(mod->m_Samples[s].nLength, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(mod->m_Samples[s].pData[i], i);
    for (int k = 16; k < 32; ++k) {
        EXPECT_EQ(mod->m_Samples[k].nLength, 0);
        EXPECT_EQ(mod->m_Samples[k].nRate, 0) << "slot " << k;
        EXPECT_EQ(mod->m_Samples[k].pData, nullptr);
        EXPECT_EQ(mod->m_szNames[k][0], 0);
    }
}

TEST(Loader, FileShorterThanSignatureIsFifteenSampleKindAndAcceptsPartialPattern)
{
    // 600 header bytes and 400 bytes of pattern 0: the signature read comes up empty.
    ModuleBuilder m = ModuleBuilder::FifteenSample();
    m.SetCell(0, 0, 0, Note(428, 1));
    m.SetCell(0, 40, 0, Note(300, 1));  // byte 640 of the pattern: cut off
    std::vector<std::uint8_t> bytes = m.Bytes();
    bytes.resize(1000);
    auto mod = LoadBytes(bytes);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->m_nSamples, 15u);
    EXPECT_EQ(mod->m_nChannels, 4u);
    EXPECT_EQ(mod->m_pPatterns[0][1], 428 & 0xFF);
    for (int i = 400; i < 1024; ++i)
        ASSERT_EQ(mod->m_pPatterns[0][i], 0) << "byte " << i;
}

TEST(Loader, SignatureCutShortCountsMissingBytesAsZero)
{
    // "M.K." cut after "M.": the missing two bytes are zeros, so the kind is the 15-sample one.
    std::vector<std::uint8_t> bytes = ModuleBuilder(4).SetPatternCount(0).Bytes();
    bytes.resize(1082);
    auto mod = LoadBytes(bytes);
    EXPECT_EQ(mod->m_nSamples, 15u);
    EXPECT_EQ(mod->m_nChannels, 4u);
}

// ---- Load states ----------------------------------------------------------------------------------

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

struct LoadStateCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::uint32_t state;
    LoadStop stop = LoadStop::kNone;  // the step the loader records for the user
    std::uint32_t stopPattern = 0;
};

class LoadStateTest : public testing::TestWithParam<LoadStateCase> {};

TEST_P(LoadStateTest, EndsInState)
{
    const std::vector<std::uint8_t> bytes = GetParam().bytes();
    auto mod = LoadBytes(bytes);
    EXPECT_EQ(mod->m_nLoadState, GetParam().state);
    EXPECT_EQ(mod->m_LoadStop, GetParam().stop);
    EXPECT_EQ(mod->m_nStopPattern, GetParam().stopPattern);
    if (GetParam().stop != LoadStop::kNone) {
        EXPECT_EQ(mod->m_nFileBytes, bytes.size());
    }
}

std::vector<std::uint8_t> TwoPatternSong()
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Ramp("s", 64));
    m.SetOrders({0, 1});
    return m.Bytes();
}

INSTANTIATE_TEST_SUITE_P(Loader, LoadStateTest, testing::Values(
    LoadStateCase{"EmptyFile", [] { return std::vector<std::uint8_t>{}; }, 1, LoadStop::kOrderListCut},
    LoadStateCase{"CutInsideTitle", [] { return Cut(ModuleBuilder(4).Bytes(), 10); }, 1, LoadStop::kOrderListCut},
    LoadStateCase{"CutInsideSampleHeaders", [] { return Cut(ModuleBuilder(4).Bytes(), 500); }, 1,
                  LoadStop::kOrderListCut},
    LoadStateCase{"CutInsideSongLengthPair15", [] { return Cut(ModuleBuilder::FifteenSample().Bytes(), 471); }, 1,
                  LoadStop::kOrderListCut},
    LoadStateCase{"OrderListIncomplete15", [] { return Cut(ModuleBuilder::FifteenSample().Bytes(), 599); }, 1,
                  LoadStop::kOrderListCut},
    LoadStateCase{"OrderListComplete15NoPattern", [] { return Cut(ModuleBuilder::FifteenSample().Bytes(), 600); }, 1,
                  LoadStop::kPatternMissing},
    LoadStateCase{"OnePatternByte15", [] { return Cut(ModuleBuilder::FifteenSample().Bytes(), 601); }, 2},
    LoadStateCase{"SignatureThenNothing", [] { return ModuleBuilder(4).SetPatternCount(0).Bytes(); }, 1,
                  LoadStop::kPatternMissing},
    LoadStateCase{"SignatureThenOnePatternByte", [] { return Cut(ModuleBuilder(4).Bytes(), 1085); }, 2},
    LoadStateCase{"SecondPatternMissing", [] { return Cut(TwoPatternSong(), 1084 + 1024); }, 1,
                  LoadStop::kPatternMissing, 1},
    LoadStateCase{"SecondPatternOneByte", [] { return Cut(TwoPatternSong(), 1084 + 1025); }, 2},
    LoadStateCase{"SampleDataMissing", [] { return Cut(TwoPatternSong(), 1084 + 2048); }, 2},
    LoadStateCase{"AllOrdersEndMarkers",
                  [] { return ModuleBuilder(4).SetOrders(std::vector<std::uint8_t>(128, 64)).SetPatternCount(1).Bytes(); },
                  1, LoadStop::kNoPattern},
    LoadStateCase{"OnlyEntryBelow64IsPastSongLength",
                  [] {
                      std::vector<std::uint8_t> orders(128, 255);
                      orders[127] = 0;
                      return ModuleBuilder(4).SetOrders(orders).SetSongLengthByte(1).Bytes();
                  },
                  2},
    LoadStateCase{"Complete", [] { return TwoPatternSong(); }, 2}),
    [](const testing::TestParamInfo<LoadStateCase>& info) { return std::string(info.param.name); });

TEST(Loader, MissingFileStaysInStateZero)
{
    CModuleFile mod(MissingPath().c_str(), 44100, true, true, false);
    EXPECT_EQ(mod.m_nLoadState, 0u);
    EXPECT_EQ(mod.m_nChannels, 0u);
}

TEST(Loader, FolderIsRefusedInStateZero)
{
    const std::string dir = MissingPath() + "_dir";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    CModuleFile mod(dir.c_str(), 44100, true, true, false);
    EXPECT_EQ(mod.m_nLoadState, 0u);
    ::rmdir(dir.c_str());
}

TEST(Loader, SystemReadErrorLeavesTheConstructorAsFileException)
{
    // A regular file whose reads fail: the unmapped first page of this process.
    try {
        CModuleFile mod("/proc/self/mem", 44100, true, true, false);
        ADD_FAILURE() << "no exception, load state " << mod.m_nLoadState;
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, EIO);
        EXPECT_EQ(e.m_strOperation, "read");
        EXPECT_EQ(e.m_strFileName, "/proc/self/mem");
    }
}

TEST(Loader, KeepsFormatAndSetsSequencerStartValues)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Ramp("s", 64));
    auto mod = Load(m, Format{22050, false, true, true});
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->m_nRate, 22050u);
    EXPECT_FALSE(mod->m_b16Bit);
    EXPECT_TRUE(mod->m_bStereo);
    EXPECT_TRUE(mod->m_bLoop);
    EXPECT_EQ(DescribeRunning(*mod),
              "speed=6 tempo=125 ticksLeft=0 tickFrames=0 pattern=0 order=0 nextOrder=0 row=63");
    const ChannelState zero{};
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(Describe(mod->m_Channels[c]), Describe(zero)) << "channel " << c;
    EXPECT_EQ(mod->m_Samples[0].nLength, 0);
    EXPECT_EQ(mod->m_Samples[0].pData, nullptr);
}

TEST(Loader, KeepsTheHeadersAsDeclaredAndTheSignatureBytes)
{
    ModuleBuilder m(8);
    Sample odd = Sample::Ramp("odd", 200);
    odd.finetune = 0x1D;  // high bits the finetune nibble does not use
    odd.volume = 70;      // above 64
    odd.loopStartWords = 90;
    odd.loopLengthWords = 30;  // past the sample's end
    m.AddSample(odd);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mod->m_Signature), 4), "8CHN");
    const DeclaredSample& d = mod->m_Declared[1];
    EXPECT_EQ(d.nLengthWords, 100u);
    EXPECT_EQ(d.nFinetune, 0x1D);
    EXPECT_EQ(d.nVolume, 70u);
    EXPECT_EQ(d.nLoopStartWords, 90u);
    EXPECT_EQ(d.nLoopLengthWords, 30u);
    EXPECT_EQ(mod->m_Samples[1].nVolume, 256);  // the slot holds the rules' result
    EXPECT_EQ(mod->m_nPatternCount, 1u);
}

// ---- Sample headers -------------------------------------------------------------------------------

struct HeaderCase {
    const char* name;
    std::uint16_t lengthWords;
    std::uint8_t finetune;
    std::uint8_t volume;
    std::uint16_t loopStartWords;
    std::uint16_t loopLengthWords;
    std::int32_t length;
    std::int32_t loopStart;
    std::int32_t loopEnd;
    std::int32_t rate;
    std::int32_t slotVolume;
};

class SampleHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(SampleHeaderTest, NormalisesHeader)
{
    const HeaderCase& c = GetParam();
    ModuleBuilder m(4);
    Sample s = Sample::Ramp("s", std::uint32_t(c.lengthWords) * 2);
    s.lengthWords = c.lengthWords;
    s.finetune = c.finetune;
    s.volume = c.volume;
    s.loopStartWords = c.loopStartWords;
    s.loopLengthWords = c.loopLengthWords;
    m.AddSample(Sample::Constant("first", 8, 1));
    int k = m.AddSample(s);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    const SampleSlot& slot = mod->m_Samples[k];
    EXPECT_EQ(slot.nLength, c.length);
    EXPECT_EQ(slot.nLoopStart, c.loopStart);
    EXPECT_EQ(slot.nLoopEnd, c.loopEnd);
    EXPECT_EQ(slot.nRate, c.rate);
    EXPECT_EQ(slot.nVolume, c.slotVolume);
    if (c.length == 0) {
        EXPECT_EQ(slot.pData, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Loader, SampleHeaderTest, testing::Values(
    HeaderCase{"Plain", 100, 0, 64, 0, 1, 200, 0, 0, 8363, 256},
    HeaderCase{"LoopPastLengthIsHalved", 100, 0, 64, 40, 70, 200, 40, 110, 8363, 256},
    HeaderCase{"LoopOfFourBytesIsNone", 100, 0, 64, 0, 2, 200, 0, 0, 8363, 256},
    HeaderCase{"LoopOfSixBytesKept", 100, 0, 64, 0, 3, 200, 0, 6, 8363, 256},
    HeaderCase{"LoopToTheVeryEndKept", 100, 0, 64, 50, 50, 200, 100, 200, 8363, 256},
    HeaderCase{"LoopOneWordPastEndIsHalved", 100, 0, 64, 50, 51, 200, 50, 101, 8363, 256},
    HeaderCase{"HalvedLoopEndClampedToLength", 20, 0, 64, 10, 60, 40, 10, 40, 8363, 256},
    HeaderCase{"HalvedLoopStartPastLengthIsNone", 10, 0, 64, 30, 10, 20, 0, 0, 8363, 256},
    HeaderCase{"LoopStartBelowFourBytesIsZero", 100, 0, 64, 1, 50, 200, 0, 100, 8363, 256},
    HeaderCase{"LengthWordOneIsEmpty", 1, 0, 64, 0, 1, 0, 0, 0, 8363, 256},
    HeaderCase{"LengthTwoWordsKept", 2, 0, 64, 0, 1, 4, 0, 0, 8363, 256},
    // With no length the loop is halved but never checked against it.
    HeaderCase{"EmptySampleKeepsHalvedLoop", 0, 0, 64, 10, 10, 0, 10, 20, 8363, 256},
    HeaderCase{"Finetune1", 10, 1, 64, 0, 1, 20, 0, 0, 8413, 256},
    HeaderCase{"Finetune7", 10, 7, 64, 0, 1, 20, 0, 0, 8757, 256},
    HeaderCase{"Finetune8", 10, 8, 64, 0, 1, 20, 0, 0, 7895, 256},
    HeaderCase{"Finetune15", 10, 15, 64, 0, 1, 20, 0, 0, 8280, 256},
    HeaderCase{"Finetune16", 10, 16, 64, 0, 1, 20, 0, 0, 7895, 256},
    HeaderCase{"Finetune23", 10, 23, 64, 0, 1, 20, 0, 0, 8280, 256},
    HeaderCase{"Finetune255", 10, 255, 64, 0, 1, 20, 0, 0, 8280, 256},
    HeaderCase{"Volume0", 10, 0, 0, 0, 1, 20, 0, 0, 8363, 0},
    HeaderCase{"Volume33", 10, 0, 33, 0, 1, 20, 0, 0, 8363, 132},
    HeaderCase{"Volume65", 10, 0, 65, 0, 1, 20, 0, 0, 8363, 256},
    HeaderCase{"Volume255", 10, 0, 255, 0, 1, 20, 0, 0, 8363, 256}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(Loader, SampleDataFollowPatternsBackToBackWithLastPointRepeated)
{
    ModuleBuilder m(4);
    Sample one;
    one.name = "one word";
    one.data = {11, 22};  // declared 1 word: empty, but its 2 bytes are in the file
    m.AddSample(one);
    Sample ramp = Sample::Ramp("ramp", 10);
    m.AddSample(ramp);
    m.AddSample(Sample{});  // declared 0 words: nothing in the file
    m.AddSample(Sample::Constant("neg", 6, -7));
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->m_Samples[1].nLength, 0);
    EXPECT_EQ(mod->m_Samples[1].pData, nullptr);
    ASSERT_EQ(mod->m_Samples[2].nLength, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mod->m_Samples[2].pData[i], i);
    EXPECT_EQ(mod->m_Samples[2].pData[10], 9);
    EXPECT_EQ(mod->m_Samples[3].pData, nullptr);
    ASSERT_EQ(mod->m_Samples[4].nLength, 6);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(mod->m_Samples[4].pData[i], -7);
}

TEST(Loader, TruncatedSampleDataAreZeroAndRepeatWhatIsInTheBlock)
{
    ModuleBuilder m(4);
    m.AddSample(Sample::Constant("cut", 100, 5));
    m.AddSample(Sample::Constant("absent", 50, 9));
    std::vector<std::uint8_t> bytes = m.Bytes();
    bytes.resize(1084 + 1024 + 60);
    auto mod = LoadBytes(bytes);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    const SampleSlot& cut = mod->m_Samples[1];
    ASSERT_EQ(cut.nLength, 100);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(cut.pData[i], 5);
    for (int i = 60; i <= 100; ++i)
        EXPECT_EQ(cut.pData[i], 0) << "point " << i;
    const SampleSlot& absent = mod->m_Samples[2];
    ASSERT_EQ(absent.nLength, 50);
    ASSERT_NE(absent.pData, nullptr);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(absent.pData[i], 0);
}

TEST(Loader, SampleCutAfterItsLastPointRepeatsThatPoint)
{
    ModuleBuilder m(4);
    Sample s = Sample::Ramp("r", 20);
    m.AddSample(s);
    m.AddSample(Sample::Constant("gone", 30, 3));
    std::vector<std::uint8_t> bytes = m.Bytes();
    bytes.resize(1084 + 1024 + 20);
    auto mod = LoadBytes(bytes);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    EXPECT_EQ(mod->m_Samples[1].pData[19], 19);
    EXPECT_EQ(mod->m_Samples[1].pData[20], 19);
}

// ---- Names ----------------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    std::string raw;
    std::string sanitised;
};

class NameRuleTest : public testing::TestWithParam<NameCase> {};

void ExpectSlot(const char (&slot)[32], const std::string& expected)
{
    char want[32] = {};
    std::memcpy(want, expected.data(), expected.size());
    EXPECT_EQ(0, std::memcmp(slot, want, 32)) << "got \"" << std::string(slot, strnlen(slot, 32))
                                              << "\" want \"" << expected << "\"";
}

TEST_P(NameRuleTest, SampleName)
{
    ModuleBuilder m(4);
    Sample s = Sample::Constant(GetParam().raw, 8, 1);
    m.AddSample(Sample::Constant("x", 8, 1));
    m.AddSample(s);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    ExpectSlot(mod->m_szNames[2], GetParam().sanitised);
}

TEST_P(NameRuleTest, Title)
{
    ModuleBuilder m(4);
    m.SetTitle(GetParam().raw);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    ExpectSlot(mod->m_szNames[0], GetParam().sanitised);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Loader, NameRuleTest, testing::Values(
    NameCase{"AllSpaces", std::string(20, ' '), ""},
    NameCase{"Empty", "", ""},
    NameCase{"InnerZeroBecomesSpace", "AB\0CD"s, "AB CD"},
    NameCase{"TrailingHighByteDropped", "ABC\xE9"s, "ABC"},
    NameCase{"InnerHighByteBecomesSpace", "A\xE9Z"s, "A Z"},
    NameCase{"LeadingSpacesKept", "   X  ", "   X"},
    NameCase{"LeadingControlBytesBecomeSpaces", "\x01\x1FX"s, "  X"},
    NameCase{"TrailingControlAndSpacesDropped", "X\x01 \x80\xFF"s, "X"},
    NameCase{"ExclamationKept", "!", "!"},
    NameCase{"DeleteKept", "A\x7F"s, "A\x7F"},
    NameCase{"Byte128InsideBecomesSpace", "A\x80Z"s, "A Z"},
    NameCase{"OnlyLowBytes", "\x01\x02\x03"s, ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(Loader, FullLengthNamesNeedNoTerminatorInTheFile)
{
    ModuleBuilder m(4);
    m.SetTitle(std::string(20, 'T'));
    m.AddSample(Sample::Constant(std::string(22, 'Q'), 8, 1));
    auto mod = Load(m);
    ExpectSlot(mod->m_szNames[0], std::string(20, 'T'));
    ExpectSlot(mod->m_szNames[1], std::string(22, 'Q'));
}

TEST(Loader, UnusedNameSlotsAreEmpty)
{
    ModuleBuilder m(4);
    m.SetTitle("t");
    auto mod = Load(m);
    for (int k = 1; k < 32; ++k)
        ExpectSlot(mod->m_szNames[k], "");
}

// ---- Order list and pattern count -----------------------------------------------------------------

struct Range {
    int from;
    int to;  // inclusive
    int value;
};

struct OrderCase {
    const char* name;
    std::uint8_t songLengthByte;
    std::vector<std::pair<int, std::uint8_t>> entries;  // the others are 0
    std::vector<Range> expected;
};

class OrderRuleTest : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderRuleTest, FixesTrailingZeros)
{
    const OrderCase& c = GetParam();
    std::vector<std::uint8_t> orders(128, 0);
    for (auto [index, value] : c.entries)
        orders[index] = value;
    ModuleBuilder m(4);
    m.SetOrders(orders).SetSongLengthByte(c.songLengthByte);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    for (const Range& r : c.expected)
        for (int i = r.from; i <= r.to; ++i)
            EXPECT_EQ(mod->m_Order[i], r.value) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Loader, OrderRuleTest, testing::Values(
    OrderCase{"ZerosAfterLengthBecomeEnd", 10, {{0, 1}, {9, 2}}, {{0, 0, 1}, {1, 8, 0}, {9, 9, 2}, {10, 255, 255}}},
    OrderCase{"ZerosBeforeLengthStay", 3, {{0, 1}}, {{0, 0, 1}, {1, 2, 0}, {3, 255, 255}}},
    OrderCase{"NonZeroPastLengthStopsTheWalk", 10, {{0, 1}, {50, 3}}, {{0, 0, 1}, {10, 49, 0}, {50, 50, 3}, {51, 255, 255}}},
    OrderCase{"LengthZeroCountsAs127", 0, {{0, 1}}, {{0, 0, 1}, {1, 126, 0}, {127, 255, 255}}},
    OrderCase{"Length128CountsAs127", 128, {{0, 1}}, {{1, 126, 0}, {127, 255, 255}}},
    OrderCase{"Length200CountsAs127", 200, {{0, 1}}, {{1, 126, 0}, {127, 255, 255}}},
    OrderCase{"Entry127NonZeroStays", 0, {{0, 1}, {127, 2}}, {{1, 126, 0}, {127, 127, 2}, {128, 255, 255}}},
    OrderCase{"EndMarkerInsideSongStays", 3, {{1, 70}, {2, 1}}, {{0, 0, 0}, {1, 1, 70}, {2, 2, 1}, {3, 255, 255}}},
    OrderCase{"EntryAtLengthIsHandled", 2, {{0, 1}}, {{0, 0, 1}, {1, 1, 0}, {2, 255, 255}}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

struct PatternCountCase {
    const char* name;
    std::uint8_t songLengthByte;
    std::vector<std::pair<int, std::uint8_t>> entries;
    unsigned patterns;
};

class PatternCountTest : public testing::TestWithParam<PatternCountCase> {};

TEST_P(PatternCountTest, FollowsLargestEntryBelow64)
{
    const PatternCountCase& c = GetParam();
    std::vector<std::uint8_t> orders(128, 0);
    for (auto [index, value] : c.entries)
        orders[index] = value;
    ModuleBuilder m(4);
    m.SetOrders(orders).SetSongLengthByte(c.songLengthByte);
    // Mark every pattern so that the blocks can be told apart.
    for (unsigned p = 0; p < c.patterns; ++p)
        m.SetCell(p, 0, 0, Fx(0xC, static_cast<std::uint8_t>(p)));
    ASSERT_EQ(m.PatternCount(), c.patterns);
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    for (unsigned p = 0; p < 64; ++p) {
        if (p < c.patterns) {
            ASSERT_NE(mod->m_pPatterns[p], nullptr) << "pattern " << p;
            EXPECT_EQ(mod->m_pPatterns[p][3], p);
        } else {
            EXPECT_EQ(mod->m_pPatterns[p], nullptr) << "pattern " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loader, PatternCountTest, testing::Values(
    PatternCountCase{"OnlyZeros", 1, {}, 1},
    PatternCountCase{"EntryPastSongLength", 1, {{100, 5}}, 6},
    PatternCountCase{"EndMarkersDoNotCount", 3, {{0, 2}, {1, 64}, {2, 200}}, 3},
    PatternCountCase{"Entry127Counts", 1, {{127, 9}}, 10},
    PatternCountCase{"Pattern63", 1, {{5, 63}}, 64}),
    [](const testing::TestParamInfo<PatternCountCase>& info) { return std::string(info.param.name); });

TEST(Loader, PatternBlocksHoldChannelsTimes256Bytes)
{
    ModuleBuilder m(12);
    m.SetOrders({0, 1});
    m.SetCell(1, 63, 11, Note(0xABC, 0x1F, 0xF, 0xEE));
    auto mod = Load(m);
    ASSERT_EQ(mod->m_nLoadState, 2u);
    const std::uint8_t* cell = mod->m_pPatterns[1] + (63 * 12 + 11) * 4;
    EXPECT_EQ(cell[0], 0x1A);
    EXPECT_EQ(cell[1], 0xBC);
    EXPECT_EQ(cell[2], 0xFF);
    EXPECT_EQ(cell[3], 0xEE);
}

}  // namespace
// A module handed over as bytes (an archive's member, a decrunched file) loads and plays exactly
// as the same bytes read from a file, whole or cut short.
TEST(Loader, BytesInMemoryLoadAndRenderAsTheSameFileDoes)
{
    ModuleBuilder m(4);
    const int s = m.AddSample(Sample::Square("sq", 256, 16));
    m.SetCell(0, 0, 0, Note(428, static_cast<std::uint8_t>(s)));
    m.SetCell(0, 4, 1, Note(320, static_cast<std::uint8_t>(s), 0xC, 0x20));
    m.SetOrders({0, 0});
    const std::vector<std::uint8_t> whole = m.Bytes();
    for (const std::size_t size : {whole.size(), whole.size() - 100, std::size_t(1084 + 512), std::size_t(600)}) {
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        auto fromFile = LoadBytes(bytes, kStereo16);
        CModuleFile fromMemory(bytes, 44100, true, true, false);
        EXPECT_EQ(fromMemory.m_nLoadState, fromFile->m_nLoadState) << size;
        EXPECT_EQ(fromMemory.m_LoadStop, fromFile->m_LoadStop) << size;
        std::vector<std::uint8_t> a(1 << 16), b(1 << 16);
        EXPECT_EQ(fromMemory.Render(a.data(), std::uint32_t(a.size())), fromFile->Render(b.data(), std::uint32_t(b.size())));
        EXPECT_EQ(a, b) << size;
    }
}

}  // namespace enginetest
