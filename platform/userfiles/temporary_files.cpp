#include "temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kMarker = ".zorbu-tmp-";
// NAME_MAX of every file system we expect; the target's name is cut to leave room for ours.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxSuffixBytes = 1 + kMarker.size() + 20 + 1 + 20;

bool AllDigits(std::string_view text)
{
    if (text.empty() || text.size() > 19)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A cut inside a UTF-8 sequence would leave a name that some file managers show as garbage.
std::string_view CutAtCharacter(std::string_view name, std::size_t maxBytes)
{
    if (name.size() <= maxBytes)
        return name;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The registry the signal handler reads: fixed places, so that it neither allocates nor locks.
enum PlaceState : int { kFree = 0, kFilling = 1, kReady = 2 };
constexpr int kPlaces = 64;
constexpr std::size_t kMaxPathBytes = 4096;

struct Place {
    std::atomic<int> state{kFree};
    char path[kMaxPathBytes];
};

Place g_places[kPlaces];

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveRegisteredAndStop(int signal)
{
    for (Place& place : g_places)
        if (place.state.load(std::memory_order_acquire) == kReady)
            ::unlink(place.path);
    // The handler was reset on entry (SA_RESETHAND): the raised signal takes its default action
    // as soon as this returns, and the process ends as the sender meant it to.
    ::raise(signal);
}

} // namespace

std::string TemporaryNameFor(const std::string& target)
{
    static std::atomic<unsigned long> s_nCounter{0};
    const std::string::size_type slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string_view name = CutAtCharacter(
        std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1), kMaxNameBytes - kMaxSuffixBytes);
    return folder + "." + std::string(name) + std::string(kMarker) + std::to_string(::getpid()) + "-"
        + std::to_string(s_nCounter.fetch_add(1));
}

bool IsOurTemporaryName(const std::string& name, long* pid)
{
    if (name.size() < 2 || name.front() != '.')
        return false;
    const std::string::size_type marker = name.rfind(kMarker);
    if (marker == std::string::npos || marker == 0)
        return false;
    const std::string_view numbers = std::string_view(name).substr(marker + kMarker.size());
    const std::string_view::size_type dash = numbers.find('-');
    if (dash == std::string_view::npos || !AllDigits(numbers.substr(0, dash)) || !AllDigits(numbers.substr(dash + 1)))
        return false;
    if (pid != nullptr)
        *pid = std::stol(std::string(numbers.substr(0, dash)));
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return 0;
    const int folderFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        long pid = 0;
        if (!IsOurTemporaryName(name, &pid) || pid <= 0)
            continue;
        // A living process may still be writing it (the file is created before it is locked, so
        // the lock alone would not say); pids of other users' processes answer EPERM.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            continue;
        const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st { };
        // The lock guards against a writer whose pid this system does not see (another pid
        // namespace sharing the folder).
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::unlinkat(folderFd, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int RemoveEarlierFormTemporaryFiles(const std::string& target)
{
    const std::string::size_type slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const int folderFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view numbers = name.substr(prefix.size());
        const std::string_view::size_type dash = numbers.find('-');
        if (dash == std::string_view::npos || !AllDigits(numbers.substr(0, dash))
            || !AllDigits(numbers.substr(dash + 1)))
            continue;
        const long pid = std::stol(std::string(numbers.substr(0, dash)));
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            continue;
        struct stat st { };
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int RegisterTemporaryFile(const std::string& path)
{
    if (path.size() >= kMaxPathBytes)
        return -1;
    for (int i = 0; i < kPlaces; ++i) {
        int expected = kFree;
        if (!g_places[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel))
            continue;
        std::memcpy(g_places[i].path, path.c_str(), path.size() + 1);
        g_places[i].state.store(kReady, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterTemporaryFile(int place)
{
    if (place >= 0 && place < kPlaces)
        g_places[place].state.store(kFree, std::memory_order_release);
}

void RemoveTemporaryFilesOnSignals()
{
    struct sigaction action { };
    action.sa_handler = RemoveRegisteredAndStop;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND;
    for (int signal : kStopSignals) {
        struct sigaction current { };
        // A signal the caller's parent chose to ignore (nohup's SIGHUP) stays ignored.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}
