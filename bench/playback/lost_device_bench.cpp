// The sound device lost mid-song, again and again, on a PulseAudio server of the benchmark's own
// (one null sink): its sink unloaded and the server killed, for the window and for zorbu-cli play.
// Each round plays a song, takes the output away at a moment that varies from round to round,
// and notes how long playback took to stop, what the user was told, and whether playing worked
// again once the output was back. The window's settings are checked after it closes.
//
//   lost_device_bench [ROUNDS] [cli|window]     (default 20 of each fault for each player)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_songs.h"
#include "command_ids.h"
#include "main_frame.h"
#include "mod_app.h"
#include "module_doc.h"
#include "notice_bar.h"
#include "pulse_server.h"
#include "sdl_wave_out.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultRounds = 20;
constexpr int kGuardMs = 10000;  // a player that takes longer has hung

enum class Loss { kSinkUnloaded, kServerKilled };

const char* Name(Loss loss)
{
    return loss == Loss::kSinkUnloaded ? "sink unloaded" : "server killed";
}

// From 300 ms to a second into the song, a different moment each round.
int FaultAfterMs(int round)
{
    return 300 + (round * 137) % 700;
}

void TakeAway(PulseServer& server, Loss loss)
{
    if (loss == Loss::kSinkUnloaded)
        server.UnloadSink();
    else
        server.Kill();
}

bool BringBack(PulseServer& server, Loss loss)
{
    return loss == Loss::kSinkUnloaded ? server.LoadSink() : server.Start();
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Tally {
    int rounds = 0;
    int stopped = 0;     // playback stopped within the guard
    int toldOnce = 0;    // one message, in words, the right one
    int playsAgain = 0;  // once the output was back
    int kept = 0;        // the window's settings written at close (the CLI has none)
    double worstMs = 0, sumMs = 0;
    void Stopped(double ms)
    {
        ++stopped;
        worstMs = std::max(worstMs, ms);
        sumMs += ms;
    }
    void Print(const char* player, Loss loss, bool settings) const
    {
        std::printf("%-14s %-14s %2d rounds: stopped %2d (mean %4.0f ms, worst %4.0f ms after the loss), told once %2d, "
                    "played again %2d",
                    player, Name(loss), rounds, stopped, stopped ? sumMs / stopped : 0.0, worstMs, toldOnce, playsAgain);
        if (settings)
            std::printf(", settings saved %2d", kept);
        std::printf("\n");
    }
};

// zorbu-cli play, started and left to lose its device; exits 5 with one line.
pid_t StartCli(const PulseServer& server, const std::string& song, const fs::path& out, const fs::path& err)
{
    // Emptied here, before the player starts, so that what the last one wrote is never taken for
    // this one's.
    std::ofstream(out, std::ios::trunc);
    std::ofstream(err, std::ios::trunc);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A shell starts a background job with SIGINT ignored, and the player would inherit that
        // until it sets its own handling: an interrupt sent early would be lost.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        for (const auto& [name, value] : server.ClientEnvironment())
            ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(o, STDOUT_FILENO);
        ::dup2(e, STDERR_FILENO);
        ::execl(ZORBU_CLI_PLAYER, ZORBU_CLI_PLAYER, song.c_str(), "--loop", "--quality", "5",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits for the process to end, up to the guard; its exit status, or -1 if it had to be killed.
int WaitExit(pid_t pid, int guardMs)
{
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > guardMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitForText(const fs::path& path, const std::string& text, int guardMs)
{
    QElapsedTimer clock;
    clock.start();
    while (ReadAll(path).find(text) == std::string::npos) {
        if (clock.elapsed() > guardMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Tally RunCli(const fs::path& dir, const std::string& song, Loss loss, int rounds)
{
    Tally tally;
    PulseServer server((dir / "cli-server").string());
    for (int round = 0; round < rounds; ++round) {
        ++tally.rounds;
        if (!server.Running() && !server.Start())
            continue;
        const fs::path out = dir / "cli.out", err = dir / "cli.err";
        const pid_t player = StartCli(server, song, out, err);
        if (!WaitForText(out, "Playing", kGuardMs)) {
            std::printf("  cli, %s, round %d: did not start playing, exit %d, said: %s\n", Name(loss), round,
                        WaitExit(player, 0), ReadAll(err).c_str());
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(FaultAfterMs(round)));
        QElapsedTimer sinceLoss;
        sinceLoss.start();
        TakeAway(server, loss);
        const int exit = WaitExit(player, kGuardMs);
        const double ms = static_cast<double>(sinceLoss.nsecsElapsed()) / 1e6;
        const std::string said = ReadAll(err);
        if (exit == 5)
            tally.Stopped(ms);
        if (said.find("playback stopped: the sound device went away") != std::string::npos &&
            said.find('\n') == said.size() - 1)
            ++tally.toldOnce;
        else if (exit != 5)
            std::printf("  cli, %s, round %d: exit %d, said: %s\n", Name(loss), round, exit, said.c_str());
        // The output back: a new start plays.
        if (BringBack(server, loss)) {
            const pid_t again = StartCli(server, song, out, err);
            const bool playing = WaitForText(out, "Playing", kGuardMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(again, SIGINT);
            const int exitAgain = WaitExit(again, kGuardMs);
            if (playing && exitAgain == 128 + SIGINT)
                ++tally.playsAgain;
            else
                std::printf("  cli, %s, round %d, once the output was back: %s, exit %d, said: %s\n", Name(loss), round,
                            playing ? "played" : "did not play", exitAgain, ReadAll(err).c_str());
        } else {
            std::printf("  cli, %s, round %d: the output did not come back\n%s\n", Name(loss), round, server.Log().c_str());
        }
    }
    return tally;
}

// Delivers events until the condition holds or the guard passes.
bool RunUntil(const std::function<bool()>& condition, int guardMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > guardMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

Tally RunWindow(const fs::path& dir, const std::string& song, Loss loss, int rounds)
{
    Tally tally;
    PulseServer server((dir / "window-server").string());
    server.ExportClientEnvironment();
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    for (int round = 0; round < rounds; ++round) {
        ++tally.rounds;
        if (!server.Running() && !server.Start())
            continue;
        const fs::path config = dir / ("window-" + std::to_string(round));
        fs::create_directories(config / "zorbu");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (config / "data").c_str(), 1);
        {
            CModApp app(CModApp::Options{QString::fromStdString((dir / "zorbu").string()),
                                         [] { return std::make_unique<CSdlWaveOut>(); }});
            if (!app.InitInstance({song}))
                continue;
            CMainFrame& frame = *app.m_pMainWnd;
            CModuleDoc& doc = *app.GetDocument();
            if (!RunUntil([&] { return doc.m_bPlaying; }, kGuardMs)) {
                std::printf("  window, %s, round %d: did not start playing\n", Name(loss), round);
                continue;
            }
            RunFor(FaultAfterMs(round));
            QElapsedTimer sinceLoss;
            sinceLoss.start();
            TakeAway(server, loss);
            if (RunUntil([&] { return !doc.m_bPlaying; }, kGuardMs))
                tally.Stopped(static_cast<double>(sinceLoss.nsecsElapsed()) / 1e6);
            RunFor(500);  // time for a second message, were one to come
            if (frame.statusBar()->currentMessage().contains(QStringLiteral("sound device went away")) &&
                frame.Notice()->Lines().size() == 1 && !QApplication::activeModalWidget())
                ++tally.toldOnce;
            if (BringBack(server, loss)) {
                frame.Action(ID_MODULE_PLAY)->trigger();
                RunFor(300);
                tally.playsAgain += doc.m_bPlaying;
                if (!doc.m_bPlaying)
                    std::printf("  window, %s, round %d, once the output was back: did not play: %s\n", Name(loss),
                                round, frame.statusBar()->currentMessage().toStdString().c_str());
            }
            frame.close();
            app.ExitInstance();
        }
        tally.kept += ReadAll(config / "zorbu" / "zorbu.INI").find("Position=") != std::string::npos;
    }
    return tally;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : kDefaultRounds;
    if (!PulseServer::Available()) {
        std::fprintf(stderr, "lost_device_bench: pulseaudio and pactl are needed\n");
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "zorbu-lost-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 2;
    const fs::path dir = pattern;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string song = (dir / "song.mod").string();
    if (!benchsongs::StressSong(4).WriteTo(song))
        return 2;

    const std::string only = argc > 2 ? argv[2] : "";
    std::vector<std::pair<const char*, std::pair<Loss, Tally>>> results;
    for (const Loss loss : {Loss::kSinkUnloaded, Loss::kServerKilled})
        if (only != "window")
            results.push_back({"zorbu-cli play", {loss, RunCli(dir, song, loss, rounds)}});
    if (only != "cli") {
        QApplication qt(argc, argv);
        for (const Loss loss : {Loss::kSinkUnloaded, Loss::kServerKilled})
            results.push_back({"window", {loss, RunWindow(dir, song, loss, rounds)}});
    }
    for (const auto& [player, result] : results)
        result.second.Print(player, result.first, std::string(player) == "window");
    fs::remove_all(dir);
    return 0;
}
