// A save interrupted at any moment leaves the old file or the new one. A child process saves a
// large profile over and over, alternating between two versions, and is killed at random times;
// after each kill the file must be byte for byte one of the two.
#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "profile.h"
#include "settings_test_support.h"

namespace {

using settings_test::IsolatedHomeTest;
using settings_test::OtherEntries;
using settings_test::ReadFile;

// 16 MiB of another program's keys make every save long enough, mostly in reading and writing
// the file, for a random kill to land inside the write now and then.
constexpr int kBlobs = 8;
constexpr std::size_t kBlobBytes = 2 << 20;

std::string SavedText(const std::string& path, int quality)
{
    CProfile profile(path);
    for (int blob = 0; blob < kBlobs; ++blob)
        profile.WriteString("Other", "Blob" + std::to_string(blob), std::string(kBlobBytes, 'a' + blob));
    profile.WriteInt("Audio", "Quality", quality);
    EXPECT_TRUE(profile.Save());
    return ReadFile(path);
}

class ProfileAtomicSave : public IsolatedHomeTest {};

TEST_F(ProfileAtomicSave, KilledMidSaveLeavesTheOldOrTheNewFile)
{
    const std::string folder = ConfigHome() + "/zorbu";
    const std::string path = folder + "/zorbu.INI";
    const std::string scratch = folder + "/new.INI";
    const std::string textNew = SavedText(scratch, 1);
    const std::string textOld = SavedText(path, 0);
    ASSERT_NE(textOld, textNew);

    // Kills are spread over a few save cycles of this build (sanitizers make them much slower).
    auto cycleStart = std::chrono::steady_clock::now();
    {
        CProfile timing(scratch);
        timing.WriteInt("Audio", "Quality", 0);
        ASSERT_TRUE(timing.Save());
    }
    const auto cycleMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cycleStart);
    std::filesystem::remove(scratch);

    std::mt19937 random(20240229);  // fixed, so that a failure can be repeated
    std::uniform_int_distribution<long> delayMs(0, 3 * cycleMs.count() + 20);
    int rounds = 0, killedMidWrite = 0, sawOld = 0, sawNew = 0;
    for (; rounds < 120 && (killedMidWrite < 5 || sawOld == 0 || sawNew == 0); ++rounds) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CProfile profile(path);
            for (int i = 0;; ++i) {
                profile.WriteInt("Audio", "Quality", i % 2 == 0 ? 1 : 0);
                profile.Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now = ReadFile(path);
        ASSERT_TRUE(now == textOld || now == textNew) << "round " << rounds << ": " << now.size() << " bytes";
        (now == textOld ? sawOld : sawNew)++;
        // A leftover temporary file is the trace of a kill in the middle of a write.
        for (const std::string& stray : OtherEntries(folder, {"zorbu.INI"})) {
            ++killedMidWrite;
            std::filesystem::remove(folder + "/" + stray);
        }
    }
    EXPECT_GT(killedMidWrite, 0) << "no kill landed while the new file was being written";
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    std::cout << "rounds " << rounds << ", kills during a write " << killedMidWrite << ", old/new seen "
              << sawOld << "/" << sawNew << "\n";
}

}  // namespace
