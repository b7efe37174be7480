// The window by the keyboard alone: Space plays and stops, the pattern jumps have keys whether
// the toolbar shows or not, and Tab reaches the slider and the song text.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "module_file.h"

namespace {

class KeyboardTest : public AppTest {
protected:
    // A song of 10 orders playing, the window active with the keyboard on the slider.
    void StartPlaying()
    {
        Start();
        ASSERT_NE(m_app->OpenDocumentFile(WriteModule("keys.mod", Song(10))), nullptr);
        Deliver();
        ASSERT_TRUE(Doc().m_bPlaying);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    }
    // A key as the user presses it: to the widget that has the keyboard, with the command states
    // brought up to date as the event loop does between keys.
    void Press(QKeyCombination key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        Deliver();
        Frame().OnUpdateCmdUI();
    }
};

TEST_F(KeyboardTest, TheSliderHasTheKeyboardAtStartAndTabGoesToTheTextAndBack)
{
    StartPlaying();
    EXPECT_EQ(QApplication::focusWidget(), View().m_wndSlider);
    Press(QKeyCombination(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), View().m_wndInfo);
    Press(QKeyCombination(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), View().m_wndSlider);
    Press(Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), View().m_wndInfo);
}

TEST_F(KeyboardTest, SpaceStopsAndPlaysWhereverTheKeyboardIs)
{
    StartPlaying();
    for (QWidget* focus : {static_cast<QWidget*>(View().m_wndSlider), static_cast<QWidget*>(View().m_wndInfo)}) {
        focus->setFocus();
        Press(QKeyCombination(Qt::Key_Space));
        EXPECT_FALSE(Doc().m_bPlaying) << focus->objectName().toStdString();
        Press(QKeyCombination(Qt::Key_Space));
        EXPECT_TRUE(Doc().m_bPlaying) << focus->objectName().toStdString();
    }
}

TEST_F(KeyboardTest, SpaceWithNothingLoadedDoesNothing)
{
    Start();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Press(QKeyCombination(Qt::Key_Space));
    EXPECT_FALSE(Doc().m_bPlaying);
    EXPECT_EQ(m_script->nOpenAttempts, 0u);
}

struct JumpCase {
    const char* what;
    QKeyCombination key;
    SongPosition from;
    SongPosition to;  // row 0 of this order
};

class PatternKeyTest : public KeyboardTest, public testing::WithParamInterface<JumpCase> {};

TEST_P(PatternKeyTest, JumpWithTheToolbarHidden)
{
    StartPlaying();
    Frame().Action(ID_VIEW_TOOLBAR)->trigger();
    ASSERT_TRUE(Frame().m_wndToolBar->isHidden());
    for (QWidget* focus : {static_cast<QWidget*>(View().m_wndSlider), static_cast<QWidget*>(View().m_wndInfo)}) {
        Doc().SetPlayPosition(static_cast<std::int32_t>(GetParam().from));
        focus->setFocus();
        Press(GetParam().key);
        // The jump is heard at once: a tenth of a second later the target order plays.
        m_script->nPlayedBytes += static_cast<std::uint64_t>(Doc().m_nBufferBytes);
        EXPECT_EQ(Doc().HeardPosition() / 64, GetParam().to / 64)
            << GetParam().what << " from " << focus->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PatternKeyTest,
                         testing::Values(JumpCase{"Ctrl+Right", Qt::CTRL | Qt::Key_Right, 3 * 64 + 10, 4 * 64},
                                         JumpCase{"Ctrl+Left", Qt::CTRL | Qt::Key_Left, 4 * 64 + 10, 3 * 64},
                                         JumpCase{"Ctrl+Right at the last order", Qt::CTRL | Qt::Key_Right,
                                                  9 * 64 + 5, 9 * 64},
                                         JumpCase{"Ctrl+Left at the first order", Qt::CTRL | Qt::Key_Left, 40, 0}));

}  // namespace
