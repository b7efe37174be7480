#include "thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Two steps of niceness, as "highest" stands two levels above normal.
constexpr int kNiceSteps = 2;

}  // namespace

bool RaiseThreadPriority()
{
    // On Linux a thread id names that thread alone for the nice value.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (nice == -1 && errno != 0)
        return false;
    // Unprivileged users may not lower their niceness (unless RLIMIT_NICE allows it); then the
    // thread keeps its priority.
    return ::setpriority(PRIO_PROCESS, tid, nice - kNiceSteps) == 0;
}
