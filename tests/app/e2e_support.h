// What the tests that start the program itself share: scratch folders, starting `zorbu` with an
// environment of its own and reading what it says, waiting for it, and the song as the player
// streams it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "session_bus.h"

namespace e2e {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

struct Child {
    pid_t pid = -1;
    int output = -1;  // the child's standard output and error
};

// The program under test.
const char* ZorbuExecutable();

// Starts the program (zorbu unless another is named) with exactly these environment variables
// (and PATH).
Child Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& program = ZorbuExecutable());

// Everything until the end of the output; closes fd.
std::string ReadAll(int fd);

// The exit code, or -1 when the child had to be killed after the time limit.
int Wait(pid_t pid, std::chrono::seconds limit);
// True while the child runs; a child that has ended is reaped.
bool IsRunning(pid_t pid);

std::vector<std::uint8_t> ReadBytes(const fs::path& path);

// The song as the player streams it: rendered in buffers of a tenth of a second to its end.
std::vector<std::uint8_t> RenderSong(const fs::path& module, int quality);

// A desktop of the test's own under dir: runtime, configuration and data folders, offscreen Qt.
std::map<std::string, std::string> DesktopEnvironment(const fs::path& dir);

// Where the program keeps its settings under the configuration folder of env.
fs::path SettingsFile(const std::map<std::string, std::string>& env);

// A moment's pause between two looks at something that is to change.
void WaitALittle();

// Waits until done() holds, looking every 20 ms; false when it still does not after limit.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitALittle();
    }
    return true;
}

}  // namespace e2e
