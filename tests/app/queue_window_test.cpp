// The play queue in the window: files from the command line, drops and folders, one song after
// another, Next and Previous, files that changed on the disk, the list beside the view, and the
// queue kept across runs.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "notice_bar.h"
#include "module_doc.h"
#include "play_queue.h"
#include "quality.h"
#include "queue_dock.h"
#include "module_file.h"

namespace {

// A song of one row (a pattern break ends it): a fifth of a second, two buffers.
modbuild::ModuleBuilder Blip(const std::string& title)
{
    modbuild::ModuleBuilder m = Song(1, title);
    m.SetCell(0, 0, 1, modbuild::Fx(0xD, 0));
    return m;
}

class QueueWindowTest : public AppTest {
protected:
    std::vector<std::string> Blips(std::initializer_list<const char*> names)
    {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(WriteModule(name, Blip(name)).toStdString());
        return paths;
    }
    // Songs longer than the device's ring of buffers: the next one is read only when the one
    // before is near its end.
    std::vector<std::string> Songs(std::initializer_list<const char*> names)
    {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(WriteModule(name, Song(1, name)).toStdString());
        return paths;
    }
    CPlayQueue& Queue() { return m_app->Queue(); }
    QByteArray Playing() const { return Doc().m_pModule ? Doc().GetPathName() : QByteArray(); }
    QByteArray InFolder(const char* name) const { return QFile::encodeName(Folder()) + '/' + name; }
    // The device plays until done() holds (or the songs stop), then the events that follow are
    // delivered.
    void PlayUntil(const std::function<bool()>& done)
    {
        for (int n = 0; !done() && Doc().m_bPlaying && n < 1000; ++n) {
            m_script->Complete(1);
            Deliver();
        }
        Deliver();
        EXPECT_TRUE(done());
    }
    void PlayToTheEnd()
    {
        PlayUntil([this] { return !Doc().m_bPlaying; });
    }
    // Every byte written to the device since it opened.
    std::vector<std::uint8_t> Written() const
    {
        std::vector<std::uint8_t> all;
        for (const auto& w : m_script->written)
            all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    QListView& List() const { return *Frame().QueueDock()->List(); }
};

TEST_F(QueueWindowTest, SeveralFilesOnTheCommandLineAreQueuedTheFirstPlaysAndTheTitleCounts)
{
    Start(Blips({"a.mod", "b.mod", "c.mod"}));
    ASSERT_EQ(Queue().Count(), 3);
    EXPECT_EQ(Queue().Current(), 0);
    EXPECT_EQ(Playing(), InFolder("a.mod"));
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Frame().windowTitle().toStdString(), "a.mod (1/3) - ZORBU");
}

// The song as the player renders it to its end, in the window's format.
std::vector<std::uint8_t> Rendered(const std::string& path, int quality, const PlaybackOptions& options = {})
{
    const OutputFormat format = QualityFormat(quality);
    CModuleFile song(path.c_str(), format.nRate, format.b16Bit, format.bStereo, false, options);
    std::vector<std::uint8_t> out, buffer(BufferFrames(format) * format.nBytesPerFrame);
    for (std::uint32_t n; (n = song.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + n * format.nBytesPerFrame);
    return out;
}

TEST_F(QueueWindowTest, OneSongFollowsAnotherWithoutAGapAndPlaybackStopsAfterTheLast)
{
    const std::vector<std::string> paths = Blips({"a.mod", "b.mod", "c.mod"});
    Start(paths);
    PlayUntil([this] { return Playing() == InFolder("b.mod"); });
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Queue().Current(), 1);
    EXPECT_EQ(Frame().windowTitle().toStdString(), "b.mod (2/3) - ZORBU");
    EXPECT_EQ(m_app->RecentFiles().Names().constFirst(), InFolder("b.mod"));
    PlayToTheEnd();
    EXPECT_EQ(Playing(), InFolder("c.mod"));
    EXPECT_EQ(Queue().Current(), 2);
    // One open of the device for the three songs, and what it got is each song as it renders, one
    // right after the other.
    EXPECT_EQ(m_script->Count("open"), 1u);
    std::vector<std::uint8_t> expected;
    for (const std::string& path : paths) {
        const std::vector<std::uint8_t> song = Rendered(path, Frame().m_nQuality);
        expected.insert(expected.end(), song.begin(), song.end());
    }
    EXPECT_EQ(Written(), expected);
}

TEST_F(QueueWindowTest, SongsPlayedTimesThenFadedFollowOneAnotherWithoutAGap)
{
    WriteSettings("[Audio]\nQuality=4\nEndPolicy=times\nLoops=2\nFadeSeconds=1\n");
    const std::vector<std::string> paths = Blips({"a.mod", "b.mod"});
    Start(paths);
    PlayToTheEnd();
    EXPECT_EQ(Playing(), InFolder("b.mod"));
    EXPECT_EQ(m_script->Count("open"), 1u);
    PlaybackOptions options;
    options.end = {2, 1000};
    std::vector<std::uint8_t> expected;
    for (const std::string& path : paths) {
        const std::vector<std::uint8_t> song = Rendered(path, Frame().m_nQuality, options);
        // Two passes, then a second's fade in 8-bit mono at 22,050 Hz.
        PlaybackOptions unfaded;
        unfaded.end = {2, 0};
        EXPECT_EQ(song.size(), Rendered(path, Frame().m_nQuality, unfaded).size() + 22050) << path;
        expected.insert(expected.end(), song.begin(), song.end());
    }
    EXPECT_EQ(Written(), expected);
}

TEST_F(QueueWindowTest, ASongInAnotherFormatOpensTheDeviceAgain)
{
    Start(Songs({"a.mod", "b.mod"}));
    Frame().m_nQuality = 4;  // Setup changed while a plays, for the songs to come
    PlayUntil([this] { return Playing() == InFolder("b.mod") && Doc().m_bPlaying; });
    EXPECT_EQ(m_script->Count("open"), 2u);
    EXPECT_EQ(Doc().m_nSampleRate, 22050);
}

TEST_F(QueueWindowTest, StopDoesNotMoveOnAndALoopingSongNeverEnds)
{
    Start(Blips({"a.mod", "b.mod"}));
    Frame().Action(ID_MODULE_STOP)->trigger();
    Deliver();
    EXPECT_EQ(Playing(), InFolder("a.mod"));
    EXPECT_FALSE(Doc().m_bPlaying);

    Frame().m_bLoop = 1;  // read at the next open
    Frame().Action(ID_TRACK_NEXT)->trigger();
    Deliver();
    for (int n = 0; n < 50; ++n) {
        m_script->Complete(1);
        Deliver();
    }
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Playing(), InFolder("b.mod"));
}

TEST_F(QueueWindowTest, NextAndPreviousTrackByMenuKeyAndButtonAreEnabledWhereThereIsOne)
{
    Start(Blips({"a.mod", "b.mod", "c.mod"}));
    Frame().OnUpdateCmdUI();
    QAction* next = Frame().Action(ID_TRACK_NEXT);
    QAction* previous = Frame().Action(ID_TRACK_PREV);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Right)));
    EXPECT_TRUE(next->shortcuts().contains(QKeySequence(Qt::Key_MediaNext)));
    EXPECT_TRUE(previous->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Left)));

    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_Right, Qt::AltModifier);
    Deliver();
    EXPECT_EQ(Playing(), InFolder("b.mod"));
    EXPECT_TRUE(Doc().m_bPlaying);
    next->trigger();
    Deliver();
    EXPECT_EQ(Playing(), InFolder("c.mod"));
    Frame().OnUpdateCmdUI();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    QTest::keyClick(&Frame(), Qt::Key_Left, Qt::AltModifier);
    Deliver();
    EXPECT_EQ(Playing(), InFolder("b.mod"));
    EXPECT_EQ(Frame().windowTitle().toStdString(), "b.mod (2/3) - ZORBU");
}

struct ChangedFileCase {
    const char* what;
    std::function<void(const QByteArray& path)> change;
    QueueNote note;
};

class ChangedFileTest : public QueueWindowTest, public testing::WithParamInterface<ChangedFileCase> {};

TEST_P(ChangedFileTest, AQueuedFileThatChangedIsSkippedWithANoteAndTheNextPlays)
{
    Start(Songs({"a.mod", "b.mod", "c.mod"}));
    GetParam().change(InFolder("b.mod"));
    PlayUntil([this] { return Playing() == InFolder("c.mod"); });
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Queue().At(1).note, GetParam().note);
    EXPECT_NE(Queue().data(Queue().index(1), Qt::DisplayRole).toString().indexOf(QStringLiteral("skipped")), -1);
    EXPECT_EQ(Queue().Count(), 3);  // kept, with its note

    // Back in place, it plays again and loses its note.
    QDir().rmdir(QFile::decodeName(InFolder("b.mod")));
    ASSERT_TRUE(Blip("b").WriteTo(InFolder("b.mod").toStdString()));
    Frame().Action(ID_TRACK_PREV)->trigger();
    Deliver();
    EXPECT_EQ(Playing(), InFolder("b.mod"));
    EXPECT_EQ(Queue().At(1).note, QueueNote::none);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    testing::Values(ChangedFileCase{"Deleted", [](const QByteArray& p) { std::remove(p.constData()); }, QueueNote::missing},
                    ChangedFileCase{"Renamed",
                                    [](const QByteArray& p) { std::rename(p.constData(), (p + ".old").constData()); },
                                    QueueNote::missing},
                    ChangedFileCase{"ReplacedByText",
                                    [](const QByteArray& p) { std::ofstream(p.toStdString(), std::ios::trunc) << "moved away"; },
                                    QueueNote::notModule},
                    ChangedFileCase{"ReplacedByAFolder",
                                    [](const QByteArray& p) {
                                        std::remove(p.constData());
                                        QDir().mkdir(QFile::decodeName(p));
                                    },
                                    QueueNote::notModule}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(QueueWindowTest, ARunOfFilesThatAreGoneIsPassedOverWithoutHoldingTheWindowUp)
{
    std::vector<std::string> paths = Blips({"first.mod"});
    for (int i = 0; i < 100; ++i)
        paths.push_back(InFolder("gone").toStdString() + std::to_string(i) + ".mod");
    paths.push_back(WriteModule("last.mod", Blip("last")).toStdString());
    Start(paths);
    // The first song plays to its end; the search may be done by the time its events are in.
    PlayUntil([this] { return !Doc().m_bPlaying || Playing() == InFolder("last.mod"); });
    // The files that are gone are tried a part at a time, between events; the open of the last
    // posts its Play, which may come an iteration later.
    EXPECT_TRUE(RunEventsUntil([this] { return Playing() == InFolder("last.mod") && Doc().m_bPlaying; }));
    EXPECT_EQ(Queue().At(50).note, QueueNote::missing);
}

TEST_F(QueueWindowTest, OpeningAFileAlreadyQueuedPlaysItWhereItStandsAndTheOnePlayingIsLeftAlone)
{
    const std::vector<std::string> paths = Blips({"a.mod", "b.mod", "c.mod"});
    Start(paths);
    const std::uint32_t opens = m_script->nOpenAttempts;
    EXPECT_TRUE(m_app->OpenFiles({QByteArray::fromStdString(paths[0])}));
    EXPECT_EQ(m_script->nOpenAttempts, opens);  // the file playing goes on undisturbed
    EXPECT_TRUE(m_app->OpenFiles({QByteArray::fromStdString(paths[2])}));
    Deliver();
    EXPECT_EQ(Queue().Count(), 3);
    EXPECT_EQ(Queue().Current(), 2);
    EXPECT_EQ(Playing(), InFolder("c.mod"));
    // A new file joins the end and plays; one that does not open is not kept.
    EXPECT_TRUE(m_app->OpenFiles({QFile::encodeName(WriteModule("d.mod", Blip("d")))}));
    EXPECT_EQ(Queue().Count(), 4);
    EXPECT_EQ(Queue().Current(), 3);
    EXPECT_FALSE(m_app->OpenFiles({InFolder("nothing.mod")}));
    EXPECT_EQ(Queue().Count(), 4);
}

TEST_F(QueueWindowTest, AFolderDroppedQueuesItsModulesInNameOrderAndTheFirstPlays)
{
    Start(Blips({"playing.mod"}));
    QDir().mkdir(Folder() + QStringLiteral("/album"));
    for (const char* name : {"album/track10.mod", "album/Track2.mod", "album/track1.bin"})
        WriteModule(name, Blip(name));
    std::ofstream((Folder() + QStringLiteral("/album/notes.mod")).toStdString()) << "liner notes";
    EXPECT_TRUE(Drop({QUrl::fromLocalFile(Folder() + QStringLiteral("/album"))}));
    WaitForImports();
    ASSERT_EQ(Queue().Count(), 4);
    EXPECT_EQ(Queue().At(1).path, InFolder("album/track1.bin"));
    EXPECT_EQ(Queue().At(2).path, InFolder("album/Track2.mod"));
    EXPECT_EQ(Queue().At(3).path, InFolder("album/track10.mod"));
    EXPECT_EQ(Playing(), InFolder("album/track1.bin"));
    EXPECT_EQ(Frame().windowTitle().toStdString(), "track1.bin (2/4) - ZORBU");
}

TEST_F(QueueWindowTest, AFolderWithoutModulesIsSaidAndWhatPlaysGoesOn)
{
    const std::vector<std::string> playing = Blips({"playing.mod"});
    QDir().mkdir(Folder() + QStringLiteral("/empty"));
    std::ofstream((Folder() + QStringLiteral("/empty/notes.mod")).toStdString()) << "no music here";
    const QString empty = Folder() + QStringLiteral("/empty");

    Start({empty.toStdString()});
    WaitForImports();
    ASSERT_EQ(Frame().Notice()->Lines().size(), 1);
    EXPECT_EQ(Frame().Notice()->Lines().constFirst().toStdString(),
              "Nothing to play in " + empty.toStdString() + ": the folder holds no modules");
    Quit();
    m_app.reset();

    Start(playing);
    EXPECT_TRUE(Drop({QUrl::fromLocalFile(empty), QUrl::fromLocalFile(empty)}));
    WaitForImports();
    EXPECT_EQ(Playing(), InFolder("playing.mod"));
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Queue().Count(), 1);
    ASSERT_EQ(Frame().Notice()->Lines().size(), 1);
    EXPECT_EQ(Frame().Notice()->Lines().constFirst().toStdString(), "Nothing to play: the folders given hold no modules");
}

TEST_F(QueueWindowTest, TheListPlaysAnEntryOnActivationRemovesWithDeleteAndReordersByDragging)
{
    Start(Blips({"a.mod", "b.mod", "c.mod", "d.mod"}));
    Frame().Action(ID_VIEW_QUEUE)->trigger();
    ASSERT_TRUE(Frame().QueueDock()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Deliver();
    EXPECT_EQ(List().dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(List().model(), &Queue());

    // A double-click on the third entry, as the window system delivers it after the first click.
    const QPoint third = List().visualRect(Queue().index(2)).center();
    ASSERT_TRUE(List().indexAt(third) == Queue().index(2));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, third);
    QMouseEvent press(QEvent::MouseButtonPress, third, List().viewport()->mapToGlobal(third), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, third, List().viewport()->mapToGlobal(third), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List().viewport(), &press);
    QApplication::sendEvent(List().viewport(), &twice);
    Deliver();
    EXPECT_EQ(Playing(), InFolder("c.mod"));
    // Enter on the entry with the keyboard's focus does the same.
    List().setFocus();
    List().setCurrentIndex(Queue().index(3));
    QTest::keyClick(&List(), Qt::Key_Return);
    Deliver();
    EXPECT_EQ(Playing(), InFolder("d.mod"));
    List().setCurrentIndex(Queue().index(2));
    QTest::keyClick(&List(), Qt::Key_Return);
    Deliver();
    EXPECT_EQ(Playing(), InFolder("c.mod"));

    List().selectionModel()->select(Queue().index(0), QItemSelectionModel::ClearAndSelect);
    List().selectionModel()->select(Queue().index(1), QItemSelectionModel::Select);
    QTest::keyClick(&List(), Qt::Key_Delete);
    ASSERT_EQ(Queue().Count(), 2);
    EXPECT_EQ(Queue().At(0).path, InFolder("c.mod"));
    EXPECT_EQ(Queue().Current(), 0);

    // What a drag of the last entry to the top asks of the model.
    EXPECT_TRUE(Queue().moveRow(QModelIndex(), 1, QModelIndex(), 0));
    EXPECT_EQ(Queue().At(0).path, InFolder("d.mod"));
    EXPECT_EQ(Frame().windowTitle().toStdString(), "c.mod (2/2) - ZORBU");
}

TEST_F(QueueWindowTest, TheQueueAndItsListAreKeptAcrossRunsAndNothingPlaysAtStart)
{
    std::vector<std::string> paths = Blips({"a.mod"});
    // Names a line of the settings file could not hold as they are.
    for (const char* odd : {"new\nline.mod", " blank at both ends ", "100%.mod", "tab\tinside.mod"})
        paths.push_back(WriteModule(odd, Blip("odd")).toStdString());
    // A path longer than the 259 characters the player's own settings hold.
    const std::string longFolder(200, 'f');
    QDir().mkdir(Folder() + QLatin1Char('/') + QString::fromStdString(longFolder));
    paths.push_back(WriteModule(longFolder + "/" + std::string(100, 'l') + ".mod", Blip("long")).toStdString());
    Start(paths);
    Frame().Action(ID_TRACK_NEXT)->trigger();
    Frame().Action(ID_VIEW_QUEUE)->trigger();
    Quit();
    EXPECT_EQ(Setting("Play Queue", "Count"), "6");
    EXPECT_EQ(Setting("Play Queue", "Current"), "2");
    EXPECT_EQ(Setting("Window", "Queue"), "1");
    m_app.reset();

    Start();
    ASSERT_EQ(Queue().Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Queue().At(i).path.toStdString(), paths[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(Queue().Current(), 1);
    EXPECT_EQ(Doc().m_pModule, nullptr);
    EXPECT_TRUE(Frame().QueueDock()->isVisible());
    Frame().Action(ID_TRACK_NEXT)->trigger();
    Deliver();
    EXPECT_EQ(Playing().toStdString(), paths[2]);

    // Emptied, the section goes, and the list stays hidden once hidden.
    Queue().Clear();
    Frame().Action(ID_VIEW_QUEUE)->trigger();
    Quit();
    EXPECT_EQ(Setting("Play Queue", "Count"), "<absent>");
    EXPECT_EQ(Setting("Play Queue", "File1"), "<absent>");
    EXPECT_EQ(Setting("Window", "Queue"), "0");
}

TEST_F(QueueWindowTest, ANewInstallShowsNoListAndKeepsOtherProgramsKeys)
{
    WriteSettings("[Play Queue]\nCount=2\nFile1=/gone/a.mod\nFile2=\n[Other]\nKey=kept\n");
    Start();
    EXPECT_FALSE(Frame().QueueDock()->isVisible());
    EXPECT_EQ(Queue().Count(), 1);  // an empty entry is skipped
    Quit();
    EXPECT_EQ(Setting("Other", "Key"), "kept");
    EXPECT_EQ(Setting("Play Queue", "File1"), "/gone/a.mod");
}

// How each way in fills the queue: Open and a drop with Shift replace it, Add and a plain drop
// join its end, and an Add does not cut the song playing.
class QueueCommandsTest : public QueueWindowTest {
protected:
    QList<QByteArray> Paths()
    {
        QList<QByteArray> paths;
        for (int row = 0; row < Queue().Count(); ++row)
            paths.append(Queue().At(row).path);
        return paths;
    }
    static QList<QUrl> Urls(const std::vector<std::string>& paths)
    {
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        return urls;
    }
};

TEST_F(QueueCommandsTest, OpenReplacesTheQueueAndPlaysWhatItGives)
{
    Start(Songs({"a.mod", "b.mod"}));
    const std::vector<std::string> c = Songs({"c.mod"});
    ASSERT_TRUE(m_app->ReplaceQueue({QByteArray::fromStdString(c[0])}));
    Deliver();
    EXPECT_EQ(Paths(), (QList<QByteArray>{InFolder("c.mod")}));
    EXPECT_EQ(Playing(), InFolder("c.mod"));
    EXPECT_EQ(Queue().Current(), 0);

    // The song open already, opened alone: it stays, and it is the queue.
    ASSERT_TRUE(m_app->ReplaceQueue({InFolder("c.mod")}));
    EXPECT_EQ(Paths(), (QList<QByteArray>{InFolder("c.mod")}));
    EXPECT_EQ(Queue().Current(), 0);
}

TEST_F(QueueCommandsTest, AddJoinsTheEndAndTheSongPlayingGoesOn)
{
    Start(Songs({"a.mod"}));
    ASSERT_TRUE(Doc().m_bPlaying);
    const CModuleFile* playing = Doc().m_pModule;
    const std::vector<std::string> more = Songs({"b.mod", "c.mod"});
    m_app->AddToQueue({QByteArray::fromStdString(more[0]), QByteArray::fromStdString(more[1])});
    Deliver();
    EXPECT_EQ(Paths(), (QList<QByteArray>{InFolder("a.mod"), InFolder("b.mod"), InFolder("c.mod")}));
    EXPECT_EQ(Doc().m_pModule, playing);
    EXPECT_TRUE(Doc().m_bPlaying);

    // With nothing playing, the first of them plays.
    Frame().Action(ID_MODULE_STOP)->trigger();
    m_app->AddToQueue({QByteArray::fromStdString(Songs({"d.mod"})[0])});
    Deliver();
    EXPECT_EQ(Playing(), InFolder("d.mod"));
    EXPECT_EQ(Queue().Count(), 4);
}

TEST_F(QueueCommandsTest, ADropJoinsTheEndAndWithShiftReplacesTheQueue)
{
    Start(Songs({"a.mod"}));
    ASSERT_TRUE(Drop(Urls(Songs({"b.mod"}))));
    EXPECT_EQ(Paths(), (QList<QByteArray>{InFolder("a.mod"), InFolder("b.mod")}));
    ASSERT_TRUE(Drop(Urls(Songs({"c.mod", "d.mod"})), Qt::ShiftModifier));
    EXPECT_EQ(Paths(), (QList<QByteArray>{InFolder("c.mod"), InFolder("d.mod")}));
    EXPECT_EQ(Playing(), InFolder("c.mod"));
}

TEST_F(QueueCommandsTest, ClearEmptiesTheQueueAndTheSongPlaysOn)
{
    Start(Songs({"a.mod", "b.mod"}));
    Frame().OnUpdateCmdUI();
    ASSERT_TRUE(Frame().Action(ID_QUEUE_CLEAR)->isEnabled());
    Frame().Action(ID_QUEUE_CLEAR)->trigger();
    EXPECT_EQ(Queue().Count(), 0);
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(Playing(), InFolder("a.mod"));
    Frame().OnUpdateCmdUI();
    EXPECT_FALSE(Frame().Action(ID_QUEUE_CLEAR)->isEnabled());
}

}  // namespace
