// Peak memory of loading and rendering a module, against the file's size plus 2 MiB.
//
//   render_peak_memory [FILE_OR_FOLDER...]
//
// Measures the built-in 1 MiB module and the stress songs, then every module given. Each one
// is measured in a fresh process of this program, so that memory freed earlier and kept by the
// allocator cannot hide what the module needs; the figure is the growth of the process's peak
// resident set (VmHWM) from just before the load to after the last frame. (getrusage's
// ru_maxrss would not do: it carries the peak of the process image before exec over.)
#include <spawn.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_songs.h"
#include "module_file.h"

extern char** environ;

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint64_t kMaxFrames = std::uint64_t(kRate) * 600;  // at most 10 minutes of sound
constexpr std::uint64_t kAllowanceBytes = 2u << 20;

long PeakResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

// In the fresh process: load, play one pass in 100 ms buffers, print one line of figures.
int Measure(const char* path)
{
    const long before = PeakResidentKiB();
    std::uint64_t frames = 0;
    {
        auto module = std::make_unique<CModuleFile>(path, kRate, true, true, false);
        if (module->m_nLoadState != 2) {
            std::printf("load-failed\n");
            return 0;
        }
        module->SetSongPosition(0);
        std::vector<std::uint8_t> buffer(kRate / 10 * module->BytesPerFrame());
        std::uint32_t got;
        while (frames < kMaxFrames && (got = module->Render(buffer.data(), std::uint32_t(buffer.size()))) > 0)
            frames += got;
    }
    std::printf("%ld %" PRIu64 "\n", PeakResidentKiB() - before, frames);
    return 0;
}

bool Spawn(const char* self, const std::string& path, long& growthKiB, std::uint64_t& frames)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string flag = "--measure";
    std::string arg = path;
    std::string exe = self;
    char* argv[] = {exe.data(), flag.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    char line[128] = {};
    const ssize_t got = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 && std::sscanf(line, "%ld %" SCNu64, &growthKiB, &frames) == 2;
}

void Report(const char* self, const std::string& name, const std::string& path, int& misses)
{
    long growthKiB = 0;
    std::uint64_t frames = 0;
    if (!Spawn(self, path, growthKiB, frames)) {
        std::printf("%-40s  not loaded\n", name.c_str());
        return;
    }
    const std::uint64_t fileBytes = std::filesystem::file_size(path);
    const std::uint64_t limitBytes = fileBytes + kAllowanceBytes;
    const bool within = std::uint64_t(growthKiB) * 1024 < limitBytes;
    misses += within ? 0 : 1;
    std::printf("%-40s %9" PRIu64 " %10ld %10" PRIu64 " %8.1f  %s\n", name.c_str(), fileBytes / 1024, growthKiB,
                limitBytes / 1024, double(frames) / kRate, within ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(argv[2]);

    const char* self = "/proc/self/exe";
    std::printf("%-40s %9s %10s %10s %8s\n", "module", "file KiB", "peak+ KiB", "limit KiB", "seconds");
    int misses = 0;
    {
        benchsongs::TempModuleFile mb(benchsongs::MegabyteSong(), "zorbu-peak-1mib");
        Report(self, "generated 1 MiB, 16 channels", mb.Path(), misses);
        for (unsigned channels : {4u, 8u, 16u}) {
            benchsongs::TempModuleFile stress(benchsongs::StressSong(channels), "zorbu-peak-stress");
            Report(self, "stress " + std::to_string(channels) + " channels", stress.Path(), misses);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(arg);
        }
        for (const auto& f : files)
            Report(self, f.filename().string(), f.string(), misses);
    }
    std::printf("%s\n", misses == 0 ? "all within file size + 2 MiB" : "some modules over file size + 2 MiB");
    return misses == 0 ? 0 : 1;
}
