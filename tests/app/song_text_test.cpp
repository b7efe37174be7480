#include <gtest/gtest.h>

#include "app_fixture.h"
#include "module_file.h"
#include "s3m_builder.h"
#include "song_text.h"

namespace {

struct TitleCase {
    const char* title;
    unsigned seconds;
    const char* expected;
};

class SongTitleLineTest : public testing::TestWithParam<TitleCase> {};

TEST_P(SongTitleLineTest, QuotesTheTitleAndGivesMinutesAndSecondsWithoutLeadingZeros)
{
    EXPECT_EQ(SongTitleLine(QString::fromLatin1(GetParam().title), GetParam().seconds).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SongTitleLineTest,
                         testing::Values(TitleCase{"intro", 75, "\"intro\", 1mn15s"},
                                         TitleCase{"", 185, "\"\", 3mn5s"},
                                         TitleCase{"zero", 0, "\"zero\", 0mn0s"},
                                         TitleCase{"hour", 3600, "\"hour\", 60mn0s"},
                                         TitleCase{"t", 65, "\"t\", 1mn5s"},
                                         TitleCase{"50%2 off", 61, "\"50%2 off\", 1mn1s"}));

class SongTextTest : public AppTest {};

TEST_F(SongTextTest, ListsTheNamedSamplesInSlotOrderWithoutBlankLinesOrATrailingBreak)
{
    modbuild::ModuleBuilder m = Song(1, "intro");  // samples "lead", "", "bass"
    m.AddSample(modbuild::Sample::Square("", 16, 4));
    m.AddSample(modbuild::Sample::Square("last one", 16, 4));
    const QString path = WriteModule("named.mod", m);
    CModuleFile module(path.toLocal8Bit().constData(), 22050, false, false, false);
    ASSERT_EQ(module.m_nLoadState, 2u);
    // One order of 64 rows at speed 6, tempo 125: 7.68 s, which rounds to 8.
    EXPECT_EQ(BuildSongText(module).toStdString(), "\"intro\", 0mn8s\nlead\nbass\nlast one");
}

TEST_F(SongTextTest, AFifteenSampleModuleListsAtMostFifteenNames)
{
    modbuild::ModuleBuilder m = modbuild::ModuleBuilder::FifteenSample();
    m.SetTitle("old");
    std::string expected = "\"old\", 0mn8s";
    for (int i = 1; i <= 15; ++i) {
        const std::string name = "s" + std::to_string(i);
        m.AddSample(modbuild::Sample::Square(name, 16, 4));
        expected += "\n" + name;
    }
    m.SetCell(0, 0, 0, modbuild::Note(428, 1));
    const QString path = WriteModule("fifteen.mod", m);
    CModuleFile module(path.toLocal8Bit().constData(), 22050, false, false, false);
    ASSERT_EQ(module.m_nLoadState, 2u);
    EXPECT_EQ(BuildSongText(module).toStdString(), expected);
}

TEST_F(SongTextTest, AnUntitledSongWithoutSampleNamesIsOneLine)
{
    modbuild::ModuleBuilder m(4);
    m.AddSample(modbuild::Sample::Square("", 16, 4));
    m.SetCell(0, 0, 0, modbuild::Note(428, 1));
    const QString path = WriteModule("bare.mod", m);
    CModuleFile module(path.toLocal8Bit().constData(), 22050, false, false, false);
    ASSERT_EQ(module.m_nLoadState, 2u);
    EXPECT_EQ(BuildSongText(module).toStdString(), "\"\", 0mn8s");
}

}  // namespace

namespace {

// A song of the PC trackers' formats lists all its samples (an S3M file may have 99), beyond the
// 31 slots a MOD file has, with their names as the file holds them.
TEST_F(SongTextTest, ATrackerSongListsEverySampleItHolds)
{
    modbuild::S3mBuilder m(4);
    m.title = "pc song";
    for (int k = 0; k < 40; ++k) {
        modbuild::S3mSample s = modbuild::S3mSample::Constant(32, 10);
        s.name = "sample " + std::to_string(k + 1);
        m.AddSample(s);
    }
    m.SetPatternCount(1);
    m.SetOrders({0});
    const CModuleFile module(m.Bytes(), 44100, true, true, false);
    ASSERT_EQ(module.m_nLoadState, kLoadComplete);
    const QStringList lines = BuildSongText(module).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 41);
    EXPECT_EQ(lines[0].toStdString(), "\"pc song\", 0mn8s");
    EXPECT_EQ(lines[1].toStdString(), "sample 1");
    EXPECT_EQ(lines[40].toStdString(), "sample 40");
}

}  // namespace
