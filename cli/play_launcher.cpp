#include "play_launcher.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands.h"
#include "exit_codes.h"
#include "messages.h"

namespace {

constexpr const char* kPlayerName = "zorbu-cli-play";

std::string SelfPath()
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
}

std::string Folder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::vector<std::string> PlayerProgramCandidates(const std::string& selfPath)
{
    std::vector<std::string> candidates;
    const std::string folder = Folder(selfPath);
    if (!folder.empty()) {
        candidates.push_back(folder + "/" + kPlayerName);
        candidates.push_back(folder + "/" + ZORBU_LIBEXEC_FROM_BINDIR + "/" + kPlayerName);
    }
    candidates.push_back(std::string(ZORBU_LIBEXEC_DIR) + "/" + kPlayerName);
    return candidates;
}

int LaunchPlay(const CommandArgs& args)
{
    const std::vector<std::string> candidates = PlayerProgramCandidates(SelfPath());
    for (const std::string& program : candidates) {
        if (::access(program.c_str(), X_OK) != 0)
            continue;
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::fflush(nullptr);
        ::execv(program.c_str(), cargv.data());
        PrintError(program, "cannot run: " + OsErrorText(errno));
        return kExitNoSoundDevice;
    }
    std::string looked;
    for (const std::string& c : candidates)
        looked += (looked.empty() ? "" : ", ") + c;
    PrintError("play", std::string("cannot play: the terminal player ") + kPlayerName +
                           " is not installed (looked for " + looked + ")");
    return kExitNoSoundDevice;
}
