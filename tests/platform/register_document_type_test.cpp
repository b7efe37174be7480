// Registering the document type at start-up: the files it writes in the XDG folders, what it
// leaves alone, and how it fails.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "desktop_association.h"
#include "settings_test_support.h"

namespace {

using settings_test::Exists;
using settings_test::Inode;
using settings_test::IsolatedHomeTest;
using settings_test::OtherEntries;
using settings_test::ReadFile;
using settings_test::ScopedEnv;
using settings_test::WriteFile;

constexpr const char* kExe = "/opt/zorbu player/bin/zorbu";

class RegisterDocumentTypeTest : public IsolatedHomeTest {
protected:
    std::string EntryPath() const { return DataHome() + "/applications/ZORBU.Document.desktop"; }
    std::string MimeappsPath() const { return ConfigHome() + "/mimeapps.list"; }
};

TEST_F(RegisterDocumentTypeTest, FirstStartWritesTheEntryAndTheDefault)
{
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_EQ(ReadFile(EntryPath()), *BuildDocumentTypeEntry(kExe, "zorbu"));
    EXPECT_EQ(ReadFile(MimeappsPath()), "[Default Applications]\naudio/x-mod=ZORBU.Document.desktop;\n");
    EXPECT_TRUE(OtherEntries(DataHome() + "/applications", {"ZORBU.Document.desktop"}).empty());
    EXPECT_TRUE(OtherEntries(ConfigHome(), {"mimeapps.list"}).empty());
}

TEST_F(RegisterDocumentTypeTest, WithoutTheUsersChoiceOfDefaultOnlyTheEntryIsWritten)
{
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", false));
    EXPECT_EQ(ReadFile(EntryPath()), *BuildDocumentTypeEntry(kExe, "zorbu"));
    EXPECT_FALSE(Exists(MimeappsPath()));
}

TEST_F(RegisterDocumentTypeTest, AnInstalledEntryBecomesTheDefaultWithNothingWrittenBesideIt)
{
    ASSERT_TRUE(MakeDefaultIfNone(kInstalledFileId));
    EXPECT_EQ(ReadFile(MimeappsPath()), "[Default Applications]\naudio/x-mod=zorbu.desktop;\n");
    EXPECT_FALSE(Exists(DataHome()));
    const std::string mine = "[Default Applications]\naudio/x-mod=tracker.desktop;\n";
    WriteFile(MimeappsPath(), mine);
    ASSERT_TRUE(MakeDefaultIfNone(kInstalledFileId));
    EXPECT_EQ(ReadFile(MimeappsPath()), mine) << "the user's own default stands";
}

TEST_F(RegisterDocumentTypeTest, UsersOwnDefaultIsLeftAsItIs)
{
    const std::string mine = "[Default Applications]\naudio/x-mod=tracker.desktop;\n# mine\n";
    WriteFile(MimeappsPath(), mine);
    const ino_t before = Inode(MimeappsPath());
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_EQ(ReadFile(MimeappsPath()), mine);
    EXPECT_EQ(Inode(MimeappsPath()), before) << "not even rewritten";
    EXPECT_TRUE(Exists(EntryPath()));
}

TEST_F(RegisterDocumentTypeTest, EveryStartAfterTheFirstChangesNothing)
{
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    const std::string mimeapps = ReadFile(MimeappsPath());
    const ino_t entryInode = Inode(EntryPath()), mimeappsInode = Inode(MimeappsPath());
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_EQ(ReadFile(MimeappsPath()), mimeapps);
    EXPECT_EQ(Inode(EntryPath()), entryInode);
    EXPECT_EQ(Inode(MimeappsPath()), mimeappsInode);
}

TEST_F(RegisterDocumentTypeTest, MovedExecutableRewritesTheEntry)
{
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    ASSERT_TRUE(RegisterDocumentType("/usr/local/bin/zorbu", "zorbu", true));
    EXPECT_EQ(ReadFile(EntryPath()), *BuildDocumentTypeEntry("/usr/local/bin/zorbu", "zorbu"));
}

TEST_F(RegisterDocumentTypeTest, DefaultsUnderHomeWhenTheVariablesAreUnset)
{
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    const std::string home = Folder().Path("home");
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_TRUE(Exists(home + "/.local/share/applications/ZORBU.Document.desktop"));
    EXPECT_TRUE(Exists(home + "/.config/mimeapps.list"));
}

TEST_F(RegisterDocumentTypeTest, PathThatCannotBeWrittenInAnEntryWritesNothing)
{
    EXPECT_FALSE(RegisterDocumentType("/opt/\xFF\xFE/zorbu", "zorbu", true));
    EXPECT_FALSE(RegisterDocumentType("zorbu", "zorbu", true));
    EXPECT_FALSE(Exists(DataHome()));
    EXPECT_FALSE(Exists(ConfigHome()));
}

TEST_F(RegisterDocumentTypeTest, UnwritableDataFolderFailsAndSetsNoDefault)
{
    WriteFile(DataHome(), "a file where the folder should be");
    EXPECT_FALSE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_FALSE(Exists(MimeappsPath())) << "a default must never name a missing entry";
}

TEST_F(RegisterDocumentTypeTest, UnreadableMimeappsListIsNotReplaced)
{
    std::filesystem::create_directories(MimeappsPath());  // a folder cannot be read as a file
    EXPECT_FALSE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_TRUE(std::filesystem::is_directory(MimeappsPath()));
}

TEST_F(RegisterDocumentTypeTest, ReadOnlyConfigFolderFailsQuietly)
{
    WriteFile(ConfigHome() + "/other.conf", "x");
    ASSERT_EQ(::chmod(ConfigHome().c_str(), 0555), 0);
    // The data folder must be writable by the unprivileged user for the entry to be written.
    std::filesystem::create_directories(DataHome());
    ASSERT_EQ(::chmod(DataHome().c_str(), 0777), 0);
    int result = settings_test::RunUnprivileged([]() { return RegisterDocumentType(kExe, "zorbu", true) ? 1 : 0; });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Exists(MimeappsPath()));
    EXPECT_TRUE(OtherEntries(ConfigHome(), {"other.conf"}).empty());
}

TEST_F(RegisterDocumentTypeTest, SymbolicLinkToMimeappsListIsKept)
{
    const std::string real = Folder().Path("dotfiles/mimeapps.list");
    WriteFile(real, "[Added Associations]\n");
    std::filesystem::create_directories(ConfigHome());
    std::filesystem::create_symlink(real, MimeappsPath());
    ASSERT_TRUE(RegisterDocumentType(kExe, "zorbu", true));
    EXPECT_TRUE(std::filesystem::is_symlink(MimeappsPath()));
    EXPECT_EQ(ReadFile(real), "[Added Associations]\n\n[Default Applications]\naudio/x-mod=ZORBU.Document.desktop;\n");
}

}  // namespace
