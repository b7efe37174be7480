// A render replaces its output only once the new one is complete: a failed or stopped render
// leaves an earlier file of that name byte for byte as it was, and no partial or temporary file
// beside it (after a KILL, none once the next render into that folder has run).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace {

constexpr int kWrite = 4;
const std::vector<std::uint8_t> kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The render's temporary file, the one name in the folder that is neither the song nor the output.
std::string TemporaryIn(const std::string& folder, const std::vector<std::string>& known)
{
    for (const std::string& name : Names(folder))
        if (std::find(known.begin(), known.end(), name) == known.end())
            return folder + "/" + name;
    return {};
}

// Starts zorbu-cli with these arguments and returns at once; its output goes nowhere.
pid_t Start(const std::vector<std::string>& args)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // A test runner may have left these ignored, and an ignored signal stays so across exec.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(CliPath())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(CliPath(), argv.data());
    ::_exit(127);
}

// Waits, a few seconds at most, until the file exists and holds at least `bytes`.
bool AwaitGrowth(const std::string& folder, const std::vector<std::string>& known, std::uintmax_t bytes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string temporary = TemporaryIn(folder, known);
        std::error_code error;
        if (!temporary.empty() && std::filesystem::file_size(temporary, error) >= bytes && !error)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A long render (ten hours of the smallest format, which it never reaches) into a folder that
// holds the song and an earlier output.
struct LongRender {
    ScratchDir dir;
    std::string song = dir.File("song.mod");
    std::string output;
    std::vector<std::string> args;

    explicit LongRender(const std::string& format)
        : output(dir.File("song." + format))
    {
        JumpingBusySong().WriteTo(song);
        WriteFileBytes(output, kEarlier);
        args = {"render", song, "-o", output, "--format", format, "--quality", "0", "--seconds", "36000"};
    }
    std::vector<std::string> Known() const
    {
        std::vector<std::string> names{"song.mod", std::filesystem::path(output).filename().string()};
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct StopCase {
    const char* name;
    int signal;
    const char* format;
};

class RenderStopped : public testing::TestWithParam<StopCase> { };

TEST_P(RenderStopped, LeavesTheEarlierFileAndNoTemporaryOne)
{
    const StopCase& c = GetParam();
    LongRender render(c.format);
    const pid_t child = Start(render.args);
    ASSERT_GT(child, 0);
    const bool bGrew = AwaitGrowth(render.dir.Path(), render.Known(), 65536);
    ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(bGrew) << "the render wrote nothing in time";
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended otherwise than by the signal, status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(ReadFileBytes(render.output), kEarlier);
    if (c.signal == SIGKILL) {
        // Nothing can run on a KILL: its temporary file stays until the next render into the folder.
        EXPECT_FALSE(TemporaryIn(render.dir.Path(), render.Known()).empty());
        const CliResult next = RunCli({"render", render.song, "-o", render.dir.File("other.wav"), "--seconds", "0.1"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        std::filesystem::remove(render.dir.File("other.wav"));
    }
    EXPECT_EQ(Names(render.dir.Path()), render.Known());
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderStopped,
    testing::Values(StopCase{"InterruptWav", SIGINT, "wav"}, StopCase{"TerminateFlac", SIGTERM, "flac"},
        StopCase{"HangUpRaw", SIGHUP, "raw"}, StopCase{"KillWav", SIGKILL, "wav"},
        StopCase{"KillFlac", SIGKILL, "flac"}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A full disk stands in as a limit on the bytes a file of the process may hold (RLIMIT_FSIZE):
// unprivileged, and the write fails as on a full disk, with an error the render reports.
class RenderOnAFullDisk : public testing::TestWithParam<const char*> { };

TEST_P(RenderOnAFullDisk, FailsAndLeavesTheEarlierFile)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    BusySong().WriteTo(song);
    const std::string output = dir.File(std::string("song.") + GetParam());
    WriteFileBytes(output, kEarlier);
    CliOptions options;
    options.fileSizeLimit = 60000; // bytes: the whole song needs several hundred thousand
    const CliResult r = RunCli({"render", song, "-o", output, "--format", GetParam()}, options);
    EXPECT_EQ(r.exitCode, kWrite) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(output), kEarlier);
    std::vector<std::string> expected{"song." + std::string(GetParam()), "song.mod"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderOnAFullDisk, testing::Values("wav", "flac", "raw"));

TEST(RenderReplacing, KeepsTheModeOfTheFileItReplaces)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    BusySong().WriteTo(song);
    const std::string output = dir.File("song.wav");
    WriteFileBytes(output, kEarlier);
    std::filesystem::permissions(output,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    const CliResult r = RunCli({"render", song, "-o", output, "--seconds", "0.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadFileBytes(output), kEarlier);
    EXPECT_EQ(std::filesystem::status(output).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
}

TEST(RenderReplacing, WritesADeviceInPlace)
{
    ScratchDir dir;
    const std::string song = dir.File("song.mod");
    BusySong().WriteTo(song);
    const CliResult r = RunCli({"render", song, "-o", "/dev/null", "--seconds", "0.5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct stat st { };
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

} // namespace
