// Where rendered bytes go: a file, or standard output for "-". Every write either goes through
// whole or reports the system's error (a full disk, a closed pipe); nothing fails silently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class OutputSink {
public:
    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    ~OutputSink();

    // Creates or truncates the file, or takes standard output for "-". On failure returns false
    // with Error() set.
    bool Open(const std::string& path);

    bool Write(const void* data, std::size_t size);

    // Whether bytes already written can be written again in place (a regular file or a
    // seekable standard output not in append mode); a pipe cannot.
    bool CanRewrite() const { return m_bSeekable; }
    // Writes over the bytes at the given distance from where this sink began.
    bool RewriteAt(std::uint64_t offset, const void* data, std::size_t size);

    // Flushes and closes; a failure here (a deferred write error) is a failure of the output.
    bool Close();

    // After a failure: removes the file if this sink created or truncated a regular file, so
    // that no half-written output is left behind looking complete.
    void Discard();

    int Error() const { return m_nError; }
    // "standard output" or the file's path, for messages.
    const std::string& Name() const { return m_strName; }
    bool IsStandardOutput() const { return m_bStdout; }

private:
    int m_fd = -1;
    bool m_bStdout = false;
    bool m_bSeekable = false;
    bool m_bRegularFile = false;
    std::uint64_t m_nStartOffset = 0;
    int m_nError = 0;
    std::string m_strName;
    std::string m_strPath;
};
