#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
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
#include "volume_control.h"

namespace {

class FrameCommandsTest : public AppTest {
protected:
    // The menu as text: "-" for a separator, a trailing "(disabled)" for a greyed item.
    static QStringList Items(const QMenu* menu)
    {
        QStringList items;
        for (const QAction* a : menu->actions()) {
            if (!a->isVisible())
                continue;
            items.append(a->isSeparator() ? QStringLiteral("-")
                                          : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
        return items;
    }
    QMenu* Menu(int index) const { return Frame().menuBar()->actions().at(index)->menu(); }
};

TEST_F(FrameCommandsTest, TheMenuBarHasTheFourMenusWithTheirItemsAndSeparators)
{
    Start();
    QStringList titles;
    for (const QAction* a : Frame().menuBar()->actions())
        titles.append(a->text());
    EXPECT_EQ(titles, (QStringList{"&File", "&Module", "&View", "&Help"}));
    EXPECT_EQ(Items(Menu(0)),
              (QStringList{"&Open...\tCtrl+O", "Open &Folder...", "&Add Files...", "A&dd Folder...", "-",
                           "Recent File (disabled)", "-", "E&xit"}));
    EXPECT_EQ(Items(Menu(1)), (QStringList{"&Play", "&Stop (disabled)", "-", "Pre&vious Pattern (disabled)",
                                           "&Next Pattern (disabled)", "-", "P&revious Track (disabled)",
                                           "N&ext Track (disabled)", "&Clear Queue (disabled)", "-", "Volume &Up", "Volume &Down", "-",
                                           "Se&tup"}));
    EXPECT_EQ(Items(Menu(2)), (QStringList{"&Toolbar", "&Queue", "&Pattern View"}));
    EXPECT_TRUE(Menu(2)->actions().at(0)->isCheckable());
    EXPECT_TRUE(Menu(2)->actions().at(1)->isCheckable());
    EXPECT_EQ(Items(Menu(3)), (QStringList{"&Keyboard Shortcuts", "&About ZORBU..."}));
}

TEST_F(FrameCommandsTest, TheToolbarHasItsEntriesInOrderWithTheirToolTips)
{
    Start();
    QStringList entries;
    QList<const QAction*> buttons;
    for (const QAction* a : Frame().m_wndToolBar->actions()) {
        // The volume is a slider of its own, not a button.
        const bool slider =
            Frame().m_wndToolBar->widgetForAction(const_cast<QAction*>(a)) == static_cast<QWidget*>(Frame().m_pVolume->Slider());
        entries.append(a->isSeparator() ? QStringLiteral("-") : slider ? QStringLiteral("[volume]") : a->toolTip());
        if (!a->isSeparator() && !slider)
            buttons.append(a);
    }
    EXPECT_EQ(entries, (QStringList{"Open", "-", "Stop", "Play", "Previous pattern", "Next pattern", "-",
                                    "Previous track", "Next track", "-", "About", "-", "[volume]"}));
    for (const QAction* a : buttons) {
        EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
        EXPECT_FALSE(a->isIconVisibleInMenu());
    }
    EXPECT_EQ(Frame().m_wndToolBar->iconSize(), QSize(16, 15));
    EXPECT_EQ(Frame().m_wndToolBar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(Frame().m_wndToolBar->isMovable());
    EXPECT_TRUE(Frame().m_wndToolBar->isFloatable());
}

TEST_F(FrameCommandsTest, TheToolbarDocksAtAnyEdgeAndViewToolbarShowsAndHidesIt)
{
    Start();
    for (Qt::ToolBarArea area : {Qt::LeftToolBarArea, Qt::BottomToolBarArea, Qt::RightToolBarArea, Qt::TopToolBarArea}) {
        Frame().addToolBar(area, Frame().m_wndToolBar);
        EXPECT_EQ(Frame().toolBarArea(Frame().m_wndToolBar), area);
    }
    QAction* toggle = Frame().Action(ID_VIEW_TOOLBAR);
    toggle->trigger();
    EXPECT_TRUE(Frame().m_wndToolBar->isHidden());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(Frame().m_wndToolBar->isHidden());
    EXPECT_TRUE(toggle->isChecked());
}

struct AcceleratorCase {
    QKeyCombination key;
    int command;
    bool enabled;
};

class AcceleratorTest : public FrameCommandsTest, public testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, EachKeyBelongsToItsCommand)
{
    Start();
    QAction* action = Frame().Action(GetParam().command);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(GetParam().key)));
    EXPECT_EQ(action->isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceleratorTest,
                         testing::Values(AcceleratorCase{Qt::CTRL | Qt::Key_N, ID_FILE_NEW, true},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_O, ID_FILE_OPEN, true},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_C, ID_EDIT_COPY, true},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY, true},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE, true},
                                         AcceleratorCase{Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE, true},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_X, ID_EDIT_CUT, true},
                                         AcceleratorCase{Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT, true},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO, true},
                                         AcceleratorCase{Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO, true},
                                         AcceleratorCase{QKeyCombination(Qt::Key_F6), ID_NEXT_PANE, false},
                                         AcceleratorCase{Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE, false},
                                         AcceleratorCase{QKeyCombination(Qt::Key_Space), ID_MODULE_PLAY, true},
                                         AcceleratorCase{QKeyCombination(Qt::Key_Space), ID_MODULE_STOP, false},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_Left, ID_PATTERN_PREV, false},
                                         AcceleratorCase{Qt::CTRL | Qt::Key_Right, ID_PATTERN_NEXT, false}));

struct CopyCase {
    const char* what;
    QKeyCombination key;
    bool selectFirstLine;  // else nothing is selected
    bool wholeText;        // what lands on the clipboard: the whole text, else its first line
};

class CopyTest : public FrameCommandsTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, CopiesTheSelectedSongTextOrAllOfIt)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("copy.mod", Song(1, "copy me"))), nullptr);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QPlainTextEdit* info = View().m_wndInfo;
    info->setFocus();
    if (GetParam().selectFirstLine) {
        QTest::keyClick(info, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(info, Qt::Key_End, Qt::ShiftModifier);  // by the keyboard, as a user would
    }
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(info, GetParam().key.key(), GetParam().key.keyboardModifiers());
    const QString text = info->toPlainText();
    EXPECT_EQ(QApplication::clipboard()->text(), GetParam().wholeText ? text : text.section(QLatin1Char('\n'), 0, 0))
        << GetParam().what;
    EXPECT_TRUE(text.contains(QLatin1Char('\n')));  // the song has sample names below its title
}

INSTANTIATE_TEST_SUITE_P(Keys, CopyTest,
                         testing::Values(CopyCase{"Ctrl+C, nothing selected", Qt::CTRL | Qt::Key_C, false, true},
                                         CopyCase{"Ctrl+C, the title selected", Qt::CTRL | Qt::Key_C, true, false},
                                         CopyCase{"Ctrl+Insert, the title selected", Qt::CTRL | Qt::Key_Insert, true,
                                                  false}));

TEST_F(FrameCommandsTest, CopyFromAnywhereInTheWindowCopiesTheSongText)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("copy.mod", Song(1, "anywhere"))), nullptr);
    Frame().Action(ID_EDIT_COPY)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), View().m_wndInfo->toPlainText());
}

TEST_F(FrameCommandsTest, TheTitleNamesTheDocument)
{
    Start();
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Untitled - ZORBU");
    const QString path = WriteModule("title test.mod", Song(1));
    ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(Frame().windowTitle().toStdString(), "title test.mod - ZORBU");
    Frame().Action(ID_FILE_NEW)->trigger();
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Untitled - ZORBU");
}

TEST_F(FrameCommandsTest, CommandStatesFollowThePlayingFlag)
{
    Start();
    const auto states = [&] {
        Frame().OnUpdateCmdUI();
        return std::vector<bool>{Frame().Action(ID_MODULE_PLAY)->isEnabled(), Frame().Action(ID_MODULE_STOP)->isEnabled(),
                                 Frame().Action(ID_PATTERN_PREV)->isEnabled(),
                                 Frame().Action(ID_PATTERN_NEXT)->isEnabled()};
    };
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false, false}));  // nothing loaded

    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("states.mod", Song(4))), nullptr);
    Deliver();  // the posted Play
    ASSERT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, true, true}));
    EXPECT_FALSE(Frame().Action(ID_MODULE_PLAY)->isEnabled());

    Frame().Action(ID_MODULE_STOP)->trigger();
    EXPECT_FALSE(Doc().m_bPlaying);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false, false}));

    Frame().Action(ID_MODULE_PLAY)->trigger();
    EXPECT_TRUE(Doc().m_bPlaying);
    // The commands always enabled.
    for (int id : {ID_FILE_OPEN, ID_APP_EXIT, ID_MODULE_SETUP, ID_APP_ABOUT, ID_VIEW_TOOLBAR, ID_FILE_NEW})
        EXPECT_TRUE(Frame().Action(id)->isEnabled()) << id;
}

TEST_F(FrameCommandsTest, PatternButtonsJumpFromTheRowHeardAndAreHeardAtOnce)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("jumps.mod", Song(10))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    // The order heard once the device has played a tenth of a second more.
    const auto orderHeardSoon = [&] {
        m_script->nPlayedBytes += static_cast<std::uint64_t>(Doc().m_nBufferBytes);
        return Doc().HeardPosition() / 64;
    };
    Doc().SetPlayPosition(3 * 64 + 10);
    const std::size_t resets = m_script->Count("reset");
    Frame().Action(ID_PATTERN_NEXT)->trigger();
    EXPECT_EQ(m_script->Count("reset"), resets + 1) << "what was queued from the old place is dropped";
    EXPECT_EQ(orderHeardSoon(), 4u);
    Doc().SetPlayPosition(4 * 64 + 10);
    Frame().Action(ID_PATTERN_PREV)->trigger();
    EXPECT_EQ(orderHeardSoon(), 3u);
}

TEST_F(FrameCommandsTest, FileNewKeepsAPlayingModulePlaying)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("keeps.mod", Song(4))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    const CModuleFile* module = Doc().m_pModule;
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Doc().m_pModule, module);
    EXPECT_TRUE(Doc().GetPathName().isEmpty());
}

TEST_F(FrameCommandsTest, ExitClosesTheWindowAndStopsPlayback)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("exit.mod", Song(4))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    Frame().Action(ID_APP_EXIT)->trigger();
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_FALSE(Doc().m_bPlaying);
    EXPECT_EQ(Doc().m_pModule, nullptr);
    EXPECT_FALSE(m_script->bOpen);
    EXPECT_EQ(Setting("Audio", "Quality"), "11");
}

}  // namespace
