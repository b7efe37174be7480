#include "e2e_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "module_file.h"
#include "profile.h"
#include "quality.h"

extern char** environ;

namespace e2e {
namespace {

using namespace std::chrono_literals;

}  // namespace

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "zorbu-e2e-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
}

Scratch::~Scratch()
{
    std::error_code error;
    fs::remove_all(m_path, error);
}

const char* ZorbuExecutable()
{
    return ZORBU_EXECUTABLE;
}

Child Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& program)
{
    std::vector<std::string> envText;
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    if (const char* path = std::getenv("PATH"))
        envText.push_back(std::string("PATH=") + path);
    std::vector<char*> envp, argv;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Child child;
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    child.output = pipeFds[0];
    return child;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

int Wait(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> RenderSong(const fs::path& module, int quality)
{
    const OutputFormat format = QualityFormat(quality);
    CModuleFile song(module.c_str(), format.nRate, format.b16Bit, format.bStereo, false);
    std::vector<std::uint8_t> out;
    if (song.m_nLoadState != 2)
        return out;
    std::vector<std::uint8_t> buffer(BufferFrames(format) * format.nBytesPerFrame);
    for (std::uint32_t frames; (frames = song.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + frames * format.nBytesPerFrame);
    return out;
}

std::map<std::string, std::string> DesktopEnvironment(const fs::path& dir)
{
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    return {{"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_RUNTIME_DIR", (dir / "run").string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"XDG_DATA_HOME", (dir / "data").string()},
            {"HOME", dir.string()}};
}

bool IsRunning(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void WaitALittle()
{
    std::this_thread::sleep_for(20ms);
}

fs::path SettingsFile(const std::map<std::string, std::string>& env)
{
    const char* ownConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = ownConfig ? ownConfig : "";
    setenv("XDG_CONFIG_HOME", env.at("XDG_CONFIG_HOME").c_str(), 1);
    const fs::path ini = CProfile::DefaultPath("zorbu");  // where the program will look
    if (ownConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    return ini;
}

}  // namespace e2e
