// `zorbu-cli play`: what reaches the sound device (SDL's disk driver), the missing device, and
// the terminal: status line, keys, Ctrl+C, and the terminal's settings given back.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <utmp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "cli_fixtures.h"
#include "terminal_status.h"
#include "cli_runner.h"
#include "module_file.h"
#include "pulse_server.h"

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// A hang guard only: every wait ends as soon as what it waits for has happened.
constexpr int kHangGuardMs = 20000;

// zorbu-cli play as a child process, either on a pseudo-terminal (standard input and output, and
// the controlling terminal, so that Ctrl+C typed there raises SIGINT) or with input from
// /dev/null and output to a file. Standard error always goes to a file.
class PlaySession {
public:
    PlaySession(const ScratchDir& dir, std::vector<std::string> args, const Env& env, bool onTerminal)
        : m_outFile(dir.File("play.out")), m_errFile(dir.File("play.err"))
    {
        std::vector<std::string> argv{CliPath(), "play"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);

        winsize size{};
        size.ws_col = 100;
        size.ws_row = 24;
        // The terminal's settings are taken before the child exists: once it runs it may turn
        // the terminal raw before a slow fork has even returned in this process.
        int slave = -1;
        if (onTerminal && ::openpty(&m_master, &slave, nullptr, nullptr, &size) == 0)
            ::tcgetattr(m_master, &m_before);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (onTerminal) {
                ::close(m_master);
                if (slave < 0 || ::login_tty(slave) != 0)
                    ::_exit(127);
            }
            for (const auto& [name, value] : env)
                ::setenv(name.c_str(), value.c_str(), 1);
            if (!onTerminal) {
                const int in = ::open("/dev/null", O_RDONLY);
                const int out = ::open(m_outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(in, STDIN_FILENO);
                ::dup2(out, STDOUT_FILENO);
            }
            const int err = ::open(m_errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            ::execv(cargv[0], cargv.data());
            ::_exit(127);
        }
        if (slave >= 0)
            ::close(slave);
    }
    ~PlaySession()
    {
        if (m_pid > 0 && !m_bReaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0)
            ::close(m_master);
    }

    // Reads the terminal until its output holds text (after what earlier waits consumed).
    bool WaitForTerminal(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        while (m_terminal.find(text, m_nSeen) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || ReadTerminal(100) == Read::kClosed)
                return false;
        }
        m_nSeen = m_terminal.find(text, m_nSeen) + text.size();
        return true;
    }
    void Type(const std::string& keys) { (void)!::write(m_master, keys.data(), keys.size()); }
    void Signal(int signal) { ::kill(m_pid, signal); }

    // Waits for the exit, reading the terminal meanwhile so the child never blocks on it.
    int Wait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            if (m_master < 0 || ReadTerminal(20) == Read::kClosed)
                ::usleep(20000);
        }
        m_bReaped = true;
        while (m_master >= 0 && ReadTerminal(0) == Read::kSome) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The terminal's settings now against those before the program started.
    testing::AssertionResult TerminalRestored() const
    {
        termios now{};
        if (::tcgetattr(m_master, &now) != 0)
            return testing::AssertionFailure() << "the terminal's settings cannot be read";
        if (now.c_lflag == m_before.c_lflag && now.c_iflag == m_before.c_iflag && now.c_oflag == m_before.c_oflag &&
            now.c_cc[VMIN] == m_before.c_cc[VMIN] && now.c_cc[VTIME] == m_before.c_cc[VTIME])
            return testing::AssertionSuccess();
        auto text = [](const termios& t) {
            std::ostringstream out;
            out << std::hex << "lflag " << t.c_lflag << ", iflag " << t.c_iflag << ", oflag " << t.c_oflag << std::dec
                << ", VMIN " << int(t.c_cc[VMIN]) << ", VTIME " << int(t.c_cc[VTIME]);
            return out.str();
        };
        return testing::AssertionFailure() << "before: " << text(m_before) << "; now: " << text(now);
    }
    tcflag_t LocalFlagsNow() const
    {
        termios now{};
        ::tcgetattr(m_master, &now);
        return now.c_lflag;
    }

    const std::string& Terminal() const { return m_terminal; }
    std::string Out() const { return ToString(ReadFileBytes(m_outFile)); }
    std::string Err() const { return ToString(ReadFileBytes(m_errFile)); }

private:
    static std::string ToString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

    enum class Read { kSome, kNothingYet, kClosed };
    Read ReadTerminal(int timeoutMs)
    {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return Read::kNothingYet;
        char buf[4096];
        const ssize_t got = ::read(m_master, buf, sizeof buf);
        if (got <= 0)
            return Read::kClosed;  // the child's side has gone
        m_terminal.append(buf, static_cast<std::size_t>(got));
        return Read::kSome;
    }

    std::string m_outFile;
    std::string m_errFile;
    pid_t m_pid = -1;
    int m_master = -1;
    bool m_bReaped = false;
    termios m_before{};
    std::string m_terminal;
    std::size_t m_nSeen = 0;
};

Env DiskDevice(const ScratchDir& dir, const char* delayMs)
{
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir.File("device.raw")}, {"SDL_DISKAUDIODELAY", delayMs}};
}

// The device's bytes must be the song with nothing but silence before and after it.
void ExpectSongWithinSilence(const std::vector<std::uint8_t>& device, const std::vector<std::uint8_t>& song,
                             std::uint8_t silence, bool cutByStop)
{
    auto firstNot = [silence](const std::vector<std::uint8_t>& b, std::size_t i) {
        while (i < b.size() && b[i] == silence)
            ++i;
        return i;
    };
    const std::size_t songStart = firstNot(song, 0);
    const std::size_t deviceStart = firstNot(device, 0);
    if (songStart == song.size()) {
        EXPECT_EQ(deviceStart, device.size()) << "a silent song plays only silence";
        return;
    }
    ASSERT_LT(deviceStart, device.size()) << "nothing of the song reached the device";
    ASSERT_GE(deviceStart, songStart);
    const std::size_t offset = deviceStart - songStart;
    std::size_t matched = 0;
    while (offset + matched < device.size() && matched < song.size() && device[offset + matched] == song[matched])
        ++matched;
    if (!cutByStop) {
        EXPECT_EQ(matched, song.size()) << "the device's stream differs from the song at byte " << matched;
    }
    EXPECT_EQ(firstNot(device, offset + matched), device.size()) << "other bytes after the song";
}

TEST(Play, WithoutASoundDeviceSaysSoInOneLineAndExitsWith5)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song}, {{"SDL_AUDIODRIVER", "no-such-driver"}}, false);
    EXPECT_EQ(play.Wait(), 5);
    const std::string err = play.Err();
    EXPECT_NE(err.find("no sound device"), std::string::npos) << err;
    EXPECT_NE(err.find("zorbu-cli render"), std::string::npos) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "exactly one line: " << err;
    EXPECT_EQ(play.Out(), "");
}

struct BytesCase {
    int quality;
    const char* delayMs;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const BytesCase& c, std::ostream* os)
{
    *os << "quality " << c.quality << " delay " << c.delayMs;
}

class PlayBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(PlayBytesTest, TheDeviceGetsTheSongByteForByteAsRenderWritesIt)
{
    const BytesCase c = GetParam();
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--quality", std::to_string(c.quality)}, DiskDevice(dir, c.delayMs), false);
    ASSERT_EQ(play.Wait(), 0) << play.Err();
    EXPECT_NE(play.Out().find("Playing"), std::string::npos);
    const CliResult render = RunCli({"render", song, "--quality", std::to_string(c.quality), "--raw", "-o", "-"});
    ASSERT_EQ(render.exitCode, 0);
    const std::vector<std::uint8_t> rendered(render.out.begin(), render.out.end());
    ASSERT_EQ(rendered, RenderDirect(song, {c.quality}));
    ExpectSongWithinSilence(ReadFileBytes(dir.File("device.raw")), rendered, (c.quality & 2) ? 0x00 : 0x80, false);
}

INSTANTIATE_TEST_SUITE_P(Qualities, PlayBytesTest,
                         testing::Values(BytesCase{11, "0"}, BytesCase{0, "0"}, BytesCase{7, "0"}, BytesCase{5, "20"}));

TEST(Play, WithPassesAndAFadeTheDeviceGetsWhatRenderWritesAndThenStops)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(JumpingBusySong().WriteTo(song));
    const std::vector<std::string> end{"--quality", "3", "--loops", "2", "--fade", "0.5"};
    std::vector<std::string> args{song};
    args.insert(args.end(), end.begin(), end.end());
    PlaySession play(dir, args, DiskDevice(dir, "0"), false);
    ASSERT_EQ(play.Wait(), 0) << play.Err();
    EXPECT_NE(play.Out().find(", 2 passes, then a 0.5 s fade\n"), std::string::npos) << play.Out();
    // The length named is what the two passes and the fade play.
    PlaybackOptions options;
    options.end = {2, 500};
    const CModuleFile module(song.c_str(), 11025, true, true, false, options);
    const std::uint64_t playingMs = module.GetSongDurationMs() * 2 + 500;
    EXPECT_EQ(module.GetPlayingTimeMs(), playingMs);
    EXPECT_NE(play.Out().find(" (" + FormatClock((playingMs + 500) / 1000) + ", "), std::string::npos) << play.Out();
    args = {"render", song, "--raw", "-o", "-"};
    args.insert(args.end(), end.begin(), end.end());
    const CliResult render = RunCli(args);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const std::vector<std::uint8_t> rendered(render.out.begin(), render.out.end());
    ASSERT_EQ(rendered, RenderDirect(song, {.quality = 3, .end = {2, 500}}));
    ExpectSongWithinSilence(ReadFileBytes(dir.File("device.raw")), rendered, 0x00, false);
}

TEST(Play, AMuteReachesTheDeviceAsRenderWritesIt)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--quality", "11", "--solo", "2,3"}, DiskDevice(dir, "0"), false);
    ASSERT_EQ(play.Wait(), 0) << play.Err();
    const CliResult render = RunCli({"render", song, "--quality", "11", "--mute", "1,4", "--raw", "-o", "-"});
    ASSERT_EQ(render.exitCode, 0);
    const std::vector<std::uint8_t> rendered(render.out.begin(), render.out.end());
    ExpectSongWithinSilence(ReadFileBytes(dir.File("device.raw")), rendered, 0x00, false);
}

// Three songs of another sound each, the middle one shorter than the ring of buffers.
std::vector<std::string> ThreeSongs(const ScratchDir& dir)
{
    std::vector<std::string> paths;
    for (const auto& [name, period] : {std::pair{"one.mod", 428}, std::pair{"two.mod", 214}, std::pair{"three.mod", 856}}) {
        modbuild::ModuleBuilder m = BusySong();
        m.SetCell(0, 2, 0, modbuild::Note(static_cast<std::uint16_t>(period), 1));
        if (std::string(name) == "two.mod")
            m.SetCell(0, 3, 1, modbuild::Fx(0xD, 0));
        paths.push_back(dir.File(name));
        EXPECT_TRUE(m.WriteTo(paths.back()));
    }
    return paths;
}

struct SongsCase {
    int quality;
    const char* delayMs;
};

class PlaySongsTest : public testing::TestWithParam<SongsCase> {};

TEST_P(PlaySongsTest, TheDeviceGetsEachSongAsRenderWritesItOneRightBehindTheOther)
{
    ScratchDir dir;
    const std::vector<std::string> paths = ThreeSongs(dir);
    std::vector<std::string> args = paths;
    args.insert(args.end(), {"--quality", std::to_string(GetParam().quality)});
    PlaySession play(dir, args, DiskDevice(dir, GetParam().delayMs), false);
    ASSERT_EQ(play.Wait(), 0) << play.Err();
    std::vector<std::uint8_t> rendered;
    for (const std::string& path : paths) {
        const CliResult render = RunCli({"render", path, "--quality", std::to_string(GetParam().quality), "--raw", "-o", "-"});
        ASSERT_EQ(render.exitCode, 0);
        rendered.insert(rendered.end(), render.out.begin(), render.out.end());
        // Each named as it is heard, in turn.
        EXPECT_NE(play.Out().find("Playing " + path), std::string::npos) << play.Out();
    }
    EXPECT_LT(play.Out().find("one.mod"), play.Out().find("two.mod"));
    EXPECT_LT(play.Out().find("two.mod"), play.Out().find("three.mod"));
    ExpectSongWithinSilence(ReadFileBytes(dir.File("device.raw")), rendered, (GetParam().quality & 2) ? 0x00 : 0x80, false);
}

INSTANTIATE_TEST_SUITE_P(Qualities, PlaySongsTest, testing::Values(SongsCase{11, "0"}, SongsCase{4, "0"}, SongsCase{2, "20"}),
                         [](const auto& info) { return "quality" + std::to_string(info.param.quality); });

TEST(Play, AFileThatDoesNotLoadIsSaidInOneLineAndPassedOverAndTheStatusIs3)
{
    ScratchDir dir;
    const std::vector<std::string> paths = ThreeSongs(dir);
    const std::string missing = dir.File("missing.mod");
    PlaySession play(dir, {missing, paths[0], missing, paths[2], "--quality", "3"}, DiskDevice(dir, "0"), false);
    EXPECT_EQ(play.Wait(), 3);
    const std::string err = play.Err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    std::vector<std::uint8_t> rendered;
    for (const std::string& path : {paths[0], paths[2]}) {
        const CliResult render = RunCli({"render", path, "--quality", "3", "--raw", "-o", "-"});
        rendered.insert(rendered.end(), render.out.begin(), render.out.end());
    }
    ExpectSongWithinSilence(ReadFileBytes(dir.File("device.raw")), rendered, 0x00, false);
}

TEST(Play, ASongThatEndsAtOnceLeavesOnlySilenceAndExitsCleanly)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    modbuild::ModuleBuilder m = BusySong();
    m.SetOrders({0xFF}).SetSongLengthByte(1).SetPatternCount(2);
    ASSERT_TRUE(m.WriteTo(song));
    PlaySession play(dir, {song, "--quality", "3"}, DiskDevice(dir, "0"), false);
    EXPECT_EQ(play.Wait(), 0) << play.Err();
    for (std::uint8_t b : ReadFileBytes(dir.File("device.raw")))
        ASSERT_EQ(b, 0);
}

TEST(Play, OnATerminalTheStatusLineIsRedrawnInPlaceAndQQuits)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--loop"}, {{"SDL_AUDIODRIVER", "dummy"}}, true);
    ASSERT_TRUE(play.WaitForTerminal("\rplaying 0:00 / 0:04  order ")) << play.Terminal();
    EXPECT_NE(play.LocalFlagsNow() & ECHO, ECHO) << "keys are not echoed while playing";
    ASSERT_TRUE(play.WaitForTerminal("\x1b[K")) << play.Terminal();
    ASSERT_TRUE(play.WaitForTerminal("\rplaying 0:01 / 0:04")) << play.Terminal();
    play.Type("q");
    EXPECT_EQ(play.Wait(), 0) << play.Err();
    EXPECT_TRUE(play.TerminalRestored());
    EXPECT_EQ(play.Terminal().back(), '\n') << "the shell's prompt starts on a line of its own";
}

TEST(Play, OnAWideTerminalEachChannelHasALevelBar)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--loop", "--mute", "3"}, {{"SDL_AUDIODRIVER", "dummy"}}, true);
    ASSERT_TRUE(play.WaitForTerminal("\rplaying 0:01")) << play.Terminal();
    play.Type("q");
    EXPECT_EQ(play.Wait(), 0) << play.Err();
    // Four bars of four columns between the row and the place in the song; the muted channel's
    // stays empty, the others show something.
    const std::regex line(R"(row +[0-9]+  ([#-]{4}) ([#-]{4}) ([#-]{4}) ([#-]{4})  \[)");
    bool sounding = false;
    const std::string& text = play.Terminal();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[3].str(), "----") << "channel 3 is muted";
        sounding = sounding || (*it)[1].str() != "----";
    }
    EXPECT_TRUE(sounding) << text;
}

// Ten orders of a plain pattern at speed 6: almost 8 s an order, so that only a jump changes the
// order shown within a test's time.
modbuild::ModuleBuilder SlowSong()
{
    modbuild::ModuleBuilder m(4);
    const int s = m.AddSample(modbuild::Sample::Square("square", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders(std::vector<std::uint8_t>(10, 0));
    return m;
}

TEST(Play, SpaceStopsAndPlaysAgainAndTheJumpsMoveTheSong)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(SlowSong().WriteTo(song));
    PlaySession play(dir, {song, "--loop"}, {{"SDL_AUDIODRIVER", "dummy"}}, true);
    ASSERT_TRUE(play.WaitForTerminal("\rplaying ")) << play.Terminal();
    play.Type(" ");
    ASSERT_TRUE(play.WaitForTerminal("\rstopped ")) << play.Terminal();
    play.Type(" ");
    ASSERT_TRUE(play.WaitForTerminal("\rplaying ")) << play.Terminal();
    play.Type("...");
    ASSERT_TRUE(play.WaitForTerminal("order   3/10")) << play.Terminal();
    play.Type(",");
    ASSERT_TRUE(play.WaitForTerminal("order   2/10")) << play.Terminal();
    play.Type("q");
    EXPECT_EQ(play.Wait(), 0) << play.Err();
    EXPECT_TRUE(play.TerminalRestored());
}

TEST(Play, PlusAndMinusChangeTheVolumeAndTheStatusLineSaysIt)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--loop", "--volume", "80"}, {{"SDL_AUDIODRIVER", "dummy"}}, true);
    ASSERT_TRUE(play.WaitForTerminal("row ")) << play.Terminal();
    ASSERT_TRUE(play.WaitForTerminal("vol 80 %")) << play.Terminal();
    play.Type("-");
    ASSERT_TRUE(play.WaitForTerminal("vol 75 %")) << play.Terminal();
    for (int i = 0; i < 6; ++i)
        play.Type("+");  // the last one past 100 changes nothing
    play.Type("q");
    EXPECT_EQ(play.Wait(), 0) << play.Err();
    const std::string& seen = play.Terminal();
    // Back at the song's own level, the line no longer names the volume.
    const std::size_t end = seen.rfind("\x1b[K");
    ASSERT_NE(end, std::string::npos);
    const std::size_t start = seen.rfind("\x1b[K", end - 1);
    ASSERT_NE(start, std::string::npos);
    const std::string last = seen.substr(start, end - start);
    EXPECT_EQ(last.find("vol "), std::string::npos) << last;
}

TEST(Play, NAndPGoToTheNextAndThePreviousFile)
{
    ScratchDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"first.mod", "second.mod"}) {
        paths.push_back(dir.File(name));
        ASSERT_TRUE(SlowSong().WriteTo(paths.back()));
    }
    PlaySession play(dir, {paths[0], paths[1], "--loop"}, {{"SDL_AUDIODRIVER", "dummy"}}, true);
    ASSERT_TRUE(play.WaitForTerminal("Playing " + paths[0])) << play.Terminal();
    ASSERT_TRUE(play.WaitForTerminal("\rplaying ")) << play.Terminal();
    play.Type("p");  // nothing before the first
    play.Type("n");
    ASSERT_TRUE(play.WaitForTerminal("Playing " + paths[1])) << play.Terminal();
    ASSERT_TRUE(play.WaitForTerminal("\rplaying ")) << play.Terminal();
    play.Type("n");  // nothing after the last
    play.Type("p");
    ASSERT_TRUE(play.WaitForTerminal("Playing " + paths[0])) << play.Terminal();
    ASSERT_TRUE(play.WaitForTerminal("\rplaying ")) << play.Terminal();
    play.Type("q");
    EXPECT_EQ(play.Wait(), 0) << play.Err();
    const std::string seen = play.Terminal();
    std::size_t named = 0;
    for (std::size_t at = seen.find("Playing "); at != std::string::npos; at = seen.find("Playing ", at + 1))
        ++named;
    EXPECT_EQ(named, 3u) << "three songs named: " << seen;
    // Each song's name takes the place of the last one's status line; only the last line stays.
    const std::regex endedLine("\x1b\\[K\r?\n");
    const auto ended = std::distance(std::sregex_iterator(seen.begin(), seen.end(), endedLine), std::sregex_iterator());
    EXPECT_EQ(ended, 1) << seen;
}

// The row on the last status line against the audio that reached the device (SDL's disk driver
// at real time): the same row, or the next.
TEST(Play, TheLastStatusLineShowsTheRowThatReachedTheDevice)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(SlowSong().WriteTo(song));
    PlaySession play(dir, {song, "--quality", "0"}, DiskDevice(dir, "46"), true);
    ASSERT_TRUE(play.WaitForTerminal("row 20")) << play.Terminal();
    play.Type("q");
    ASSERT_EQ(play.Wait(), 0) << play.Err();
    const std::string& terminal = play.Terminal();
    const std::size_t last = terminal.rfind("row ");
    ASSERT_NE(last, std::string::npos) << terminal;
    const int shownRow = std::atoi(terminal.c_str() + last + 4);
    const std::size_t order = terminal.rfind("order ", last);
    ASSERT_NE(order, std::string::npos);
    const int shownOrder = std::atoi(terminal.c_str() + order + 6);

    // What reached the device: the song from its first frame up to where the stop cut it.
    const std::vector<std::uint8_t> device = ReadFileBytes(dir.File("device.raw"));
    const std::vector<std::uint8_t> rendered = RenderDirect(song, {0, false, 0, 11025 * 60});
    std::size_t start = 0;
    while (start < device.size() && device[start] == 0x80)
        ++start;
    std::size_t reached = 0;
    while (start + reached < device.size() && reached < rendered.size() && device[start + reached] == rendered[reached])
        ++reached;
    ASSERT_GT(reached, 0u);
    // The row the engine plays at the last frame that reached the device.
    CModuleFile module(song.c_str(), 11025, false, false, false);
    std::vector<std::uint8_t> upTo(reached);
    module.Render(upTo.data(), static_cast<std::uint32_t>(upTo.size()));
    const int deviceRow = static_cast<int>(module.GetSongPosition());
    const int shown = shownOrder * 64 + shownRow;
    EXPECT_GE(shown, deviceRow - 1) << "shown " << shown << ", at the device " << deviceRow;
    EXPECT_LE(shown, deviceRow + 1) << "shown " << shown << ", at the device " << deviceRow;
}

TEST(Play, StatsSayHowTheDeviceFaredWhenItEnds)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--quality", "4", "--stats"}, DiskDevice(dir, "20"), false);
    ASSERT_EQ(play.Wait(), 0) << play.Err();
    const std::string out = play.Out();
    const std::size_t stats = out.find("late refills: ");
    ASSERT_NE(stats, std::string::npos) << out;
    EXPECT_NE(out.find("buffers queued: fullest 16, emptiest ", stats), std::string::npos) << out;
    EXPECT_NE(out.find(", of 16\n", stats), std::string::npos) << out;
}

TEST(Play, CtrlCStopsCleanlyAndGivesTheTerminalBack)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--loop", "--quality", "6"}, DiskDevice(dir, "20"), true);
    ASSERT_TRUE(play.WaitForTerminal("\rplaying 0:01")) << play.Terminal();
    play.Type("\x03");  // Ctrl+C, as the terminal's driver turns it into SIGINT
    EXPECT_EQ(play.Wait(), 128 + SIGINT) << play.Err();
    EXPECT_TRUE(play.TerminalRestored());
    const std::vector<std::uint8_t> device = ReadFileBytes(dir.File("device.raw"));
    ExpectSongWithinSilence(device, RenderDirect(song, {6, true, 0, 44100 * 30}), 0x00, true);
}

TEST(Play, TermEndsItLikeCtrlC)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    PlaySession play(dir, {song, "--loop"}, {{"SDL_AUDIODRIVER", "dummy"}}, true);
    ASSERT_TRUE(play.WaitForTerminal("\rplaying ")) << play.Terminal();
    play.Signal(SIGTERM);
    EXPECT_EQ(play.Wait(), 128 + SIGTERM) << play.Err();
    EXPECT_TRUE(play.TerminalRestored());
}

// --- A sound device that goes away mid-song, on a sound server of the test's own

enum class Loss { kSinkUnloaded, kServerKilled };

void PrintTo(Loss loss, std::ostream* os)
{
    *os << (loss == Loss::kSinkUnloaded ? "sink unloaded" : "server killed");
}

class PlayLostDeviceTest : public testing::TestWithParam<Loss> {};

TEST_P(PlayLostDeviceTest, SaysSoInOneLineAndExitsWith5)
{
    if (!PulseServer::Available())
        GTEST_SKIP() << "pulseaudio and pactl are not installed";
    ScratchDir dir;
    PulseServer server(dir.Path());
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(SlowSong().WriteTo(song));
    Env env = server.ClientEnvironment();
    env.emplace_back("SDL_AUDIODRIVER", "pulseaudio");
    PlaySession play(dir, {song, "--loop", "--quality", "5"}, env, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    while (play.Out().find("Playing") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        ::usleep(20000);
    ASSERT_NE(play.Out().find("Playing"), std::string::npos) << play.Err() << server.Log();
    ::usleep(300000);  // well into the song
    if (GetParam() == Loss::kSinkUnloaded)
        ASSERT_TRUE(server.UnloadSink());
    else
        server.Kill();
    EXPECT_EQ(play.Wait(), 5) << play.Err();
    const std::string err = play.Err();
    EXPECT_NE(err.find("zorbu-cli: playback stopped: the sound device went away"), std::string::npos) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "exactly one line: " << err;
}

INSTANTIATE_TEST_SUITE_P(Losses, PlayLostDeviceTest, testing::Values(Loss::kSinkUnloaded, Loss::kServerKilled),
                         [](const auto& info) {
                             return std::string(info.param == Loss::kSinkUnloaded ? "SinkUnloaded" : "ServerKilled");
                         });

struct UsageCase {
    const char* name;
    std::vector<std::string> args;  // after "play"; "{in}" is a good module
    int exitCode;
};

// Names the case in test listings (the raw bytes would change from build to build).
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(PlayUsageTest, RefusesBeforeTouchingTheDevice)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args)
        args.push_back(a == "{in}" ? song : a == "{missing}" ? dir.File("missing.mod") : a);
    PlaySession play(dir, args, {{"SDL_AUDIODRIVER", "no-such-driver"}}, false);
    EXPECT_EQ(play.Wait(), GetParam().exitCode) << play.Err();
    EXPECT_EQ(play.Err().find("no sound device"), std::string::npos) << play.Err();
}

INSTANTIATE_TEST_SUITE_P(Arguments, PlayUsageTest,
                         testing::Values(UsageCase{"NoFile", {}, 2}, UsageCase{"EveryFileMissing", {"{missing}", "{missing}"}, 3},
                                         UsageCase{"QualityNotANumber", {"{in}", "--quality", "high"}, 2},
                                         UsageCase{"UnknownOption", {"{in}", "--seconds", "3"}, 2},
                                         UsageCase{"VolumeOutOfRange", {"{in}", "--volume", "-5"}, 2},
                                         UsageCase{"MissingFile", {"{missing}"}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
