#include "hardening_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hardening {

ScratchDir::ScratchDir()
{
    std::string base = testing::TempDir();
    if (base.empty() || base.back() != '/')
        base += '/';
    std::string pattern = base + "zorbu-hardening-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return;
    }
    m_path = buf.data();
    // Reachable by the unprivileged user of the permission tests.
    ::chmod(m_path.c_str(), 0755);
}

ScratchDir::~ScratchDir()
{
    if (m_path.empty())
        return;
    std::error_code ec;
    // Restore search and write rights first, or removal stops at a locked folder.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(m_path, ec);
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool WriteText(const std::string& path, const std::string& text)
{
    return WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void MakeSymlink(const std::string& target, const std::string& linkPath)
{
    if (::symlink(target.c_str(), linkPath.c_str()) != 0)
        ADD_FAILURE() << "cannot link " << linkPath << " to " << target << ": " << std::strerror(errno);
}

void MakeHardLink(const std::string& existing, const std::string& linkPath)
{
    if (::link(existing.c_str(), linkPath.c_str()) != 0)
        ADD_FAILURE() << "cannot link " << linkPath << " to " << existing << ": " << std::strerror(errno);
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

namespace {

bool DropToNobody()
{
    if (::geteuid() != 0)
        return true;  // already without root's rights
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// The exit status a child reports when it cannot leave root.
constexpr int kCannotDrop = 97;

}  // namespace

int RunUnprivileged(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (!DropToNobody())
            ::_exit(kCannotDrop);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const int code = WEXITSTATUS(status);
    return code == kCannotDrop ? -1 : code;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    ProcessResult result;
    std::string base = testing::TempDir();
    std::string outPattern = base + (base.empty() || base.back() == '/' ? "" : "/") + "zorbu-out-XXXXXX";
    std::string errPattern = base + (base.empty() || base.back() == '/' ? "" : "/") + "zorbu-err-XXXXXX";
    std::vector<char> outBuf(outPattern.begin(), outPattern.end()), errBuf(errPattern.begin(), errPattern.end());
    outBuf.push_back('\0');
    errBuf.push_back('\0');
    const int outFd = ::mkstemp(outBuf.data());
    const int errFd = ::mkstemp(errBuf.data());
    if (outFd < 0 || errFd < 0) {
        ADD_FAILURE() << "mkstemp failed";
        return result;
    }

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        for (const std::string& e : options.environment)
            ::putenv(const_cast<char*>(e.c_str()));
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            ::_exit(126);
        if (options.unprivileged && !DropToNobody())
            ::_exit(kCannotDrop);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() - start > options.deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(outFd);
    ::close(errFd);
    result.out = ReadText(outBuf.data());
    result.err = ReadText(errBuf.data());
    ::unlink(outBuf.data());
    ::unlink(errBuf.data());
    if (!result.timedOut) {
        if (WIFSIGNALED(status)) {
            result.signalled = true;
            result.signal = WTERMSIG(status);
        } else {
            result.exitCode = WEXITSTATUS(status);
        }
    }
    return result;
}

}  // namespace hardening
