#include "session_bus.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

// Runs a program and gives what it printed on its standard output: everything, or with lines set,
// that many lines (a daemon that forks keeps the output open in the background).
std::string Output(const std::vector<std::string>& args, int lines = 0)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    std::vector<std::string> argText = args;
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1) {
        text += c;
        if (c == '\n' && lines > 0 && --lines == 0)
            break;
    }
    close(pipeFds[0]);
    if (started)
        waitpid(pid, nullptr, 0);
    return text;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // The daemon prints its address and then its process id, one a line, once it is ready.
    const std::string out =
        Output({"dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"}, 2);
    const std::size_t newline = out.find('\n');
    if (newline == std::string::npos)
        return;
    m_address = out.substr(0, newline);
    m_pid = static_cast<pid_t>(std::atoi(out.c_str() + newline + 1));
    if (m_pid <= 0)
        m_address.clear();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_pid > 0)
        kill(m_pid, SIGTERM);
}

bool PrivateSessionBus::HasOwner(const std::string& name) const
{
    const std::string out = Send({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return out.find("boolean true") != std::string::npos;
}

std::string PrivateSessionBus::Send(const std::vector<std::string>& args) const
{
    std::vector<std::string> command{"dbus-send", "--bus=" + m_address, "--print-reply"};
    command.insert(command.end(), args.begin(), args.end());
    return Output(command);
}

}  // namespace e2e
