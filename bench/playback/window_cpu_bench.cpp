// The window's CPU while it plays a 16-channel stress song (every channel sounding all the time,
// 44.1 kHz 16-bit stereo) with the pattern view shown, and for comparison with it hidden: the
// program itself is started with settings of its own, on SDL's dummy sound driver (real time),
// and its user and system time over a stretch of playing, after the start, is set against the
// wall time. Under a display (DISPLAY set, for instance by xvfb-run) it draws there; otherwise on
// Qt's offscreen platform. Target: under 3 % of one core with the view shown.
//
//   window_cpu_bench [SECONDS]      (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_songs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWarmUpSeconds = 2;

// User plus system time of a process so far, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

double Measure(const fs::path& dir, const std::string& song, bool patternView, int seconds)
{
    const fs::path config = dir / (patternView ? "with" : "without");
    fs::create_directories(config / "zorbu");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    std::ofstream(config / "zorbu" / "zorbu.INI")
        << "[Audio]\nQuality=11\nLoop=1\n[Window]\nPosition=0 0 900 600\nPatternView=" << (patternView ? 1 : 0)
        << "\n";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::getenv("DISPLAY"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(ZORBU_WINDOW, ZORBU_WINDOW, song.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(kWarmUpSeconds));
    const double before = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return before < 0 || after < 0 ? -1 : 100.0 * (after - before) / wall;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 20;
    const fs::path dir = fs::temp_directory_path() / ("zorbu-window-cpu-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string song = (dir / "stress16.mod").string();
    if (!benchsongs::StressSong(16).WriteTo(song)) {
        std::fprintf(stderr, "window_cpu_bench: cannot write the song\n");
        return 2;
    }
    const double shown = Measure(dir, song, true, seconds);
    const double hidden = Measure(dir, song, false, seconds);
    fs::remove_all(dir);
    std::printf("16 channels, 44100 Hz 16-bit stereo, %d s on %s\n", seconds,
                std::getenv("DISPLAY") ? "the display" : "Qt's offscreen platform");
    std::printf("window CPU with the pattern view shown: %.2f %% of one core\n", shown);
    std::printf("window CPU with it hidden:              %.2f %% of one core\n", hidden);
    return shown < 0 || hidden < 0 ? 1 : 0;
}
