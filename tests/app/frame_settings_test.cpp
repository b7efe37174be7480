#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "module_doc.h"
#include "module_file.h"

namespace {

class FrameSettingsTest : public AppTest {
protected:
    QSize Screen() const { return QGuiApplication::primaryScreen()->geometry().size(); }
};

TEST_F(FrameSettingsTest, FirstStartWithoutAFileUsesTheDefaults)
{
    Start();
    EXPECT_EQ(Frame().m_nQuality, CMainFrame::kNewInstallQuality);
    EXPECT_EQ(Frame().m_nQuality, 11) << "44100 Hz, 16 bit, stereo";
    EXPECT_EQ(Frame().m_bLoop, 0);
    EXPECT_TRUE(Frame().m_szAudioPath.isEmpty());
    EXPECT_EQ(m_app->m_nCmdShow, CModApp::SW_SHOWNORMAL);
    EXPECT_FALSE(Frame().isMaximized());
    EXPECT_EQ(Frame().size(), QSize(CMainFrame::kDefaultWidth, CMainFrame::kDefaultHeight));
    EXPECT_FALSE(Frame().m_wndToolBar->isHidden());
    EXPECT_EQ(Frame().toolBarArea(Frame().m_wndToolBar), Qt::TopToolBarArea);
    EXPECT_TRUE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
}

TEST_F(FrameSettingsTest, AnExistingFileWithoutAQualityKeepsTheClassicDefault)
{
    WriteSettings("[Window]\nToolBar=1\n");
    Start();
    EXPECT_EQ(Frame().m_nQuality, CMainFrame::kDefaultQuality);
    EXPECT_EQ(Frame().m_nQuality, 4);
    Quit();
    EXPECT_EQ(Setting("Audio", "Quality"), "4");
}

TEST_F(FrameSettingsTest, SettingsReadAtStartAreWrittenBackUnchangedKeepingWhatIsNotOurs)
{
    WriteSettings("; kept\n[Other]\nKey=value\n\n[Audio]\nQuality=17\nLoop=1\nPath=/music/mods\n\n"
                  "[Window]\nRunMaximized=0\nPosition=100 50 500 400\nToolBar=0\n");
    Start();
    EXPECT_EQ(Frame().m_nQuality, 17);
    EXPECT_EQ(Frame().m_bLoop, 1);
    EXPECT_EQ(Frame().m_szAudioPath.toStdString(), "/music/mods");
    EXPECT_EQ(Frame().frameGeometry(), QRect(100, 50, 400, 350));
    EXPECT_TRUE(Frame().m_wndToolBar->isHidden());
    Frame().OnUpdateCmdUI();
    EXPECT_FALSE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
    Quit();
    EXPECT_EQ(Setting("Audio", "Quality"), "17");
    EXPECT_EQ(Setting("Audio", "Loop"), "1");
    EXPECT_EQ(Setting("Audio", "Path"), "/music/mods");
    EXPECT_EQ(Setting("Window", "RunMaximized"), "0");
    EXPECT_EQ(Setting("Window", "Position"), "100 50 500 400");
    EXPECT_EQ(Setting("Window", "ToolBar"), "0");
    EXPECT_EQ(Setting("Other", "Key"), "value");
}

// The sound options' keys of ours, read at start and written back in their forms; a value that
// is none of theirs counts as the classic sound; and a song opened plays in them.
struct SoundKeysCase {
    const char* name;
    const char* written;  // the keys in the file
    std::optional<std::uint32_t> separation;
    Interpolation interpolation;
    AmigaOutput amiga;
    const char* separationBack;
    const char* interpolationBack;
    const char* amigaBack;
};

class SoundKeysTest : public AppTest, public testing::WithParamInterface<SoundKeysCase> {};

TEST_P(SoundKeysTest, AreReadAtStartAndWrittenBackInTheirForms)
{
    const SoundKeysCase& c = GetParam();
    WriteSettings(std::string("[Audio]\nQuality=11\n") + c.written);
    Start();
    EXPECT_EQ(Frame().Playback().separation, c.separation);
    EXPECT_EQ(Frame().Playback().interpolation, c.interpolation);
    EXPECT_EQ(Frame().Playback().amiga, c.amiga);
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("sound.mod", Song(2))), nullptr);
    ASSERT_NE(Doc().m_pModule, nullptr);
    EXPECT_EQ(Doc().m_pModule->Options(), Frame().Playback());
    Quit();
    EXPECT_EQ(Setting("Audio", "Separation"), c.separationBack);
    EXPECT_EQ(Setting("Audio", "Interpolation"), c.interpolationBack);
    EXPECT_EQ(Setting("Audio", "AmigaOutput"), c.amigaBack);
    EXPECT_EQ(Setting("Audio", "Quality"), "11");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundKeysTest,
    testing::Values(
        SoundKeysCase{"Absent", "", std::nullopt, Interpolation::kLinear, AmigaOutput::kOff, "classic", "linear", "off"},
        SoundKeysCase{"Chosen", "Separation=35\nInterpolation=sinc\nAmigaOutput=off\n", 35, Interpolation::kSinc,
                      AmigaOutput::kOff, "35", "sinc", "off"},
        SoundKeysCase{"Amiga", "Separation=100\nInterpolation=none\nAmigaOutput=a1200\n", 100, Interpolation::kNone,
                      AmigaOutput::kA1200, "100", "none", "a1200"},
        SoundKeysCase{"EditedByHand", "Separation=wide\nInterpolation=Cubic\nAmigaOutput=a4000\n", std::nullopt,
                      Interpolation::kLinear, AmigaOutput::kOff, "classic", "linear", "off"},
        SoundKeysCase{"SeparationOutOfRange", "Separation=101\n", std::nullopt, Interpolation::kLinear,
                      AmigaOutput::kOff, "classic", "linear", "off"}),
    [](const testing::TestParamInfo<SoundKeysCase>& info) { return info.param.name; });

// How a song ends: keys of ours beside the classic Loop, which wins where the two disagree (a
// program that knows only Loop may have written it last); read at start, given to the song as
// passes and a fade, and written back in their forms.
struct EndKeysCase {
    const char* name;
    const char* written;  // the keys in the file
    bool loop;
    SongEnd end;
    const char* policyBack;
    const char* loopsBack;
    const char* fadeBack;
};

class EndKeysTest : public AppTest, public testing::WithParamInterface<EndKeysCase> {};

TEST_P(EndKeysTest, AreReadAtStartGivenToTheSongAndWrittenBack)
{
    const EndKeysCase& c = GetParam();
    WriteSettings(std::string("[Audio]\nQuality=4\n") + c.written);
    Start();
    EXPECT_EQ(Frame().Loop(), c.loop);
    EXPECT_EQ(Frame().Playback().end, c.end);
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("end.mod", Song(2))), nullptr);
    ASSERT_NE(Doc().m_pModule, nullptr);
    EXPECT_EQ(Doc().m_pModule->Options().end, c.end);
    // Passes play on across the song's end as looping does.
    EXPECT_EQ(Doc().m_pModule->m_bLoop, c.loop || c.end.passes > 0);
    Quit();
    EXPECT_EQ(Setting("Audio", "EndPolicy"), c.policyBack);
    EXPECT_EQ(Setting("Audio", "Loops"), c.loopsBack);
    EXPECT_EQ(Setting("Audio", "FadeSeconds"), c.fadeBack);
    EXPECT_EQ(Setting("Audio", "Loop"), c.loop ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndKeysTest,
    testing::Values(
        EndKeysCase{"Absent", "", false, {}, "once", "2", "10"},
        EndKeysCase{"ClassicLoopAlone", "Loop=1\n", true, {}, "loop", "2", "10"},
        EndKeysCase{"Times", "EndPolicy=times\nLoops=3\nFadeSeconds=5\n", false, {3, 5000}, "times", "3", "5"},
        EndKeysCase{"TimesWithoutAFade", "EndPolicy=times\nLoops=1\nFadeSeconds=0\n", false, {1, 0}, "times", "1",
                    "0"},
        EndKeysCase{"LoopWrittenLaterWins", "EndPolicy=times\nLoops=3\nLoop=1\n", true, {}, "loop", "3", "10"},
        EndKeysCase{"LoopClearedLaterWins", "EndPolicy=loop\nLoop=0\n", false, {}, "once", "2", "10"},
        EndKeysCase{"OnceKeepsTheCounts", "EndPolicy=once\nLoops=7\nFadeSeconds=20\n", false, {}, "once", "7", "20"},
        EndKeysCase{"EditedByHand", "EndPolicy=twice\nLoops=lots\nFadeSeconds=-4\n", false, {}, "once", "1", "0"},
        EndKeysCase{"OutOfRange", "EndPolicy=times\nLoops=500\nFadeSeconds=3600\n", false, {99, 60000}, "times",
                    "99", "60"}),
    [](const testing::TestParamInfo<EndKeysCase>& info) { return info.param.name; });

TEST_F(FrameSettingsTest, CloseWritesEveryKeyInItsForm)
{
    Start();
    Frame().move(30, 40);
    Frame().resize(300, 200);
    const QRect frame = Frame().frameGeometry();  // the window with the frame the system gives it
    ASSERT_EQ(frame.topLeft(), QPoint(30, 40));
    Quit();
    EXPECT_EQ(Setting("Window", "Position"),
              "30 40 " + std::to_string(30 + frame.width()) + " " + std::to_string(40 + frame.height()));
    EXPECT_EQ(Setting("Window", "RunMaximized"), "0");
    EXPECT_EQ(Setting("Window", "ToolBar"), "1");
    EXPECT_EQ(Setting("Audio", "Quality"), "11");
    EXPECT_EQ(Setting("Audio", "Loop"), "0");
    EXPECT_EQ(Setting("Audio", "Path"), "");
    for (const char* key : {"File1", "File2", "File3", "File4"})
        EXPECT_EQ(Setting("Recent File List", key), "") << key;
}

// The playback mode is kept by its name; a name ZORBU does not know plays the classic way.
TEST_F(FrameSettingsTest, PlaybackIsReadAndWrittenByTheModesName)
{
    const struct {
        const char* stored;  // nullptr: no key
        PlaybackMode mode;
        const char* written;
    } cases[] = {
        {nullptr, PlaybackMode::kClassic, "classic"},
        {"protracker", PlaybackMode::kProTracker, "protracker"},
        {"classic", PlaybackMode::kClassic, "classic"},
        {"ProTracker", PlaybackMode::kClassic, "classic"},
        {"fast", PlaybackMode::kClassic, "classic"},
    };
    for (const auto& c : cases) {
        WriteSettings(std::string("[Audio]\nQuality=4\n") + (c.stored ? std::string("Playback=") + c.stored + "\n" : ""));
        Start();
        EXPECT_EQ(Frame().m_Playback.mode, c.mode) << (c.stored ? c.stored : "none");
        EXPECT_EQ(Frame().Playback().mode, c.mode);
        Quit();
        EXPECT_EQ(Setting("Audio", "Playback"), c.written);
    }
}

TEST_F(FrameSettingsTest, AMaximizedWindowWritesRunMaximizedAndLeavesPositionAsItWas)
{
    WriteSettings("[Window]\nPosition=10 20 410 320\n");
    Start();
    Frame().showMaximized();
    Deliver();
    ASSERT_TRUE(Frame().isMaximized());
    Quit();
    EXPECT_EQ(Setting("Window", "RunMaximized"), "1");
    EXPECT_EQ(Setting("Window", "Position"), "10 20 410 320");
}

TEST_F(FrameSettingsTest, RunMaximizedStartsMaximizedAndKeepsTheStoredRectangleForRestoring)
{
    WriteSettings("[Window]\nRunMaximized=1\nPosition=10 20 410 320\n");
    Start();
    EXPECT_EQ(m_app->m_nCmdShow, CModApp::SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Frame().isMaximized());
    // The rectangle the window returns to, less the frame the system draws around it.
    const QMargins frame = Frame().windowHandle()->frameMargins();
    EXPECT_EQ(Frame().normalGeometry(), QRect(10 + frame.left(), 20 + frame.top(), 400 - frame.left() - frame.right(),
                                              300 - frame.top() - frame.bottom()));
}

TEST_F(FrameSettingsTest, AMinimizedWindowWritesRunMaximizedZeroAndLeavesPositionAsItWas)
{
    WriteSettings("[Window]\nRunMaximized=1\nPosition=10 20 410 320\n");
    Start();
    Frame().showMinimized();
    Deliver();
    ASSERT_TRUE(Frame().isMinimized());
    Quit();
    EXPECT_EQ(Setting("Window", "RunMaximized"), "0");
    EXPECT_EQ(Setting("Window", "Position"), "10 20 410 320");
}

TEST_F(FrameSettingsTest, ClosingWithTheToolbarHiddenWritesZero)
{
    Start();
    Frame().Action(ID_VIEW_TOOLBAR)->trigger();
    EXPECT_TRUE(Frame().m_wndToolBar->isHidden());
    EXPECT_FALSE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
    Quit();
    EXPECT_EQ(Setting("Window", "ToolBar"), "0");
}

struct PositionCase {
    const char* what;
    std::string position;  // %W and %H stand for the screen's width and height
    bool used;
};

class PositionRuleTest : public FrameSettingsTest, public testing::WithParamInterface<PositionCase> {};

std::string Expand(std::string text, QSize screen)
{
    for (auto [mark, value] : {std::pair{"%W", screen.width()}, std::pair{"%H", screen.height()}}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, std::to_string(value));
    }
    return text;
}

TEST_F(FrameSettingsTest, APositionWithTheTitleBarAboveTheScreenComesBackOnItWithItsSize)
{
    WriteSettings("[Window]\nPosition=-100 -50 200 300\n");
    Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Frame().frameGeometry(), QRect(screen.left(), screen.top(), 300, 350));
    Quit();
    EXPECT_EQ(Setting("Window", "Position"), "0 0 300 350");
}

TEST_P(PositionRuleTest, AStoredPositionIsUsedOnlyWhenItReachesIntoThePrimaryScreen)
{
    const std::string position = Expand(GetParam().position, Screen());
    WriteSettings("[Window]\nPosition=" + position + "\n");
    Start();
    const std::optional<WindowRect> r = ParseWindowRect(position);
    if (GetParam().used) {
        ASSERT_TRUE(r);
        EXPECT_EQ(Frame().frameGeometry(), QRect(r->left, r->top, r->right - r->left, r->bottom - r->top))
            << GetParam().what;
    } else {
        EXPECT_EQ(Frame().size(), QSize(CMainFrame::kDefaultWidth, CMainFrame::kDefaultHeight)) << GetParam().what;
        if (r) {
            EXPECT_NE(Frame().pos(), QPoint(r->left, r->top)) << GetParam().what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PositionRuleTest,
    testing::Values(PositionCase{"on the screen", "50 60 350 260", true},
                    PositionCase{"partly off the right and bottom", "500 400 1500 1200", true},
                    PositionCase{"entirely left", "-300 10 0 200", false},
                    PositionCase{"entirely above", "10 -300 200 0", false},
                    PositionCase{"starting at the right edge", "%W 10 3000 200", false},
                    PositionCase{"starting at the bottom edge", "10 %H 200 3000", false},
                    PositionCase{"empty width", "50 60 50 260", false},
                    PositionCase{"empty height", "50 60 350 60", false},
                    PositionCase{"three numbers", "50 60 350", false},
                    PositionCase{"not numbers", "left top right bottom", false}));

}  // namespace
