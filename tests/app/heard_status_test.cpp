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
#include "sound_settings.h"

namespace {

class HeardStatusTest : public AppTest {
protected:
    // The frames counted below are of 22050 Hz, 8 bit, mono, as this settings file chose.
    void SetUp() override
    {
        AppTest::SetUp();
        WriteSettings("[Audio]\nQuality=4\n");
    }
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

struct EndCase {
    const char* name;
    bool loop;
    SongEndSetting end;
    const char* total;    // the time field's total
    const char* lastRow;  // heard last, once the song has played out: the fade ends in a pass
};

class HeardEndTest : public HeardStatusTest, public testing::WithParamInterface<EndCase> {};

// One order at speed 6, tempo 125: 7.68 s a pass.
TEST_P(HeardEndTest, TheTimeNeverPassesWhatTheSongsEndPlaysAndTheLastRowHeardStays)
{
    Start();
    Frame().m_bLoop = GetParam().loop;
    Frame().m_End = GetParam().end;
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("one.mod", Song(1))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    // Played for 40 s at the most: the loop goes on past that.
    for (int i = 0; i < 400 && Doc().m_bPlaying; ++i) {
        m_script->Complete(1);
        Deliver();
        Frame().OnFollowHeard();
        const QStringList time = Fields().m_wndTime->text().split(QStringLiteral(" / "));
        ASSERT_EQ(time.size(), 2);
        const auto seconds = [](const QString& clock) { return clock.section(':', 0, 0).toInt() * 60 + clock.section(':', 1).toInt(); };
        ASSERT_LE(seconds(time[0]), seconds(time[1])) << Fields().m_wndTime->text().toStdString();
    }
    if (!GetParam().loop) {
        EXPECT_FALSE(Doc().m_bPlaying);
        EXPECT_EQ(Fields().m_wndRow->text(), QString::fromLatin1(GetParam().lastRow));
        EXPECT_EQ(Fields().m_wndOrder->text(), QStringLiteral("Order 0/1"));
    }
    EXPECT_EQ(Fields().m_wndTime->text().section(QStringLiteral(" / "), 1), QString::fromLatin1(GetParam().total));
}

INSTANTIATE_TEST_SUITE_P(Ends, HeardEndTest,
                         testing::Values(EndCase{"once", false, {}, "0:08", "Row 63"},
                                         EndCase{"three_times_then_a_fade", false, {EndPolicy::kTimes, 3, 4}, "0:27", "Row 33"},
                                         EndCase{"looping", true, {}, "0:08", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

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
