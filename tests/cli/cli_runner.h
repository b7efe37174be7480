// Runs the built zorbu-cli as a child process and collects what it printed and its exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CliResult {
    int exitCode = -1;    // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did
    std::string out;      // standard output, byte for byte
    std::string err;      // standard error
};

enum class StdoutMode {
    kCapture,     // a file the runner reads back
    kPipe,        // a pipe the runner drains, so the output cannot be rewritten in place
    kClosedPipe,  // a pipe whose reading end is already closed
    kAfterText,   // a file that already holds kEarlierOutput, positioned after it
    kAppending,   // the same, opened for appending (every write goes to the end)
};

// What a kAfterText or kAppending standard output holds before the program starts.
inline constexpr const char* kEarlierOutput = "earlier output\n";

struct CliOptions {
    std::string workingDirectory;  // empty = the test's own
    StdoutMode stdoutMode = StdoutMode::kCapture;
    long fileSizeLimit = -1;  // bytes a file may grow to (RLIMIT_FSIZE); -1 = no limit
    int userId = -1;          // run as this user and group (needs the superuser); -1 = as we are
    std::string program = {}; // the program to run; empty = CliPath()
    std::vector<std::pair<std::string, std::string>> environment = {};  // set in the child
};

CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options = {});

// The path of the zorbu-cli program under test.
const char* CliPath();
