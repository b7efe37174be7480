// Helpers for the hostile-input tests: a scratch folder per test, files of every awkward kind,
// child processes with a deadline, and a way to lose root's right to read anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace hardening {

// A fresh folder under the test temporary directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
// A symbolic or hard link that a case needs; the test fails when it cannot be made, rather than
// testing something else.
void MakeSymlink(const std::string& target, const std::string& linkPath);
void MakeHardLink(const std::string& existing, const std::string& linkPath);

// What a child process did.
struct ProcessResult {
    bool timedOut = false;
    bool signalled = false;
    int exitCode = -1;       // valid when neither of the above
    int signal = 0;
    std::string out;         // standard output
    std::string err;         // standard error
};

struct ProcessOptions {
    std::chrono::milliseconds deadline{30000};
    bool unprivileged = false;                  // drop root to the "nobody" user first
    std::vector<std::string> environment;       // NAME=VALUE added to the inherited ones
    std::string workingDirectory;               // empty = inherit
};

// Runs argv[0] with the arguments, with standard input from /dev/null; a child that outlives the
// deadline is killed and reported as timed out.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs body in a child process as a user without root's file access, so that permissions on
// files bite. Returns the child's exit status, or -1 when the user cannot be switched (then the
// caller skips). The body returns the exit status it wants reported.
int RunUnprivileged(const std::function<int()>& body);

// True when running as root, where file permissions do not stop a read.
bool IsRoot();

// The uid and gid that RunUnprivileged switches to.
constexpr unsigned kNobody = 65534;

}  // namespace hardening
