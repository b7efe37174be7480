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
    bool demo;
    bool newWindow;
    std::vector<std::string> paths;
    std::string unknown;
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, OptionsComeFirstCombineAndAnUnknownOneIsRefused)
{
    const CommandLine line = ParseCommandLine(GetParam().args);
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.unknown, GetParam().unknown);
    if (line.action == CommandLine::Action::Run) {
        EXPECT_EQ(line.bDemo, GetParam().demo);
        EXPECT_EQ(line.bNewWindow, GetParam().newWindow);
        EXPECT_EQ(line.paths, GetParam().paths);
    }
}

using Action = CommandLine::Action;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(ParseCase{{}, Action::Run, false, false, {}, ""},
                    ParseCase{{"--help"}, Action::Help, false, false, {}, ""},
                    ParseCase{{"-h"}, Action::Help, false, false, {}, ""},
                    ParseCase{{"--new-window", "--help", "x.mod"}, Action::Help, false, false, {}, ""},
                    ParseCase{{"--bogus", "-h"}, Action::Help, false, false, {}, ""},
                    ParseCase{{"--version"}, Action::Version, false, false, {}, ""},
                    ParseCase{{"--demo"}, Action::Run, true, false, {}, ""},
                    ParseCase{{"--new-window", "--demo"}, Action::Run, true, true, {}, ""},
                    ParseCase{{"--demo", "x.mod"}, Action::Run, true, false, {"x.mod"}, ""},
                    ParseCase{{"song.mod"}, Action::Run, false, false, {"song.mod"}, ""},
                    ParseCase{{"my", "song.mod"}, Action::Run, false, false, {"my", "song.mod"}, ""},
                    ParseCase{{"-platform", "xcb"}, Action::UnknownOption, false, false, {}, "-platform"},
                    ParseCase{{"--new-window", "-x", "a.mod"}, Action::UnknownOption, false, false, {}, "-x"},
                    ParseCase{{"-"}, Action::Run, false, false, {"-"}, ""},
                    ParseCase{{"\"/m/a b.mod\""}, Action::Run, false, false, {"\"/m/a b.mod\""}, ""},
                    ParseCase{{"--new-window"}, Action::Run, false, true, {}, ""},
                    ParseCase{{"--new-window", "a.mod", "b.mod"}, Action::Run, false, true, {"a.mod", "b.mod"}, ""},
                    ParseCase{{"--new-window", "--", "--new-window"}, Action::Run, false, true, {"--new-window"}, ""},
                    ParseCase{{"a.mod", "--new-window", "-h"}, Action::Run, false, false, {"a.mod", "--new-window", "-h"}, ""},
                    ParseCase{{"--", "--help"}, Action::Run, false, false, {"--help"}, ""}));

TEST(UsageLineTest, IsTheHelpsFirstLine)
{
    const std::string help = HelpText();
    EXPECT_EQ(UsageLine() + "\n", help.substr(0, help.find('\n') + 1));
    EXPECT_EQ(UsageLine().rfind("Usage: zorbu", 0), 0u);
}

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
