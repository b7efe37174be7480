#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "module_file.h"
#include "song_text.h"

namespace {

class ViewTest : public AppTest {
protected:
    // A stopped song of 10 orders: range 0 to 640.
    void OpenStopped()
    {
        Start();
        ASSERT_NE(m_app->OpenDocumentFile(WriteModule("ten.mod", Song(10, "ten"))), nullptr);
        Deliver();
        Doc().OnModuleStop();
        ASSERT_FALSE(Doc().m_bPlaying);
    }
    QSlider& Slider() const { return *View().m_wndSlider; }
};

TEST_F(ViewTest, StartsEmptyAndTakesTheRangePositionAndTextOfAnOpenedSong)
{
    Start();
    EXPECT_EQ(Slider().minimum(), 0);
    EXPECT_EQ(Slider().maximum(), 0);
    EXPECT_TRUE(View().m_wndInfo->toPlainText().isEmpty());
    EXPECT_TRUE(View().m_wndInfo->isReadOnly());

    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("ten.mod", Song(10, "ten"))), nullptr);
    EXPECT_EQ(Slider().minimum(), 0);
    EXPECT_EQ(Slider().maximum(), 640);
    EXPECT_EQ(Slider().value(), 0);
    EXPECT_EQ(View().m_wndInfo->toPlainText(), BuildSongText(*Doc().m_pModule));
    EXPECT_TRUE(View().m_wndInfo->toPlainText().startsWith(QStringLiteral("\"ten\", ")));
}

TEST_F(ViewTest, AFailedOpenLeavesTheSliderAndTextOfThePreviousSongWhichIsStillLoaded)
{
    OpenStopped();
    const CModuleFile* loaded = Doc().m_pModule;
    const QString text = View().m_wndInfo->toPlainText();
    Doc().SetPlayPosition(100);
    View().SetSliderPos(100);
    const QString broken = Folder() + QStringLiteral("/broken.mod");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a module");
    file.close();
    EXPECT_EQ(m_app->OpenDocumentFile(broken), nullptr);
    EXPECT_EQ(Doc().m_pModule, loaded);
    EXPECT_EQ(Doc().m_nPos, 100);
    EXPECT_EQ(View().m_wndInfo->toPlainText(), text);
    EXPECT_EQ(Slider().maximum(), 640);
    EXPECT_EQ(Slider().value(), 100);
}

TEST_F(ViewTest, TheSliderIsAStripTwentyPixelsHighAlongTheBottomAndTheTextFillsTheRest)
{
    Start();
    for (QSize size : {QSize(300, 200), QSize(640, 90), QSize(120, 21)}) {
        View().resize(size);
        EXPECT_EQ(Slider().geometry(), QRect(0, size.height() - 20, size.width(), 20)) << size.width();
        EXPECT_EQ(View().m_wndInfo->geometry(), QRect(0, 0, size.width(), size.height() - 20)) << size.width();
    }
}

struct KeyCase {
    const char* what;
    int start;
    Qt::Key key;
    int slider;  // where the slider stands afterwards
    int seek;    // the document's position afterwards
};

class SliderKeyTest : public ViewTest, public testing::WithParamInterface<KeyCase> {};

// With a range of 640 the slider's own page is 128 rows.
TEST_P(SliderKeyTest, ArrowPageHomeAndEndKeysSeek)
{
    OpenStopped();
    Slider().setValue(GetParam().start);
    Doc().m_nPos = GetParam().start;
    Slider().setFocus();
    QTest::keyClick(&Slider(), GetParam().key);
    EXPECT_EQ(Slider().value(), GetParam().slider) << GetParam().what;
    EXPECT_EQ(Doc().m_nPos, GetParam().seek) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SliderKeyTest,
    testing::Values(KeyCase{"right arrow: 1 by the slider, 1 by the view", 0, Qt::Key_Right, 2, 2},
                    KeyCase{"left arrow", 10, Qt::Key_Left, 8, 8},
                    KeyCase{"left arrow at the start", 0, Qt::Key_Left, 0, 0},
                    KeyCase{"right arrow at the end stays in the range", 640, Qt::Key_Right, 640, 639},
                    KeyCase{"right arrow one before the end", 639, Qt::Key_Right, 640, 639},
                    KeyCase{"page down: 128 by the slider, 16 by the view", 0, Qt::Key_PageDown, 144, 144},
                    KeyCase{"page up", 300, Qt::Key_PageUp, 156, 156},
                    KeyCase{"page up near the start", 100, Qt::Key_PageUp, 0, 0},
                    KeyCase{"down arrow goes forward", 10, Qt::Key_Down, 12, 12},
                    KeyCase{"up arrow goes back", 10, Qt::Key_Up, 8, 8},
                    KeyCase{"home seeks to the start", 300, Qt::Key_Home, 0, 0},
                    KeyCase{"end seeks to the start of the last order", 300, Qt::Key_End, 576, 576},
                    KeyCase{"end at the end", 639, Qt::Key_End, 576, 576}));

TEST_F(ViewTest, DraggingTheThumbSeeksOnEveryMovementAndAtTheRelease)
{
    OpenStopped();
    std::vector<int> seeks;
    Slider().setSliderDown(true);
    for (int p : {50, 120, 333}) {
        Slider().setSliderPosition(p);
        seeks.push_back(Doc().m_nPos);
    }
    Slider().setSliderPosition(640);  // the far right
    seeks.push_back(Doc().m_nPos);
    Doc().m_nPos = 0;
    Slider().setSliderDown(false);  // the release seeks once more
    seeks.push_back(Doc().m_nPos);
    EXPECT_EQ(seeks, (std::vector<int>{50, 120, 333, 639, 639}));
    // The module itself has moved to the last row of the song.
    const SongPosition reached = Doc().m_pModule->GetSongPosition();
    Doc().m_pModule->SetSongPosition(639);
    EXPECT_EQ(reached, Doc().m_pModule->GetSongPosition());
}

TEST_F(ViewTest, AClickOnTheSliderSeeksToThatSpotAndThePageKeysStillPage)
{
    OpenStopped();
    View().resize(400, 200);
    Slider().setValue(0);
    QTest::mouseClick(&Slider(), Qt::LeftButton, Qt::NoModifier, QPoint(Slider().width() * 3 / 4, 10));
    // Three quarters along 640 rows, give or take the handle's width; a page would be 144.
    EXPECT_NEAR(Slider().value(), 480, 32);
    EXPECT_EQ(Doc().m_nPos, Slider().value());

    Slider().setFocus();
    QTest::keyClick(&Slider(), Qt::Key_PageUp);
    EXPECT_EQ(Doc().m_nPos, Slider().value());
    EXPECT_NEAR(Slider().value(), 480 - 144, 32);
}

TEST_F(ViewTest, TheEmptyWindowSaysHowToStart)
{
    Start();
    EXPECT_TRUE(View().m_wndInfo->toPlainText().isEmpty());
    const QString hint = View().m_wndInfo->placeholderText();
    for (const char* part : {"drop it here", "File > Open", "Open Folder", "zorbu --demo"})
        EXPECT_TRUE(hint.contains(QLatin1String(part))) << part << " in " << hint.toStdString();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("one.mod", Song(1, "one"))), nullptr);
    EXPECT_FALSE(View().m_wndInfo->toPlainText().isEmpty()) << "the song's text takes the hint's place";
}

TEST_F(ViewTest, WhilePlayingTheSliderFollowsTheRowHeardNotTheRenderer)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("follow.mod", Song(10))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    // Sixteen buffers of a tenth of a second are rendered at the start; more as they come back.
    for (int i = 0; i < 40; ++i) {
        m_script->Complete(1);
        Deliver();
    }
    m_app->OnIdle();
    const int heard = static_cast<int>(Doc().HeardPosition());
    EXPECT_GT(heard, 0);
    EXPECT_EQ(Slider().value(), heard);
    EXPECT_EQ(Doc().m_nPos, heard);
    EXPECT_LT(heard, static_cast<int>(Doc().m_pModule->GetSongPosition())) << "the renderer is 1.6 s ahead";
}

TEST_F(ViewTest, WithoutADocumentTheViewIgnoresUpdatesAndSliderInput)
{
    CModView view;
    view.OnInitialUpdate();
    view.m_wndSlider->setRange(0, 100);
    view.m_wndSlider->setFocus();
    QTest::keyClick(view.m_wndSlider, Qt::Key_Right);
    EXPECT_EQ(view.m_wndSlider->value(), 1);  // the slider's own step only
    view.OnModulePlay();
    EXPECT_EQ(view.GetDocument(), nullptr);
}

TEST_F(ViewTest, TheTextBoxWrapsLongLinesAndAlwaysHasItsScrollBar)
{
    Start();
    EXPECT_EQ(View().m_wndInfo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(View().m_wndInfo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(View().m_wndInfo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Slider().tickPosition(), QSlider::NoTicks);
}

}  // namespace
