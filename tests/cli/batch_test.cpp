// Several modules in one zorbu-cli: info describes each as it would alone, render writes each
// as it would alone, and a file that fails costs only its own output and one line.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

constexpr int kLoad = 3;

// Three different good modules, a file that is not one, and a name with no file, in that order.
struct Batch {
    ScratchDir dir;
    std::vector<std::string> good;
    std::string bad, missing;

    Batch()
    {
        for (unsigned channels : {4u, 6u, 8u}) {
            good.push_back(dir.File("song" + std::to_string(channels) + ".mod"));
            modbuild::ModuleBuilder m = BusySong(channels);
            m.SetTitle("Busy " + std::to_string(channels));
            m.WriteTo(good.back());
        }
        bad = dir.File("bad.mod");
        WriteFileBytes(bad, std::vector<std::uint8_t>(700, 'x'));
        missing = dir.File("missing.mod");
    }
    std::vector<std::string> All() const { return {good[0], bad, good[1], missing, good[2]}; }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The standard error of a batch in which bad and missing failed: one line each, in any order.
void ExpectOneLinePerFailure(const std::string& err, const Batch& b)
{
    const std::vector<std::string> lines = Lines(err);
    ASSERT_EQ(lines.size(), 2u) << err;
    const bool badFirst = lines[0].find(b.bad) != std::string::npos;
    EXPECT_EQ(lines[badFirst ? 0 : 1].rfind("zorbu-cli: " + b.bad + ": not a module or damaged", 0), 0u) << err;
    EXPECT_EQ(lines[badFirst ? 1 : 0], "zorbu-cli: " + b.missing + ": cannot open: No such file or directory") << err;
}

TEST(InfoBatch, JsonIsOneObjectPerLineWithTheFileAndWhatTheFileAloneGives)
{
    Batch b;
    std::vector<std::string> args{"info", "--json"};
    for (const std::string& f : b.All())
        args.push_back(f);
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, kLoad);
    ExpectOneLinePerFailure(r.err, b);

    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), b.good.size()) << r.out;
    for (std::size_t i = 0; i < b.good.size(); ++i) {
        const CliResult alone = RunCli({"info", b.good[i], "--json"});
        ASSERT_EQ(alone.exitCode, 0);
        // The same object on one line, its file first.
        std::string expected = alone.out.substr(0, alone.out.size() - 1);
        ReplaceAll(expected, "[\n  ", "[");
        ReplaceAll(expected, ",\n  ", ", ");
        ReplaceAll(expected, "\n],", "],");
        expected.insert(1, "\"file\": \"" + b.good[i] + "\", ");
        EXPECT_EQ(lines[i], expected);
    }
}

TEST(InfoBatch, TextGivesEachFileAsAloneUnderALineNamingIt)
{
    Batch b;
    std::vector<std::string> args{"info"};
    for (const std::string& f : b.All())
        args.push_back(f);
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, kLoad);
    ExpectOneLinePerFailure(r.err, b);

    std::string expected;
    for (const std::string& f : b.good) {
        const CliResult alone = RunCli({"info", f});
        ASSERT_EQ(alone.exitCode, 0);
        expected += (expected.empty() ? "" : "\n") + std::string("File:         ") + f + "\n" + alone.out;
    }
    EXPECT_EQ(r.out, expected);
}

TEST(InfoBatch, AllGoodExitsZero)
{
    Batch b;
    const CliResult r = RunCli({"info", b.good[0], b.good[1], "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(r.out).size(), 2u);
}

struct FileNameCase {
    const char* name;
    std::string file;  // bytes of the file's name
    std::string json;  // how the name appears in "file"
};

class InfoBatchFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(InfoBatchFileName, IsUtf8AsItIsAndOtherBytesAsDecodableEscapes)
{
    ScratchDir dir;
    const std::string first = dir.File("first.mod");
    const std::string named = dir.File(GetParam().file);
    ASSERT_TRUE(BusySong().WriteTo(first));
    ASSERT_TRUE(BusySong().WriteTo(named));
    const CliResult r = RunCli({"info", first, named, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("{\"file\": \"" + dir.Path() + "/" + GetParam().json + "\", \"title\": ", 0), 0u)
        << lines[1];
}

INSTANTIATE_TEST_SUITE_P(
    Names, InfoBatchFileName,
    testing::Values(FileNameCase{"Plain", "song.mod", "song.mod"},
                    FileNameCase{"Utf8", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5.mod", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5.mod"},
                    FileNameCase{"QuoteAndBackslash", "say \"hi\" \\.mod", "say \\\"hi\\\" \\\\.mod"},
                    FileNameCase{"ControlBytes", "tab\tline\nend\x7f.mod", "tab\\u0009line\\u000aend\\u007f.mod"},
                    FileNameCase{"Latin1", "\xe9t\xe9.mod", "\\udce9t\\udce9.mod"},
                    FileNameCase{"CutSequence", "a\xe2\x99.mod", "a\\udce2\\udc99.mod"},
                    FileNameCase{"Overlong", "\xc0\xaf.mod", "\\udcc0\\udcaf.mod"},
                    FileNameCase{"Surrogate", "\xed\xa0\x80.mod", "\\udced\\udca0\\udc80.mod"},
                    FileNameCase{"BeyondUnicode", "\xf4\x90\x80\x80.mod", "\\udcf4\\udc90\\udc80\\udc80.mod"}),
    [](const testing::TestParamInfo<FileNameCase>& info) { return info.param.name; });

struct RenderBatchCase {
    const char* name;
    std::vector<std::string> options;  // for the batch and for each file alone
    std::vector<std::string> jobs;     // for the batch only
    const char* extension;
};

class RenderBatchTest : public testing::TestWithParam<RenderBatchCase> {};

TEST_P(RenderBatchTest, WritesEveryGoodFileAsAloneAndNamesEachFailureOnce)
{
    const RenderBatchCase& c = GetParam();
    Batch b;
    const std::string folder = b.dir.File("out/renders/");  // made by the batch
    std::vector<std::string> args{"render"};
    for (const std::string& f : b.All())
        args.push_back(f);
    args.insert(args.end(), {"-o", folder});
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), c.jobs.begin(), c.jobs.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, kLoad);
    EXPECT_EQ(r.out, "");
    ExpectOneLinePerFailure(r.err, b);

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected;
    for (unsigned channels : {4u, 6u, 8u})
        expected.push_back("song" + std::to_string(channels) + c.extension);
    EXPECT_EQ(written, expected);

    for (std::size_t i = 0; i < b.good.size(); ++i) {
        const std::string alone = b.dir.File("alone" + std::string(c.extension));
        std::vector<std::string> single{"render", b.good[i], "-o", alone};
        single.insert(single.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(RunCli(single).exitCode, 0);
        EXPECT_TRUE(ReadFileBytes(folder + expected[i]) == ReadFileBytes(alone)) << expected[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RenderBatchTest,
    testing::Values(RenderBatchCase{"OneJob", {}, {"-j", "1"}, ".wav"},
                    RenderBatchCase{"TwoJobs", {}, {"-j2"}, ".wav"},
                    RenderBatchCase{"OneJobPerProcessor", {}, {}, ".wav"},
                    RenderBatchCase{"MoreJobsThanFiles", {}, {"--jobs=64"}, ".wav"},
                    RenderBatchCase{"Flac", {"--format", "flac"}, {"-j", "3"}, ".flac"},
                    RenderBatchCase{"Raw", {"--raw"}, {"-j", "2"}, ".raw"},
                    RenderBatchCase{"SettingsApplyToEveryFile",
                                    {"--quality", "5", "--loop", "--seconds", "1.5", "--start", "1:0"},
                                    {"-j", "2"},
                                    ".wav"},
                    RenderBatchCase{"SongEndAppliesToEveryFile", {"--loops", "2", "--fade", "0.5"}, {"-j", "2"},
                                    ".wav"}),
    [](const testing::TestParamInfo<RenderBatchCase>& info) { return info.param.name; });

TEST(RenderBatch, WithoutOutputWritesIntoTheCurrentFolderAndAllGoodExitsZero)
{
    Batch b;
    const std::string work = b.dir.File("work");
    std::filesystem::create_directory(work);
    CliOptions options;
    options.workingDirectory = work;
    const CliResult r = RunCli({"render", b.good[0], b.good[2]}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(work + "/song4.wav"));
    EXPECT_TRUE(std::filesystem::exists(work + "/song8.wav"));
}

TEST(RenderBatch, OfModulesWithOneOutputNameOnlyTheFirstIsWrittenAndNoneOverwritesItsModule)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.File("other"));
    const std::string first = dir.File("song.mod"), sameName = dir.File("other/song.mod");
    const std::string sameBase = dir.File("song.stk"), wavNamed = dir.File("tune.wav");
    for (unsigned channels = 4; const std::string& f : {first, sameName, sameBase, wavNamed})
        ASSERT_TRUE(BusySong(channels++).WriteTo(f));
    const std::vector<std::uint8_t> wavNamedBytes = ReadFileBytes(wavNamed);
    const CliResult r = RunCli({"render", first, sameName, sameBase, wavNamed, "-o", dir.Path(), "-j", "3"});
    EXPECT_EQ(r.exitCode, kLoad);
    const std::string output = dir.Path() + "/song.wav";
    const std::vector<std::string> lines = Lines(r.err);
    for (const std::string& expected :
         {"zorbu-cli: " + sameName + ": its output '" + output + "' is that of '" + first + "'; render it on its own",
          "zorbu-cli: " + sameBase + ": its output '" + output + "' is that of '" + first + "'; render it on its own",
          "zorbu-cli: " + wavNamed + ": the output '" + wavNamed + "' is the module itself; choose another with -o"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected << " not once in:\n" << r.err;
    EXPECT_EQ(lines.size(), 3u) << r.err;
    const CliResult alone = RunCli({"render", first, "-o", dir.File("alone.wav")});
    ASSERT_EQ(alone.exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(output) == ReadFileBytes(dir.File("alone.wav")));
    EXPECT_TRUE(ReadFileBytes(wavNamed) == wavNamedBytes);
}

TEST(RenderIntoFolder, OneModuleGoesUnderItsNameIntoAFolderThatExists)
{
    Batch b;
    const std::string folder = b.dir.File("out");
    std::filesystem::create_directory(folder);
    const CliResult r = RunCli({"render", b.good[1], "-o", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const CliResult alone = RunCli({"render", b.good[1], "-o", b.dir.File("alone.wav")});
    ASSERT_EQ(alone.exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(folder + "/song6.wav") == ReadFileBytes(b.dir.File("alone.wav")));
}

}  // namespace
