// Where rendered bytes go: a file, or standard output for "-". Every write either goes through
// whole or reports the system's error (a full disk, a closed pipe); nothing fails silently. A
// file is written beside its final name and takes that name only when complete, so that a failed
// or stopped render leaves any earlier file of that name as it was; a device or a pipe named by
// its path is written in place, as standard output is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "replacing_file.h"

class OutputSink {
public:
    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    ~OutputSink();

    // Starts the file's new version, or opens the device or pipe the path names, or takes
    // standard output for "-". On failure returns false with Error() set.
    bool Open(const std::string& path);

    bool Write(const void* data, std::size_t size);

    // Whether bytes already written can be written again in place (a regular file or a
    // seekable standard output not in append mode); a pipe cannot.
    bool CanRewrite() const { return m_bSeekable; }
    // Writes over the bytes at the given distance from where this sink began.
    bool RewriteAt(std::uint64_t offset, const void* data, std::size_t size);

    // Flushes and closes, and puts a new file in its final place; a failure here (a deferred
    // write error) is a failure of the output.
    bool Close();

    // After a failure: removes the new version of a file, so that no half-written output is
    // left behind and any earlier file stays as it was.
    void Discard();

    int Error() const { return m_nError; }
    // "standard output" or the file's path, for messages.
    const std::string& Name() const { return m_strName; }
    bool IsStandardOutput() const { return m_bStdout; }

private:
    int m_fd = -1;
    bool m_bStdout = false;
    bool m_bSeekable = false;
    ReplacingFile m_file;  // for a file; the others write to m_fd directly
    std::uint64_t m_nStartOffset = 0;
    int m_nError = 0;
    std::string m_strName;
};
