// Where the settings file of an executable lives.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "profile.h"
#include "settings_test_support.h"

namespace {

using settings_test::ScopedEnv;

struct PathCase {
    const char* name;
    std::optional<std::string> configHome;  // XDG_CONFIG_HOME, or unset
    std::optional<std::string> home;        // HOME, or unset
    const char* exeBaseName;
    const char* expected;
};

const PathCase kPathCases[] = {
    {"ConfigHomeSet", "/x/cfg", "/home/u", "zorbu", "/x/cfg/zorbu/zorbu.INI"},
    {"ConfigHomeUnset", std::nullopt, "/home/u", "zorbu", "/home/u/.config/zorbu/zorbu.INI"},
    {"ConfigHomeEmpty", "", "/home/u", "zorbu", "/home/u/.config/zorbu/zorbu.INI"},
    {"ConfigHomeRelativeIsIgnored", "cfg", "/home/u", "zorbu", "/home/u/.config/zorbu/zorbu.INI"},
    {"HomeWithTrailingSlash", std::nullopt, "/home/u/", "zorbu", "/home/u/.config/zorbu/zorbu.INI"},
    {"HomeIsRoot", std::nullopt, "/", "zorbu", "/.config/zorbu/zorbu.INI"},
    {"NamedAfterTheExecutable", "/x/cfg", "/home/u", "ZORBU", "/x/cfg/ZORBU/ZORBU.INI"},
    {"FolderPartDropped", "/x/cfg", "/home/u", "/usr/local/bin/zorbu", "/x/cfg/zorbu/zorbu.INI"},
    {"NoName", "/x/cfg", "/home/u", "", ""},
    {"NameIsAFolder", "/x/cfg", "/home/u", "/usr/bin/", ""},
};

class ProfileDefaultPath : public testing::TestWithParam<PathCase> {};

TEST_P(ProfileDefaultPath, FollowsTheXdgRules)
{
    ScopedEnv config("XDG_CONFIG_HOME", GetParam().configHome);
    ScopedEnv home("HOME", GetParam().home);
    EXPECT_EQ(CProfile::DefaultPath(GetParam().exeBaseName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileDefaultPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
