// Helpers of the settings and desktop tests: throw-away folders, whole-file reads and writes,
// environment variables set for one test, and running a check as an unprivileged user.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace settings_test {

class TempFolder {
public:
    TempFolder()
    {
        std::string templ = testing::TempDir() + "zorbu-settings-XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_strPath = templ;
        // Others may enter, so that a check run as an unprivileged user can reach its files.
        ::chmod(m_strPath.c_str(), 0755);
    }
    ~TempFolder()
    {
        std::error_code error;
        // Read-only folders made by a test must become writable again to be emptied.
        for (auto it = std::filesystem::recursive_directory_iterator(m_strPath, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
        }
        std::filesystem::remove_all(m_strPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Root() const { return m_strPath; }
    std::string Path(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Names in a folder other than the ones given, e.g. temporary files left behind.
inline std::vector<std::string> OtherEntries(const std::string& folder, const std::vector<std::string>& expected)
{
    std::vector<std::string> others;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            others.push_back(name);
    }
    return others;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A fresh home, config and data folder for every test, so that no test sees another's files or
// the real ones.
class IsolatedHomeTest : public testing::Test {
protected:
    IsolatedHomeTest()
        : m_home("HOME", m_folder.Path("home")),
          m_config("XDG_CONFIG_HOME", m_folder.Path("config")),
          m_data("XDG_DATA_HOME", m_folder.Path("data"))
    {
        std::filesystem::create_directories(m_folder.Path("home"));
    }

    std::string ConfigHome() const { return m_folder.Path("config"); }
    std::string DataHome() const { return m_folder.Path("data"); }
    const TempFolder& Folder() const { return m_folder; }

private:
    TempFolder m_folder;
    ScopedEnv m_home, m_config, m_data;
};

// Runs check in a child process as the unprivileged account "nobody" when the tests run as
// root (as in CI, where permission bits would stop nothing), else as the current user. Returns
// the check's result, or -1 when the child could not be started or could not drop privileges.
inline int RunUnprivileged(const std::function<int()>& check)
{
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(255);
        }
        ::_exit(check());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace settings_test
