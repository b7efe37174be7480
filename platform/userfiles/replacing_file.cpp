#include "replacing_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temporary_files.h"

namespace {

std::string ParentFolder(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file a path finally names: the target of a symbolic link, so that replacing it keeps the
// link (dotfile managers keep settings files as links into a repository).
std::string ResolveTarget(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path; // a dangling link is replaced by the file itself
    std::string target = resolved;
    std::free(resolved);
    return target;
}

void SyncFolder(const std::string& folder)
{
    // Makes the rename itself durable. Some file systems refuse fsync on a folder; the
    // replacement is atomic all the same, so a failure here is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void RemoveStaleTemporaryFilesOnce(const std::string& folder)
{
    static std::mutex s_lock;
    static std::set<std::string> s_cleaned;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        if (!s_cleaned.insert(folder).second)
            return;
    }
    RemoveStaleTemporaryFiles(folder);
}

ReplacingFile::~ReplacingFile()
{
    Abandon();
}

bool ReplacingFile::Fail(int error)
{
    m_nError = error;
    Abandon();
    return false;
}

bool ReplacingFile::Open(const std::string& path)
{
    Abandon();
    m_nError = 0;
    if (path.empty())
        return Fail(ENOENT);
    m_strTarget = ResolveTarget(path);
    RemoveStaleTemporaryFilesOnce(ParentFolder(m_strTarget));

    struct stat old { };
    const bool bExists = ::stat(m_strTarget.c_str(), &old) == 0;
    // Said now rather than by the rename after all the writing.
    if (bExists && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    const bool hadFile = bExists && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_strTemporary = TemporaryNameFor(m_strTarget);
        // 0666 for a new file lets the umask decide, as for any file the user creates; a file
        // that replaces one takes that one's mode below, and is private until then.
        m_fd = ::open(m_strTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
            hadFile ? 0600 : 0666);
        if (m_fd < 0 && errno != EEXIST) {
            const int error = errno;
            m_strTemporary.clear();
            return Fail(error);
        }
    }
    if (m_fd < 0) {
        m_strTemporary.clear();
        return Fail(EEXIST);
    }
    // Held until the file is renamed or removed; the system drops it however the process ends,
    // which is how a later start tells a file nobody will finish. A file system without locks
    // keeps such files until removed by hand, so a failure here changes nothing else.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    m_nPlace = RegisterTemporaryFile(m_strTemporary);
    if (hadFile) {
        if (::fchmod(m_fd, old.st_mode & 07777) != 0)
            return Fail(errno);
        if (old.st_uid != ::geteuid() && ::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; anyone else keeps it as their own.
        }
    }
    return true;
}

bool ReplacingFile::Commit()
{
    if (m_fd < 0)
        return Fail(m_nError != 0 ? m_nError : EBADF);
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(errno);
    if (::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        return Fail(errno);
    UnregisterTemporaryFile(m_nPlace);
    m_nPlace = -1;
    m_strTemporary.clear();
    SyncFolder(ParentFolder(m_strTarget));
    return true;
}

void ReplacingFile::Abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemporary.empty()) {
        ::unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
    }
    UnregisterTemporaryFile(m_nPlace);
    m_nPlace = -1;
}
