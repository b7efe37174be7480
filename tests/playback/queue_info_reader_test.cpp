// The background reader of titles and durations: what it finds for each kind of file, entries
// that go or move while it reads, and that it keeps up with entries added later.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "play_queue.h"
#include "queue_fixture.h"
#include "queue_info_reader.h"

namespace {

class QueueInfoReaderTest : public QueueFolderTest {
protected:
    static bool AllRead(const CPlayQueue& queue, const CQueueInfoReader& reader)
    {
        if (reader.Waiting() > 0)
            return false;
        for (int i = 0; i < queue.Count(); ++i) {
            if (!queue.At(i).bInfoRead && queue.At(i).note == QueueNote::none)
                return false;
        }
        return true;
    }
};

TEST_F(QueueInfoReaderTest, FillsInTitlesAndDurationsAndNotesTheFilesThatDoNotLoad)
{
    CPlayQueue queue;
    queue.Append({WriteModule("one.mod", TitledSong("First Tune", 2)), WriteModule("untitled.mod", TitledSong("", 1)),
                  WriteText("text.mod", std::string(3000, 'x')), Path("gone.mod"), MakeFolder("folder.mod")});
    CQueueInfoReader reader(queue);
    ASSERT_TRUE(RunEventsUntil([&] { return AllRead(queue, reader); }));

    EXPECT_EQ(queue.At(0).Title(), "First Tune");
    EXPECT_EQ(queue.At(0).nDurationS, 15);  // two orders of 7.68 s
    EXPECT_EQ(queue.At(1).Title(), "");
    EXPECT_EQ(queue.At(1).nDurationS, 8);
    EXPECT_EQ(queue.At(2).note, QueueNote::notModule);
    EXPECT_EQ(queue.At(3).note, QueueNote::missing);
    EXPECT_EQ(queue.At(4).note, QueueNote::notModule);
    EXPECT_EQ(queue.data(queue.index(0), Qt::DisplayRole).toString().toStdString(), "First Tune (0:15)");
    EXPECT_EQ(queue.data(queue.index(1), Qt::DisplayRole).toString().toStdString(), "untitled.mod (0:08)");
}

TEST_F(QueueInfoReaderTest, ReadsEntriesAddedLaterAndFindsThemWhereverTheyMoved)
{
    CPlayQueue queue;
    CQueueInfoReader reader(queue);
    QByteArrayList paths;
    for (int i = 0; i < 200; ++i)
        paths.append(WriteModule("s" + std::to_string(i) + ".mod", TitledSong("song " + std::to_string(i))));
    queue.Append(paths);
    // Moved and cut down while the reader is at it: each result lands on its own entry or nowhere.
    queue.moveRows({}, 150, 50, {}, 0);
    queue.removeRows(10, 20);
    ASSERT_TRUE(RunEventsUntil([&] { return AllRead(queue, reader); }));
    ASSERT_EQ(queue.Count(), 180);
    for (int i = 0; i < queue.Count(); ++i) {
        const QByteArray name = queue.At(i).path.mid(queue.At(i).path.lastIndexOf('/') + 2);
        EXPECT_EQ(queue.At(i).Title(), "song " + name.chopped(4)) << i;
    }
}

TEST_F(QueueInfoReaderTest, AClearedQueueIsNotReadOnAndNothingComesAfterTheReaderIsGone)
{
    CPlayQueue queue;
    QByteArrayList paths;
    for (int i = 0; i < 300; ++i)
        paths.append(WriteModule(std::to_string(i) + ".mod", TitledSong("t")));
    {
        CQueueInfoReader reader(queue);
        queue.Append(paths);
        queue.Clear();
        EXPECT_EQ(reader.Waiting(), 0u);
        queue.Append(paths.mid(0, 3));
    }
    // Whatever the reader had sent is dropped with it.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(queue.Count(), 3);
}

}  // namespace
