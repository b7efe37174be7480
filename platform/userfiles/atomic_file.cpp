#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ParentFolder(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a path finally names: the target of a symbolic link, so that replacing it keeps the
// link (dotfile managers keep settings files as links into a repository).
std::string ResolveTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;  // a dangling link is replaced by the file itself
    std::string target = resolved;
    std::free(resolved);
    return target;
}

void SyncFolder(const std::string& folder)
{
    // Makes the rename itself durable. Some file systems refuse fsync on a folder; the
    // replacement is atomic all the same, so a failure here is not reported.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

ReadOutcome ReadWholeFile(const std::string& path, std::string& contents)
{
    contents.clear();
    if (path.empty())
        return ReadOutcome::missing;
    // Non-blocking, so that a FIFO without a writer cannot hang the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::missing : ReadOutcome::failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadOutcome::failed;
    }
    if (st.st_size > static_cast<off_t>(kMaxWholeFileBytes)) {
        ::close(fd);
        return ReadOutcome::failed;
    }
    if (st.st_size > 0)
        contents.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            contents.clear();
            return ReadOutcome::failed;
        }
        if (got == 0)
            break;
        if (contents.size() + static_cast<std::size_t>(got) > kMaxWholeFileBytes) {
            // It grew past the bound while being read.
            ::close(fd);
            contents.clear();
            return ReadOutcome::failed;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadOutcome::read;
}

bool CreateFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (errno != ENOENT)
        return false;
    std::string parent = ParentFolder(folder);
    if (parent != folder && !CreateFolders(parent))
        return false;
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view contents)
{
    if (path.empty())
        return false;
    const std::string target = ResolveTarget(path);
    const std::string folder = ParentFolder(target);
    if (!CreateFolders(folder))
        return false;

    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // Unique among processes (pid) and among calls of this one (counter).
    static std::atomic<unsigned> s_nCounter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(s_nCounter.fetch_add(1));
        // 0666 for a new file lets the umask decide, as for any file the user creates.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    hadFile ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = WriteAll(fd, contents);
    if (ok && hadFile) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        if (ok && old.st_uid != ::geteuid())
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Only the superuser may give a file away; anyone else keeps it as their own.
            }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}
