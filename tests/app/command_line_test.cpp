#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "command_line.h"

namespace {

struct ParseCase {
    std::vector<std::string> args;
    CommandLine::Action action;
    std::string text;
    bool newWindow;
    std::vector<std::string> paths;
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, OnlyALoneHelpVersionOrDemoAndALeadingNewWindowAreOptions)
{
    const CommandLine line = ParseCommandLine(GetParam().args);
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.text, GetParam().text);
    EXPECT_EQ(line.bNewWindow, GetParam().newWindow);
    if (line.action == CommandLine::Action::Run) {
        EXPECT_EQ(line.paths, GetParam().paths);
    }
}

using Action = CommandLine::Action;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(ParseCase{{}, Action::Run, "", false, {}},
                    ParseCase{{"--help"}, Action::Help, "--help", false, {}},
                    ParseCase{{"--version"}, Action::Version, "--version", false, {}},
                    ParseCase{{"--demo"}, Action::Demo, "--demo", false, {}},
                    ParseCase{{"--demo", "x.mod"}, Action::Run, "--demo x.mod", false, {"--demo", "x.mod"}},
                    ParseCase{{"song.mod"}, Action::Run, "song.mod", false, {"song.mod"}},
                    ParseCase{{"my", "song.mod"}, Action::Run, "my song.mod", false, {"my", "song.mod"}},
                    ParseCase{{"--help", "x.mod"}, Action::Run, "--help x.mod", false, {"--help", "x.mod"}},
                    ParseCase{{"-platform", "xcb"}, Action::Run, "-platform xcb", false, {"-platform", "xcb"}},
                    ParseCase{{"\"/m/a b.mod\""}, Action::Run, "\"/m/a b.mod\"", false, {"\"/m/a b.mod\""}},
                    ParseCase{{"--new-window"}, Action::Run, "--new-window", true, {}},
                    ParseCase{{"--new-window", "a.mod", "b.mod"}, Action::Run, "--new-window a.mod b.mod", true, {"a.mod", "b.mod"}},
                    ParseCase{{"--new-window", "--", "--new-window"}, Action::Run, "--new-window -- --new-window", true,
                              {"--new-window"}},
                    ParseCase{{"a.mod", "--new-window"}, Action::Run, "a.mod --new-window", false, {"a.mod", "--new-window"}},
                    ParseCase{{"--", "--help"}, Action::Run, "-- --help", false, {"--help"}}));

// What the paths of a command line are, against files that exist.
class CommandLinePathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testing::TempDir() + "command_line_" + std::to_string(::getpid());
        std::filesystem::create_directories(m_dir);
        for (const char* name : {"my song.mod", "a.mod", "b.mod"})
            std::ofstream(m_dir + "/" + name) << "x";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

TEST_F(CommandLinePathsTest, ArgumentsThatTogetherNameAFileAreThatFileOtherwiseEachIsOne)
{
    using Paths = std::vector<std::string>;
    const std::string& d = m_dir;
    EXPECT_EQ(CommandLinePaths({"my", "song.mod"}, d), (Paths{d + "/my song.mod"}));
    EXPECT_EQ(CommandLinePaths({"a.mod", "b.mod"}, d), (Paths{d + "/a.mod", d + "/b.mod"}));
    EXPECT_EQ(CommandLinePaths({"a.mod", "missing.mod"}, d), (Paths{d + "/a.mod", d + "/missing.mod"}));
    EXPECT_EQ(CommandLinePaths({"\"" + d + "/a.mod\"", "b.mod"}, "/elsewhere"), (Paths{d + "/a.mod", "/elsewhere/b.mod"}));
    EXPECT_EQ(CommandLinePaths({d, "a.mod"}, d), (Paths{d, d + "/a.mod"}));
    EXPECT_EQ(CommandLinePaths({}, d), Paths{});
    EXPECT_EQ(CommandLinePaths({""}, d), Paths{});
}

struct PathCase {
    std::string text;
    std::string expected;
};

class CommandLinePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(CommandLinePathTest, StripsOnePairOfQuotesAndMakesThePathAbsolute)
{
    EXPECT_EQ(CommandLinePath(GetParam().text, "/home/user/music"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLinePathTest,
                         testing::Values(PathCase{"", ""},
                                         PathCase{"/abs/song.mod", "/abs/song.mod"},
                                         PathCase{"song.mod", "/home/user/music/song.mod"},
                                         PathCase{"\"with space.mod\"", "/home/user/music/with space.mod"},
                                         PathCase{"\"/q/a b.mod\"", "/q/a b.mod"},
                                         PathCase{"\"\"x.mod\"\"", "/home/user/music/\"x.mod\""},
                                         PathCase{"\"", "/home/user/music/\""},
                                         PathCase{"../other/./s.mod", "/home/user/other/s.mod"},
                                         PathCase{"two paths.mod other.mod", "/home/user/music/two paths.mod other.mod"}));

}  // namespace
