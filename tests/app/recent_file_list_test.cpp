#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "profile.h"
#include "recent_file_list.h"

namespace {

QByteArrayList Names(const CRecentFileList& list)
{
    return list.Names();
}

TEST(RecentFileList, KeepsTheFourNewestFirstAndMovesARepeatedFileUp)
{
    CRecentFileList list;
    for (const char* path : {"/m/1.mod", "/m/2.mod", "/m/3.mod", "/m/4.mod", "/m/5.mod"})
        list.Add(path);
    EXPECT_EQ(Names(list), (QByteArrayList{"/m/5.mod", "/m/4.mod", "/m/3.mod", "/m/2.mod"}));
    list.Add("/m/3.mod");
    EXPECT_EQ(Names(list), (QByteArrayList{"/m/3.mod", "/m/5.mod", "/m/4.mod", "/m/2.mod"}));
    list.Remove(1);
    EXPECT_EQ(Names(list), (QByteArrayList{"/m/3.mod", "/m/4.mod", "/m/2.mod"}));
    list.Remove(7);  // out of range: nothing
    EXPECT_EQ(list.GetSize(), 3);
}

TEST(RecentFileList, ReadsFile1ToFile4SkippingEmptyEntriesAndWritesAllFourSlots)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("zorbu.INI")).toStdString();
    {
        CProfile profile(path);
        profile.WriteString("Recent File List", "File1", "/m/a.mod");
        profile.WriteString("Recent File List", "File2", "");
        profile.WriteString("Recent File List", "File3", "/m/c.mod");
        profile.WriteString("Recent File List", "File5", "/m/not-read.mod");
        ASSERT_TRUE(profile.Save());
    }
    CProfile profile(path);
    ASSERT_TRUE(profile.Load());
    CRecentFileList list;
    list.ReadList(profile);
    EXPECT_EQ(Names(list), (QByteArrayList{"/m/a.mod", "/m/c.mod"}));

    list.Add("/m/new.mod");
    list.WriteList(profile);
    ASSERT_TRUE(profile.Save());
    CProfile reread(path);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetString("Recent File List", "File1", "-"), "/m/new.mod");
    EXPECT_EQ(reread.GetString("Recent File List", "File2", "-"), "/m/a.mod");
    EXPECT_EQ(reread.GetString("Recent File List", "File3", "-"), "/m/c.mod");
    EXPECT_EQ(reread.GetString("Recent File List", "File4", "-"), "");
}

TEST(RecentFileList, KeepsTheBytesOfANameThatIsNotValidTextThroughTheSettingsFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("zorbu.INI")).toStdString();
    const QByteArray name("/m/caf\xE9-\xFF\xFE.mod");
    const QByteArray other("/m/caf\xE8-\xFF\xFE.mod");  // shows as the same text, is another file
    {
        CRecentFileList list;
        list.Add(name);
        list.Add(other);
        list.Add(name);
        EXPECT_EQ(Names(list), (QByteArrayList{name, other}));
        CProfile profile(path);
        list.WriteList(profile);
        ASSERT_TRUE(profile.Save());
    }
    CProfile profile(path);
    ASSERT_TRUE(profile.Load());
    CRecentFileList list;
    list.ReadList(profile);
    EXPECT_EQ(Names(list), (QByteArrayList{name, other}));
}

struct MenuCase {
    const char* path;
    const char* expected;  // for entry 2, with /home/u as the current folder
};

class RecentMenuTextTest : public testing::TestWithParam<MenuCase> {};

TEST_P(RecentMenuTextTest, NumbersTheEntryAndShortensThePath)
{
    CRecentFileList list;
    list.Add(GetParam().path);
    list.Add("/first.mod");
    EXPECT_EQ(list.GetMenuText(1, QStringLiteral("/home/u")).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecentMenuTextTest,
    testing::Values(MenuCase{"/home/u/here.mod", "&2 here.mod"},
                    MenuCase{"/home/u/caf\xE9.mod", "&2 caf\xEF\xBF\xBD.mod"},  // shown with U+FFFD
                    MenuCase{"/music/short.mod", "&2 /music/short.mod"},
                    MenuCase{"/music/rock & roll.mod", "&2 /music/rock && roll.mod"},
                    MenuCase{"/very/long/folder/names/here/song.mod", "&2 /.../names/here/song.mod"},
                    MenuCase{"/a/an-extremely-long-module-file-name.mod", "&2 an-extremely-long-module-file-name.mod"}));

TEST(AbbreviatePath, KeepsRootAndTheLastFoldersThatFit)
{
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/a/b.mod"), 30).toStdString(), "/a/b.mod");
    EXPECT_EQ(AbbreviatePath(QStringLiteral("/1234567890/1234567890/abc/x.mod"), 30).toStdString(),
              "/.../1234567890/abc/x.mod");
    EXPECT_LE(AbbreviatePath(QStringLiteral("/1234567890/1234567890/abc/x.mod"), 30).size(), 30);
}

}  // namespace
