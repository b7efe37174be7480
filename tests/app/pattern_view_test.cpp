// The pattern view: a panel of the window (View menu, off in a new install, kept with the
// window's settings), the rows heard with the row heard in the middle, the pattern at the slider
// while stopped, a meter per channel, mute and solo by click and by keys 1 to 9 and 0, and
// repaints only while playing, at most 60 a second.
#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <fstream>

#include <gtest/gtest.h>

#include <functional>

#include "app_fixture.h"
#include "channel_mask.h"
#include "command_ids.h"
#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "pattern_cell_text.h"
#include "s3m_builder.h"
#include "pattern_colours.h"
#include "pattern_dock.h"
#include "pattern_view.h"

namespace {

using modbuild::Note;

constexpr std::int8_t kLevel = 100;

// Three patterns over four orders; channel 0 at full volume, 1 at a quarter, 2 silent, 3 at
// full from row 8. 22050 Hz (the window's default format): a row is 6 ticks of 442 frames.
modbuild::ModuleBuilder ThreePatterns()
{
    modbuild::ModuleBuilder m(4);
    const auto flat = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Constant("flat", 256, kLevel).Loop(0, 256)));
    for (unsigned p = 0; p < 3; ++p) {
        m.SetCell(p, 0, 0, Note(428, flat));
        m.SetCell(p, 0, 1, Note(428, flat, modformat::kSetVolume, 16));
        m.SetCell(p, 8, 3, Note(214, flat));
        m.SetCell(p, 10 + p, 2, modbuild::Fx(modformat::kVolumeSlide, 0x0A));
    }
    m.SetOrders({0, 2, 1, 2});
    return m;
}

constexpr std::uint64_t kRowFrames = 6 * 442;

class PatternViewTest : public AppTest {
protected:
    CPatternDock& Dock() const { return *Frame().m_pPatternDock; }
    CPatternView& Pattern() const { return *Dock().View(); }
    void StartPlaying(const std::string& settings = "[Window]\nPatternView=1\n")
    {
        WriteSettings(settings);
        Start();
        ASSERT_NE(m_app->OpenDocumentFile(WriteModule("three.mod", ThreePatterns())), nullptr);
        Deliver();
        ASSERT_TRUE(Doc().m_bPlaying);
    }
    void Hear(std::uint64_t frame)
    {
        while (m_script->nWrittenBytes < frame + 4 * 2205 && Doc().m_bPlaying) {
            m_script->Complete(1);
            Deliver();
        }
        m_script->nPlayedBytes = frame;
        Frame().OnFollowHeard();
    }
    void Click(int channel, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(&Pattern(), Qt::LeftButton, modifiers, Pattern().HeaderRect(channel).center());
        Deliver();
    }
};

TEST_F(PatternViewTest, IsOffInANewInstallAndTheViewMenuShowsItWhereTheSettingsKeepIt)
{
    Start();
    EXPECT_TRUE(Dock().isHidden());
    Frame().OnUpdateCmdUI();
    EXPECT_FALSE(Frame().Action(ID_VIEW_PATTERN)->isChecked());
    EXPECT_EQ(Frame().dockWidgetArea(&Dock()), Qt::BottomDockWidgetArea);

    Frame().Action(ID_VIEW_PATTERN)->trigger();
    EXPECT_FALSE(Dock().isHidden());
    EXPECT_TRUE(Frame().Action(ID_VIEW_PATTERN)->isChecked());
    Frame().addDockWidget(Qt::RightDockWidgetArea, &Dock());
    Quit();
    EXPECT_EQ(Setting("Window", "PatternView"), "1");
    EXPECT_EQ(Setting("Window", "PatternViewDock"), "right");
    EXPECT_EQ(Setting("Window", "ToolBar"), "1") << "the window's own keys as they were";

    m_app.reset();
    Start();
    EXPECT_FALSE(Dock().isHidden());
    EXPECT_EQ(Frame().dockWidgetArea(&Dock()), Qt::RightDockWidgetArea);
    Frame().Action(ID_VIEW_PATTERN)->trigger();
    Quit();
    EXPECT_EQ(Setting("Window", "PatternView"), "0");
}

TEST_F(PatternViewTest, AFloatingPanelComesBackWhereItWas)
{
    WriteSettings("[Window]\nPatternView=1\nPatternViewDock=floating\nPatternViewRect=100 120 600 400\n");
    Start();
    EXPECT_TRUE(Dock().isFloating());
    EXPECT_FALSE(Dock().isHidden());
    Quit();
    EXPECT_EQ(Setting("Window", "PatternViewDock"), "floating");
    EXPECT_NE(Setting("Window", "PatternViewRect"), "<absent>");
}

TEST_F(PatternViewTest, SettingsItCannotReadLeaveTheDefaults)
{
    WriteSettings("[Window]\nPatternView=yes\nPatternViewDock=sideways\nPatternViewRect=1 2\n");
    Start();
    EXPECT_TRUE(Dock().isHidden());
    EXPECT_EQ(Frame().dockWidgetArea(&Dock()), Qt::BottomDockWidgetArea);
}

TEST_F(PatternViewTest, ShowsThePatternAndRowHeardAndWhileStoppedThePlaceAtTheSlider)
{
    StartPlaying();
    Hear(0);
    EXPECT_EQ(Pattern().Pattern(), 0);
    EXPECT_EQ(Pattern().Row(), 0);
    Hear(20 * kRowFrames + 100);
    EXPECT_EQ(Pattern().Row(), 20);
    EXPECT_EQ(Pattern().Pattern(), 0);
    EXPECT_LT(Pattern().Row(), static_cast<int>(Doc().m_pModule->m_nRow) + 64 * static_cast<int>(Doc().m_pModule->m_nOrder))
        << "not where the renderer is";
    Hear(64 * kRowFrames + 5 * kRowFrames + 10);
    EXPECT_EQ(Pattern().Pattern(), 2) << "order 1 plays pattern 2";
    EXPECT_EQ(Pattern().Row(), 5);

    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    EXPECT_EQ(Pattern().Pattern(), 2) << "stopped where it was heard";
    View().m_wndSlider->setValue(2 * 64 + 30);
    Doc().SetPlayPosition(2 * 64 + 30);
    Frame().OnFollowHeard();
    EXPECT_EQ(Pattern().Pattern(), 1) << "order 2 holds pattern 1";
    EXPECT_EQ(Pattern().Row(), 30);
}

// What the user does to the slider while stopped, and where the view must then stand.
struct SliderMove {
    const char* name;
    std::function<void(QSlider&)> move;
    int pattern;
    int row;
};

void PrintTo(const SliderMove& m, std::ostream* os)
{
    *os << m.name;
}

class PatternViewSliderTest : public PatternViewTest, public testing::WithParamInterface<SliderMove> {};

TEST_P(PatternViewSliderTest, WhileStoppedFollowsTheSliderAsTheUserMovesIt)
{
    StartPlaying();
    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    QSlider& slider = *View().m_wndSlider;
    slider.setFocus();
    GetParam().move(slider);
    Deliver();
    EXPECT_EQ(Pattern().Pattern(), GetParam().pattern);
    EXPECT_EQ(Pattern().Row(), GetParam().row);
    EXPECT_EQ(static_cast<int>(Doc().HeardPosition()), slider.value()) << "the view and the slider agree";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PatternViewSliderTest,
    testing::Values(
        // An arrow key moves a row on top of the slider's own step: two rows.
        SliderMove{"ArrowKey", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Down); }, 0, 2},
        // Order 1 plays pattern 2.
        SliderMove{"Drag", [](QSlider& s) {
                       s.setSliderDown(true);
                       s.setSliderPosition(64 + 7);
                       s.setSliderDown(false);
                   },
                   2, 7},
        // End: the start of the last order, which plays pattern 2.
        SliderMove{"EndKey", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_End); }, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternViewTest, RepaintsOnlyWhilePlayingAndAtMostSixtyTimesASecond)
{
    StartPlaying();
    // The row changes at every look, far more often than 60 times a second: a repaint would be
    // due every time.
    const int before = Pattern().Repaints();
    QElapsedTimer clock;
    clock.start();
    for (std::uint64_t i = 0; clock.elapsed() < 500; ++i) {
        m_script->nPlayedBytes = (i % 13) * kRowFrames;
        Frame().OnFollowHeard();
        QTest::qWait(1);
    }
    const int painted = Pattern().Repaints() - before;
    EXPECT_GT(painted, 0);
    EXPECT_LE(painted, 60 * clock.elapsed() / 1000 + 2);

    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    QTest::qWait(50);
    const int stopped = Pattern().Repaints();
    QTest::qWait(300);
    EXPECT_EQ(Pattern().Repaints(), stopped) << "nothing changes while stopped: no repaint";
}

TEST_F(PatternViewTest, MetersShowEachChannelsLevelRisingAtOnceAndFallingSlowly)
{
    StartPlaying();
    Hear(3 * kRowFrames);
    EXPECT_GT(Pattern().Meter(0), 0.9) << "full volume";
    EXPECT_GT(Pattern().Meter(1), 0.2);
    EXPECT_LT(Pattern().Meter(1), Pattern().Meter(0)) << "a quarter of the volume";
    EXPECT_EQ(Pattern().Meter(2), 0.0) << "silent";
    EXPECT_EQ(Pattern().Meter(3), 0.0) << "not started yet";
    Hear(9 * kRowFrames);
    EXPECT_GT(Pattern().Meter(3), 0.9) << "up at once";

    // Muted, channel 0 adds nothing: its meter falls back, slowly. (The mute renders the queue
    // again: what is heard is counted on from where the device stands.)
    Frame().OnToggleChannel(0);
    m_script->nPlayedBytes += 500;
    Frame().OnFollowHeard();
    const double falling = Pattern().Meter(0);
    EXPECT_GT(falling, 0.5);
    QTest::qWait(200);
    m_script->nPlayedBytes += 500;
    Frame().OnFollowHeard();
    EXPECT_LT(Pattern().Meter(0), falling);
    EXPECT_GT(Pattern().Meter(3), 0.9) << "the others go on";

    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    EXPECT_EQ(Pattern().Meter(3), 0.0) << "stopped, nothing sounds";
}

TEST_F(PatternViewTest, AClickMutesASecondUnmutesADoubleClickOrCtrlClickSolos)
{
    StartPlaying();
    Click(1);
    EXPECT_EQ(Doc().ChannelMask(), 0b0010u);
    EXPECT_EQ(Pattern().Mask(), 0b0010u);
    Click(1);
    EXPECT_EQ(Doc().ChannelMask(), 0u);
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Doc().ChannelMask(), 0b1011u) << "channel 3 alone";
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Doc().ChannelMask(), 0u) << "a second solo hears everything again";
    QTest::mouseDClick(&Pattern(), Qt::LeftButton, Qt::NoModifier, Pattern().HeaderRect(0).center());
    Deliver();
    EXPECT_EQ(Doc().ChannelMask(), 0b1110u);
    QTest::mouseDClick(&Pattern(), Qt::LeftButton, Qt::NoModifier, Pattern().HeaderRect(0).center());
    Deliver();
    EXPECT_EQ(Doc().ChannelMask(), 0u);
    // As a platform may send it: the first click's press, then the double click.
    Click(3);
    QTest::mouseDClick(&Pattern(), Qt::LeftButton, Qt::NoModifier, Pattern().HeaderRect(3).center());
    Deliver();
    EXPECT_EQ(Doc().ChannelMask(), 0b0111u) << "channel 4 alone, as if the first click had not muted it";
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Click(3);
    QTest::mouseDClick(&Pattern(), Qt::LeftButton, Qt::NoModifier, Pattern().HeaderRect(3).center());
    Deliver();
    EXPECT_EQ(Doc().ChannelMask(), 0u);
    // Beside the headers, a click does nothing.
    QTest::mouseClick(&Pattern(), Qt::LeftButton, Qt::NoModifier, QPoint(2, Pattern().height() - 2));
    EXPECT_EQ(Doc().ChannelMask(), 0u);
}

TEST_F(PatternViewTest, KeysOneToNineAndZeroToggleChannelsOneToTen)
{
    StartPlaying("");  // with the view hidden too
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    for (QWidget* focus : {static_cast<QWidget*>(View().m_wndSlider), static_cast<QWidget*>(View().m_wndInfo)}) {
        focus->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
        Deliver();
        EXPECT_EQ(Doc().ChannelMask(), 0b0100u) << focus->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
        Deliver();
        EXPECT_EQ(Doc().ChannelMask(), 0u);
    }
    // A song of four channels has no channel 10 (key 0) or 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    Deliver();
    EXPECT_EQ(Doc().ChannelMask(), 0u);
}

// An S3M song shows its own patterns: the one its order names, its enabled channels only, and
// while stopped the one at the slider's order.
TEST_F(PatternViewTest, AnS3mSongShowsThePatternOfItsOrder)
{
    WriteSettings("[Window]\nPatternView=1\n");
    Start();
    modbuild::S3mBuilder m(3);
    m.AddSample(modbuild::S3mSample::Constant(2000, 40));
    m.SetCell(1, 0, 0, modbuild::S3mNote(4, 0, 1));
    m.SetPatternCount(2);
    m.SetOrders({1, 0});
    const QString path = Folder() + QStringLiteral("/song.s3m");
    {
        const std::vector<std::uint8_t> bytes = m.Bytes();
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    Hear(0);
    EXPECT_EQ(Pattern().Channels(), 3);
    EXPECT_EQ(Pattern().Pattern(), 1) << "order 0 names pattern 1";
    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    View().m_wndSlider->setValue(64 + 3);
    Doc().SetPlayPosition(64 + 3);
    Frame().OnFollowHeard();
    EXPECT_EQ(Pattern().Pattern(), 0) << "order 1 names pattern 0";
    EXPECT_EQ(Pattern().Row(), 3);
}

TEST_F(PatternViewTest, ChannelTenIsKeyZero)
{
    WriteSettings("");
    Start();
    modbuild::ModuleBuilder m(12);
    m.AddSample(modbuild::Sample::Square("square", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 9, Note(428, 1));
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("twelve.mod", m)), nullptr);
    Deliver();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    Deliver();
    EXPECT_EQ(Doc().ChannelMask(), 1u << 9);
}

TEST_F(PatternViewTest, LevelsAreKeptOnlyWhileTheViewShows)
{
    StartPlaying("");
    Hear(3 * kRowFrames);
    ASSERT_NE(Doc().HeardMoment(), nullptr);
    EXPECT_EQ(Doc().HeardMoment()->channels[0].nLevel, 0) << "no meter to show them";
    Frame().Action(ID_VIEW_PATTERN)->trigger();
    Deliver();
    Hear(3 * kRowFrames + 16 * 2205);  // beyond what was rendered before the view showed
    ASSERT_NE(Doc().HeardMoment(), nullptr);
    EXPECT_EQ(Doc().HeardMoment()->channels[0].nLevel, kLevel * 256);
}

struct CellCase {
    modformat::Cell cell;
    const char* text;
};

class PatternCellTextTest : public testing::TestWithParam<CellCase> {};

TEST_P(PatternCellTextTest, IsWrittenAsTrackersWriteIt)
{
    EXPECT_EQ(PatternCellText(GetParam().cell).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cells, PatternCellTextTest,
                         testing::Values(CellCase{{}, "--- .. ..."}, CellCase{{428, 1, 0, 0}, "C-2 01 ..."},
                                         CellCase{{214, 31, 0xA, 0x0F}, "C-3 1F A0F"},
                                         CellCase{{0, 0, 0xF, 0x06}, "--- .. F06"},
                                         CellCase{{808, 16, 0x0, 0x37}, "C#1 10 037"},
                                         CellCase{{113, 0, 0xE, 0xC3}, "B-3 .. EC3"}));

// A PC tracker's cell in the same columns, each format's effect letters and instrument numbers
// as its tracker writes them.
struct TrackerCellCase {
    tracker::Format format;
    tracker::Cell cell;
    const char* text;
};

class TrackerCellTextTest : public testing::TestWithParam<TrackerCellCase> {};

TEST_P(TrackerCellTextTest, IsWrittenAsTheFormatsTrackerWritesIt)
{
    EXPECT_EQ(PatternCellText(GetParam().cell, GetParam().format).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, TrackerCellTextTest,
    testing::Values(TrackerCellCase{tracker::Format::kS3m, {}, "--- .. ..."},
                    TrackerCellCase{tracker::Format::kS3m, {49, 12, 0, false, 4, 0x0F}, "C-4 12 D0F"},
                    TrackerCellCase{tracker::Format::kS3m, {tracker::kNoteCut, 0, 0, false, 0, 0}, "^^^ .. ..."},
                    TrackerCellCase{tracker::Format::kXm, {62, 26, 0, false, 0, 0x47}, "C#5 1A 047"},
                    TrackerCellCase{tracker::Format::kXm, {tracker::kNoteOff, 0, 0, false, 20, 0x10}, "=== .. K10"},
                    TrackerCellCase{tracker::Format::kIt, {120, 99, 0, false, 26, 0x80}, "B-9 99 Z80"},
                    TrackerCellCase{tracker::Format::kIt, {tracker::kNoteFade, 0, 0, false, 0, 0}, "~~~ .. ..."}));

}  // namespace

namespace {

struct ThemeCase {
    const char* name;
    QColor base;
    QColor text;
};

class PatternColoursTest : public testing::TestWithParam<ThemeCase> {};

TEST_P(PatternColoursTest, EveryFieldIsReadableOnEveryRowAndTheBeatsStandOut)
{
    QPalette palette;
    palette.setColor(QPalette::Base, GetParam().base);
    palette.setColor(QPalette::Text, GetParam().text);
    const PatternColours colours = PatternColoursFor(palette);
    EXPECT_EQ(colours.background, GetParam().base);
    for (const QColor& under : {colours.background, colours.beat, colours.bar}) {
        for (CellField field : {CellField::kNote, CellField::kSample, CellField::kVolume, CellField::kEffect})
            EXPECT_GE(ContrastRatio(colours.Of(field), under), PatternColours::kMinContrast)
                << "field " << static_cast<int>(field) << " " << colours.Of(field).name().toStdString();
        EXPECT_GE(ContrastRatio(colours.rowNumber, under), PatternColours::kMinContrast);
        EXPECT_GE(ContrastRatio(colours.muted, under), 3.0);
    }
    // The fields differ from one another, and a beat row from a plain one, the bar the most.
    EXPECT_NE(colours.Of(CellField::kNote), colours.Of(CellField::kEffect));
    EXPECT_NE(colours.Of(CellField::kNote), colours.Of(CellField::kSample));
    EXPECT_GT(ContrastRatio(colours.beat, colours.background), 1.05);
    EXPECT_GT(ContrastRatio(colours.bar, colours.background), ContrastRatio(colours.beat, colours.background));
}

INSTANTIATE_TEST_SUITE_P(Themes, PatternColoursTest,
                         testing::Values(ThemeCase{"light", QColor(255, 255, 255), QColor(0, 0, 0)},
                                         ThemeCase{"dark", QColor(30, 30, 30), QColor(224, 224, 224)},
                                         ThemeCase{"grey", QColor(200, 200, 200), QColor(20, 20, 20)},
                                         ThemeCase{"solarized_dark", QColor(0, 43, 54), QColor(131, 148, 150)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PatternCellParts, NameEachFieldOrItsEmptiness)
{
    modformat::Cell cell{};
    cell.period = 428;
    cell.sample = 1;
    const auto parts = PatternCellParts(cell);
    EXPECT_EQ(parts[0].field, CellField::kNote);
    EXPECT_EQ(parts[1].field, CellField::kSample);
    EXPECT_EQ(parts[2].field, CellField::kEmpty);
    EXPECT_EQ(PatternCellText(cell).mid(parts[1].first, parts[1].count), QStringLiteral("01"));
}

TEST_F(PatternViewTest, ShowsWholeRowsWithTheRowHeardInTheMiddleAndMarksTheBeats)
{
    StartPlaying();
    for (int height : {100, 157, 240, 333}) {
        Pattern().resize(400, height);
        const CPatternView::RowsPlace place = Pattern().PlaceRows();
        EXPECT_EQ(place.rows % 2, 1) << height;
        EXPECT_GE(place.top, Pattern().HeaderRect(0).bottom()) << height;
        EXPECT_LE(place.top + place.rows * QFontMetrics(Pattern().font()).height(), Pattern().height()) << height;
        EXPECT_EQ(place.middle - place.top, (place.rows / 2) * QFontMetrics(Pattern().font()).height()) << height;
    }
    const QImage rows = Pattern().RowsImage().toImage();
    ASSERT_FALSE(rows.isNull());
    const int line = rows.height() / 64;
    // Beside the row numbers, where no text is: a plain row, a beat and a bar.
    const int x = rows.width() - 2;
    const QColor plain = rows.pixelColor(x, 1 * line + line / 2);
    const QColor beat = rows.pixelColor(x, 4 * line + line / 2);
    const QColor bar = rows.pixelColor(x, 16 * line + line / 2);
    EXPECT_NE(plain, beat);
    EXPECT_NE(beat, bar);
    EXPECT_EQ(rows.pixelColor(x, 5 * line + line / 2), plain);
    EXPECT_EQ(rows.pixelColor(x, 32 * line + line / 2), bar);
}

}  // namespace

namespace {

TEST_F(PatternViewTest, ManyChannelsNarrowToNoteAndSampleAndScrollSideways)
{
    StartPlaying();
    EXPECT_FALSE(Pattern().Narrow()) << "four channels keep their effects";
    const int wide = Pattern().HeaderRect(0).width();
    modbuild::ModuleBuilder many(16);
    many.AddSample(modbuild::Sample::Square("s", 64, 16).Loop(0, 64));
    many.SetCell(0, 0, 15, modbuild::Note(428, 1));
    many.SetOrders({0});
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("sixteen.mod", many)), nullptr);
    Deliver();
    EXPECT_TRUE(Pattern().Narrow());
    EXPECT_EQ(Pattern().HeaderRect(0).width() * kPatternCellChars, wide * kNarrowPatternCellChars);
    Dock().setFloating(true);
    Dock().resize(300, 300);
    Deliver();
    auto* scroll = Dock().findChild<QScrollArea*>(QStringLiteral("PatternScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0) << "the 16th channel is a scroll away";
}

}  // namespace

namespace {

TEST_F(PatternViewTest, DockedBelowItKeepsItsShareOfTheWindowsHeight)
{
    StartPlaying();
    Frame().resize(640, 480);
    Deliver();
    ASSERT_FALSE(Dock().isHidden());
    Frame().resizeDocks({&Dock()}, {160}, Qt::Vertical);
    Deliver();
    const double share = double(Dock().height()) / Frame().height();
    Frame().resize(640, 960);
    Deliver();
    EXPECT_NEAR(double(Dock().height()) / Frame().height(), share, 0.05)
        << Dock().height() << " of " << Frame().height();
    EXPECT_GT(Pattern().PlaceRows().rows, 9) << "more whole rows in the taller panel";
}

}  // namespace
