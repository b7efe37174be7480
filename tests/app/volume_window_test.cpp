// The window's volume: the toolbar's slider, Volume Up and Down on Ctrl+Up and Ctrl+Down, the
// document taking each change, and [Audio] Volume in the settings.
#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "module_doc.h"
#include "volume_control.h"

namespace {

class VolumeWindowTest : public AppTest {
protected:
    QSlider& Slider() const { return *Frame().m_pVolume->Slider(); }
};

TEST_F(VolumeWindowTest, TheSliderEndsTheToolbarAndTheKeysStepItAndTheSong)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("v.mod", Song(2))), nullptr);
    Deliver();
    // A widget placed in a toolbar is represented there by an action, so the last action leads to
    // the widget at the end.
    EXPECT_EQ(Frame().m_wndToolBar->widgetForAction(Frame().m_wndToolBar->actions().constLast()), &Slider());
    EXPECT_EQ(Slider().value(), 100);
    EXPECT_EQ(Doc().Volume(), 100);

    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // Sent to whichever widget has the focus, as a user's key would be; this needs the window
    // active. A press steps by 5, so two take 100 to 90.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Slider().value(), 90);
    EXPECT_EQ(Doc().Volume(), 90);
    EXPECT_TRUE(Doc().m_bPlaying);
    // Five steps up from 90 would make 115, so the limit of 100 is reached and then pressed
    // against.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Slider().value(), 100) << "no louder than the song";

    Slider().setValue(35); // dragged
    EXPECT_EQ(Doc().Volume(), 35);
    // The settings are read after quitting, when the volume has been written.
    Quit();
    EXPECT_EQ(Setting("Audio", "Volume"), "35");
}

struct StoredCase {
    const char* stored;
    int expected;
};

class VolumeStoredTest : public VolumeWindowTest, public testing::WithParamInterface<StoredCase> { };

TEST_P(VolumeStoredTest, TheStoredVolumeIsTheStartsWithinItsRange)
{
    // Written before Start, which reads it.
    WriteSettings(std::string("[Audio]\nVolume=") + GetParam().stored + "\n");
    Start();
    EXPECT_EQ(Slider().value(), GetParam().expected);
    EXPECT_EQ(Doc().Volume(), GetParam().expected);
}

// Numbers outside 0 to 100 go to the nearer end, while a word counts as 0 and not as the 100 used
// when nothing is stored.
INSTANTIATE_TEST_SUITE_P(Values, VolumeStoredTest,
    testing::Values(
        StoredCase{"30", 30}, StoredCase{"0", 0}, StoredCase{"250", 100}, StoredCase{"-4", 0}, StoredCase{"loud", 0}));

} // namespace
