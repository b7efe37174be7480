// zorbu-cli starts without Qt and SDL: info and render never load them, and play hands over to
// the player program, found beside zorbu-cli or in the install's libexec folder.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

constexpr int kNoSoundDevice = 5;

// The dynamic loader's account of every library it loads, on standard error.
CliResult RunWithLoaderTrace(const std::vector<std::string>& args, const std::string& folder)
{
    CliOptions options;
    options.workingDirectory = folder;
    options.environment = {{"LD_DEBUG", "libs"}};
    return RunCli(args, options);
}

TEST(StartUp, InfoAndRenderLoadNeitherQtNorSdl)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", song}, {"info", song, "--json"}, {"render", song, "-o", dir.File("out.wav")}}) {
        const CliResult r = RunWithLoaderTrace(args, dir.Path());
        EXPECT_EQ(r.exitCode, 0) << args[0];
        // The trace is there at all: the C++ runtime is always loaded.
        EXPECT_NE(r.err.find("libstdc++"), std::string::npos) << args[0] << ": no loader trace";
        EXPECT_EQ(r.err.find("libQt6"), std::string::npos) << args[0];
        EXPECT_EQ(r.err.find("libSDL2"), std::string::npos) << args[0];
    }
}

TEST(StartUp, PlayRunsTheProgramThatLoadsThem)
{
    ScratchDir dir;
    const CliResult r = RunWithLoaderTrace({"play", "--help"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: zorbu-cli play FILE", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("libQt6Core"), std::string::npos);
    EXPECT_NE(r.err.find("libSDL2"), std::string::npos);
}

// Where a copy of zorbu-cli finds the player: an installed tree in a scratch folder.
struct PlayerPlace {
    const char* name;
    const char* folder;  // relative to the folder zorbu-cli is in; null = no player at all
};

const PlayerPlace kPlaces[] = {
    {"BesideIt", "."},
    {"InTheLibexecFolder", ZORBU_LIBEXEC_FROM_BINDIR},
    {"Nowhere", nullptr},
};

class PlayerPlaceTest : public testing::TestWithParam<PlayerPlace> {};

TEST_P(PlayerPlaceTest, PlayRunsThePlayerWhereItIsOrSaysItIsMissing)
{
    ScratchDir dir;
    const std::filesystem::path bin = std::filesystem::path(dir.Path()) / "bin";
    std::filesystem::create_directories(bin);
    CliOptions options;
    // A copy, not a link: zorbu-cli looks from where its own file is.
    options.program = (bin / "zorbu-cli").string();
    std::filesystem::copy_file(CliPath(), options.program);
    const std::string player = std::string(ZORBU_CLI_PLAYER_PATH);
    if (GetParam().folder != nullptr) {
        const std::filesystem::path folder = bin / GetParam().folder;
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(player, folder / "zorbu-cli-play");
    } else if (::access(ZORBU_LIBEXEC_DIR "/zorbu-cli-play", X_OK) == 0) {
        GTEST_SKIP() << "a player is installed on this machine, so it is never missing";
    }

    const CliResult r = RunCli({"play", "--help"}, options);
    if (GetParam().folder != nullptr) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind("Usage: zorbu-cli play FILE", 0), 0u) << r.out;
    } else {
        EXPECT_EQ(r.exitCode, kNoSoundDevice);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zorbu-cli: play: cannot play: the terminal player zorbu-cli-play is not installed "
                              "(looked for " + (bin / "zorbu-cli-play").string() + ", ", 0),
                  0u)
            << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PlayerPlaceTest, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<PlayerPlace>& info) { return info.param.name; });

}  // namespace
