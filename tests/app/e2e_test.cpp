// The program as a user starts it: `zorbu FILE` on Qt's offscreen platform with SDL's disk
// driver as the sound device. It plays the song to its end, is closed the way a desktop session
// closes it (SIGTERM), and leaves the song's bytes in the driver's file and its settings behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e_support.h"
#include "module_builder.h"
#include "module_file.h"
#include "profile.h"
#include "quality.h"
#include "zorbu_version.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace e2e;


TEST(EndToEnd, PlaysTheModuleOnItsCommandLineToTheEndAndKeepsItsSettingsWhenClosed)
{
    Scratch scratch;
    const fs::path dir = scratch.Path();

    // About two seconds: 32 rows at speed 3, a note on each of two channels.
    modbuild::ModuleBuilder m(4);
    m.SetTitle("end to end");
    const int lead = m.AddSample(modbuild::Sample::Square("lead", 64, 16).Loop(0, 64));
    const int bass = m.AddSample(modbuild::Sample::Ramp("bass", 256).Loop(0, 256));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(lead), 0xF, 3));
    m.SetCell(0, 8, 1, modbuild::Note(856, static_cast<std::uint8_t>(bass)));
    m.SetCell(0, 16, 0, modbuild::Note(214, static_cast<std::uint8_t>(lead)));
    m.SetCell(0, 31, 0, modbuild::Fx(0xD, 0));
    m.SetOrders({0});
    const fs::path module = dir / "end to end.mod";
    ASSERT_TRUE(m.WriteTo(module.string()));

    // 11025 Hz, 16-bit stereo, and a folder for File > Open, as a user left them last time, in
    // the settings file of a program named zorbu under the configuration folder given below.
    constexpr int kQuality = 3;
    std::map<std::string, std::string> env = DesktopEnvironment(dir);
    const fs::path ini = SettingsFile(env);
    ASSERT_EQ(ini.string().rfind(env["XDG_CONFIG_HOME"], 0), 0u) << ini;
    fs::create_directories(ini.parent_path());
    std::ofstream(ini) << "[Audio]\nQuality=" << kQuality << "\nLoop=0\nPath=/srv/music\n[Other]\nKept=yes\n";

    const fs::path raw = dir / "audio.raw";
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = raw.string();
    // The driver keeps real time, so the player has its whole ring of buffers as a lead even on a
    // busy machine: a refill that came late would put silence into the middle of the song.

    Child child = Spawn({module.string()}, env);
    ASSERT_GT(child.pid, 0);
    std::string log;  // read all along, so that the program never blocks on a full pipe
    std::thread drain([fd = child.output, &log] { log = ReadAll(fd); });

    // The song has played when the driver's file has stopped growing for a while: the device is
    // closed at the song's end.
    const std::vector<std::uint8_t> expected = RenderSong(module, kQuality);
    ASSERT_GT(expected.size(), 20000u);
    const auto limit = std::chrono::steady_clock::now() + 60s;
    std::uintmax_t lastSize = 0;
    auto stableSince = std::chrono::steady_clock::now();
    bool ended = false;
    while (std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(50ms);
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(raw, ec);
        if (ec)
            continue;
        if (size != lastSize) {
            lastSize = size;
            stableSince = std::chrono::steady_clock::now();
        } else if (size >= expected.size() && std::chrono::steady_clock::now() - stableSince > 2500ms) {
            ended = true;
            break;
        }
    }
    kill(child.pid, SIGTERM);
    const int exitCode = Wait(child.pid, 20s);
    drain.join();
    ASSERT_TRUE(ended) << "the sound file never stopped growing (" << lastSize << " bytes)\n" << log;
    EXPECT_EQ(exitCode, 0) << log;

    // Every byte of the song, in order, with nothing but silence around it.
    const std::vector<std::uint8_t> heard = ReadBytes(raw);
    const auto at = std::search(heard.begin(), heard.end(), expected.begin(), expected.end());
    ASSERT_NE(at, heard.end()) << "the song's bytes are not in the " << heard.size() << " bytes played";
    const auto silent = [](std::uint8_t b) { return b == 0; };  // signed 16-bit silence
    EXPECT_TRUE(std::all_of(heard.begin(), at, silent));
    EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(expected.size()), heard.end(), silent));

    // The settings of the run, and what it was not its business to change.
    CProfile profile(ini.string());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Audio", "Quality", "-"), std::to_string(kQuality));
    EXPECT_EQ(profile.GetString("Audio", "Loop", "-"), "0");
    EXPECT_EQ(profile.GetString("Audio", "Path", "-"), "/srv/music");
    EXPECT_EQ(profile.GetString("Window", "RunMaximized", "-"), "0");
    EXPECT_EQ(profile.GetString("Window", "ToolBar", "-"), "1");
    EXPECT_EQ(profile.GetString("Window", "Position", "-").find_first_not_of("-0123456789 "), std::string::npos);
    EXPECT_EQ(profile.GetString("Recent File List", "File1", "-"), module.string());
    EXPECT_EQ(profile.GetString("Other", "Kept", "-"), "yes");
    EXPECT_TRUE(fs::exists(dir / "data" / "applications" / "ZORBU.Document.desktop"));
}

TEST(EndToEnd, DemoWithOtherOptionsOpensTheDemoSongFromTheDataFolderBesideTheProgram)
{
    Scratch scratch;
    const fs::path dir = scratch.Path();
    std::map<std::string, std::string> env = DesktopEnvironment(dir);
    const fs::path raw = dir / "audio.raw";
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = raw.string();

    Child child = Spawn({"--new-window", "--demo"}, env);
    ASSERT_GT(child.pid, 0);
    std::string log;
    std::thread drain([fd = child.output, &log] { log = ReadAll(fd); });
    // Once the driver writes, the song is open and playing, and the window takes a close request.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    std::error_code ec;
    while (std::chrono::steady_clock::now() < limit && !(fs::exists(raw, ec) && fs::file_size(raw, ec) > 0))
        std::this_thread::sleep_for(50ms);
    kill(child.pid, SIGTERM);
    const int exitCode = Wait(child.pid, 20s);
    drain.join();
    EXPECT_EQ(exitCode, 0) << log;

    CProfile profile(SettingsFile(env).string());
    ASSERT_TRUE(profile.Load()) << log;
    const std::string opened = profile.GetString("Recent File List", "File1", "");
    ASSERT_FALSE(opened.empty()) << log;
    EXPECT_EQ(ReadBytes(opened), ReadBytes(ZORBU_DEMO_SONG)) << opened;
}

TEST(EndToEnd, DemoSaysSoWhenTheDemoSongIsNotBesideTheProgram)
{
    Scratch scratch;
    const fs::path program = scratch.Path() / "bin" / "zorbu";
    fs::create_directories(program.parent_path());
    fs::copy_file(ZorbuExecutable(), program);
    Child child = Spawn({"--demo"}, DesktopEnvironment(scratch.Path()), program.string());
    ASSERT_GT(child.pid, 0);
    const std::string output = ReadAll(child.output);
    EXPECT_EQ(Wait(child.pid, 20s), 1);
    EXPECT_NE(output.find("zorbu: the demo song is not installed (looked for " +
                          (scratch.Path() / "share" / "zorbu" / "zorbu-demo.mod").string() + ")"),
              std::string::npos)
        << output;
}

struct NoDisplayCase {
    std::vector<std::string> args;
    int exitCode;
    std::string output;  // a part of what it prints
};

class NoDisplayTest : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, OptionsNeedNoDisplayAndTheWindowSaysWhatToUseInstead)
{
    Scratch scratch;
    std::map<std::string, std::string> env = DesktopEnvironment(scratch.Path());
    env.erase("QT_QPA_PLATFORM");
    Child child = Spawn(GetParam().args, env);
    ASSERT_GT(child.pid, 0);
    const std::string output = ReadAll(child.output);
    EXPECT_EQ(Wait(child.pid, 20s), GetParam().exitCode);
    EXPECT_NE(output.find(GetParam().output), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplayTest,
                         testing::Values(NoDisplayCase{{"--help"}, 0, "Usage: zorbu [--new-window] [--demo] [--] [FILE|FOLDER]..."},
                                         NoDisplayCase{{"-h"}, 0, "  -h, --help"},
                                         NoDisplayCase{{"--bogus", "a.mod"}, 2,
                                                       "zorbu: unknown option --bogus\nUsage: zorbu [--new-window]"},
                                         NoDisplayCase{{"--version"}, 0, std::string("zorbu ") + kZorbuVersion + "\n"},
                                         NoDisplayCase{{"song.mod"}, 1, "no display"},
                                         NoDisplayCase{{"--demo"}, 1, "no display"},
                                         NoDisplayCase{{}, 1, "zorbu-cli"}));

}  // namespace

namespace {

// Three songs on the command line through SDL's disk driver: the driver's file holds each as the
// engine renders it, one right behind the other.
TEST(EndToEnd, SongsOnTheCommandLineFollowOneAnotherWithoutAGap)
{
    Scratch scratch;
    const fs::path dir = scratch.Path();
    std::vector<std::string> paths;
    for (const auto& [rows, period] : {std::pair{24, 428}, std::pair{8, 214}, std::pair{16, 856}}) {
        modbuild::ModuleBuilder m(4);
        const int lead = m.AddSample(modbuild::Sample::Square("lead", 64, 16).Loop(0, 64));
        m.SetCell(0, 0, 0, modbuild::Note(static_cast<std::uint16_t>(period), static_cast<std::uint8_t>(lead), 0xF, 3));
        m.SetCell(0, rows - 1, 1, modbuild::Fx(0xD, 0));
        m.SetOrders({0});
        paths.push_back((dir / ("song" + std::to_string(paths.size() + 1) + ".mod")).string());
        ASSERT_TRUE(m.WriteTo(paths.back()));
    }
    std::map<std::string, std::string> env = DesktopEnvironment(dir);
    fs::create_directories(SettingsFile(env).parent_path());
    constexpr int kQuality = 7;
    std::ofstream(SettingsFile(env)) << "[Audio]\nQuality=" << kQuality << "\n";
    const fs::path raw = dir / "audio.raw";
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = raw.string();

    std::vector<std::uint8_t> expected;
    for (const std::string& path : paths) {
        const std::vector<std::uint8_t> song = RenderSong(path, kQuality);
        expected.insert(expected.end(), song.begin(), song.end());
    }
    Child child = Spawn(paths, env);
    std::string log;
    std::thread drain([fd = child.output, &log] { log = ReadAll(fd); });
    // Played when the driver's file has stopped growing past the songs' length for a while.
    std::uintmax_t lastSize = 0;
    auto stableSince = std::chrono::steady_clock::now();
    const bool ended = WaitFor(
        [&] {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(raw, ec);
            if (!ec && size != lastSize) {
                lastSize = size;
                stableSince = std::chrono::steady_clock::now();
            }
            return !ec && size >= expected.size() && std::chrono::steady_clock::now() - stableSince > 2500ms;
        },
        60s);
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Wait(child.pid, 20s), 0);
    drain.join();
    ASSERT_TRUE(ended) << log;
    const std::vector<std::uint8_t> heard = ReadBytes(raw);
    const auto at = std::search(heard.begin(), heard.end(), expected.begin(), expected.end());
    ASSERT_NE(at, heard.end()) << "the three songs are not one right behind the other in the " << heard.size()
                               << " bytes played";
    const auto silent = [](std::uint8_t b) { return b == 0; };
    EXPECT_TRUE(std::all_of(heard.begin(), at, silent));
    EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(expected.size()), heard.end(), silent));
}

}  // namespace
