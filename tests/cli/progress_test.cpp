// Progress goes to standard error only when that is a terminal.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

struct TerminalRun {
    int exitCode = -1;
    std::string terminal;  // what reached the terminal on standard error
};

// Runs zorbu-cli with standard error on a pseudo-terminal and standard output to a file.
TerminalRun RunWithTerminalStderr(std::vector<std::string> args, const std::string& stdoutFile)
{
    TerminalRun run;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;
    std::vector<std::string> argv{CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(master);
        const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    ::close(slave);
    char buf[4096];
    for (;;) {
        // Reading the master fails with EIO once the child has closed its side.
        ssize_t got = ::read(master, buf, sizeof buf);
        if (got <= 0)
            break;
        run.terminal.append(buf, static_cast<std::size_t>(got));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Progress, IsDrawnInPlaceOnATerminal)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    const TerminalRun run = RunWithTerminalStderr({"render", song, "--raw", "-o", "-", "--loop", "--seconds", "3"},
                                                  dir.File("out.pcm"));
    ASSERT_EQ(run.exitCode, 0) << run.terminal;
    EXPECT_NE(run.terminal.find("\rrendering 0:00 / 0:03"), std::string::npos) << run.terminal;
    EXPECT_NE(run.terminal.find("\rrendering 0:03 / 0:03  100%"), std::string::npos) << run.terminal;
    // The PCM went to standard output untouched by it.
    EXPECT_EQ(ReadFileBytes(dir.File("out.pcm")), RenderDirect(song, {11, true, 0, 3 * 44100}));
}

TEST(Progress, ABatchHasOneLineOverEveryFileWithItsErrorsOnLinesAboveIt)
{
    ScratchDir dir;
    const std::string first = dir.File("first.mod"), second = dir.File("second.mod");
    ASSERT_TRUE(BusySong().WriteTo(first));
    ASSERT_TRUE(BusySong().WriteTo(second));
    const std::string missing = dir.File("missing.mod");
    const TerminalRun run = RunWithTerminalStderr({"render", first, missing, second, "-o", dir.File("out/"), "-j", "1"},
                                                  dir.File("stdout"));
    ASSERT_EQ(run.exitCode, 3) << run.terminal;
    // The terminal turns each line feed into a carriage return and a line feed.
    const std::string error = "zorbu-cli: " + missing + ": cannot open: No such file or directory\r\n";
    const std::size_t at = run.terminal.find(error);
    ASSERT_NE(at, std::string::npos) << run.terminal;
    EXPECT_TRUE(at == 0 || run.terminal.compare(at - 4, 4, "\r\x1b[K") == 0) << run.terminal;
    constexpr std::size_t kBytesPerSecond = 44100 * 4;
    const std::size_t seconds = 2 * RenderDirect(first, {}).size() / kBytesPerSecond;
    const std::string last = "\r\x1b[Krendered 3 of 3 files (100%), 0:0" + std::to_string(seconds) +
                             " of sound, 1 failed\r\n";
    ASSERT_GE(run.terminal.size(), last.size());
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - last.size()), last) << run.terminal;
    // The single-file line is not drawn in a batch.
    EXPECT_EQ(run.terminal.find("rendering "), std::string::npos) << run.terminal;
}

TEST(Progress, StaysOffWhenStandardErrorIsNotATerminal)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    const CliResult r = RunCli({"render", song, "-o", dir.File("out.wav")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
