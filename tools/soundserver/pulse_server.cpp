#include "pulse_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A server starts in some hundredths of a second; this is a hang guard only.
constexpr auto kStartGuard = std::chrono::seconds(10);

constexpr char kSinkModule[] = "module-null-sink";
constexpr char kSinkArguments[] = "sink_name=test_sink rate=44100 channels=2";

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

bool Connects(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Runs a program with these variables added to the environment; its output goes to logPath.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& logPath)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (const auto& [name, value] : env)
        ::setenv(name.c_str(), value.c_str(), 1);
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log >= 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
    }
    if (null >= 0)
        ::dup2(null, STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

bool PulseServer::Available()
{
    return OnPath("pulseaudio") && OnPath("pactl");
}

PulseServer::PulseServer(std::string folder) : m_folder(std::move(folder)), m_socket(m_folder + "/pulse.sock")
{
    ::mkdir((m_folder + "/run").c_str(), 0700);
    // No client may start a server of its own when this one is gone.
    std::ofstream(m_folder + "/client.conf") << "autospawn = no\n";
    Start();
}

PulseServer::~PulseServer()
{
    Kill();
}

std::vector<std::pair<std::string, std::string>> PulseServer::ClientEnvironment() const
{
    return {{"PULSE_SERVER", "unix:" + m_socket},
            {"XDG_RUNTIME_DIR", m_folder + "/run"},
            {"PULSE_CLIENTCONFIG", m_folder + "/client.conf"}};
}

void PulseServer::ExportClientEnvironment() const
{
    for (const auto& [name, value] : ClientEnvironment())
        ::setenv(name.c_str(), value.c_str(), 1);
}

bool PulseServer::Start()
{
    if (m_pid > 0)
        return true;
    ::unlink(m_socket.c_str());
    std::vector<std::pair<std::string, std::string>> env = ClientEnvironment();
    env.emplace_back("HOME", m_folder);
    m_pid = Spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-n",
                   "--log-target=stderr", "-L", std::string(kSinkModule) + " " + kSinkArguments, "-L",
                   "module-native-protocol-unix socket=" + m_socket + " auth-anonymous=1"},
                  env, m_folder + "/pulse.log");
    const auto deadline = std::chrono::steady_clock::now() + kStartGuard;
    while (!Connects(m_socket)) {
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, WNOHANG) == m_pid || std::chrono::steady_clock::now() > deadline) {
            Kill();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PulseServer::Kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool PulseServer::Pactl(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, ClientEnvironment(), m_folder + "/pactl.log");
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PulseServer::UnloadSink()
{
    return Pactl({"unload-module", kSinkModule});
}

bool PulseServer::LoadSink()
{
    return Pactl({"load-module", kSinkModule, kSinkArguments});
}

std::string PulseServer::Log() const
{
    std::ifstream in(m_folder + "/pulse.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
