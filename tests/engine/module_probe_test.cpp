// Telling modules from other files by their first bytes: every kind of module the loader plays,
// and the files a folder of music also holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "module_builder.h"
#include "module_probe.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

modbuild::ModuleBuilder Tune(modbuild::ModuleBuilder m)
{
    const int s = m.AddSample(modbuild::Sample::Square("lead", 64, 16));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders({0, 0});
    return m;
}

bool Probe(const Bytes& file)
{
    return LooksLikeModule(file.data(), std::min(file.size(), kModuleProbeBytes), file.size());
}

Bytes Text(std::size_t size)
{
    const std::string line = "Ten thousand tunes, and a README that tells where they came from.\n";
    Bytes text;
    while (text.size() < size)
        text.insert(text.end(), line.begin(), line.end());
    text.resize(size);
    return text;
}

struct ProbeCase {
    const char* what;
    std::function<Bytes()> make;
    bool module;
};

class ModuleProbeTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(ModuleProbeTest, TellsAModuleByItsContent)
{
    EXPECT_EQ(Probe(GetParam().make()), GetParam().module);
}

const ProbeCase kCases[] = {
    {"MK", [] { return Tune(modbuild::ModuleBuilder(4)).Bytes(); }, true},
    {"SixChannels", [] { return Tune(modbuild::ModuleBuilder(6)).Bytes(); }, true},
    {"SixteenChannels", [] { return Tune(modbuild::ModuleBuilder(16)).Bytes(); }, true},
    {"Flt8", [] { return Tune(modbuild::ModuleBuilder(8).SetSignature("FLT8")).Bytes(); }, true},
    {"FifteenSamples", [] { return Tune(modbuild::ModuleBuilder::FifteenSample()).Bytes(); }, true},
    {"CutShortInsideItsPatterns",
     [] {
         Bytes b = Tune(modbuild::ModuleBuilder(4)).Bytes();
         b.resize(1084 + 100);
         return b;
     },
     true},
    {"HeaderAloneWithoutPatterns",
     [] {
         Bytes b = Tune(modbuild::ModuleBuilder(4)).Bytes();
         b.resize(1084);
         return b;
     },
     false},
    {"FifteenSampleSongLengthZero",
     [] { return Tune(modbuild::ModuleBuilder::FifteenSample()).SetSongLengthByte(0).Bytes(); }, false},
    {"FifteenSampleOrderBeyondThePatterns",
     [] { return Tune(modbuild::ModuleBuilder::FifteenSample()).SetOrders({0, 70}).Bytes(); }, false},
    {"FifteenSampleVolumeOver64",
     [] {
         Bytes b = Tune(modbuild::ModuleBuilder::FifteenSample()).Bytes();
         b[20 + 25] = 65;  // the first sample header's volume
         return b;
     },
     false},
    {"FifteenSampleControlByteInTitle",
     [] {
         Bytes b = Tune(modbuild::ModuleBuilder::FifteenSample()).Bytes();
         b[3] = '\n';
         return b;
     },
     false},
    {"Text", [] { return Text(4000); }, false},
    {"ShortText", [] { return Text(300); }, false},
    {"Empty", [] { return Bytes(); }, false},
    {"Zeros", [] { return Bytes(5000, 0); }, false},
    {"RandomBytes",
     [] {
         Bytes b(20000);
         std::uint32_t x = 2463534242u;
         for (auto& byte : b) {
             x ^= x << 13;
             x ^= x >> 17;
             x ^= x << 5;
             byte = static_cast<std::uint8_t>(x);
         }
         return b;
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Files, ModuleProbeTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ModuleProbe, NeedsTheWholeHeadUnlessTheFileIsShorter)
{
    const Bytes b = Tune(modbuild::ModuleBuilder(4)).Bytes();
    EXPECT_TRUE(LooksLikeModule(b.data(), kModuleProbeBytes, b.size()));
    // Fewer bytes than there are in the file: the signature is not among them.
    EXPECT_FALSE(LooksLikeModule(b.data(), 1000, b.size()));
    // More bytes claimed than the file holds is no file at all.
    EXPECT_FALSE(LooksLikeModule(b.data(), kModuleProbeBytes, 1000));
    EXPECT_FALSE(LooksLikeModule(nullptr, 0, b.size()));
}

}  // namespace
