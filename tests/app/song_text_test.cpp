#include <gtest/gtest.h>

#include "app_fixture.h"
#include "module_file.h"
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
