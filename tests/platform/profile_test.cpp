// The settings file: what is read back, what of a file is kept, what is refused, and how a save
// fails.
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "profile.h"
#include "settings_test_support.h"

namespace {

using namespace std::string_literals;
using settings_test::Exists;
using settings_test::Inode;
using settings_test::IsolatedHomeTest;
using settings_test::OtherEntries;
using settings_test::ReadFile;
using settings_test::RunUnprivileged;
using settings_test::WriteFile;

class ProfileTest : public IsolatedHomeTest {
protected:
    std::string IniPath() const { return ConfigHome() + "/zorbu/zorbu.INI"; }
    std::string IniFolder() const { return ConfigHome() + "/zorbu"; }
};

TEST_F(ProfileTest, SettingsWrittenAreReadBackAfterARestart)
{
    {
        CProfile profile(IniPath());
        ASSERT_TRUE(profile.Load());
        profile.WriteInt("Audio", "Quality", 9);
        profile.WriteInt("Audio", "Loop", 1);
        profile.WriteString("Audio", "Path", "/home/user/Modules");
        profile.WriteInt("Window", "RunMaximized", 0);
        profile.WriteString("Window", "Position", "-4 10 812 600");
        profile.WriteInt("Window", "ToolBar", 0);
        profile.WriteString("Recent File List", "File1", "/home/user/Modules/space debris.mod");
        ASSERT_TRUE(profile.Save());
    }
    EXPECT_EQ(ReadFile(IniPath()),
              "[Audio]\nQuality=9\nLoop=1\nPath=/home/user/Modules\n\n"
              "[Window]\nRunMaximized=0\nPosition=-4 10 812 600\nToolBar=0\n\n"
              "[Recent File List]\nFile1=/home/user/Modules/space debris.mod\n");

    CProfile restarted(IniPath());
    ASSERT_TRUE(restarted.Load());
    EXPECT_EQ(restarted.GetInt("Audio", "Quality", 4), 9);
    EXPECT_EQ(restarted.GetInt("Audio", "Loop", 0), 1);
    EXPECT_EQ(restarted.GetString("Audio", "Path", ""), "/home/user/Modules");
    EXPECT_EQ(restarted.GetString("Window", "Position", "0 0 0 0"), "-4 10 812 600");
    EXPECT_EQ(restarted.GetInt("Window", "ToolBar", 1), 0);
    EXPECT_EQ(restarted.GetString("Recent File List", "File1", ""), "/home/user/Modules/space debris.mod");
}

struct ValueCase {
    const char* name;
    std::string written;
    std::string readBack;
};

const ValueCase kValueCases[] = {
    {"Empty", "", ""},
    {"EqualsSign", "/music/a=b.mod", "/music/a=b.mod"},
    {"SectionLike", "[Audio]", "[Audio]"},
    {"CommentCharacters", "/music/#1; best.mod", "/music/#1; best.mod"},
    {"StartsWithCommentCharacter", ";not a comment", ";not a comment"},
    {"MultiLineMarker", "<<<END", "<<<END"},
    {"Quoted", "\"/music/q.mod\"", "\"/music/q.mod\""},
    {"Backslashes", "C:\\MODS\\A.MOD", "C:\\MODS\\A.MOD"},
    {"Utf8", "/music/j\xC3\xBCrgen/\xF0\x9F\x8E\xB5.mod", "/music/j\xC3\xBCrgen/\xF0\x9F\x8E\xB5.mod"},
    {"Latin1Bytes", "/music/j\xFCrgen.mod", "/music/j\xFCrgen.mod"},
    {"Exactly259", "/" + std::string(258, 'x'), "/" + std::string(258, 'x')},
    {"BlanksAtTheEnds", "  /music/padded.mod \t", "/music/padded.mod"},
};

class ProfileValueRoundTrip : public ProfileTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(ProfileValueRoundTrip, ReadsBackAfterARestart)
{
    {
        CProfile profile(IniPath());
        profile.WriteString("Recent File List", "File1", GetParam().written);
        profile.WriteString("Recent File List", "File2", "/music/next.mod");
        ASSERT_TRUE(profile.Save());
    }
    CProfile reread(IniPath());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetString("Recent File List", "File1", "absent"), GetParam().readBack);
    EXPECT_EQ(reread.GetString("Recent File List", "File2", "absent"), "/music/next.mod");
    EXPECT_EQ(reread.GetString("Audio", "Quality", "absent"), "absent");
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileValueRoundTrip, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, SaveWithNothingToWriteCreatesNoFile)
{
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    ASSERT_TRUE(profile.Save());
    EXPECT_FALSE(Exists(IniPath()));
}

TEST_F(ProfileTest, FirstStartWithoutAFileGivesEveryDefault)
{
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 4);
    EXPECT_EQ(profile.GetInt("Audio", "Loop", 0), 0);
    EXPECT_EQ(profile.GetString("Audio", "Path", ""), "");
    EXPECT_EQ(profile.GetInt("Window", "RunMaximized", 0), 0);
    EXPECT_EQ(profile.GetString("Window", "Position", "0 0 0 0"), "0 0 0 0");
    EXPECT_EQ(profile.GetInt("Window", "ToolBar", 1), 1);
    EXPECT_FALSE(Exists(IniFolder())) << "reading must not create anything";
}

struct AbsentCase {
    const char* name;
    const char* fileText;
};

const AbsentCase kAbsentCases[] = {
    {"EmptyFile", ""},
    {"OtherSectionsOnly", "[Settings]\nPreviewPages=0\n"},
    {"SectionWithoutTheKey", "[Audio]\nLoop=1\n[Window]\nToolBar=0\n"},
    {"KeyInAnotherSection", "[Window]\nQuality=11\nPath=/elsewhere\n"},
    {"CommentedOut", "[Audio]\n;Quality=11\n#Path=/elsewhere\n"},
    {"KeyWithoutEquals", "[Audio]\nQuality\nPath\n"},
};

class ProfileAbsentKey : public ProfileTest, public testing::WithParamInterface<AbsentCase> {};

TEST_P(ProfileAbsentKey, GivesTheDefault)
{
    WriteFile(IniPath(), GetParam().fileText);
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 4);
    EXPECT_EQ(profile.GetInt("Audio", "Quality", -3), -3) << "the default is returned as given";
    EXPECT_EQ(profile.GetString("Audio", "Path", "fallback"), "fallback");
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileAbsentKey, testing::ValuesIn(kAbsentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, PresentKeyWithoutDigitsReadsAsZeroNotAsTheDefault)
{
    WriteFile(IniPath(), "[Audio]\nQuality=\nLoop=yes\n[Window]\nToolBar=-1\nRunMaximized=2junk\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 0);
    EXPECT_EQ(profile.GetInt("Audio", "Loop", 7), 0);
    EXPECT_EQ(profile.GetInt("Window", "ToolBar", 1), 0);
    EXPECT_EQ(profile.GetInt("Window", "RunMaximized", 0), 2);
}

TEST_F(ProfileTest, NegativeIntegerIsWrittenAsGivenAndReadAsZero)
{
    CProfile profile(IniPath());
    profile.WriteInt("Audio", "Quality", -5);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nQuality=-5\n");
    CProfile reread(IniPath());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("Audio", "Quality", 4), 0);
    EXPECT_EQ(reread.GetString("Audio", "Quality", ""), "-5");
}

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutRegardToCase)
{
    WriteFile(IniPath(), "[AUDIO]\nquality=11\n[window]\nTOOLBAR=0\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 11);
    EXPECT_EQ(profile.GetInt("aUdIo", "QUALITY", 4), 11);
    EXPECT_EQ(profile.GetInt("Window", "ToolBar", 1), 0);

    profile.WriteInt("Audio", "Quality", 3);  // replaces the key, adds no second one
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[AUDIO]\nQuality=3\n\n[window]\nTOOLBAR=0\n");
}

TEST_F(ProfileTest, ValuesAreReadAsAtMost259Characters)
{
    const std::string longPath = "/" + std::string(299, 'p');
    WriteFile(IniPath(), "[Audio]\nPath=" + longPath + "\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Audio", "Path", ""), longPath.substr(0, 259));
    EXPECT_EQ(profile.GetString("Audio", "Exactly", std::string(259, 'x')), std::string(259, 'x'));
    EXPECT_EQ(profile.GetString("Audio", "Missing", std::string(400, 'd')), std::string(259, 'd'))
        << "the default comes through the same buffer";

    profile.WriteInt("Audio", "Loop", 1);
    ASSERT_TRUE(profile.Save());
    EXPECT_NE(ReadFile(IniPath()).find("Path=" + longPath + "\n"), std::string::npos)
        << "a long value in the file is kept whole";
}

TEST_F(ProfileTest, PositionTextComesBackIntactForTheCallerToParse)
{
    const char* const positions[] = {"10 20", "", "1 2 3", "-5 -7 100 200", "0 0 0 0 0", "a b c d", "10\t20 30 40"};
    std::string file = "[Window]\n";
    for (std::size_t i = 0; i < std::size(positions); ++i)
        file += "Position" + std::to_string(i) + "=" + positions[i] + "\n";
    WriteFile(IniPath(), file);
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    for (std::size_t i = 0; i < std::size(positions); ++i)
        EXPECT_EQ(profile.GetString("Window", "Position" + std::to_string(i), "0 0 0 0"), positions[i]) << i;
}

TEST_F(ProfileTest, BlanksAroundAValueAreNotPartOfIt)
{
    WriteFile(IniPath(), "[Window]\nPosition =   1 2 3 4  \t\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Window", "Position", ""), "1 2 3 4");
    profile.WriteString("Audio", "Path", "  /padded  ");
    EXPECT_EQ(profile.GetString("Audio", "Path", ""), "/padded") << "before the save as after it";
}

TEST_F(ProfileTest, ForeignSectionsKeysAndCommentsAreKeptInTheirOrder)
{
    WriteFile(IniPath(),
              "; settings of the player\n"
              "; kept by hand\n"
              "\n"
              "[Other Program]\n"
              "name=value\n"
              "; about key2\n"
              "key2=2\n"
              "\n"
              "; about the audio\n"
              "[Audio]\n"
              "Quality=3\n"
              "Custom=kept\n"
              "\n"
              "[Recent File List]\n"
              "File1=/old.mod\n"
              "File2=/older.mod\n"
              "\n"
              "; the end\n"
              "# really\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.WriteInt("Audio", "Quality", 7);
    profile.WriteInt("Window", "ToolBar", 0);
    profile.WriteString("Recent File List", "File1", "/new.mod");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()),
              "; settings of the player\n"
              "; kept by hand\n"
              "\n"
              "[Other Program]\n"
              "name=value\n"
              "\n"
              "; about key2\n"
              "key2=2\n"
              "\n"
              "; about the audio\n"
              "[Audio]\n"
              "Quality=7\n"
              "Custom=kept\n"
              "\n"
              "[Recent File List]\n"
              "File1=/new.mod\n"
              "File2=/older.mod\n"
              "\n"
              "[Window]\n"
              "ToolBar=0\n"
              "\n"
              "; the end\n"
              "# really\n");
}

TEST_F(ProfileTest, FileOfCommentsOnlyKeepsThemAboveTheNewSettings)
{
    WriteFile(IniPath(), "; nothing here yet\n\n; still nothing\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.WriteInt("Audio", "Loop", 1);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "; nothing here yet\n\n; still nothing\n\n[Audio]\nLoop=1\n");
}

TEST_F(ProfileTest, DuplicateSectionsAndKeysReadTheFirstAndWriteOne)
{
    WriteFile(IniPath(),
              "[Audio]\nQuality=3\nQuality=5\n[Window]\nToolBar=0\n[Audio]\nQuality=8\nLoop=1\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 3);
    EXPECT_EQ(profile.GetInt("Audio", "Loop", 0), 1) << "a repeated section adds to the first";

    profile.WriteInt("Audio", "Quality", 6);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nQuality=6\nLoop=1\n\n[Window]\nToolBar=0\n");
}

struct HostileCase {
    const char* name;
    std::string fileText;
    std::string keptInFile;  // found in the file after a save of another key
};

std::vector<HostileCase> HostileCases()
{
    std::string binary;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r')
            binary += static_cast<char>(byte);
    const std::string megabytes(6 << 20, 'm');
    return {
        {"BinaryBytesInAValue", "[Other]\nblob=" + binary + "\n", "blob=" + binary + "\n"},
        {"NulBytesDoNotCutTheFileShort", "[Other]\nx=a\0b\n[Later]\nkept=1\n"s,
         "[Later]\nkept=1\n"},
        {"LineOfMegabytesAsAValue", "[Other]\nbig=" + megabytes + "\nafter=1\n", "big=" + megabytes + "\nafter=1\n"},
        {"LineOfMegabytesWithoutEquals", "[Other]\n" + megabytes + "\nafter=1\n", "[Other]\nafter=1\n"},
        {"UnclosedSectionHeader", "[Other\nkey=1\n[Fine]\nk=2\n", "[Fine]\nk=2\n"},
        {"CarriageReturnLineEnds", "[Other]\r\nk=v\r\n", "[Other]\nk=v\n"},
        {"NoFinalLineBreak", "[Other]\nk=v", "[Other]\nk=v\n"},
        {"Utf8ByteOrderMark", "\xEF\xBB\xBF[Other]\nk=v\n", "\xEF\xBB\xBF[Other]\nk=v\n"},
        {"LooksLikeMultiLineValue", "[Other]\nk=<<<END\nl=1\nEND\n", "k=<<<END\nl=1\n"},
    };
}

class ProfileHostileFile : public ProfileTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(ProfileHostileFile, LoadsAndKeepsWhatItCan)
{
    WriteFile(IniPath(), GetParam().fileText);
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 4);
    profile.WriteInt("Audio", "Quality", 2);
    ASSERT_TRUE(profile.Save());
    const std::string after = ReadFile(IniPath());
    EXPECT_NE(after.find(GetParam().keptInFile), std::string::npos);
    EXPECT_NE(after.find("[Audio]\nQuality=2\n"), std::string::npos);

    CProfile reread(IniPath());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("Audio", "Quality", 4), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileHostileFile, testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, BinaryAndHugeValuesReadBack)
{
    WriteFile(IniPath(), "[Audio]\nPath=/mods/\x80\xfe\x01name\nQuality=99999999999999999999\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Audio", "Path", ""), "/mods/\x80\xfe\x01name");
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), INT_MAX);
}

struct LineBreakCase {
    const char* name;
    std::string value;
};

const LineBreakCase kLineBreakCases[] = {
    {"LineFeed", "/music/a\n[Audio]\nQuality=11"},
    {"CarriageReturn", "/music/a\r[Audio]\rQuality=11"},
    {"CarriageReturnLineFeed", "/music/a\r\nQuality=11"},
    {"NulByte", "/music/a\0\nQuality=11"s},
    {"OnlyALineBreak", "\n"},
};

class ProfileLineBreakValue : public ProfileTest, public testing::WithParamInterface<LineBreakCase> {};

TEST_P(ProfileLineBreakValue, RemovesTheKeyInsteadOfInjectingLines)
{
    WriteFile(IniPath(), "[Recent File List]\nFile1=/music/old.mod\nFile2=/music/two.mod\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.WriteString("Recent File List", "File1", GetParam().value);
    EXPECT_EQ(profile.GetString("Recent File List", "File1", "none"), "none");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Recent File List]\nFile2=/music/two.mod\n");

    CProfile reread(IniPath());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInt("Audio", "Quality", 4), 4);
    EXPECT_EQ(reread.GetString("Recent File List", "File1", "none"), "none");
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileLineBreakValue, testing::ValuesIn(kLineBreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, NamesNoLineCouldHoldAreIgnored)
{
    const std::pair<std::string, std::string> names[] = {
        {"Au]dio", "Quality"}, {"Audio\n[X", "Quality"}, {"", "Quality"}, {" Audio", "Quality"},
        {"Audio", "Qual=ity"}, {"Audio", ";Quality"}, {"Audio", "#Quality"}, {"Audio", "[Quality"},
        {"Audio", "Quality\nX=1"}, {"Audio", ""}, {"Audio", "Quality "}, {"Audio", "Q\0x"s},
    };
    CProfile profile(IniPath());
    for (const auto& [section, key] : names) {
        profile.WriteString(section, key, "1");
        EXPECT_EQ(profile.GetString(section, key, "def"), "def");
        EXPECT_EQ(profile.GetInt(section, key, 4), 4);
    }
    profile.WriteInt("Audio", "Loop", 0);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nLoop=0\n");
}

TEST_F(ProfileTest, SaveCreatesTheMissingConfigFolders)
{
    ASSERT_FALSE(Exists(ConfigHome()));
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.WriteInt("Audio", "Quality", 5);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nQuality=5\n");
    struct stat st {};
    ASSERT_EQ(::stat(IniFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(OtherEntries(IniFolder(), {"zorbu.INI"}).empty());
}

TEST_F(ProfileTest, ReadOnlyFolderMakesSaveFailAndKeepsTheOldFile)
{
    const std::string old = "[Audio]\nQuality=3\n";
    WriteFile(IniPath(), old);
    ASSERT_EQ(::chmod(IniFolder().c_str(), 0555), 0);
    const std::string path = IniPath();
    int result = RunUnprivileged([&path]() {
        CProfile profile(path);
        if (!profile.Load() || profile.GetInt("Audio", "Quality", 4) != 3)
            return 1;
        profile.WriteInt("Audio", "Quality", 8);
        if (profile.Save())
            return 2;
        return profile.GetInt("Audio", "Quality", 4) == 8 ? 0 : 3;  // the write stays in memory
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(IniPath()), old);
    EXPECT_TRUE(OtherEntries(IniFolder(), {"zorbu.INI"}).empty());
}

TEST_F(ProfileTest, UnreadableFileFailsToLoadAndIsNeverReplaced)
{
    const std::string old = "[Other]\nsecret=1\n";
    WriteFile(IniPath(), old);
    ASSERT_EQ(::chmod(IniPath().c_str(), 0000), 0);
    const std::string path = IniPath();
    int result = RunUnprivileged([&path]() {
        CProfile profile(path);
        if (profile.Load())
            return 1;
        if (profile.GetInt("Audio", "Quality", 4) != 4)
            return 2;
        profile.WriteInt("Audio", "Quality", 8);
        return profile.Save() ? 3 : 0;
    });
    EXPECT_EQ(result, 0);
    ::chmod(IniPath().c_str(), 0644);
    EXPECT_EQ(ReadFile(IniPath()), old);
}

TEST_F(ProfileTest, FolderInPlaceOfTheFileFailsToLoadAndToSave)
{
    ASSERT_TRUE(std::filesystem::create_directories(IniPath()));
    CProfile profile(IniPath());
    EXPECT_FALSE(profile.Load());
    profile.WriteInt("Audio", "Quality", 8);
    EXPECT_FALSE(profile.Save());
    EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}

TEST_F(ProfileTest, SaveKeepsWhatAnotherWriterAddedSinceTheLoad)
{
    WriteFile(IniPath(), "[Audio]\nQuality=3\n");
    CProfile first(IniPath());
    ASSERT_TRUE(first.Load());
    {
        CProfile second(IniPath());
        ASSERT_TRUE(second.Load());
        second.WriteString("Recent File List", "File1", "/from/the/other/instance.mod");
        ASSERT_TRUE(second.Save());
    }
    first.WriteInt("Audio", "Loop", 1);
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadFile(IniPath()),
              "[Audio]\nQuality=3\nLoop=1\n\n[Recent File List]\nFile1=/from/the/other/instance.mod\n");
    EXPECT_EQ(first.GetString("Recent File List", "File1", ""), "/from/the/other/instance.mod");
}

TEST_F(ProfileTest, SaveWithoutLoadKeepsTheFile)
{
    WriteFile(IniPath(), "[Other]\nk=v\n");
    CProfile profile(IniPath());
    profile.WriteInt("Audio", "Quality", 1);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Other]\nk=v\n\n[Audio]\nQuality=1\n");
}

TEST_F(ProfileTest, WritesMadeBeforeLoadSurviveIt)
{
    WriteFile(IniPath(), "[Audio]\nQuality=3\n");
    CProfile profile(IniPath());
    profile.WriteInt("Audio", "Quality", 10);
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Audio", "Quality", 4), 10);
}

TEST_F(ProfileTest, SaveWithNothingChangedLeavesTheFileAsItIs)
{
    WriteFile(IniPath(), "[Audio]\nQuality=3\n");
    const ino_t before = Inode(IniPath());
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.WriteInt("Audio", "Quality", 3);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(Inode(IniPath()), before);

    profile.WriteInt("Audio", "Quality", 4);
    ASSERT_TRUE(profile.Save());
    EXPECT_NE(Inode(IniPath()), before) << "a change replaces the file";
}

TEST_F(ProfileTest, SaveKeepsTheFileModeAndASymbolicLink)
{
    const std::string real = Folder().Path("dotfiles/zorbu.INI");
    WriteFile(real, "[Audio]\nQuality=3\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_directories(IniFolder());
    std::filesystem::create_symlink(real, IniPath());

    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    profile.WriteInt("Audio", "Quality", 6);
    ASSERT_TRUE(profile.Save());
    EXPECT_TRUE(std::filesystem::is_symlink(IniPath()));
    EXPECT_EQ(ReadFile(real), "[Audio]\nQuality=6\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, AFileTooLargeToReadBackIsNeitherReadNorWrittenAndSaysWhy)
{
    // A sparse file: beyond the bound, and nothing on the disk.
    WriteFile(IniPath(), "[Audio]\nQuality=3\n");
    ASSERT_EQ(::truncate(IniPath().c_str(), static_cast<off_t>(kMaxWholeFileBytes) + 1), 0);
    CProfile profile(IniPath());
    EXPECT_FALSE(profile.Load());
    EXPECT_EQ(profile.LastFailure(), CProfile::Failure::tooLarge);
    profile.WriteInt("Audio", "Quality", 9);
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(profile.LastFailure(), CProfile::Failure::tooLarge);
    EXPECT_EQ(std::filesystem::file_size(IniPath()), kMaxWholeFileBytes + 1);
    EXPECT_EQ(ReadFile(IniPath()).substr(0, 18), "[Audio]\nQuality=3\n");
}

TEST_F(ProfileTest, WritesThatWouldMakeTheFileTooLargeLeaveItAsItWas)
{
    WriteFile(IniPath(), "[Audio]\nQuality=3\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.LastFailure(), CProfile::Failure::none);
    const std::string value(CProfile::kMaxLongValueChars, 'v');
    for (std::size_t i = 0; i * value.size() <= kMaxWholeFileBytes; ++i)
        profile.WriteString("Other", "Key" + std::to_string(i), value);
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(profile.LastFailure(), CProfile::Failure::tooLarge);
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nQuality=3\n");

    // Once the section goes, the rest of the writes save.
    profile.DeleteSection("other");
    profile.WriteInt("Audio", "Quality", 5);
    EXPECT_TRUE(profile.Save());
    EXPECT_EQ(profile.LastFailure(), CProfile::Failure::none);
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nQuality=5\n");
}

TEST_F(ProfileTest, WritesPendingThroughFailedSavesKeepTheirOrder)
{
    WriteFile(IniPath(), "[Queue]\nFile1=a\nFile2=b\n[Audio]\nQuality=3\n");
    CProfile profile(IniPath());
    ASSERT_TRUE(profile.Load());
    // Every save fails while the file would be too large; the same keys are written again and
    // again meanwhile, as the queue's are.
    const std::string value(CProfile::kMaxLongValueChars, 'v');
    for (std::size_t i = 0; i * value.size() <= kMaxWholeFileBytes; ++i)
        profile.WriteString("Other", "Key" + std::to_string(i), value);
    for (int round = 0; round < 5; ++round) {
        profile.DeleteSection("Queue");
        profile.WriteString("queue", "File1", "c" + std::to_string(round));
        profile.WriteInt("Audio", "Quality", round);
        profile.WriteInt("AUDIO", "quality", round + 1);
        EXPECT_FALSE(profile.Save());
    }
    profile.DeleteSection("Other");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(IniPath()), "[Audio]\nquality=5\n\n[queue]\nFile1=c4\n");
}

}  // namespace
