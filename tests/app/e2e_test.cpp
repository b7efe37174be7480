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
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "module_builder.h"
#include "module_file.h"
#include "profile.h"
#include "quality.h"
#include "zorbu_version.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kZorbu = ZORBU_EXECUTABLE;

class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "zorbu-e2e-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

struct Child {
    pid_t pid = -1;
    int output = -1;  // the child's standard output and error
};

// Starts the program with exactly these environment variables (and PATH).
Child Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& program = kZorbu)
{
    std::vector<std::string> envText;
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    if (const char* path = std::getenv("PATH"))
        envText.push_back(std::string("PATH=") + path);
    std::vector<char*> envp, argv;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Child child;
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    child.output = pipeFds[0];
    return child;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// The exit code, or -1 when the child had to be killed after the time limit.
int Wait(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The song as the player streams it: rendered in buffers of a tenth of a second to its end.
std::vector<std::uint8_t> RenderSong(const fs::path& module, int quality)
{
    const OutputFormat format = QualityFormat(quality);
    CModuleFile song(module.c_str(), format.nRate, format.b16Bit, format.bStereo, false);
    std::vector<std::uint8_t> out;
    if (song.m_nLoadState != 2)
        return out;
    std::vector<std::uint8_t> buffer(BufferFrames(format) * format.nBytesPerFrame);
    for (std::uint32_t frames; (frames = song.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + frames * format.nBytesPerFrame);
    return out;
}

std::map<std::string, std::string> DesktopEnvironment(const fs::path& dir)
{
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    return {{"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_RUNTIME_DIR", (dir / "run").string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"XDG_DATA_HOME", (dir / "data").string()},
            {"HOME", dir.string()}};
}

// Where the program keeps its settings under the configuration folder of env.
fs::path SettingsFile(const std::map<std::string, std::string>& env)
{
    const char* ownConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = ownConfig ? ownConfig : "";
    setenv("XDG_CONFIG_HOME", env.at("XDG_CONFIG_HOME").c_str(), 1);
    const fs::path ini = CProfile::DefaultPath("zorbu");  // where the program will look
    if (ownConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    return ini;
}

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

TEST(EndToEnd, DemoOpensTheDemoSongFromTheDataFolderBesideTheProgram)
{
    Scratch scratch;
    const fs::path dir = scratch.Path();
    std::map<std::string, std::string> env = DesktopEnvironment(dir);
    const fs::path raw = dir / "audio.raw";
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = raw.string();

    Child child = Spawn({"--demo"}, env);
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
    fs::copy_file(kZorbu, program);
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

TEST_P(NoDisplayTest, HelpAndVersionNeedNoDisplayAndTheWindowSaysWhatToUseInstead)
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
                         testing::Values(NoDisplayCase{{"--help"}, 0, "Usage: zorbu [--new-window] [FILE|FOLDER]..."},
                                         NoDisplayCase{{"--version"}, 0, std::string("zorbu ") + kZorbuVersion + "\n"},
                                         NoDisplayCase{{"song.mod"}, 1, "no display"},
                                         NoDisplayCase{{"--demo"}, 1, "no display"},
                                         NoDisplayCase{{}, 1, "zorbu-cli"}));

}  // namespace
