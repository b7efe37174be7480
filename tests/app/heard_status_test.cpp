// The status bar: the order, pattern, row, speed, tempo and time of the song being heard, and
// the one message when the sound device goes away.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "command_ids.h"
#include "heard_status.h"
#include "main_frame.h"
#include "module_doc.h"

namespace {

class HeardStatusTest : public AppTest {
protected:
    CHeardStatus& Fields() const { return *Frame().m_pHeardStatus; }
    QStringList Texts() const
    {
        return {Fields().m_wndOrder->text(), Fields().m_wndPattern->text(), Fields().m_wndRow->text(),
                Fields().m_wndSpeed->text(), Fields().m_wndTime->text()};
    }
};

TEST_F(HeardStatusTest, ShowsTheRowHeardWhilePlayingAndWhereItStoppedAfter)
{
    Start();
    EXPECT_EQ(Texts(), (QStringList{"", "", "", "", ""})) << "nothing loaded";
    EXPECT_TRUE(Frame().statusBar()->isAncestorOf(&Fields()));
    // 10 orders at speed 6, tempo 125 (0:08 a pass at 2.5 / 125 s a tick, 64 x 6 ticks an order).
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("ten.mod", Song(10))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    Frame().OnFollowHeard();
    EXPECT_EQ(Texts(), (QStringList{"Order 0/10", "Pattern 0", "Row 0", "Speed 6, tempo 125", "0:00 / 1:17"}));

    // 22050 Hz, a buffer of 2205 frames; a row is 6 ticks of about 441 frames.
    for (int i = 0; i < 30; ++i) {
        m_script->Complete(1);
        Deliver();
    }
    m_script->nPlayedBytes = 28 * 2205;
    Frame().OnFollowHeard();
    EXPECT_EQ(Texts(), (QStringList{"Order 0/10", "Pattern 0", "Row 23", "Speed 6, tempo 125", "0:02 / 1:17"}));

    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    EXPECT_EQ(Texts(), (QStringList{"Order 0/10", "Pattern 0", "Row 23", "", "0:02 / 1:17"}))
        << "stopped: where it was heard last, with no speed or tempo";
}

TEST_F(HeardStatusTest, FollowsTheSongByItselfWhilePlaying)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("ten.mod", Song(10))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    m_script->nPlayedBytes = 14500;  // in row 5
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fields().m_wndRow->text() == QStringLiteral("Row 5"); }, 2000))
        << Fields().m_wndRow->text().toStdString() << " playing " << Doc().m_bPlaying;
}

TEST_F(HeardStatusTest, ALostDeviceIsSaidOnceInTheStatusBarAndPlayWorksAgainAfter)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("ten.mod", Song(10))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    m_script->bLost = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Doc().m_bPlaying; }, 2000));
    const QString message = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("sound device went away"))) << message.toStdString();
    EXPECT_TRUE(Frame().Action(ID_MODULE_PLAY)->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box for nobody at the keyboard";

    m_script->bLost = false;
    Frame().Action(ID_MODULE_PLAY)->trigger();
    Deliver();
    EXPECT_TRUE(Doc().m_bPlaying);
}

}  // namespace
