// `zorbu-cli info`, as text and as JSON, and the help texts.
#include <string>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "zorbu_version.h"

namespace {

using modbuild::Fx;
using modbuild::Note;
using modbuild::Sample;

// Two patterns played three times: 23.04 s at speed 6 and tempo 125. Sample 1's name holds a
// quote, a backslash and a DEL, which JSON must escape.
modbuild::ModuleBuilder InfoSong()
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle("Info Test");
    m.AddSample(Sample::Square("say \"hi\" \\ now\x7f", 64, 16));
    Sample bass = Sample::Square("bass", 200, 20).Loop(40, 100);
    bass.finetune = 15;
    bass.volume = 70;
    m.AddSample(bass);
    m.AddSample(Sample{});
    m.SetCell(0, 0, 0, Note(428, 1));
    m.SetCell(1, 0, 1, Note(428, 2));
    m.SetOrders({0, 1, 0});
    return m;
}

// The 15-sample kind at tempo 32: two orders of 29.952 s, one minute.
modbuild::ModuleBuilder OldSong()
{
    modbuild::ModuleBuilder m = modbuild::ModuleBuilder::FifteenSample();
    m.SetTitle("  old  ");
    m.AddSample(Sample::Constant("flat", 10, 50));
    m.SetCell(0, 0, 0, Fx(0xF, 32));
    m.SetOrders({0, 0});
    return m;
}

class InfoTest : public testing::Test {
protected:
    std::string Write(const modbuild::ModuleBuilder& m)
    {
        const std::string path = dir.File("song.mod");
        EXPECT_TRUE(m.WriteTo(path));
        return path;
    }
    ScratchDir dir;
};

const char* const kEmptySlot = "                              0          0        0   8363     64\n";

TEST_F(InfoTest, TextListsTheSongAndEverySample)
{
    const CliResult r = RunCli({"info", Write(InfoSong())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string expected =
        "Title:        Info Test\n"
        "Kind:         31 samples, signature \"M.K.\"\n"
        "Channels:     4\n"
        "Patterns:     2\n"
        "Song length:  3 orders\n"
        "Duration:     0:23 (23 s)\n"
        "Samples:\n"
        "   #  Name                   Length Loop start Loop end   Rate Volume\n"
        "   1  say \"hi\" \\ now\x7f            64          0        0   8363     64\n"
        "   2  bass                      200         40      140   8280     64\n"
        "   3";
    expected += kEmptySlot;
    for (int k = 4; k <= 31; ++k) {
        expected += (k < 10 ? "   " : "  ") + std::to_string(k);
        expected += kEmptySlot;
    }
    EXPECT_EQ(r.out, expected);
}

TEST_F(InfoTest, JsonHasEveryKeyWithEscapedNames)
{
    const CliResult r = RunCli({"info", Write(InfoSong()), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected =
        "{\"title\": \"Info Test\", \"format\": \"MOD\", \"kind\": 31, \"signature\": \"M.K.\", \"channels\": 4, \"patterns\": 2, "
        "\"song_length\": 3, \"duration\": \"0:23\", \"duration_seconds\": 23, \"samples\": [\n"
        "  {\"number\": 1, \"name\": \"say \\\"hi\\\" \\\\ now\\u007f\", \"length\": 64, \"loop_start\": 0, "
        "\"loop_end\": 0, \"rate\": 8363, \"volume\": 64},\n"
        "  {\"number\": 2, \"name\": \"bass\", \"length\": 200, \"loop_start\": 40, \"loop_end\": 140, "
        "\"rate\": 8280, \"volume\": 64}";
    for (int k = 3; k <= 31; ++k) {
        expected += ",\n  {\"number\": " + std::to_string(k) +
                    ", \"name\": \"\", \"length\": 0, \"loop_start\": 0, \"loop_end\": 0, \"rate\": 8363, \"volume\": 64}";
    }
    expected += "\n], \"crunched\": false, \"subsong\": 1, \"subsongs\": [{\"number\": 1, \"start_order\": 0, "
                "\"duration\": \"0:23\", \"duration_ms\": " +
                std::to_string(23040) + "}]}\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(InfoTest, FifteenSampleKindHasNoSignature)
{
    const std::string path = Write(OldSong());
    const CliResult text = RunCli({"info", path});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find("Samples:")),
              "Title:          old\n"
              "Kind:         15 samples (no signature)\n"
              "Channels:     4\n"
              "Patterns:     1\n"
              "Song length:  2 orders\n"
              "Duration:     1:00 (60 s)\n");
    EXPECT_NE(text.out.find("\n  15  "), std::string::npos);
    EXPECT_EQ(text.out.find("\n  16  "), std::string::npos);

    const CliResult json = RunCli({"info", path, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"title\": \"  old\", \"format\": \"MOD\", \"kind\": 15, \"signature\": null, \"channels\": 4, \"patterns\": 1, "
                             "\"song_length\": 2, \"duration\": \"1:00\", \"duration_seconds\": 60, \"samples\": [\n",
                             0),
              0u)
        << json.out;
    EXPECT_NE(json.out.find("{\"number\": 15, "), std::string::npos);
    EXPECT_EQ(json.out.find("{\"number\": 16, "), std::string::npos);
}

// F00 stops a ProTracker song; the classic player ignores it.
TEST_F(InfoTest, DurationFollowsTheMode)
{
    modbuild::ModuleBuilder m(4);
    m.SetCell(0, 32, 0, Fx(0xF, 0x00));
    const std::string path = Write(m);
    struct Case {
        std::vector<std::string> mode;
        const char* duration;
    } cases[] = {{{}, "\"duration_seconds\": 8"},
                 {{"--mode", "classic"}, "\"duration_seconds\": 8"},
                 {{"--mode", "protracker"}, "\"duration_seconds\": 4"}};
    for (const Case& c : cases) {
        std::vector<std::string> args{"info", path, "--json"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.duration), std::string::npos) << r.out;
    }
}

TEST_F(InfoTest, UntitledSongHasABareTitleLine)
{
    modbuild::ModuleBuilder m(4);
    const CliResult r = RunCli({"info", Write(m)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Title:\nKind:", 0), 0u) << r.out;
}

struct SignatureCase {
    const char* signature;
    unsigned channels;
};

class InfoShowsSignature : public testing::TestWithParam<SignatureCase> {};

TEST_P(InfoShowsSignature, AndTheChannelsItGives)
{
    const SignatureCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.File("song.mod");
    modbuild::ModuleBuilder m(c.channels);
    m.SetSignature(c.signature);
    ASSERT_TRUE(m.WriteTo(path));
    const CliResult r = RunCli({"info", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"signature\": \"" + std::string(c.signature) + "\", \"channels\": " +
                         std::to_string(c.channels) + ","),
              std::string::npos)
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(Signatures, InfoShowsSignature,
                         testing::Values(SignatureCase{"M.K.", 4}, SignatureCase{"FLT8", 8}, SignatureCase{"6CHN", 6},
                                         SignatureCase{"1CHN", 1}, SignatureCase{"16CH", 16}),
                         [](const testing::TestParamInfo<SignatureCase>& info) {
                             std::string name = info.param.signature;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

struct HelpCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> mentions;
};

class HelpText : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpText, GoesToStandardOutputAndExitsZero)
{
    const HelpCase& c = GetParam();
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& m : c.mentions)
        EXPECT_NE(r.out.find(m), std::string::npos) << "'" << m << "' not in:\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HelpText,
    testing::Values(HelpCase{"Overview",
                             {"--help"},
                             {"info FILE... [--json]", "render FILE... [-o OUT] [--quality N] [--loop] [--seconds S]",
                              "  2  usage error", "  3  the module could not be loaded", "  4  the output could not"}},
                    HelpCase{"OverviewShort", {"-h"}, {"Exit status:", "--version"}},
                    HelpCase{"Version", {"--version"}, {std::string("zorbu-cli ") + kZorbuVersion + "\n"}},
                    HelpCase{"Info", {"info", "--help"}, {"--json", "duration_seconds", "--mode M", "classic:"}},
                    HelpCase{"Trace", {"trace", "--help"}, {"--ticks N", "--start POS", "--mode M", "tab-separated"}},
                    HelpCase{"Render",
                             {"render", "-h"},
                             {"--output", "--quality", "--loop", "--seconds", "--start", "--raw", "--format", "--jobs", "ORDER:ROW",
                              "--mode M", "--separation P", "--interpolation I", "sinc:", "--amiga A", "a1200:",
                              " 0  11025 Hz, 8 bit, mono", "11  44100 Hz, 16 bit, stereo"}},
                    HelpCase{"Play", {"play", "--help"}, {"--separation P", "--interpolation I", "--amiga A", "a500:"}}),
    [](const testing::TestParamInfo<HelpCase>& info) { return info.param.name; });

}  // namespace
