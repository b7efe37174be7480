#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "notice_bar.h"
#include "thread_priority.h"

namespace {

class OpenTest : public AppTest {
protected:
    QStringList MenuEntries() const
    {
        QStringList entries;
        for (const QAction* a : Frame().RecentFileActions())
            entries.append(a->text());
        return entries;
    }
};

TEST_F(OpenTest, StartedWithoutArgumentsTheWindowShowsAnEmptyDocumentAndNothingPlays)
{
    Start();
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Doc().m_pModule, nullptr);
    EXPECT_FALSE(Doc().m_bPlaying);
    EXPECT_EQ(m_script->nOpenAttempts, 0u);
}

TEST_F(OpenTest, AModuleOnTheCommandLineOpensAndPlaysOnceTheLoopRuns)
{
    const QString path = WriteModule("start.mod", Song(2));
    m_app = std::make_unique<CModApp>(CModApp::Options{QStringLiteral("/opt/zorbu/bin/zorbu"), m_script->Factory()});
    ASSERT_TRUE(m_app->InitInstance({path.toStdString()}));
    EXPECT_NE(Doc().m_pModule, nullptr);
    EXPECT_FALSE(Doc().m_bPlaying);  // the Play command is posted
    Deliver();
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Frame().windowTitle().toStdString(), "start.mod - ZORBU");
}

struct CommandLineCase {
    const char* what;
    std::vector<std::string> args;  // %D stands for the test's folder
    bool opens;
    int queued;
};

class CommandLineTest : public OpenTest, public testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, OpensAndQueuesThePathsItNames)
{
    WriteModule("with space.mod", Song(1));
    WriteModule("plain.mod", Song(1));
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (const std::size_t at = arg.find("%D"); at != std::string::npos)
            arg.replace(at, 2, Folder().toStdString());
    }
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(Folder());
    Start(args);
    QDir::setCurrent(oldDir);
    EXPECT_EQ(Doc().m_pModule != nullptr, GetParam().opens) << GetParam().what;
    EXPECT_EQ(Doc().m_bPlaying, GetParam().opens) << GetParam().what;
    EXPECT_EQ(m_app->Queue().Count(), GetParam().queued) << GetParam().what;
    if (GetParam().opens) {
        EXPECT_TRUE(Doc().GetPathName().startsWith('/')) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(CommandLineCase{"absolute", {"%D/plain.mod"}, true, 1},
                    CommandLineCase{"relative to the current folder", {"plain.mod"}, true, 1},
                    CommandLineCase{"in quotes, with a space", {"\"%D/with space.mod\""}, true, 1},
                    CommandLineCase{"with a space, unquoted", {"%D/with", "space.mod"}, true, 1},
                    CommandLineCase{"two paths", {"plain.mod", "with space.mod"}, true, 2},
                    CommandLineCase{"a missing one among them", {"missing.mod", "plain.mod"}, true, 2},
                    CommandLineCase{"no such file", {"missing.mod"}, false, 0}));

TEST_F(OpenTest, OpenedFilesGoToTheRecentListAndItsMenuNewestFirst)
{
    Start();
    EXPECT_TRUE(MenuEntries().isEmpty());
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths.append(WriteModule("r" + std::to_string(i) + ".mod", Song(1)));
    for (const QString& p : paths)
        ASSERT_NE(m_app->OpenDocumentFile(p), nullptr);
    EXPECT_EQ(m_app->RecentFiles().Names(), NativePaths({paths[4], paths[3], paths[2], paths[1]}));
    ASSERT_EQ(MenuEntries().size(), 4);
    EXPECT_TRUE(MenuEntries()[0].startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(MenuEntries()[3].endsWith(QStringLiteral("r2.mod")));
    Quit();
    EXPECT_EQ(Setting("Recent File List", "File1"), paths[4].toStdString());
    EXPECT_EQ(Setting("Recent File List", "File4"), paths[1].toStdString());
}

TEST_F(OpenTest, TheRecentListIsReadAtStartAndAFailingEntryIsRemoved)
{
    const QString good = WriteModule("good.mod", Song(1));
    WriteSettings("[Recent File List]\nFile1=/nowhere/gone.mod\nFile2=" + good.toStdString() + "\n");
    Start();
    ASSERT_EQ(MenuEntries().size(), 2);
    Frame().RecentFileActions()[0]->trigger();
    EXPECT_EQ(Doc().m_pModule, nullptr);
    EXPECT_EQ(m_app->RecentFiles().Names(), NativePaths({good}));
    ASSERT_EQ(MenuEntries().size(), 1);
    Frame().RecentFileActions()[0]->trigger();
    EXPECT_NE(Doc().m_pModule, nullptr);
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(good));
}

TEST_F(OpenTest, TheFileAlreadyOpenIsNotLoadedAgainAndPlaybackGoesOn)
{
    Start();
    const QString path = WriteModule("once.mod", Song(4));
    ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying);
    const CModuleFile* module = Doc().m_pModule;
    const std::uint32_t opens = m_script->nOpenAttempts;
    EXPECT_EQ(m_app->OpenDocumentFile(path), &Doc());
    Frame().RecentFileActions()[0]->trigger();
    Deliver();
    EXPECT_EQ(Doc().m_pModule, module);
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(m_script->nOpenAttempts, opens);
    // The same file by another spelling of its path is the same file.
    EXPECT_EQ(m_app->OpenDocumentFile(Folder() + QStringLiteral("/./once.mod")), &Doc());
    EXPECT_EQ(Doc().m_pModule, module);
}

TEST_F(OpenTest, AfterAFailedOpenThePreviousFileIsStillTheOpenOne)
{
    Start();
    const QString path = WriteModule("again.mod", Song(2));
    ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
    const CModuleFile* module = Doc().m_pModule;
    EXPECT_EQ(m_app->OpenDocumentFile(Folder() + QStringLiteral("/missing.mod")), nullptr);
    EXPECT_EQ(Doc().m_pModule, module);
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(path));
    EXPECT_EQ(Frame().windowTitle().toStdString(), "again.mod - ZORBU");
    EXPECT_EQ(m_app->OpenDocumentFile(path), &Doc());
    EXPECT_EQ(Doc().m_pModule, module) << "not loaded again";
}

TEST_F(OpenTest, FilesDroppedOnTheWindowAreQueuedAndTheFirstPlays)
{
    Start();
    const QString a = WriteModule("a.mod", Song(1));
    const QString b = WriteModule("b.mod", Song(1));
    const QString c = WriteModule("c.mod", Song(1));
    EXPECT_TRUE(Drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)}));
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(a));
    EXPECT_EQ(m_app->RecentFiles().Names(), NativePaths({a}));
    ASSERT_EQ(m_app->Queue().Count(), 3);
    EXPECT_EQ(m_app->Queue().At(2).path, QFile::encodeName(c));
    EXPECT_EQ(m_app->Queue().Current(), 0);
    Deliver();
    EXPECT_TRUE(Doc().m_bPlaying);
}

TEST_F(OpenTest, ADropWithoutLocalFilesIsRefused)
{
    Start();
    EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/song.mod"))}));
    EXPECT_EQ(Doc().m_pModule, nullptr);
}

TEST_F(OpenTest, FileOpenStartsInTheAudioPathWithTheModuleFilterSelected)
{
    Start();
    QFileDialog dialog;
    m_app->PrepareFileOpenDialog(dialog);
    ASSERT_EQ(dialog.nameFilters().size(), 3);
    const QString modules = dialog.nameFilters().constFirst();
    EXPECT_TRUE(modules.startsWith(QStringLiteral("Modules ("))) << modules.toStdString();
    // Every name the desktop knows a module by, as its MIME type gives them.
    for (const char* pattern : {"*.mod", "*.nst", "*.stk", "*.m15", "mod.*"})
        EXPECT_TRUE(modules.split(QRegularExpression(QStringLiteral("[ ()]"))).contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(dialog.nameFilters().at(1),
              QStringLiteral("Module Archives (*.zip *.7z *.lha *.lzh *.rar *.tar *.tgz *.gz *.bz2 *.xz *.zst *.pp)"));
    EXPECT_EQ(dialog.nameFilters().constLast(), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(dialog.selectedNameFilter(), modules);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);

    Frame().m_szAudioPath = Folder();
    QFileDialog inFolder;
    m_app->PrepareFileOpenDialog(inFolder);
    EXPECT_EQ(QDir(inFolder.directory()).canonicalPath(), QDir(Folder()).canonicalPath());
}

TEST_F(OpenTest, FileOpenWithAMissingAudioPathStartsInTheNearestFolderAndSaysSo)
{
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("music")));
    Frame().m_szAudioPath = Folder() + QStringLiteral("/music/unplugged");
    QFileDialog dialog;
    m_app->PrepareFileOpenDialog(dialog);
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(Folder() + QStringLiteral("/music")).canonicalPath());
    const QString said = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(Frame().m_szAudioPath)) << said.toStdString();

    // "~" is the home folder there too (a hand-edited settings file).
    Frame().m_szAudioPath = QStringLiteral("~");
    QFileDialog home;
    m_app->PrepareFileOpenDialog(home);
    EXPECT_EQ(QDir(home.directory()).canonicalPath(), QDir::home().canonicalPath());
}

TEST_F(OpenTest, FileOpenOpensTheChosenFile)
{
    Start();
    const QString path = WriteModule("chosen.mod", Song(1));
    Frame().m_szAudioPath = Folder();
    WithModal([&] { Frame().Action(ID_FILE_OPEN)->trigger(); },
              [&](QWidget* modal) {
                  auto* dialog = qobject_cast<QFileDialog*>(modal);
                  ASSERT_NE(dialog, nullptr);
                  dialog->selectFile(path);
                  QMetaObject::invokeMethod(dialog, "accept");
              });
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(path));
}

TEST_F(OpenTest, FileOpenFolderPlaysTheModulesOfTheChosenFolder)
{
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("album")));
    const QString first = WriteModule("album/1.mod", Song(1));
    WriteModule("album/2.mod", Song(1));
    Frame().m_szAudioPath = Folder();
    WithModal([&] { Frame().Action(ID_FILE_OPEN_FOLDER)->trigger(); },
              [&](QWidget* modal) {
                  auto* dialog = qobject_cast<QFileDialog*>(modal);
                  ASSERT_NE(dialog, nullptr);
                  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(Folder()).canonicalPath());
                  dialog->selectFile(Folder() + QStringLiteral("/album"));
                  QMetaObject::invokeMethod(dialog, "accept");
              });
    WaitForImports();
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(first));
    EXPECT_EQ(m_app->Queue().Count(), 2);
}

TEST_F(OpenTest, AReadErrorOfTheSystemIsReportedWithoutABoxAndWhatPlaysGoesOn)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("before.mod", Song(2))), nullptr);
    Deliver();
    const CModuleFile* module = Doc().m_pModule;
    // A regular file whose every read fails with EIO: the unmapped first page of this process.
    EXPECT_EQ(m_app->OpenDocumentFile(QStringLiteral("/proc/self/mem")), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(Frame().Notice()->Lines().size(), 1);
    const QString said = Frame().Notice()->Lines().constFirst();
    EXPECT_TRUE(said.contains(QStringLiteral("/proc/self/mem"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("cannot read: Input/output error (during read)"))) << said.toStdString();
    EXPECT_EQ(Doc().m_pModule, module);
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(OpenTest, TheWaitCursorEndsWithEveryOpen)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("cursor.mod", Song(2))), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_app->OpenDocumentFile(Folder() + QStringLiteral("/none.mod")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OpenTest, EveryStartWritesTheDocumentTypesDesktopEntry)
{
    Start();
    QFile entry(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications/ZORBU.Document.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("/opt/zorbu/bin/zorbu"))) << text.toStdString();
    // "Open With" shows the program's name, not the document type's.
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=ZORBU\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nGenericName=Module player\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nComment="))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Module Document"))) << text.toStdString();
}

TEST(ThreadPriority, IsRaisedTwoStepsWhereTheSystemAllowsItAndLeftAloneOtherwise)
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // From a level with room below it (anyone may lower their own priority this far).
    ASSERT_EQ(::setpriority(PRIO_PROCESS, tid, 10), 0);
    const int before = ::getpriority(PRIO_PROCESS, tid);
    const bool raised = RaiseThreadPriority();
    const int after = ::getpriority(PRIO_PROCESS, tid);
    EXPECT_EQ(after, raised ? before - 2 : before);

}

}  // namespace
