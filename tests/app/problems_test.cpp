// What the window says when something fails: in the status bar and in a notice above the view,
// never in a box that stops the user, and with playback in a state that matches what is shown.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "notice_bar.h"

namespace {

class ProblemTest : public AppTest {
protected:
    CNoticeBar& Notice() const { return *Frame().Notice(); }
    QString StatusText() const { return Frame().statusBar()->currentMessage(); }
    bool PlayEnabled() const
    {
        Frame().OnUpdateCmdUI();
        return Frame().Action(ID_MODULE_PLAY)->isEnabled();
    }
};

struct DeviceCase {
    const char* what;
    std::function<void(FakeWaveOutScript&)> script;
    const char* cause;  // what the message says of it
};

class NoDeviceTest : public ProblemTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(NoDeviceTest, PlayNamesTheDeviceAndTheCauseAndTheSongStaysStopped)
{
    Start();
    GetParam().script(*m_script);
    const QString path = WriteModule("silent.mod", Song(4));
    ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
    Deliver();  // the posted Play
    EXPECT_FALSE(Doc().m_bPlaying) << GetParam().what;
    EXPECT_EQ(Doc().m_hWaveOut, nullptr) << GetParam().what;
    EXPECT_TRUE(PlayEnabled()) << GetParam().what;
    EXPECT_FALSE(Frame().Action(ID_MODULE_STOP)->isEnabled()) << GetParam().what;

    ASSERT_TRUE(Notice().isVisibleTo(&Frame())) << GetParam().what;
    ASSERT_EQ(Notice().Lines().size(), 1) << GetParam().what;
    const QString said = Notice().Lines().constFirst();
    for (const QString& part : {QStringLiteral("the scripted device"), QString::fromLatin1(GetParam().cause),
                                QStringLiteral("zorbu-cli render"), path}) {
        EXPECT_TRUE(said.contains(part)) << GetParam().what << ": " << said.toStdString();
    }
    EXPECT_EQ(StatusText(), said) << GetParam().what;

    // Play again: the same failure, said once, and still stopped.
    Frame().Action(ID_MODULE_PLAY)->trigger();
    EXPECT_FALSE(Doc().m_bPlaying) << GetParam().what;
    EXPECT_EQ(Notice().Lines().size(), 1) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, NoDeviceTest,
    testing::Values(DeviceCase{"refuses to open", [](FakeWaveOutScript& s) { s.nOpensToRefuse = 1000; },
                               "refused by the script"},
                    DeviceCase{"too few buffers", [](FakeWaveOutScript& s) { s.nMaxPrepared = 1; },
                               "only 1 of the 2 buffers"},
                    DeviceCase{"refuses the first buffer", [](FakeWaveOutScript& s) { s.refusedWrites = {1, 2, 3}; },
                               "refused the sound"}));

TEST_F(ProblemTest, TheNoticeGoesWithItsButtonOrEscapeAndStaysOtherwise)
{
    Start();
    m_script->nOpensToRefuse = 1000;
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("a.mod", Song(2))), nullptr);
    Deliver();
    ASSERT_FALSE(Notice().isHidden());
    Deliver();
    EXPECT_FALSE(Notice().isHidden());  // no timeout
    QTest::mouseClick(Notice().CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(Notice().isHidden());
    EXPECT_TRUE(Notice().Lines().isEmpty());

    Frame().Action(ID_MODULE_PLAY)->trigger();
    ASSERT_FALSE(Notice().isHidden());
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Notice().isHidden());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(NoticeBar, KeepsTheNewestLinesBelowTheOlderOnes)
{
    CNoticeBar notice;
    for (int i = 1; i <= CNoticeBar::kMaxLines + 2; ++i)
        notice.Add(QString::number(i));
    EXPECT_EQ(notice.Lines(), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(notice.Text()->text().toStdString(), "3\n4\n5\n6");
    notice.Add(QStringLiteral("6"));
    EXPECT_EQ(notice.Lines().size(), CNoticeBar::kMaxLines);
    EXPECT_EQ(notice.Text()->textFormat(), Qt::PlainText);
}

}  // namespace
