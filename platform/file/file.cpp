#include "file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Describe(int osError, const std::string& fileName, const char* operation)
{
    return std::string(operation) + " failed on '" + fileName + "': " + std::strerror(osError);
}

}  // namespace

CFileException::CFileException(int osError, std::string fileName, const char* operation)
    : std::runtime_error(Describe(osError, fileName, operation)),
      m_lOsError(osError),
      m_strFileName(std::move(fileName)),
      m_strOperation(operation)
{
}

CFile::~CFile()
{
    Abort();
}

bool CFile::Open(const char* fileName, unsigned /*openFlags*/)
{
    Abort();
    m_nOpenError = 0;
    if (fileName == nullptr || *fileName == '\0') {
        m_nOpenError = ENOENT;
        return false;
    }
    // Non-blocking, so that opening a FIFO without a writer returns at once; the flag is
    // dropped again once we know it is a regular file.
    int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_nOpenError = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_nOpenError = errno;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        m_nOpenError = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_strFileName = fileName;
    return true;
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        throw CFileException(errno, m_strFileName, "seek");
    return static_cast<std::uint64_t>(pos);
}

std::uint32_t CFile::Read(void* buffer, std::uint32_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    // A regular file may still return short reads (signals, network file systems): only 0
    // means the end.
    while (done < count) {
        ssize_t got = ::read(m_fd, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(errno, m_strFileName, "read");
        }
        if (got == 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    return done;
}

std::uint64_t CFile::GetLength() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw CFileException(errno, m_strFileName, "stat");
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw CFileException(errno, m_strFileName, "close");
}

void CFile::Abort() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
