#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "about_dlg.h"
#include "app_fixture.h"
#include "audio_setup_dlg.h"
#include "command_ids.h"
#include "dialog_units.h"
#include "keyboard_shortcuts_dlg.h"
#include "main_frame.h"
#include "zorbu_version.h"
#include "module_doc.h"
#include "module_file.h"
#include "notice_bar.h"

namespace {

const char* const kQualityTexts[] = {
    "11025 Hz; 8 Bit; Mono",  "11025 Hz; 8 Bit; Stereo",  "11025 Hz; 16 Bit; Mono",  "11025 Hz; 16 Bit; Stereo",
    "22050 Hz; 8 Bit; Mono",  "22050 Hz; 8 Bit; Stereo",  "22050 Hz; 16 Bit; Mono",  "22050 Hz; 16 Bit; Stereo",
    "44100 Hz; 8 Bit; Mono",  "44100 Hz; 8 Bit; Stereo",  "44100 Hz; 16 Bit; Mono",  "44100 Hz; 16 Bit; Stereo",
};

TEST(AudioSetupDlg, ListsTheTwelveFormatsInQualityOrder)
{
    CAudioSetupDlg dlg(QString(), 0, 0, nullptr);
    ASSERT_EQ(dlg.QualityBox()->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dlg.QualityBox()->itemText(i).toStdString(), kQualityTexts[i]) << i;
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Audio Setup");
}

struct OpenCase {
    int quality;
    int loop;
    const char* path;
    int selected;   // -1: no entry
    bool checked;
};

class AudioSetupOpenTest : public testing::TestWithParam<OpenCase> {};

TEST_P(AudioSetupOpenTest, ShowsTheSettingsItWasGiven)
{
    const OpenCase& c = GetParam();
    CAudioSetupDlg dlg(QString::fromLatin1(c.path), c.quality, c.loop, nullptr);
    EXPECT_EQ(dlg.QualityBox()->currentIndex(), c.selected);
    EXPECT_EQ(dlg.QualityBox()->currentText().isEmpty(), c.selected < 0);
    EXPECT_EQ(dlg.PathEdit()->text().toStdString(), c.path);
    EXPECT_EQ(dlg.LoopBox()->isChecked(), c.checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioSetupOpenTest,
                         testing::Values(OpenCase{4, 0, "", 4, false}, OpenCase{11, 1, "/music", 11, true},
                                         OpenCase{0, 0, "rel", 0, false}, OpenCase{17, 0, "", -1, false},
                                         OpenCase{-1, 1, "", -1, true}, OpenCase{12, 0, "", -1, false}));

struct OkCase {
    const char* what;
    int quality;
    int loop;
    std::function<void(CAudioSetupDlg&)> change;
    int expectQuality;
    int expectLoop;
    std::string expectPath;
};

class AudioSetupOkTest : public testing::TestWithParam<OkCase> {};

TEST_P(AudioSetupOkTest, OkReturnsWhatTheControlsHold)
{
    const OkCase& c = GetParam();
    CAudioSetupDlg dlg(QStringLiteral("/start"), c.quality, c.loop, nullptr);
    c.change(dlg);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.what;
    EXPECT_EQ(dlg.m_nQuality, c.expectQuality) << c.what;
    EXPECT_EQ(dlg.m_bLoop, c.expectLoop) << c.what;
    EXPECT_EQ(dlg.m_szAudioPath.toStdString(), c.expectPath) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSetupOkTest,
    testing::Values(
        OkCase{"nothing changed", 4, 0, [](CAudioSetupDlg&) {}, 4, 0, "/start"},
        OkCase{"highest quality chosen", 4, 0, [](CAudioSetupDlg& d) { d.QualityBox()->setCurrentIndex(11); }, 11, 0,
               "/start"},
        OkCase{"no entry selected keeps the quality", 17, 0, [](CAudioSetupDlg&) {}, 17, 0, "/start"},
        OkCase{"box set", 4, 0, [](CAudioSetupDlg& d) { d.LoopBox()->setChecked(true); }, 4, 1, "/start"},
        OkCase{"box cleared", 4, 1, [](CAudioSetupDlg& d) { d.LoopBox()->setChecked(false); }, 4, 0, "/start"},
        OkCase{"a loop value of 2 comes back as 1", 4, 2, [](CAudioSetupDlg&) {}, 4, 1, "/start"},
        OkCase{"a path of 300 characters keeps its first 259", 4, 0,
               [](CAudioSetupDlg& d) {
                   d.PathEdit()->clear();
                   QTest::keyClicks(d.PathEdit(), QString(300, QLatin1Char('p')));
               },
               4, 0, std::string(259, 'p')},
        OkCase{"any text is a path", 4, 0, [](CAudioSetupDlg& d) { d.PathEdit()->setText(QStringLiteral("no such")); },
               4, 0, "no such"},
        OkCase{"~ is the home folder", 4, 0, [](CAudioSetupDlg& d) { d.PathEdit()->setText(QStringLiteral("~")); }, 4, 0,
               QDir::homePath().toStdString()},
        OkCase{"~/ starts in the home folder", 4, 0,
               [](CAudioSetupDlg& d) { d.PathEdit()->setText(QStringLiteral("~/mods")); }, 4, 0,
               QDir::homePath().toStdString() + "/mods"},
        OkCase{"~name is not expanded", 4, 0,
               [](CAudioSetupDlg& d) { d.PathEdit()->setText(QStringLiteral("~alice/mods")); }, 4, 0, "~alice/mods"},
        OkCase{"a ~ inside the path stays", 4, 0,
               [](CAudioSetupDlg& d) { d.PathEdit()->setText(QStringLiteral("/mods/~")); }, 4, 0, "/mods/~"}));

// The sound options: shown as given, returned as chosen; the Amiga's output leaves nothing to
// interpolate, so the interpolation list is greyed while it is on.
struct SoundCase {
    const char* what;
    PlaybackOptions given;
    std::function<void(CAudioSetupDlg&)> change;
    std::string shownSeparation;
    int shownInterpolation, shownAmiga;
    bool interpolationEnabled;
    PlaybackOptions expected;
};

PlaybackOptions Sound(std::optional<std::uint32_t> separation, Interpolation interpolation, AmigaOutput amiga)
{
    PlaybackOptions o;
    o.separation = separation;
    o.interpolation = interpolation;
    o.amiga = amiga;
    return o;
}

class AudioSetupSoundTest : public testing::TestWithParam<SoundCase> {};

TEST_P(AudioSetupSoundTest, ShowsTheSoundAsGivenAndReturnsItAsChosen)
{
    const SoundCase& c = GetParam();
    CAudioSetupDlg dlg(QString(), 4, 0, nullptr, CAudioSetupDlg::IDD, c.given);
    c.change(dlg);
    EXPECT_EQ(dlg.SeparationBox()->text().toStdString(), c.shownSeparation) << c.what;
    EXPECT_EQ(dlg.InterpolationBox()->currentIndex(), c.shownInterpolation) << c.what;
    EXPECT_EQ(dlg.AmigaBox()->currentIndex(), c.shownAmiga) << c.what;
    EXPECT_EQ(dlg.InterpolationBox()->isEnabled(), c.interpolationEnabled) << c.what;
    dlg.OnOK();
    EXPECT_EQ(dlg.m_Playback, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSetupSoundTest,
    testing::Values(
        SoundCase{"the classic sound", {}, [](CAudioSetupDlg&) {}, "Classic cross-mix", 0, 0, true, {}},
        SoundCase{"as given", Sound(35, Interpolation::kSinc, AmigaOutput::kOff), [](CAudioSetupDlg&) {}, "35 %", 2, 0,
                  true, Sound(35, Interpolation::kSinc, AmigaOutput::kOff)},
        SoundCase{"Amiga output on greys the interpolation", Sound(100, Interpolation::kLinear, AmigaOutput::kA500),
                  [](CAudioSetupDlg&) {}, "100 %", 0, 1, false, Sound(100, Interpolation::kLinear, AmigaOutput::kA500)},
        SoundCase{"separation down to 0", {}, [](CAudioSetupDlg& d) { d.SeparationBox()->setValue(0); }, "0 %", 0, 0,
                  true, Sound(0, Interpolation::kLinear, AmigaOutput::kOff)},
        SoundCase{"separation back to the cross-mix", Sound(60, Interpolation::kLinear, AmigaOutput::kOff),
                  [](CAudioSetupDlg& d) { d.SeparationBox()->setValue(-1); },
                  "Classic cross-mix", 0, 0, true, {}},
        SoundCase{"none chosen", {}, [](CAudioSetupDlg& d) { d.InterpolationBox()->setCurrentIndex(1); },
                  "Classic cross-mix", 1, 0, true, Sound(std::nullopt, Interpolation::kNone, AmigaOutput::kOff)},
        SoundCase{"Amiga 1200 chosen", {}, [](CAudioSetupDlg& d) { d.AmigaBox()->setCurrentIndex(2); },
                  "Classic cross-mix", 0, 2, false, Sound(std::nullopt, Interpolation::kLinear, AmigaOutput::kA1200)},
        SoundCase{"Amiga output off again", Sound(std::nullopt, Interpolation::kSinc, AmigaOutput::kA1200),
                  [](CAudioSetupDlg& d) { d.AmigaBox()->setCurrentIndex(0); }, "Classic cross-mix", 2, 0, true,
                  Sound(std::nullopt, Interpolation::kSinc, AmigaOutput::kOff)}));

// How the song ends: Loop Module and "Play N times, then fade out" exclude one another, and
// neither set plays the song once; the counts are only to be changed while they apply, and are
// kept whatever is chosen.
struct EndCase {
    const char* what;
    int loop;
    SongEndSetting given;
    std::function<void(CAudioSetupDlg&)> change;
    bool loopShown, timesShown;
    int loopBack;
    SongEndSetting expected;
};

SongEndSetting End(EndPolicy policy, std::uint32_t loops = 2, std::uint32_t fadeSeconds = 10)
{
    return {policy, loops, fadeSeconds};
}

class AudioSetupEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(AudioSetupEndTest, ShowsHowTheSongEndsAndReturnsTheChoice)
{
    const EndCase& c = GetParam();
    CAudioSetupDlg dlg(QString(), 4, c.loop, nullptr, CAudioSetupDlg::IDD, {}, c.given);
    c.change(dlg);
    EXPECT_EQ(dlg.LoopBox()->isChecked(), c.loopShown) << c.what;
    EXPECT_EQ(dlg.TimesBox()->isChecked(), c.timesShown) << c.what;
    EXPECT_EQ(dlg.LoopsBox()->isEnabled(), c.timesShown) << c.what;
    EXPECT_EQ(dlg.FadeBox()->isEnabled(), c.timesShown) << c.what;
    dlg.OnOK();
    EXPECT_EQ(dlg.m_bLoop, c.loopBack) << c.what;
    EXPECT_EQ(dlg.m_End, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSetupEndTest,
    testing::Values(
        EndCase{"once", 0, {}, [](CAudioSetupDlg&) {}, false, false, 0, End(EndPolicy::kOnce)},
        EndCase{"looping", 1, End(EndPolicy::kLoop), [](CAudioSetupDlg&) {}, true, false, 1, End(EndPolicy::kLoop)},
        EndCase{"times as given", 0, End(EndPolicy::kTimes, 4, 3), [](CAudioSetupDlg&) {}, false, true, 0,
                End(EndPolicy::kTimes, 4, 3)},
        EndCase{"times chosen", 0, {},
                [](CAudioSetupDlg& d) {
                    d.TimesBox()->setChecked(true);
                    d.LoopsBox()->setValue(3);
                    d.FadeBox()->setValue(0);
                },
                false, true, 0, End(EndPolicy::kTimes, 3, 0)},
        EndCase{"times clears looping", 1, End(EndPolicy::kLoop), [](CAudioSetupDlg& d) { d.TimesBox()->click(); },
                false, true, 0, End(EndPolicy::kTimes)},
        EndCase{"looping clears times and keeps the counts", 0, End(EndPolicy::kTimes, 5, 20),
                [](CAudioSetupDlg& d) { d.LoopBox()->click(); }, true, false, 1, End(EndPolicy::kLoop, 5, 20)},
        EndCase{"times cleared plays once", 0, End(EndPolicy::kTimes, 5, 20),
                [](CAudioSetupDlg& d) { d.TimesBox()->click(); }, false, false, 0, End(EndPolicy::kOnce, 5, 20)},
        EndCase{"a loop flag with times given loops", 1, End(EndPolicy::kTimes, 5, 20), [](CAudioSetupDlg&) {}, true,
                false, 1, End(EndPolicy::kLoop, 5, 20)}));

struct PathNoteCase {
    const char* what;
    const char* path;  // %D stands for a scratch folder holding a folder "mods" and a file "song.mod"
    bool shown;
    const char* says;  // a word the note holds when it is shown
};

class AudioPathNoteTest : public testing::TestWithParam<PathNoteCase> {};

TEST_P(AudioPathNoteTest, AFolderThatDoesNotExistIsShownAsSuch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("mods")));
    QFile file(dir.filePath(QStringLiteral("song.mod")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString path = QString::fromLatin1(GetParam().path);
    path.replace(QStringLiteral("%D"), dir.path());

    // As the dialog opens on it, and as it is typed.
    CAudioSetupDlg opened(path, 4, 0, nullptr);
    CAudioSetupDlg typed(QString(), 4, 0, nullptr);
    typed.PathEdit()->setText(path);
    for (CAudioSetupDlg* dlg : {&opened, &typed}) {
        EXPECT_EQ(!dlg->PathNote()->isHidden(), GetParam().shown) << GetParam().what;
        if (GetParam().shown) {
            EXPECT_TRUE(dlg->PathNote()->text().contains(QString::fromLatin1(GetParam().says)))
                << GetParam().what << ": " << dlg->PathNote()->text().toStdString();
        }
    }
    // The text is kept as it was: the note only tells.
    opened.OnOK();
    EXPECT_EQ(opened.m_szAudioPath, path) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioPathNoteTest,
                         testing::Values(PathNoteCase{"empty", "", false, ""},
                                         PathNoteCase{"a folder", "%D/mods", false, ""},
                                         PathNoteCase{"a missing folder", "%D/gone", true, "does not exist"},
                                         PathNoteCase{"a missing folder under a missing one", "%D/gone/deeper", true,
                                                      "does not exist"},
                                         PathNoteCase{"a file", "%D/song.mod", true, "not a folder"}));

TEST(AudioSetupDlg, BrowseChoosesAFolderStartingFromTheNearestOneThatExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("music/chosen")));
    CAudioSetupDlg dlg(dir.filePath(QStringLiteral("music/gone/deeper")), 4, 0, nullptr);
    dlg.show();
    QString startedIn;
    WithModal([&] { QTest::mouseClick(dlg.BrowseButton(), Qt::LeftButton); },
              [&](QWidget* modal) {
                  auto* chooser = qobject_cast<QFileDialog*>(modal);
                  ASSERT_NE(chooser, nullptr);
                  EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
                  startedIn = chooser->directory().absolutePath();
                  chooser->selectFile(dir.filePath(QStringLiteral("music/chosen")));
                  QMetaObject::invokeMethod(chooser, "accept");
              });
    EXPECT_EQ(QDir(startedIn).canonicalPath(), QDir(dir.filePath(QStringLiteral("music"))).canonicalPath());
    EXPECT_EQ(QDir(dlg.PathEdit()->text()).canonicalPath(),
              QDir(dir.filePath(QStringLiteral("music/chosen"))).canonicalPath());
    EXPECT_TRUE(dlg.PathNote()->isHidden());

    // Cancel in the chooser leaves the field alone.
    const QString before = dlg.PathEdit()->text();
    WithModal([&] { dlg.OnBrowse(); }, [](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_EQ(dlg.PathEdit()->text(), before);
}

TEST(AudioSetupDlg, ThePlaybackListShowsTheModeAndOkReturnsTheOneChosen)
{
    for (const PlaybackMode given : {PlaybackMode::kClassic, PlaybackMode::kProTracker}) {
        PlaybackOptions options;
        options.mode = given;
        options.separation = 40;  // the other options pass through
        CAudioSetupDlg dlg(QString(), 4, 0, nullptr, CAudioSetupDlg::IDD, options);
        ASSERT_EQ(dlg.PlaybackBox()->count(), 2);
        EXPECT_EQ(dlg.PlaybackBox()->itemText(0).toStdString(), "Classic");
        EXPECT_EQ(dlg.PlaybackBox()->itemText(1).toStdString(), "ProTracker 2.3");
        EXPECT_EQ(dlg.PlaybackBox()->currentIndex(), given == PlaybackMode::kProTracker ? 1 : 0);
        const int other = given == PlaybackMode::kProTracker ? 0 : 1;
        dlg.PlaybackBox()->setCurrentIndex(other);
        dlg.OnOK();
        EXPECT_EQ(dlg.m_Playback.mode, other == 1 ? PlaybackMode::kProTracker : PlaybackMode::kClassic);
        EXPECT_EQ(dlg.m_Playback.separation, std::optional<std::uint32_t>(40));
    }
}

TEST(AudioSetupDlg, TheKeyboardStartsOnOkAndGoesThroughTheControlsInOrder)
{
    CAudioSetupDlg dlg(QString(), 4, 0, nullptr);
    dlg.show();
    dlg.OkButton()->setFocus();
    QApplication::setActiveWindow(&dlg);
    QList<QWidget*> order;
    QWidget* w = dlg.OkButton();
    for (int i = 0; i < 13; ++i) {
        order.append(w);
        w = w->nextInFocusChain();
        // A spin box's text field hands the focus on to the box: one stop, the box.
        while (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() != nullptr)
            w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, (QList<QWidget*>{dlg.OkButton(), dlg.CancelButton(), dlg.QualityBox(), dlg.PathEdit(),
                                      dlg.BrowseButton(), dlg.LoopBox(), dlg.TimesBox(), dlg.LoopsBox(),
                                      dlg.FadeBox(), dlg.PlaybackBox(), dlg.SeparationBox(),
                                      dlg.InterpolationBox(), dlg.AmigaBox()}));
    EXPECT_TRUE(dlg.OkButton()->isDefault());
}

// An install whose settings file chose the design's default quality, 22050 Hz, 8 bit, mono.
class SetupCommandTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        WriteSettings("[Audio]\nQuality=4\n");
    }
};

// The widget with the keyboard focus and its window, for a failure message.
std::string FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return "nothing";
    return std::string(focus->metaObject()->className()) + " '" + focus->objectName().toStdString() + "' in " +
           focus->window()->metaObject()->className();
}

TEST_F(SetupCommandTest, CancelLeavesTheFrameSettingsAsTheyWere)
{
    Start();
    Frame().m_szAudioPath = QStringLiteral("/music");
    WithModal([&] { Frame().Action(ID_MODULE_SETUP)->trigger(); },
              [](QWidget* modal) {
                  auto* dlg = qobject_cast<CAudioSetupDlg*>(modal);
                  ASSERT_NE(dlg, nullptr);
                  dlg->QualityBox()->setCurrentIndex(11);
                  dlg->LoopBox()->setChecked(true);
                  dlg->PathEdit()->setText(QStringLiteral("/elsewhere"));
                  QTest::keyClick(dlg, Qt::Key_Escape);
              });
    EXPECT_EQ(Frame().m_nQuality, 4);
    EXPECT_EQ(Frame().m_bLoop, 0);
    EXPECT_EQ(Frame().m_szAudioPath.toStdString(), "/music");
}

TEST_F(SetupCommandTest, TheDialogOpensBesideTheTopLeftCornerOfTheMainWindowsClientArea)
{
    Start();
    Frame().move(120, 80);
    QPoint opened;
    WithModal([&] { Frame().Action(ID_MODULE_SETUP)->trigger(); },
              [&](QWidget* modal) {
                  opened = modal->pos();
                  QTest::keyClick(modal, Qt::Key_Escape);
              });
    CAudioSetupDlg probe(QString(), 4, 0, nullptr);
    const QPoint client = Frame().geometry().topLeft() + QPoint(0, Frame().menuBar()->height());
    EXPECT_EQ(opened, client + DialogUnits(probe).Point(kDialogOffsetX, kDialogOffsetY));
}

TEST_F(SetupCommandTest, OkChangesTheFrameSettingsAndTheFileGetsThemAtClose)
{
    Start();
    WithModal([&] { Frame().Action(ID_MODULE_SETUP)->trigger(); },
              [](QWidget* modal) {
                  auto* dlg = qobject_cast<CAudioSetupDlg*>(modal);
                  ASSERT_NE(dlg, nullptr);
                  EXPECT_EQ(dlg->QualityBox()->currentText().toStdString(), "22050 Hz; 8 Bit; Mono");
                  EXPECT_TRUE(dlg->PathEdit()->text().isEmpty());
                  EXPECT_FALSE(dlg->LoopBox()->isChecked());
                  // The keyboard's place once the dialog is active; shown, it may not be yet, and
                  // the focus follows the activation.
                  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
                  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == dlg->OkButton(); }))
                      << "the focus is on " << FocusName();
                  dlg->QualityBox()->setCurrentIndex(11);
                  dlg->LoopBox()->setChecked(true);
                  dlg->PathEdit()->setText(QStringLiteral("/mods"));
                  QTest::keyClick(dlg, Qt::Key_Return);
              });
    EXPECT_EQ(Frame().m_nQuality, 11);
    EXPECT_EQ(Frame().m_bLoop, 1);
    EXPECT_EQ(Frame().m_szAudioPath.toStdString(), "/mods");
    EXPECT_EQ(Setting("Audio", "Quality"), "4");  // not before the window closes
    Quit();
    EXPECT_EQ(Setting("Audio", "Quality"), "11");
    EXPECT_EQ(Setting("Audio", "Loop"), "1");
    EXPECT_EQ(Setting("Audio", "Path"), "/mods");
}

TEST_F(SetupCommandTest, ANewQualityTakesEffectWithTheNextFileOpened)
{
    Start();
    const QString first = WriteModule("first.mod", Song(2));
    const QString second = WriteModule("second.mod", Song(2));
    ASSERT_NE(m_app->OpenDocumentFile(first), nullptr);
    Deliver();
    EXPECT_EQ(m_script->format.nSamplesPerSec, 22050u);
    Frame().m_nQuality = 11;
    EXPECT_EQ(m_script->format.nSamplesPerSec, 22050u);
    ASSERT_NE(m_app->OpenDocumentFile(second), nullptr);
    Deliver();
    EXPECT_EQ(m_script->format.nSamplesPerSec, 44100u);
    EXPECT_EQ(m_script->format.nChannels, 2u);
    EXPECT_EQ(m_script->format.wBitsPerSample, 16u);
}

TEST(AboutDlg, ShowsTheNameVersionIconAndCredits)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle().toStdString(), "About ZORBU");
    QStringList texts;
    bool icon = false;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        texts.append(label->text());
        icon = icon || !label->pixmap().isNull();
    }
    // The version the build names, as --version says it.
    EXPECT_TRUE(texts.contains(QStringLiteral("ZORBU Version ") + QString::fromLatin1(kZorbuVersion))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(kAboutCredits)));
    EXPECT_EQ(QString::fromUtf8(kAboutCredits).split(QLatin1Char('\n')).size(), 3);
    EXPECT_TRUE(QString::fromUtf8(kAboutCredits).split(QLatin1Char('\n'))[1].isEmpty());
    EXPECT_TRUE(icon);
    EXPECT_EQ(dlg.OkButton()->text().toStdString(), "OK");
}

class AboutCommandTest : public AppTest {};

TEST_F(AboutCommandTest, HelpAboutAndTheToolbarButtonRunTheAboutBoxUntilOkOrEscape)
{
    Start();
    WithModal([&] { Frame().Action(ID_APP_ABOUT)->trigger(); },
              [](QWidget* modal) {
                  auto* dlg = qobject_cast<CAboutDlg*>(modal);
                  ASSERT_NE(dlg, nullptr);
                  QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
              });
    WithModal([&] { m_app->OnAppAbout(); },
              [](QWidget* modal) {
                  ASSERT_NE(qobject_cast<CAboutDlg*>(modal), nullptr);
                  QTest::keyClick(modal, Qt::Key_Escape);
              });
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

// Setup changed while a song is loaded: the song takes the new settings at once.
class ApplyNowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        WriteSettings("[Audio]\nQuality=4\n");
    }
    void RunSetup(const std::function<void(CAudioSetupDlg&)>& change)
    {
        WithModal([&] { Frame().Action(ID_MODULE_SETUP)->trigger(); },
                  [&](QWidget* modal) {
                      auto* dlg = qobject_cast<CAudioSetupDlg*>(modal);
                      ASSERT_NE(dlg, nullptr);
                      change(*dlg);
                      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
                  });
        Deliver();
    }
    static void ChooseQuality11(CAudioSetupDlg& dlg) { dlg.QualityBox()->setCurrentIndex(11); }
};

TEST_F(ApplyNowTest, ANewQualityWhilePlayingGoesOnFromTheSameRowInTheNewFormat)
{
    const QString path = WriteModule("apply.mod", Song(10));
    Start(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(Doc().m_bPlaying);
    ASSERT_EQ(m_script->format.nSamplesPerSec, 22050u);
    Doc().SetPlayPosition(3 * 64 + 5);
    const std::int32_t restart = Doc().RestartPosition();
    const std::size_t writesBefore = m_script->written.size();

    RunSetup(ChooseQuality11);
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(m_script->format.nSamplesPerSec, 44100u);
    EXPECT_EQ(m_script->format.nChannels, 2u);
    EXPECT_EQ(m_script->format.wBitsPerSample, 16u);
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(path));

    // The first buffer of the new stream is the song from that row, rendered in the new format.
    CModuleFile expected(path.toLocal8Bit().constData(), 44100, true, true, false);
    ASSERT_EQ(expected.m_nLoadState, kLoadComplete);
    expected.SetSongPosition(static_cast<SongPosition>(restart));
    std::vector<std::uint8_t> buffer(4410 * 4);
    buffer.resize(expected.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size())) * 4);
    ASSERT_GT(m_script->written.size(), writesBefore);
    EXPECT_EQ(m_script->written[writesBefore], buffer);
}

TEST_F(ApplyNowTest, TheSongsOwnSpeedAndTempoCarryOverToTheReloadedSong)
{
    modbuild::ModuleBuilder song = Song(10);
    song.SetCell(0, 0, 1, modbuild::Fx(0xF, 7));
    song.SetCell(0, 0, 2, modbuild::Fx(0xF, 150));
    const QString path = WriteModule("pace.mod", song);
    Start(QFile::encodeName(path).toStdString());
    Doc().SetPlayPosition(3 * 64 + 5);
    const std::int32_t restart = Doc().RestartPosition();
    const std::size_t writesBefore = m_script->written.size();

    RunSetup(ChooseQuality11);
    EXPECT_EQ(Doc().m_pModule->m_nSpeed, 7u);
    EXPECT_EQ(Doc().m_pModule->m_nTempo, 150u);
    CModuleFile expected(path.toLocal8Bit().constData(), 44100, true, true, false);
    ASSERT_EQ(expected.m_nLoadState, kLoadComplete);
    expected.SetSongPosition(static_cast<SongPosition>(restart));
    expected.m_nSpeed = 7;
    expected.m_nTempo = 150;
    std::vector<std::uint8_t> buffer(4410 * 4);
    buffer.resize(expected.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size())) * 4);
    ASSERT_GT(m_script->written.size(), writesBefore);
    EXPECT_EQ(m_script->written[writesBefore], buffer);
}

TEST_F(ApplyNowTest, LoopingSwitchedOnWhilePlayingReloadsTheSong)
{
    Start(QFile::encodeName(WriteModule("loop.mod", Song(2))).toStdString());
    const std::uint32_t opens = m_script->nOpenAttempts;
    RunSetup([](CAudioSetupDlg& dlg) { dlg.LoopBox()->setChecked(true); });
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_TRUE(Doc().m_pModule->m_bLoop);
    EXPECT_GT(m_script->nOpenAttempts, opens);
}

TEST_F(ApplyNowTest, PlayingTimesChosenWhilePlayingReloadsTheSongToEndAfterThem)
{
    Start(QFile::encodeName(WriteModule("times.mod", Song(2))).toStdString());
    const std::uint32_t opens = m_script->nOpenAttempts;
    RunSetup([](CAudioSetupDlg& dlg) {
        dlg.TimesBox()->setChecked(true);
        dlg.LoopsBox()->setValue(3);
        dlg.FadeBox()->setValue(4);
    });
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Doc().m_pModule->Options().end, (SongEnd{3, 4000}));
    EXPECT_GT(m_script->nOpenAttempts, opens);
    Quit();
    EXPECT_EQ(Setting("Audio", "EndPolicy"), "times");
    EXPECT_EQ(Setting("Audio", "Loops"), "3");
    EXPECT_EQ(Setting("Audio", "FadeSeconds"), "4");
}

TEST_F(ApplyNowTest, TheAmigaOutputChosenWhilePlayingReloadsTheSongInIt)
{
    Start(QFile::encodeName(WriteModule("amiga.mod", Song(2))).toStdString());
    const std::uint32_t opens = m_script->nOpenAttempts;
    RunSetup([](CAudioSetupDlg& dlg) {
        dlg.AmigaBox()->setCurrentIndex(1);
        dlg.SeparationBox()->setValue(50);
    });
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Doc().m_pModule->Options().amiga, AmigaOutput::kA500);
    EXPECT_EQ(Doc().m_pModule->Options().separation, std::optional<std::uint32_t>(50));
    EXPECT_GT(m_script->nOpenAttempts, opens);
}

TEST_F(ApplyNowTest, ProTrackerPlaybackChosenWhilePlayingReloadsTheSongInIt)
{
    Start(QFile::encodeName(WriteModule("mode.mod", Song(4))).toStdString());
    ASSERT_FALSE(Doc().m_pModule->IsProTracker());
    RunSetup([](CAudioSetupDlg& dlg) { dlg.PlaybackBox()->setCurrentIndex(1); });
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_TRUE(Doc().m_pModule->IsProTracker());
    EXPECT_EQ(Frame().m_Playback.mode, PlaybackMode::kProTracker);
}

TEST_F(ApplyNowTest, OkWithoutAChangeOfSoundLeavesTheSongAlone)
{
    Start(QFile::encodeName(WriteModule("same.mod", Song(2))).toStdString());
    const CModuleFile* module = Doc().m_pModule;
    const std::uint32_t opens = m_script->nOpenAttempts;
    RunSetup([&](CAudioSetupDlg& dlg) { dlg.PathEdit()->setText(Folder()); });
    EXPECT_EQ(Doc().m_pModule, module);
    EXPECT_EQ(m_script->nOpenAttempts, opens);
    EXPECT_TRUE(Doc().m_bPlaying);
}

TEST_F(ApplyNowTest, AStoppedSongTakesTheNewFormatAndStaysStoppedWhereItWas)
{
    Start(QFile::encodeName(WriteModule("stopped.mod", Song(10))).toStdString());
    Frame().Action(ID_MODULE_STOP)->trigger();
    Doc().SetPlayPosition(200);
    RunSetup(ChooseQuality11);
    EXPECT_FALSE(Doc().m_bPlaying);
    EXPECT_EQ(Doc().m_nPos, 200);
    EXPECT_EQ(Doc().m_WaveFormat.nSamplesPerSec, 44100u);
    Frame().Action(ID_MODULE_PLAY)->trigger();
    EXPECT_EQ(m_script->format.nSamplesPerSec, 44100u);
}

TEST_F(ApplyNowTest, AFileGoneSinceItOpenedKeepsPlayingInTheOldSettingsAndSaysSo)
{
    const QString path = WriteModule("gone.mod", Song(4));
    Start(QFile::encodeName(path).toStdString());
    const CModuleFile* module = Doc().m_pModule;
    ASSERT_TRUE(QFile::remove(path));
    RunSetup(ChooseQuality11);
    EXPECT_EQ(Doc().m_pModule, module);
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(m_script->format.nSamplesPerSec, 22050u);
    ASSERT_EQ(Frame().Notice()->Lines().size(), 1);
    EXPECT_TRUE(Frame().Notice()->Lines().constFirst().contains(path));
    EXPECT_EQ(Frame().m_nQuality, 11) << "the next file takes it";
}

}  // namespace

namespace {

// Keys with no effect in this program, as the classic accelerator table has them.
bool WithoutEffect(const CMainFrame& frame, const QAction* action)
{
    for (int command : {ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE}) {
        if (action == frame.Action(command))
            return true;
    }
    return false;
}

TEST_F(SetupCommandTest, KeyboardShortcutsListsEveryKeyOfTheWindow)
{
    Start();
    QStringList listed;
    WithModal([&] { Frame().Action(ID_HELP_KEYS)->trigger(); },
              [&](QWidget* modal) {
                  auto* dlg = qobject_cast<CKeyboardShortcutsDlg*>(modal);
                  ASSERT_NE(dlg, nullptr);
                  for (int row = 0; row < dlg->Table()->rowCount(); ++row) {
                      for (const QString& key : dlg->Table()->item(row, 0)->text().split(QStringLiteral(", ")))
                          listed.append(key);
                      EXPECT_FALSE(dlg->Table()->item(row, 1)->text().isEmpty());
                  }
                  dlg->reject();
              });
    int checked = 0;
    for (const QAction* action : Frame().findChildren<QAction*>()) {
        if (WithoutEffect(Frame(), action))
            continue;
        for (const QKeySequence& key : action->shortcuts()) {
            ++checked;
            EXPECT_TRUE(listed.contains(key.toString(QKeySequence::PortableText)))
                << key.toString().toStdString() << " (" << action->text().toStdString() << ") is not listed";
        }
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
