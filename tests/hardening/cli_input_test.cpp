// The same hostile inputs and awkward paths handed to zorbu-cli: a refused file ends with the
// load-failure status and one message that names the file and the cause; odd but valid names
// load and render like any other.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "hardening_fixture.h"
#include "module_builder.h"

using hardening::ProcessOptions;
using hardening::ProcessResult;
using hardening::RunProcess;
using hardening::ScratchDir;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitLoadFailure = 3;

const std::string kCli = ZORBU_CLI_PATH;

std::vector<std::uint8_t> SongBytes()
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle("cli hardening");
    const int s = m.AddSample(modbuild::Sample::Square("sq", 128, 16).Loop(0, 128));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetCell(0, 16, 0, modbuild::Fx(0xD, 0));
    m.SetOrders({0});
    return m.Bytes();
}

std::string Describe(const ProcessResult& r)
{
    std::string d = r.timedOut ? "timed out" : r.signalled ? "killed by signal " + std::to_string(r.signal)
                                                           : "exit " + std::to_string(r.exitCode);
    return d + "; stderr: " + r.err;
}

struct Refused {
    const char* what;
    std::function<std::string(const ScratchDir&)> make;
    const char* cause;       // part of the message
    bool unprivileged;
};

std::string Truncated(const ScratchDir& d, std::size_t bytes)
{
    std::vector<std::uint8_t> b = SongBytes();
    b.resize(bytes);
    const std::string path = d / ("cut-" + std::to_string(bytes) + ".mod");
    hardening::WriteBytes(path, b);
    return path;
}

const Refused kRefused[] = {
    {"Directory", [](const ScratchDir& d) { ::mkdir((d / "dir.mod").c_str(), 0755); return d / "dir.mod"; },
     "Is a directory", false},
    {"Fifo", [](const ScratchDir& d) { ::mkfifo((d / "fifo.mod").c_str(), 0644); return d / "fifo.mod"; },
     "not a regular file", false},
    {"DevZero", [](const ScratchDir&) { return std::string("/dev/zero"); }, "not a regular file", false},
    {"Missing", [](const ScratchDir& d) { return d / "missing.mod"; }, "No such file or directory", false},
    {"NoReadPermission",
     [](const ScratchDir& d) {
         hardening::WriteBytes(d / "locked.mod", SongBytes());
         ::chmod((d / "locked.mod").c_str(), 0);
         return d / "locked.mod";
     },
     "Permission denied", true},
    {"ZeroBytes", [](const ScratchDir& d) { hardening::WriteText(d / "empty.mod", ""); return d / "empty.mod"; },
     "not a module", false},
    {"CutInTheTitle", [](const ScratchDir& d) { return Truncated(d, 7); }, "not a module", false},
    {"CutBeforeTheOrderListEnds", [](const ScratchDir& d) { return Truncated(d, 599); }, "not a module", false},
    {"CutInTheSignature", [](const ScratchDir& d) { return Truncated(d, 1082); }, "not a module", false},
    {"CutRightAfterTheSignature", [](const ScratchDir& d) { return Truncated(d, 1084); }, "not a module", false},
    {"ShortText", [](const ScratchDir& d) { hardening::WriteText(d / "t.mod", "not a module\n"); return d / "t.mod"; },
     "not a module", false},
    {"ReadError", [](const ScratchDir&) { return std::string("/proc/self/mem"); }, "Input/output error", false},
    {"NameTooLong", [](const ScratchDir& d) { return d / std::string(5000, 'x'); }, "File name too long", false},
};

class RefusedByCliTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedByCliTest, InfoAndRenderExitWithTheLoadFailureAndNameFileAndCause)
{
    ScratchDir dir;
    const std::string path = GetParam().make(dir);
    ProcessOptions options;
    options.unprivileged = GetParam().unprivileged && hardening::IsRoot();
    options.workingDirectory = dir.Path();
    options.deadline = std::chrono::seconds(20);
    const std::string out = dir / "out.wav";
    std::string cli = kCli;
    if (options.unprivileged) {
        // The build may sit in a folder the unprivileged user cannot enter: run a copy from here.
        cli = dir / "zorbu-cli";
        std::filesystem::copy_file(kCli, cli);
        ASSERT_EQ(::chmod(cli.c_str(), 0755), 0);
    }
    for (const auto& args : {std::vector<std::string>{cli, "info", path},
                             std::vector<std::string>{cli, "render", path, "-o", out}}) {
        const ProcessResult r = RunProcess(args, options);
        if (options.unprivileged && r.exitCode == 97)
            GTEST_SKIP() << "cannot switch to an unprivileged user here";
        ASSERT_EQ(r.exitCode, kExitLoadFailure) << args[1] << ": " << Describe(r);
        EXPECT_NE(r.err.find("zorbu-cli: " + path + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(GetParam().cause), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(::access(out.c_str(), F_OK), 0) << "render left an output behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedByCliTest, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CliHugeFiles, SparseFileOfSeveralGigabytesLoadsAndRendersPromptly)
{
    ScratchDir dir;
    const std::string path = dir / "sparse.mod";
    ASSERT_TRUE(hardening::WriteBytes(path, SongBytes()));
    if (::truncate(path.c_str(), off_t(6) << 30) != 0)
        GTEST_SKIP() << "no sparse file of 6 GiB here: " << std::strerror(errno);
    ProcessOptions options;
    options.deadline = std::chrono::seconds(60);
    const ProcessResult info = RunProcess({kCli, "info", path}, options);
    ASSERT_EQ(info.exitCode, kExitOk) << Describe(info);
    EXPECT_NE(info.out.find("cli hardening"), std::string::npos) << info.out;
    const ProcessResult render = RunProcess({kCli, "render", path, "-o", dir / "sparse.wav"}, options);
    ASSERT_EQ(render.exitCode, kExitOk) << Describe(render);
}

TEST(CliTextFiles, TextThatPassesAsAFifteenSampleModuleIsShownAsOne)
{
    ScratchDir dir;
    std::string text;
    while (text.size() < 40000)
        text += "the quick brown fox jumps over the lazy dog\n";
    const std::string path = dir / "readme.txt";
    ASSERT_TRUE(hardening::WriteText(path, text));
    const ProcessResult r = RunProcess({kCli, "info", path});
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    EXPECT_NE(r.out.find("15 samples"), std::string::npos) << r.out;
}

// File names a user can have: each names a valid module, opened by the name exactly as given.
struct OddName {
    const char* what;
    std::string name;
};

const OddName kOddNames[] = {
    {"Spaces", "my song  (final).mod"},
    {"DoubleQuotes", "\"quoted\".mod"},
    {"SingleQuote", "it's.mod"},
    {"Newline", "two\nlines.mod"},
    {"Tab", "tab\there.mod"},
    {"NotUtf8", "caf\xE9-\xFF\xFE.mod"},
    {"Utf8", "m\xC3\xBCsik-\xE2\x99\xAB.mod"},
    {"ShellCharacters", "$HOME;`id`|&<>*?.mod"},
    {"Backslashes", "back\\slash\\.mod"},
    {"NoExtension", "song"},
    {"OnlyExtension", ".mod"},
    {"LongComponent", std::string(240, 'n') + ".mod"},
    {"PercentSigns", "100%d%s%n.mod"},
};

class OddNameTest : public testing::TestWithParam<OddName> {};

TEST_P(OddNameTest, ModuleUnderAnOddNameLoadsAndRenders)
{
    ScratchDir dir;
    const std::string path = dir / GetParam().name;
    ASSERT_TRUE(hardening::WriteBytes(path, SongBytes()));
    const ProcessResult info = RunProcess({kCli, "info", path});
    ASSERT_EQ(info.exitCode, kExitOk) << Describe(info);
    EXPECT_NE(info.out.find("cli hardening"), std::string::npos);
    const ProcessResult render = RunProcess({kCli, "render", path, "-o", dir / "out.wav"});
    ASSERT_EQ(render.exitCode, kExitOk) << Describe(render);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out.wav").c_str(), &st), 0);
    EXPECT_GT(st.st_size, 44);
}

TEST_P(OddNameTest, RenderWithoutOutputNameWritesBesideInTheCurrentFolder)
{
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "in").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "cwd").c_str(), 0755), 0);
    const std::string path = dir / ("in/" + GetParam().name);
    ASSERT_TRUE(hardening::WriteBytes(path, SongBytes()));
    ProcessOptions options;
    options.workingDirectory = dir / "cwd";
    const ProcessResult r = RunProcess({kCli, "render", path}, options);
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    // Whatever the name made of it, exactly one file appeared, in the current folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "cwd")) {
        ++files;
        EXPECT_GT(entry.file_size(), 44u) << entry.path();
    }
    EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(Names, OddNameTest, testing::ValuesIn(kOddNames),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CliLeadingDash, NameWithALeadingDashIsAnOptionUnlessSeparatedOrQualified)
{
    ScratchDir dir;
    ASSERT_TRUE(hardening::WriteBytes(dir / "-song.mod", SongBytes()));
    ProcessOptions options;
    options.workingDirectory = dir.Path();
    const ProcessResult asOption = RunProcess({kCli, "info", "-song.mod"}, options);
    EXPECT_EQ(asOption.exitCode, kExitUsage) << Describe(asOption);
    const ProcessResult separated = RunProcess({kCli, "info", "--", "-song.mod"}, options);
    EXPECT_EQ(separated.exitCode, kExitOk) << Describe(separated);
    const ProcessResult qualified = RunProcess({kCli, "info", "./-song.mod"}, options);
    EXPECT_EQ(qualified.exitCode, kExitOk) << Describe(qualified);
}

TEST(CliLongPaths, DeepPathNearTheSystemLimitLoads)
{
    ScratchDir dir;
    // Many nested folders, a path of over 3000 bytes that still fits the system's limit.
    std::string path = dir.Path();
    while (path.size() < 3000) {
        path += "/" + std::string(200, 'd');
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << std::strerror(errno);
    }
    path += "/song.mod";
    ASSERT_TRUE(hardening::WriteBytes(path, SongBytes()));
    const ProcessResult r = RunProcess({kCli, "info", path});
    EXPECT_EQ(r.exitCode, kExitOk) << Describe(r);
}

}  // namespace

namespace {

// The module must survive a render whose output would land on it, by any name.
struct SelfOutput {
    const char* what;
    const char* module;                      // the name the module is rendered under
    std::function<void(const ScratchDir&)> link;  // extra names made before the render
    std::vector<std::string> args;           // after "render MODULE"
};

const SelfOutput kSelfOutputs[] = {
    {"DefaultNameIsTheInput", "song.wav", [](const ScratchDir&) {}, {}},
    {"DefaultNameIsASymlinkToTheInput", "a.mod",
     [](const ScratchDir& d) { hardening::MakeSymlink("a.mod", d / "a.wav"); }, {}},
    {"DefaultNameIsAHardLinkToTheInput", "b.mod",
     [](const ScratchDir& d) { hardening::MakeHardLink(d / "b.mod", d / "b.wav"); }, {}},
    {"ExplicitOutputIsTheInput", "c.mod", [](const ScratchDir&) {}, {"-o", "./c.mod"}},
};

class SelfOutputTest : public testing::TestWithParam<SelfOutput> {};

TEST_P(SelfOutputTest, RenderRefusesToWriteOverItsOwnModule)
{
    ScratchDir dir;
    const std::vector<std::uint8_t> song = SongBytes();
    ASSERT_TRUE(hardening::WriteBytes(dir / GetParam().module, song));
    GetParam().link(dir);
    std::vector<std::string> args{kCli, "render", GetParam().module};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    ProcessOptions options;
    options.workingDirectory = dir.Path();
    const ProcessResult r = RunProcess(args, options);
    EXPECT_NE(r.exitCode, kExitOk) << Describe(r);
    const std::string after = hardening::ReadText(dir / GetParam().module);
    EXPECT_EQ(after, std::string(song.begin(), song.end())) << "the module was overwritten";
}

INSTANTIATE_TEST_SUITE_P(Outputs, SelfOutputTest, testing::ValuesIn(kSelfOutputs),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
