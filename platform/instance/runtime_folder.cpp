#include "runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>


namespace {

constexpr char kFolderName[] = "zorbu";

bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string MadePrivate(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder : std::string();
}

}  // namespace

std::string PrivateRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        return MadePrivate(std::string(runtime) + "/" + kFolderName);
    // The temporary folder the user named, else the system's.
    const char* temp = std::getenv("TMPDIR");
    const std::string root = temp && temp[0] == '/' ? temp : "/tmp";
    return MadePrivate(root + "/" + kFolderName + "-" + std::to_string(::geteuid()));
}
