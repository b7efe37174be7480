// The settings file shared by several windows at once, and the keys of ours that go beyond the
// player's own: whole sections written afresh and long values.
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile.h"
#include "settings_test_support.h"

namespace {

using settings_test::IsolatedHomeTest;
using settings_test::OtherEntries;
using settings_test::ReadFile;
using settings_test::WriteFile;

class ProfileSharedTest : public IsolatedHomeTest {
protected:
    std::string IniPath() const { return ConfigHome() + "/zorbu/zorbu.INI"; }
    std::string IniFolder() const { return ConfigHome() + "/zorbu"; }
};

// Each process writes its own keys, saving after every one, as windows that close one after the
// other do. A save that read the file, then lost the race to another's replacement, would undo
// that one's key.
TEST_F(ProfileSharedTest, SavesOfSeveralProcessesAtOnceLoseNoKey)
{
    constexpr int kProcesses = 4;
    constexpr int kKeysEach = 40;
    WriteFile(IniPath(), "[Kept]\nKey=1\n");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int k = 0; k < kKeysEach; ++k) {
                CProfile profile(IniPath());
                profile.Load();
                profile.WriteInt("Window " + std::to_string(p), "Key" + std::to_string(k), k);
                failures += profile.Save() ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CProfile result(IniPath());
    ASSERT_TRUE(result.Load());
    EXPECT_EQ(result.GetInt("Kept", "Key", 0), 1);
    for (int p = 0; p < kProcesses; ++p) {
        for (int k = 0; k < kKeysEach; ++k)
            EXPECT_EQ(result.GetInt("Window " + std::to_string(p), "Key" + std::to_string(k), -1), k) << p << " " << k;
    }
    // The lock leaves nothing behind in the folder.
    EXPECT_TRUE(OtherEntries(IniFolder(), {"zorbu.INI"}).empty());
}

TEST_F(ProfileSharedTest, ASaveWaitsForTheOneUnderWayAndGivesUpOnOneThatNeverEnds)
{
    CProfile first(IniPath());
    first.WriteInt("Audio", "Quality", 3);
    ASSERT_TRUE(first.Save());

    // Another process in the middle of its save, for a moment.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::flock(::open(IniFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), LOCK_EX);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    CProfile second(IniPath());
    second.WriteInt("Audio", "Loop", 1);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.Save());
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    int status = 0;
    ::waitpid(holder, &status, 0);

    // One that holds the lock and does not let go: the save fails and the file stays as it was.
    const int folder = ::open(IniFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const pid_t stuck = ::fork();
    ASSERT_GE(stuck, 0);
    if (stuck == 0) {
        CProfile third(IniPath());
        third.WriteInt("Audio", "Quality", 11);
        ::_exit(third.Save() ? 1 : 0);
    }
    ASSERT_EQ(::waitpid(stuck, &status, 0), stuck);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save went ahead under another's lock";
    ::close(folder);
    CProfile check(IniPath());
    ASSERT_TRUE(check.Load());
    EXPECT_EQ(check.GetInt("Audio", "Quality", 0), 3);
    EXPECT_EQ(check.GetInt("Audio", "Loop", 0), 1);
}

TEST_F(ProfileSharedTest, DeleteSectionRemovesItWholeAndKeysWrittenAfterStartItAfresh)
{
    WriteFile(IniPath(), "[Audio]\nQuality=7\n[Play Queue]\nCount=3\nFile1=a\nFile2=b\nFile3=c\n[Other]\nX=1\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.DeleteSection("Play Queue");
    EXPECT_EQ(profile.GetString("Play Queue", "File3", "<absent>"), "<absent>");
    profile.WriteInt("Play Queue", "Count", 1);
    profile.WriteString("Play Queue", "File1", "z");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nQuality=7\n\n[Other]\nX=1\n\n[Play Queue]\nCount=1\nFile1=z\n");
    profile.DeleteSection("Not There");
    profile.DeleteSection("");
    EXPECT_TRUE(profile.Save());
}

TEST_F(ProfileSharedTest, LongValuesAreReadWholeOnlyWhereAskedFor)
{
    const std::string path = "/" + std::string(200, 'd') + "/" + std::string(200, 'f') + ".mod";
    CProfile profile(IniPath());
    profile.WriteString("Play Queue", "File1", path);
    ASSERT_TRUE(profile.Save());
    CProfile read(IniPath());
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.GetLongString("Play Queue", "File1", ""), path);
    EXPECT_EQ(read.GetString("Play Queue", "File1", ""), path.substr(0, CProfile::kMaxValueChars));
    EXPECT_EQ(read.GetLongString("Play Queue", "Missing", "def"), "def");
    const std::string huge(CProfile::kMaxLongValueChars + 10, 'h');
    profile.WriteString("Play Queue", "File2", huge);
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.GetLongString("Play Queue", "File2", "").size(), CProfile::kMaxLongValueChars);
}

}  // namespace
