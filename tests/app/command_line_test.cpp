#include <gtest/gtest.h>

#include "command_line.h"

namespace {

struct ParseCase {
    std::vector<std::string> args;
    CommandLine::Action action;
    std::string text;
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, OnlyALoneHelpVersionOrDemoIsAnOptionAndTheRestIsOnePath)
{
    const CommandLine line = ParseCommandLine(GetParam().args);
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(ParseCase{{}, CommandLine::Action::Run, ""},
                    ParseCase{{"--help"}, CommandLine::Action::Help, "--help"},
                    ParseCase{{"--version"}, CommandLine::Action::Version, "--version"},
                    ParseCase{{"--demo"}, CommandLine::Action::Demo, "--demo"},
                    ParseCase{{"--demo", "x.mod"}, CommandLine::Action::Run, "--demo x.mod"},
                    ParseCase{{"song.mod"}, CommandLine::Action::Run, "song.mod"},
                    ParseCase{{"my", "song.mod"}, CommandLine::Action::Run, "my song.mod"},
                    ParseCase{{"--help", "x.mod"}, CommandLine::Action::Run, "--help x.mod"},
                    ParseCase{{"-platform", "xcb"}, CommandLine::Action::Run, "-platform xcb"},
                    ParseCase{{"\"/m/a b.mod\""}, CommandLine::Action::Run, "\"/m/a b.mod\""}));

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
