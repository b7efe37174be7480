// A read-only binary file with the four operations the module loader needs.
//
// Open reports failure by its result (the cause is kept for messages); Seek, Read and Close raise
// CFileException for an operating-system error. Reaching the end of the file is not an error:
// Read then returns fewer bytes than asked, possibly 0.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    CFileException(int osError, std::string fileName, const char* operation);

    int m_lOsError;              // errno of the failed call
    std::string m_strFileName;   // the file it happened on
    std::string m_strOperation;  // "seek", "read", "close" or "stat"
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Opens an existing regular file for reading. Anything else (a folder, a pipe, a device)
    // is refused without reading from it, so that a wrong path can never block or stream
    // without end. On failure GetOpenError() tells why (an errno value).
    bool Open(const char* fileName, unsigned openFlags);

    // Returns the new position from the start of the file.
    std::uint64_t Seek(std::int64_t offset, SeekPosition from);

    // Returns the number of bytes read: count, or fewer at the end of the file.
    std::uint32_t Read(void* buffer, std::uint32_t count);

    void Close();

    // The open file's size in bytes.
    std::uint64_t GetLength() const;

    // Closes without raising, for clean-up paths.
    void Abort() noexcept;

    bool IsOpen() const { return m_fd >= 0; }
    int GetOpenError() const { return m_nOpenError; }
    const std::string& GetFilePath() const { return m_strFileName; }

private:
    int m_fd = -1;
    int m_nOpenError = 0;
    std::string m_strFileName;
};
