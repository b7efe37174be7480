// A save interrupted at any moment leaves the old file or the new one. A child process saves a
// large profile over and over, alternating between two versions, and is killed at a random moment
// of a save; after each kill the file must be byte for byte one of the two, and the next load
// removes any temporary file the kill left.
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

// 4 MiB of another program's keys make every save long enough, much of it in writing and
// flushing the file, for a random kill to land inside the write now and then.
constexpr int kBlobs = 4;
constexpr std::size_t kBlobBytes = 1 << 20;

std::string SavedText(const std::string& path, int quality)
{
    CProfile profile(path);
    for (int blob = 0; blob < kBlobs; ++blob)
        profile.WriteString("Other", "Blob" + std::to_string(blob), std::string(kBlobBytes, 'a' + blob));
    profile.WriteInt("Audio", "Quality", quality);
    EXPECT_TRUE(profile.Save());
    return ReadFile(path);
}

// Saves alternately quality 1 and 0, telling the parent by a byte on the pipe after each save.
[[noreturn]] void SaveForever(const std::string& path, int pipeOut)
{
    CProfile profile(path);
    for (int i = 0;; ++i) {
        profile.WriteInt("Audio", "Quality", i % 2 == 0 ? 1 : 0);
        profile.Save();
        if (::write(pipeOut, "s", 1) != 1)
            ::_exit(1);
    }
}

bool AwaitSave(int pipeIn)
{
    char byte;
    return ::read(pipeIn, &byte, 1) == 1;
}

class ProfileAtomicSave : public IsolatedHomeTest {};

TEST_F(ProfileAtomicSave, KilledMidSaveLeavesTheOldOrTheNewFile)
{
    const std::string folder = ConfigHome() + "/zorbu";
    const std::string path = folder + "/zorbu.INI";
    const std::string textNew = SavedText(folder + "/new.INI", 1);
    std::filesystem::remove(folder + "/new.INI");
    const std::string textOld = SavedText(path, 0);
    ASSERT_NE(textOld, textNew);

    std::mt19937 random(20240229);  // fixed, so that a failure can be repeated
    int rounds = 0, killedMidWrite = 0, sawOld = 0, sawNew = 0;
    for (; rounds < 60 && (killedMidWrite < 5 || sawOld == 0 || sawNew == 0); ++rounds) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(path, fds[1]);
        }
        ::close(fds[1]);
        // Time one whole save of this build on this machine as it is loaded now. Even rounds
        // kill at a random moment of the next save or of the first half of the one after it (so
        // that the file holds either version about as often); odd rounds wait for the temporary
        // file to appear and kill a little later, mostly while it is being written.
        ASSERT_TRUE(AwaitSave(fds[0]));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(AwaitSave(fds[0]));
        const auto cycle = std::chrono::steady_clock::now() - start;
        const long long cycleUs = std::chrono::duration_cast<std::chrono::microseconds>(cycle).count();
        if (rounds % 2 == 0) {
            std::uniform_int_distribution<long long> delay(0, cycleUs + cycleUs / 2);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        } else {
            const auto giveUp = std::chrono::steady_clock::now() + 4 * cycle;
            while (OtherEntries(folder, {"zorbu.INI"}).empty() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            std::uniform_int_distribution<int> delay(0, 20000);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now = ReadFile(path);
        ASSERT_TRUE(now == textOld || now == textNew) << "round " << rounds << ": " << now.size() << " bytes";
        (now == textOld ? sawOld : sawNew)++;
        // A leftover temporary file is the trace of a kill in the middle of a write; the next
        // start's load removes it.
        killedMidWrite += static_cast<int>(OtherEntries(folder, {"zorbu.INI"}).size());
        CProfile(path).Load();
        ASSERT_EQ(OtherEntries(folder, {"zorbu.INI"}), std::vector<std::string>{}) << "round " << rounds;
    }
    EXPECT_GT(killedMidWrite, 0) << "no kill landed while the new file was being written";
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    std::cout << "rounds " << rounds << ", kills during a write " << killedMidWrite << ", old/new seen "
              << sawOld << "/" << sawNew << "\n";
}

}  // namespace
