// Playback on a busy machine: zorbu-cli play streams a 16-channel stress song (every channel
// sounding all the time, 44.1 kHz 16-bit stereo) through a PulseAudio null sink of its own while
// every core runs a busy loop. Reports the late refills the device counted (target 0), the
// fullest and emptiest the ring got, and the CPU the player used as a share of one core.
//
//   busy_machine_bench [SECONDS]      (default 60)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_songs.h"
#include "pulse_server.h"

namespace {

constexpr int kDefaultSeconds = 60;
constexpr char kChannels[] = "16";

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : kDefaultSeconds;
    if (!PulseServer::Available()) {
        std::fprintf(stderr, "busy_machine_bench: pulseaudio and pactl are needed (apt-get install pulseaudio pulseaudio-utils)\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbu-busy-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("busy_machine_bench: mkdtemp");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    const std::string song = (dir / "stress.mod").string();
    const std::string out = (dir / "play.out").string();
    int status = 2;
    {
        PulseServer server(dir.string());
        if (!benchsongs::StressSong(16).WriteTo(song) || !server.Running()) {
            std::fprintf(stderr, "busy_machine_bench: the song or the sound server could not be set up\n%s",
                         server.Log().c_str());
            std::filesystem::remove_all(dir);
            return 2;
        }

        // Every core busy, at the player's own priority.
        std::atomic<bool> busy{true};
        std::vector<std::thread> loops;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            loops.emplace_back([&busy] {
                volatile std::uint64_t n = 0;
                while (busy.load(std::memory_order_relaxed))
                    n = n + 1;
            });

        const pid_t player = ::fork();
        if (player == 0) {
            for (const auto& [name, value] : server.ClientEnvironment())
                ::setenv(name.c_str(), value.c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
            // Ended by SIGINT below: not ignored, as it is in a job a shell started in the background.
            ::signal(SIGINT, SIG_DFL);
            const int in = ::open("/dev/null", O_RDONLY);
            const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, STDIN_FILENO);
            ::dup2(file, STDOUT_FILENO);
            ::execl(ZORBU_CLI_PLAYER, ZORBU_CLI_PLAYER, song.c_str(), "--loop", "--stats", "--quality", "11",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        ::kill(player, SIGINT);
        int exit = 0;
        rusage usage{};
        ::wait4(player, &exit, 0, &usage);
        busy = false;
        for (std::thread& t : loops)
            t.join();

        std::ifstream in(out);
        const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t stats = printed.find("late refills:");
        const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        std::printf("%s channels, %d s through a PulseAudio null sink, %u cores busy\n", kChannels, seconds, cores);
        std::printf("%s", stats == std::string::npos ? "no stats: the player did not play\n" : printed.c_str() + stats);
        std::printf("player CPU: %.2f s user, %.2f s system: %.2f %% of one core\n", Seconds(usage.ru_utime),
                    Seconds(usage.ru_stime), 100.0 * cpu / seconds);
        status = stats == std::string::npos ? 1 : 0;
    }
    std::filesystem::remove_all(dir);
    return status;
}
