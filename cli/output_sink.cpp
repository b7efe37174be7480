#include "output_sink.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OutputSink::~OutputSink()
{
    // An uncommitted file's new version goes with m_file.
    if (m_fd >= 0 && !m_bStdout && m_fd != m_file.Descriptor())
        ::close(m_fd);
}

bool OutputSink::Open(const std::string& path)
{
    if (path == "-") {
        m_bStdout = true;
        m_strName = "standard output";
        m_fd = STDOUT_FILENO;
    } else {
        m_strName = path;
        struct stat st {};
        const bool bSpecial = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        if (bSpecial) {
            // /dev/null, a terminal, a named pipe: there is no file to keep, and a rename would
            // put a regular file in the device's place.
            m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (m_fd < 0) {
                m_nError = errno;
                return false;
            }
        } else {
            if (!m_file.Open(path)) {
                m_nError = m_file.Error();
                return false;
            }
            m_fd = m_file.Descriptor();
        }
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    const off_t start = ::lseek(m_fd, 0, SEEK_CUR);
    // In append mode every write lands at the end, so nothing can be written over.
    m_bSeekable = start >= 0 && flags >= 0 && (flags & O_APPEND) == 0;
    m_nStartOffset = start >= 0 ? static_cast<std::uint64_t>(start) : 0;
    return true;
}

bool OutputSink::Write(const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t done = ::write(m_fd, p, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return false;
        }
        p += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool OutputSink::RewriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    auto at = static_cast<off_t>(m_nStartOffset + offset);
    while (size > 0) {
        ssize_t done = ::pwrite(m_fd, p, size, at);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return false;
        }
        p += done;
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool OutputSink::Close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    if (m_bStdout)
        return true;
    if (fd == m_file.Descriptor()) {
        if (!m_file.Commit()) {
            m_nError = m_file.Error();
            return false;
        }
        return true;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        m_nError = errno;
        return false;
    }
    return true;
}

void OutputSink::Discard()
{
    if (m_fd >= 0 && !m_bStdout && m_fd != m_file.Descriptor())
        ::close(m_fd);
    m_fd = -1;
    m_file.Abandon();
}
