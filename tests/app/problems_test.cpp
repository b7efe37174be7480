// What the window says when something fails: in the status bar and in a notice above the view,
// never in a box that stops the user, and with playback in a state that matches what is shown.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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

TEST_F(ProblemTest, TheNoticeAndTheStatusBarsWordsGoWithItsButtonOrEscapeAndStayOtherwise)
{
    Start();
    m_script->nOpensToRefuse = 1000;
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("a.mod", Song(2))), nullptr);
    Deliver();
    ASSERT_FALSE(Notice().isHidden());
    Deliver();
    EXPECT_FALSE(Notice().isHidden());  // no timeout
    EXPECT_FALSE(StatusText().isEmpty());
    QTest::mouseClick(Notice().CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(Notice().isHidden());
    EXPECT_TRUE(Notice().Lines().isEmpty());
    EXPECT_EQ(StatusText(), QString());

    Frame().Action(ID_MODULE_PLAY)->trigger();
    ASSERT_FALSE(Notice().isHidden());
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Notice().isHidden());
    EXPECT_EQ(StatusText(), QString());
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

namespace {

// Files that do not open, each with the words of its cause.
struct BadFile {
    const char* what;
    std::function<QString(const QString& folder)> make;
    const char* cause;
};

QString Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

const BadFile kBadFiles[] = {
    {"missing", [](const QString& d) { return d + QStringLiteral("/gone.mod"); },
     "cannot open: No such file or directory"},
    {"not a module", [](const QString& d) { return Write(d + QStringLiteral("/notes.mod"), "just some text\n"); },
     "not a module or damaged: too short to hold an order list (15 bytes; the 15-sample layout needs at least 600)"},
    {"damaged",
     [](const QString& d) {
         const QString path = d + QStringLiteral("/cut.mod");
         EXPECT_TRUE(Song(2).WriteTo(path.toStdString()));
         QFile file(path);
         EXPECT_TRUE(file.resize(1084));  // the signature, and no pattern after it
         return path;
     },
     "not a module or damaged: ends before pattern 0 of 1 (1084 bytes; that pattern starts at byte 1084)"},
};

enum class Way { CommandLine, Menu, Drop, RecentList };

struct FailedOpenCase {
    std::string what;
    Way way;
    BadFile file;
};

void PrintTo(const FailedOpenCase& c, std::ostream* os)
{
    *os << c.what;
}

class FailedOpenTest : public ProblemTest, public testing::WithParamInterface<FailedOpenCase> {
protected:
    void Open(const QString& path)
    {
        switch (GetParam().way) {
        case Way::CommandLine:
            break;  // done at the start
        case Way::Menu:
            WithModal([&] { Frame().Action(ID_FILE_OPEN)->trigger(); },
                      [&](QWidget* modal) {
                          auto* dialog = qobject_cast<QFileDialog*>(modal);
                          ASSERT_NE(dialog, nullptr);
                          dialog->selectFile(path);
                          QMetaObject::invokeMethod(dialog, "accept");
                      });
            break;
        case Way::Drop: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at = Frame().rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Frame(), &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Frame(), &drop);
            Deliver();
            break;
        }
        case Way::RecentList:
            m_app->RecentFiles().Add(QFile::encodeName(path));
            Frame().UpdateRecentFileMenu(m_app->RecentFiles());
            Frame().RecentFileActions().constFirst()->trigger();
            break;
        }
    }
};

TEST_P(FailedOpenTest, NamesTheFileAndTheStepAndWhatPlaysGoesOn)
{
    const QString path = GetParam().file.make(Folder());
    const QString good = WriteModule("playing.mod", Song(4));
    if (GetParam().way == Way::CommandLine) {
        Start(QFile::encodeName(path).toStdString());
    } else {
        Start(QFile::encodeName(good).toStdString());
        ASSERT_TRUE(Doc().m_bPlaying);
        Open(path);
        Deliver();
        EXPECT_TRUE(Doc().m_bPlaying) << GetParam().what;
        EXPECT_EQ(Doc().GetPathName().toStdString(), QFile::encodeName(good).toStdString()) << GetParam().what;
        EXPECT_EQ(Frame().windowTitle().toStdString(), "playing.mod - ZORBU") << GetParam().what;
        EXPECT_FALSE(PlayEnabled()) << GetParam().what;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << GetParam().what;
    ASSERT_EQ(Notice().Lines().size(), 1) << GetParam().what;
    const QString said = Notice().Lines().constFirst();
    EXPECT_EQ(said.toStdString(),
              QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLatin1(GetParam().file.cause)).toStdString())
        << GetParam().what;
    EXPECT_EQ(StatusText().toStdString(), said.toStdString()) << GetParam().what;
    EXPECT_FALSE(m_app->RecentFiles().Names().contains(QFile::encodeName(path))) << GetParam().what;
}

std::vector<FailedOpenCase> FailedOpenCases()
{
    std::vector<FailedOpenCase> cases;
    const std::pair<Way, const char*> ways[] = {
        {Way::CommandLine, "command line"}, {Way::Menu, "File > Open"}, {Way::Drop, "drop"}, {Way::RecentList, "recent list"}};
    for (const auto& [way, name] : ways) {
        for (const BadFile& file : kBadFiles) {
            // File > Open's dialog itself refuses a file that does not exist.
            if (way == Way::Menu && std::string(file.what) == "missing")
                continue;
            cases.push_back({std::string(name) + ", " + file.what, way, file});
        }
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<FailedOpenCase>& info)
{
    std::string name;
    for (char c : info.param.what)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedOpenTest, testing::ValuesIn(FailedOpenCases()), CaseName);

}  // namespace
