#include "atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "replacing_file.h"
#include "temporary_files.h"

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
    ReplacingFile file;
    if (!CreateFolders(ParentFolder(path)) || !file.Open(path))
        return false;
    // This function named its temporary files otherwise before; a kill left them for good.
    RemoveEarlierFormTemporaryFiles(file.Target());
    return WriteAll(file.Descriptor(), contents) && file.Commit();
}
