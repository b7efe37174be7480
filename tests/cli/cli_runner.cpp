#include "cli_runner.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

const char* CliPath()
{
    return ZORBU_CLI_PATH;
}

namespace {

std::string ReadWhole(int fd)
{
    std::string text;
    char buf[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(got));
    }
    return text;
}

int TempFile()
{
    std::string pattern = testing::TempDir() + "cli_stream_XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
        ::unlink(pattern.c_str());
    return fd;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options)
{
    CliResult result;
    const int errFd = TempFile();
    int outFd = -1;
    int pipeFds[2] = {-1, -1};
    const bool bFile = options.stdoutMode == StdoutMode::kCapture || options.stdoutMode == StdoutMode::kAfterText ||
                       options.stdoutMode == StdoutMode::kAppending;
    if (bFile) {
        outFd = TempFile();
        if (options.stdoutMode != StdoutMode::kCapture && outFd >= 0) {
            const std::string earlier = kEarlierOutput;
            if (::write(outFd, earlier.data(), earlier.size()) != static_cast<ssize_t>(earlier.size()))
                return result;
            if (options.stdoutMode == StdoutMode::kAppending)
                ::fcntl(outFd, F_SETFL, ::fcntl(outFd, F_GETFL) | O_APPEND);
        }
    } else {
        if (::pipe(pipeFds) != 0)
            return result;
        if (options.stdoutMode == StdoutMode::kClosedPipe) {
            ::close(pipeFds[0]);
            pipeFds[0] = -1;
        }
        outFd = pipeFds[1];
    }
    if (errFd < 0 || outFd < 0)
        return result;

    std::vector<std::string> argv{options.program.empty() ? std::string(CliPath()) : options.program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : options.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            ::_exit(127);
        if (options.fileSizeLimit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.userId >= 0 && (::setgid(static_cast<gid_t>(options.userId)) != 0 ||
                                     ::setuid(static_cast<uid_t>(options.userId)) != 0))
            ::_exit(126);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    if (!bFile) {
        ::close(pipeFds[1]);
        if (pipeFds[0] >= 0) {
            char buf[65536];
            for (;;) {
                ssize_t got = ::read(pipeFds[0], buf, sizeof buf);
                if (got <= 0)
                    break;
                result.out.append(buf, static_cast<std::size_t>(got));
            }
            ::close(pipeFds[0]);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (bFile) {
        result.out = ReadWhole(outFd);
        ::close(outFd);
    }
    result.err = ReadWhole(errFd);
    ::close(errFd);
    return result;
}
