// Settings files a user, another program or a broken disk can leave behind: whatever is there,
// reading gives the defaults for what cannot be read, never blocks or takes the machine's
// memory, and a file that could not be read is never replaced by our own.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "hardening_fixture.h"
#include "profile.h"

using hardening::ScratchDir;

namespace {

long PeakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

off_t FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(HugeSettingsFile, SparseFileOfGigabytesIsRefusedWithoutReadingItAndKept)
{
    ScratchDir dir;
    const std::string path = dir / "zorbu.INI";
    ASSERT_TRUE(hardening::WriteText(path, "[Audio]\nQuality=7\n"));
    constexpr off_t kSize = off_t(6) << 30;
    if (::truncate(path.c_str(), kSize) != 0)
        GTEST_SKIP() << "no sparse file of 6 GiB here: " << std::strerror(errno);

    const long before = PeakResidentKiB();
    CProfile profile(path);
    EXPECT_FALSE(profile.Load());
    EXPECT_LT(PeakResidentKiB() - before, 256 * 1024);
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 4);
    profile.WriteInt("Audio", "Quality", 9);
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(FileSize(path), kSize);
}

TEST(HugeSettingsFile, FileOfLongLinesBelowTheBoundIsStillRead)
{
    ScratchDir dir;
    const std::string path = dir / "zorbu.INI";
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += std::string(2 << 20, static_cast<char>('a' + i)) + "\n";
    text += "[Audio]\nQuality=7\nPath=" + std::string(1 << 20, 'p') + "\n";
    ASSERT_TRUE(hardening::WriteText(path, text));
    CProfile profile(path);
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 7);
    EXPECT_EQ(profile.GetString("Audio", "Path", ""), std::string(CProfile::kMaxValueChars, 'p'));
}

// Something other than a regular file where the settings file should be.
struct NotASettingsFile {
    const char* what;
    std::function<void(const std::string&)> make;
};

const NotASettingsFile kNotSettings[] = {
    {"FifoWithoutWriter", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }},
    {"LinkToDevZero", [](const std::string& p) { hardening::MakeSymlink("/dev/zero", p); }},
    {"LinkToDevUrandom", [](const std::string& p) { hardening::MakeSymlink("/dev/urandom", p); }},
    {"Directory", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }},
    {"LinkLoop", [](const std::string& p) { hardening::MakeSymlink(p, p); }},
};

class NotASettingsFileTest : public testing::TestWithParam<NotASettingsFile> {};

TEST_P(NotASettingsFileTest, GivesDefaultsAtOnceAndIsNotReplaced)
{
    ScratchDir dir;
    const std::string path = dir / "zorbu.INI";
    GetParam().make(path);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);

    CProfile profile(path);
    EXPECT_FALSE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 4);
    EXPECT_EQ(profile.GetString("Window", "Position", "0 0 0 0"), "0 0 0 0");
    profile.WriteInt("Audio", "Quality", 9);
    EXPECT_FALSE(profile.Save());

    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotASettingsFileTest, testing::ValuesIn(kNotSettings),
                         [](const auto& info) { return std::string(info.param.what); });

// Where the configuration folder cannot be made: its parent is a regular file. This holds for
// root too, unlike a folder's permission bits.
TEST(SettingsFolder, FolderThatCannotBeCreatedFailsTheSaveAndKeepsTheWritesInMemory)
{
    ScratchDir dir;
    ASSERT_TRUE(hardening::WriteText(dir / "config", "a file, not a folder"));
    const std::string path = dir / "config/zorbu/zorbu.INI";
    CProfile profile(path);
    EXPECT_TRUE(profile.Load());  // nothing there yet: an empty profile
    profile.WriteInt("Audio", "Quality", 9);
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 9);
    EXPECT_EQ(hardening::ReadText(dir / "config"), "a file, not a folder");
}

// A section line that is never closed: repeated runs of the program, each a load and a save,
// must leave the file as the first run left it, and the other settings where they were.
struct UnclosedSection {
    const char* what;
    std::string text;
};

const UnclosedSection kUnclosed[] = {
    {"BeforeAKey", "[Window]\nToolBar=0\n[Recent Fil\nQuality=4\nLoop=0\n[Other]\nk=v\n"},
    {"AfterAByteOrderMark", "\xEF\xBB\xBF[Audi\nQuality=4\n[Other]\nk=v\n"},
    {"BracketAlone", "[\nkey=1\n[Other]\nk=v\n"},
    {"IndentedWithATab", "[Other]\nk=v\n \t[Window\tToolBar=1\nPath=x\n"},
    {"CarriageReturns", "[Other]\r\nk=v\r\n[Recent\r\nFile1=/a.mod\r\n"},
};

void PrintTo(const UnclosedSection& c, std::ostream* os)
{
    *os << c.what;
}

class UnclosedSectionTest : public testing::TestWithParam<UnclosedSection> {};

TEST_P(UnclosedSectionTest, RepeatedSavesKeepTheFileAsTheFirstLeftIt)
{
    ScratchDir dir;
    const std::string path = dir / "zorbu.INI";
    ASSERT_TRUE(hardening::WriteText(path, GetParam().text));
    std::string first;
    for (int run = 0; run < 5; ++run) {
        CProfile profile(path);
        ASSERT_TRUE(profile.Load());
        EXPECT_EQ(profile.GetString("Other", "k", ""), "v") << "run " << run;
        profile.WriteInt("Audio", "Quality", 5);
        ASSERT_TRUE(profile.Save());
        const std::string now = hardening::ReadText(path);
        if (run == 0)
            first = now;
        ASSERT_EQ(now, first) << "run " << run << " changed the file";
    }
    CProfile reread(path);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("Audio", "Quality", 4), 5);
}

INSTANTIATE_TEST_SUITE_P(Lines, UnclosedSectionTest, testing::ValuesIn(kUnclosed),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
