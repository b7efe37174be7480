#include "xdg_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

std::string HomeFromUserDatabase()
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    if (entry.pw_dir == nullptr || entry.pw_dir[0] != '/')
        return {};
    return entry.pw_dir;
}

std::string BaseFolder(const char* variable, const char* underHome)
{
    std::string folder = AbsoluteFromEnvironment(variable);
    if (!folder.empty())
        return folder;
    std::string home = HomeFolder();
    if (home.empty())
        return {};
    if (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return (home == "/" ? std::string() : home) + underHome;
}

}  // namespace

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    return home.empty() ? HomeFromUserDatabase() : home;
}

std::string XdgConfigHome()
{
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string XdgDataHome()
{
    return BaseFolder("XDG_DATA_HOME", "/.local/share");
}
