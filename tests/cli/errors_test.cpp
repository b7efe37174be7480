// Every way zorbu-cli refuses: one line on standard error naming the file and the cause, and
// the exit status of its kind.
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

constexpr int kUsage = 2, kLoad = 3, kWrite = 4;

// What a case puts in its folder; returns the path that "{in}" stands for in its arguments.
using Setup = std::function<std::string(const ScratchDir&)>;

std::string GoodSong(const ScratchDir& d)
{
    const std::string path = d.File("good.mod");
    BusySong().WriteTo(path);
    return path;
}

// A folder in the place of a module's output.
std::string GoodSongWithAFolderForItsOutput(const ScratchDir& d)
{
    std::filesystem::create_directory(d.File("good.wav"));
    return GoodSong(d);
}

Setup BytesFile(std::vector<std::uint8_t> bytes)
{
    return [bytes](const ScratchDir& d) {
        const std::string path = d.File("bad.mod");
        WriteFileBytes(path, bytes);
        return path;
    };
}

Setup BuiltFile(std::function<modbuild::ModuleBuilder()> build, std::size_t cutTo = 0)
{
    return [build, cutTo](const ScratchDir& d) {
        std::vector<std::uint8_t> bytes = build().Bytes();
        if (cutTo != 0)
            bytes.resize(cutTo);
        const std::string path = d.File("bad.mod");
        WriteFileBytes(path, bytes);
        return path;
    };
}

// Plays its only order over and over.
modbuild::ModuleBuilder SongJumpingBack()
{
    modbuild::ModuleBuilder m(4);
    m.SetCell(0, 63, 0, modbuild::Fx(0xB, 0));
    return m;
}

modbuild::ModuleBuilder TwoPatterns()
{
    modbuild::ModuleBuilder m(4);
    m.SetOrders({0, 1});
    return m;
}

std::vector<std::uint8_t> NoPatternFile()
{
    std::vector<std::uint8_t> bytes(2000, 0);
    for (std::size_t i = 472; i < 600; ++i)  // the 15-sample order list
        bytes[i] = 64 + (i % 100);
    return bytes;
}

struct ErrorCase {
    const char* name;
    Setup setup;
    std::vector<std::string> args;  // "{in}" = the set-up file, "{dir}" = the case's folder
    int exitCode;
    std::vector<std::string> causes;  // each must be in the message
    bool bNamesFile;                  // the message names the file given as "{in}"
    StdoutMode stdoutMode = StdoutMode::kCapture;
};

class RefusedWithOneLine : public testing::TestWithParam<ErrorCase> {};

TEST_P(RefusedWithOneLine, NamingFileAndCause)
{
    const ErrorCase& c = GetParam();
    ScratchDir dir;
    const std::string in = c.setup ? c.setup(dir) : dir.File("missing.mod");
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (auto at = a.find("{in}"); at != std::string::npos)
            a.replace(at, 4, in);
        if (auto at = a.find("{dir}"); at != std::string::npos)
            a.replace(at, 5, dir.Path());
        args.push_back(a);
    }
    const CliResult r = RunCli(args, {"", c.stdoutMode});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.signal, 0);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line: " << r.err;
    EXPECT_EQ(r.err.rfind("zorbu-cli", 0), 0u) << r.err;
    for (const std::string& cause : c.causes)
        EXPECT_NE(r.err.find(cause), std::string::npos) << "'" << cause << "' not in: " << r.err;
    if (c.bNamesFile) {
        EXPECT_NE(r.err.find(in), std::string::npos) << r.err;
    }
    if (c.stdoutMode == StdoutMode::kCapture && c.exitCode != kWrite) {
        EXPECT_EQ(r.out, "");
    }
}

Setup Fifo()
{
    return [](const ScratchDir& d) {
        const std::string path = d.File("fifo.mod");
        ::mkfifo(path.c_str(), 0600);
        return path;
    };
}

Setup Folder()
{
    return [](const ScratchDir& d) { return d.Path(); };
}

INSTANTIATE_TEST_SUITE_P(
    Usage, RefusedWithOneLine,
    testing::Values(
        ErrorCase{"NoCommand", nullptr, {}, kUsage, {"no command given", "--help"}, false},
        ErrorCase{"UnknownCommand", nullptr, {"rendre", "{in}"}, kUsage, {"unknown command 'rendre'"}, false},
        ErrorCase{"InfoWithoutFile", nullptr, {"info"}, kUsage, {"no module file given"}, false},
        ErrorCase{"RenderWithoutFile", nullptr, {"render", "--raw"}, kUsage, {"no module file given"}, false},
        ErrorCase{"UnknownOption", GoodSong, {"render", "{in}", "--bogus"}, kUsage, {"unknown option '--bogus'"}, false},
        ErrorCase{"JsonIsNotARenderOption", GoodSong, {"render", "{in}", "--json"}, kUsage, {"'--json'"}, false},
        ErrorCase{"FlagWithValue", GoodSong, {"render", "{in}", "--loop=yes"}, kUsage, {"takes no value"}, false},
        ErrorCase{"MissingValue", GoodSong, {"render", "{in}", "--quality"}, kUsage, {"'--quality' needs a value"}, false},
        ErrorCase{"QualityNotANumber", GoodSong, {"render", "{in}", "--quality", "high"}, kUsage, {"'high'"}, false},
        ErrorCase{"QualityWithTrailingText", GoodSong, {"render", "{in}", "--quality", "3x"}, kUsage, {"'3x'"}, false},
        ErrorCase{"NegativeSeconds", GoodSong, {"render", "{in}", "--seconds", "-1"}, kUsage, {"--seconds"}, false},
        ErrorCase{"SecondsBeyondMilliseconds", GoodSong, {"render", "{in}", "--seconds", "1.2345"}, kUsage,
                  {"--seconds"}, false},
        ErrorCase{"LoopWithoutSeconds", GoodSong, {"render", "{in}", "--loop"}, kUsage, {"--loop needs --seconds"}, false},
        ErrorCase{"RowOutOfRange", GoodSong, {"render", "{in}", "--start", "1:64"}, kUsage, {"--start"}, false},
        ErrorCase{"NegativeStart", GoodSong, {"render", "{in}", "--start", "-3"}, kUsage, {"--start"}, false},
        ErrorCase{"SecondsTooLongForWav", GoodSong, {"render", "{in}", "--loop", "--seconds", "30000"}, kUsage,
                  {"too long for a WAV file", "--raw"}, false},
        ErrorCase{"UnknownMode", GoodSong, {"render", "{in}", "--mode", "amiga"}, kUsage,
                  {"--mode needs one of classic, protracker", "'amiga'"}, false},
        ErrorCase{"InfoUnknownMode", GoodSong, {"info", "{in}", "--mode=Classic"}, kUsage, {"'Classic'"}, false},
        ErrorCase{"SeparationAboveHundred", GoodSong, {"render", "{in}", "--separation", "101"}, kUsage,
                  {"--separation needs a whole number of percent from 0 to 100", "'101'"}, false},
        ErrorCase{"VolumeAboveHundred", GoodSong, {"render", "{in}", "--volume", "120"}, kUsage,
                  {"--volume needs a whole number of percent from 0 to 100", "'120'"}, false},
        ErrorCase{"VolumeNotANumber", GoodSong, {"render", "{in}", "--volume", "loud"}, kUsage, {"'loud'"}, false},
        ErrorCase{"SeparationNotANumber", GoodSong, {"render", "{in}", "--separation", "wide"}, kUsage, {"'wide'"}, false},
        ErrorCase{"SeparationNegative", GoodSong, {"render", "{in}", "--separation=-5"}, kUsage, {"'-5'"}, false},
        ErrorCase{"UnknownInterpolation", GoodSong, {"render", "{in}", "--interpolation", "cubic"}, kUsage,
                  {"--interpolation needs one of linear, none, sinc", "'cubic'"}, false},
        ErrorCase{"UnknownAmigaModel", GoodSong, {"render", "{in}", "--amiga", "a600"}, kUsage,
                  {"--amiga needs one of off, a500, a1200", "'a600'"}, false},
        ErrorCase{"InterpolationWithAmigaOutput", GoodSong,
                  {"render", "{in}", "--amiga", "a500", "--interpolation", "sinc"}, kUsage,
                  {"--interpolation cannot go with --amiga a500"}, false},
        ErrorCase{"EmptyOutputName", GoodSong, {"render", "{in}", "-o", ""}, kUsage, {"--output"}, false},
        ErrorCase{"OutputIsTheModule", GoodSong, {"render", "{in}", "-o", "{in}"}, kUsage, {"is the module itself"},
                  true},
        ErrorCase{"SeveralModulesIntoOneFile", GoodSong, {"render", "{in}", "{dir}/b.mod", "-o", "{dir}/all.wav"},
                  kUsage, {"with several module files, -o names a folder"}, false},
        ErrorCase{"SeveralModulesToStandardOutput", GoodSong, {"render", "{in}", "{dir}/b.mod", "-o", "-"}, kUsage,
                  {"-o - takes a single module file"}, false},
        ErrorCase{"JobsNotANumber", GoodSong, {"render", "{in}", "-j", "many"}, kUsage, {"--jobs", "'many'"}, false},
        ErrorCase{"NoJobs", GoodSong, {"render", "{in}", "--jobs=0"}, kUsage, {"--jobs", "'0'"}, false},
        ErrorCase{"UnknownFormat", GoodSong, {"render", "{in}", "--format", "mp3"}, kUsage,
                  {"--format needs wav, flac or raw, not 'mp3'"}, false},
        ErrorCase{"RawAndAnotherFormat", GoodSong, {"render", "{in}", "--raw", "--format", "flac"}, kUsage,
                  {"--raw and --format flac"}, false},
        ErrorCase{"NoPasses", GoodSong, {"render", "{in}", "--loops", "0"}, kUsage, {"--loops needs", "'0'"}, false},
        ErrorCase{"PassesNotANumber", GoodSong, {"render", "{in}", "--loops", "twice"}, kUsage, {"'twice'"}, false},
        ErrorCase{"TooManyPasses", GoodSong, {"render", "{in}", "--loops", "1000001"}, kUsage,
                  {"from 1 to 1000000"}, false},
        ErrorCase{"NegativeFade", GoodSong, {"render", "{in}", "--fade", "-2"}, kUsage, {"--fade needs", "'-2'"},
                  false},
        ErrorCase{"FadeBeyondMilliseconds", GoodSong, {"render", "{in}", "--fade", "0.0001"}, kUsage, {"--fade"},
                  false},
        ErrorCase{"LoopWithLoops", GoodSong, {"render", "{in}", "--loop", "--seconds", "3", "--loops", "2"}, kUsage,
                  {"--loop plays the song for ever", "give one or the other"}, false},
        ErrorCase{"LoopWithFade", GoodSong, {"play", "{in}", "--loop", "--fade", "2"}, kUsage,
                  {"zorbu-cli play: --loop plays the song for ever"}, false},
        ErrorCase{"SongThatNeverEndsWithoutSeconds", BuiltFile(SongJumpingBack), {"render", "{in}", "-o", "{dir}/x.wav"},
                  kUsage, {"jumps back and never ends", "--seconds"}, true}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Load, RefusedWithOneLine,
    testing::Values(
        ErrorCase{"Missing", nullptr, {"info", "{in}"}, kLoad, {"cannot open: No such file or directory"}, true},
        ErrorCase{"MissingWithControlBytesInItsName",
                  [](const ScratchDir& d) { return d.File("two\nlines\x1b[2J.mod"); }, {"info", "{in}"}, kLoad,
                  {"two\\nlines\\x1b[2J.mod: cannot open"}, false},
        ErrorCase{"Folder", Folder(), {"render", "{in}", "-o", "{dir}/x.wav"}, kLoad, {"cannot open: Is a directory"},
                  true},
        ErrorCase{"Fifo", Fifo(), {"info", "{in}"}, kLoad, {"cannot open: not a regular file"}, true},
        ErrorCase{"EmptyFile", BytesFile({}), {"info", "{in}"}, kLoad,
                  {"not a module or damaged", "too short to hold an order list (0 bytes"}, true},
        ErrorCase{"ShortOf15SampleOrderList", BytesFile(std::vector<std::uint8_t>(599, 'x')), {"render", "{in}"},
                  kLoad, {"too short to hold an order list (599 bytes; the 15-sample layout needs at least 600)"},
                  true},
        ErrorCase{"NoPatternInOrderList", BytesFile(NoPatternFile()), {"info", "{in}"}, kLoad,
                  {"not a module or damaged: no pattern in the order list"}, true},
        ErrorCase{"EndsRightAfterSignature", BuiltFile([] { return modbuild::ModuleBuilder(4); }, 1084),
                  {"info", "{in}"}, kLoad, {"ends before pattern 0 of 1"}, true},
        ErrorCase{"EndsBeforeSecondPattern", BuiltFile(TwoPatterns, 1084 + 1024), {"render", "{in}", "-o", "-"},
                  kLoad, {"ends before pattern 1 of 2 (2108 bytes; that pattern starts at byte 2108)"}, true},
        ErrorCase{"ReadErrorOfTheSystem", [](const ScratchDir&) { return std::string("/proc/self/mem"); },
                  {"info", "{in}"}, kLoad, {"cannot read: Input/output error"}, true}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Output, RefusedWithOneLine,
    testing::Values(
        ErrorCase{"FullDisk", GoodSong, {"render", "{in}", "-o", "/dev/full"}, kWrite,
                  {"/dev/full: write failed: No space left on device"}, false},
        ErrorCase{"FullDiskFlac", GoodSong, {"render", "{in}", "--format", "flac", "-o", "/dev/full"}, kWrite,
                  {"/dev/full: write failed: No space left on device"}, false},
        ErrorCase{"ClosedPipeFlac", GoodSong, {"render", "{in}", "--format", "flac", "-o", "-"}, kWrite,
                  {"standard output: write failed: Broken pipe"}, false, StdoutMode::kClosedPipe},
        ErrorCase{"FolderMissing", GoodSong, {"render", "{in}", "-o", "{dir}/no/such/out.wav"}, kWrite,
                  {"/no/such/out.wav: cannot create: No such file or directory"}, false},
        ErrorCase{"FolderCannotBeMade", GoodSong, {"render", "{in}", "-o", "{in}/out/"}, kWrite,
                  {"/good.mod/out/: cannot create the folder: Not a directory"}, false},
        ErrorCase{"OutputIsAFolderInTheWay", GoodSongWithAFolderForItsOutput, {"render", "{in}", "-o", "{dir}/"}, kWrite,
                  {"/good.wav: cannot create: Is a directory"}, false},
        ErrorCase{"ClosedPipe", GoodSong, {"render", "{in}", "-o", "-"}, kWrite,
                  {"standard output: write failed: Broken pipe"}, false, StdoutMode::kClosedPipe},
        ErrorCase{"ClosedPipeRaw", GoodSong, {"render", "{in}", "--raw", "-o", "-"}, kWrite,
                  {"standard output: write failed: Broken pipe"}, false, StdoutMode::kClosedPipe},
        ErrorCase{"InfoToClosedPipe", GoodSong, {"info", "{in}", "--json"}, kWrite,
                  {"standard output: write failed"}, false, StdoutMode::kClosedPipe}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(RefusedLoad, UnreadableFileSaysPermissionDenied)
{
    // Permissions do not bind the superuser, so as root the program runs as "nobody".
    constexpr int kNobody = 65534;
    ScratchDir dir;
    const std::string song = GoodSong(dir);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(song.c_str(), 0), 0);
    CliOptions options;
    if (::geteuid() == 0) {
        options.userId = kNobody;
        // The build may sit in a folder the other user cannot enter: run a copy from here.
        options.program = dir.File("zorbu-cli");
        std::filesystem::copy_file(CliPath(), options.program);
        ASSERT_EQ(::chmod(options.program.c_str(), 0755), 0);
    }
    const CliResult r = RunCli({"info", song}, options);
    if (r.exitCode == 126 || r.exitCode == 127)
        GTEST_SKIP() << "cannot run the program as another user here";
    EXPECT_EQ(r.exitCode, kLoad);
    EXPECT_EQ(r.err, "zorbu-cli: " + song + ": cannot open: Permission denied\n");
}

TEST(RefusedRender, CreatesNoOutputWhenTheModuleDoesNotLoad)
{
    ScratchDir dir;
    const std::string out = dir.File("never.wav");
    const CliResult r = RunCli({"render", dir.File("missing.mod"), "-o", out});
    EXPECT_EQ(r.exitCode, kLoad);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RefusedRender, RemovesTheOutputItCouldNotFinish)
{
    ScratchDir dir;
    const std::string song = GoodSong(dir);
    const std::string out = dir.File("cut.wav");
    CliOptions options;
    options.fileSizeLimit = 100000;  // bytes: the whole song needs about 700 000
    const CliResult r = RunCli({"render", song, "-o", out}, options);
    EXPECT_EQ(r.exitCode, kWrite);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find(out + ": write failed: File too large"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
