// The play queue's model: its entries, the current entry through removals and moves, where Next
// and Previous go, and each entry's line in the list.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "play_queue.h"

namespace {

QByteArrayList Paths(std::initializer_list<const char*> names)
{
    QByteArrayList paths;
    for (const char* name : names)
        paths.append(QByteArray("/music/") + name);
    return paths;
}

QByteArray Names(const CPlayQueue& queue)
{
    QByteArray names;
    for (int i = 0; i < queue.Count(); ++i)
        names += queue.At(i).path.mid(7);
    return names;
}

struct EditCase {
    const char* what;
    int current;                               // set before the edit
    std::function<void(CPlayQueue&)> edit;
    const char* order;                         // the entries afterwards
    int currentAfter;                          // kNone when the current entry went
    int next, previous;                        // where Next and Previous go then
};

class QueueEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(QueueEditTest, TheCurrentEntryAndItsNeighboursFollowTheEdit)
{
    CPlayQueue queue;
    queue.Append(Paths({"a", "b", "c", "d", "e"}));
    queue.SetCurrent(GetParam().current);
    GetParam().edit(queue);
    EXPECT_EQ(Names(queue).toStdString(), GetParam().order);
    EXPECT_EQ(queue.Current(), GetParam().currentAfter);
    EXPECT_EQ(queue.NextRow(), GetParam().next);
    EXPECT_EQ(queue.PreviousRow(), GetParam().previous);
}

constexpr int kNone = CPlayQueue::kNone;

const EditCase kEdits[] = {
    {"NoEdit", 2, [](CPlayQueue&) {}, "abcde", 2, 3, 1},
    {"FirstHasNoPrevious", 0, [](CPlayQueue&) {}, "abcde", 0, 1, kNone},
    {"LastHasNoNext", 4, [](CPlayQueue&) {}, "abcde", 4, kNone, 3},
    {"RemoveBefore", 2, [](CPlayQueue& q) { q.removeRows(0, 2); }, "cde", 0, 1, kNone},
    {"RemoveAfter", 2, [](CPlayQueue& q) { q.removeRows(3, 2); }, "abc", 2, kNone, 1},
    // The entry that played is gone: Next goes on with the one that followed it.
    {"RemoveCurrent", 2, [](CPlayQueue& q) { q.removeRows(2, 1); }, "abde", kNone, 2, 1},
    {"RemoveCurrentAndAfter", 2, [](CPlayQueue& q) { q.removeRows(1, 4); }, "a", kNone, kNone, 0},
    {"MoveCurrentUp", 3, [](CPlayQueue& q) { q.moveRows({}, 3, 1, {}, 0); }, "dabce", 0, 1, kNone},
    {"MoveCurrentDown", 0, [](CPlayQueue& q) { q.moveRows({}, 0, 1, {}, 5); }, "bcdea", 4, kNone, 3},
    {"MoveOthersOverCurrent", 2, [](CPlayQueue& q) { q.moveRows({}, 3, 2, {}, 0); }, "deabc", 4, kNone, 3},
    {"MoveOthersBehindCurrent", 2, [](CPlayQueue& q) { q.moveRows({}, 0, 2, {}, 5); }, "cdeab", 0, 1, kNone},
    {"MoveOntoItselfIsRefused", 2, [](CPlayQueue& q) { EXPECT_FALSE(q.moveRows({}, 1, 2, {}, 2)); }, "abcde", 2, 3, 1},
    {"AppendKeepsCurrent", 4, [](CPlayQueue& q) { q.Append(Paths({"f"})); }, "abcdef", 4, 5, 3},
    {"ClearLeavesNothing", 2, [](CPlayQueue& q) { q.Clear(); }, "", kNone, kNone, kNone},
    {"NoCurrentStartsAtTheTop", kNone, [](CPlayQueue&) {}, "abcde", kNone, 0, kNone},
};

INSTANTIATE_TEST_SUITE_P(Edits, QueueEditTest, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PlayQueue, RefusesRemovalsAndMovesOutsideItsEntries)
{
    CPlayQueue queue;
    queue.Append(Paths({"a", "b"}));
    EXPECT_FALSE(queue.removeRows(1, 2));
    EXPECT_FALSE(queue.removeRows(-1, 1));
    EXPECT_FALSE(queue.moveRows({}, 0, 3, {}, 0));
    EXPECT_FALSE(queue.moveRows({}, 0, 1, {}, 3));
    EXPECT_EQ(queue.Count(), 2);
}

TEST(PlayQueue, EveryEntryHasItsOwnIdAndIsFoundByItWhereverItMoved)
{
    CPlayQueue queue;
    queue.Append(Paths({"a", "b", "c"}));
    const QueueEntry::Id idOfC = queue.At(2).nId;
    EXPECT_NE(queue.At(0).nId, queue.At(1).nId);
    queue.moveRows({}, 2, 1, {}, 0);
    EXPECT_EQ(queue.RowOfId(idOfC, 2), 0);  // not where the hint says
    EXPECT_EQ(queue.RowOfId(idOfC, 0), 0);
    queue.removeRows(0, 1);
    EXPECT_EQ(queue.RowOfId(idOfC), CPlayQueue::kNone);
    queue.Append(Paths({"c"}));
    EXPECT_NE(queue.At(2).nId, idOfC);  // the same file again is another entry
    EXPECT_EQ(queue.Find("/music/c"), 2);
    EXPECT_EQ(queue.Find("/music/x"), CPlayQueue::kNone);
}

struct TextCase {
    const char* what;
    const char* path;
    const char* title;
    int durationS;
    QueueNote note;
    const char* text;
};

class QueueEntryTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(QueueEntryTextTest, ShowsTheTitleOrTheFilesNameWithItsDurationAndNote)
{
    CPlayQueue queue;
    queue.Append({GetParam().path});
    if (GetParam().durationS >= 0)
        queue.SetInfo(0, GetParam().title, GetParam().durationS);
    queue.SetNote(0, GetParam().note);
    EXPECT_EQ(queue.data(queue.index(0), Qt::DisplayRole).toString().toStdString(), GetParam().text);
    EXPECT_EQ(queue.data(queue.index(0), Qt::ToolTipRole).toString().toStdString(), GetParam().path);
}

const TextCase kTexts[] = {
    {"NotReadYet", "/m/tune.mod", "", -1, QueueNote::none, "tune.mod"},
    {"Titled", "/m/tune.mod", "Space Debris", 343, QueueNote::none, "Space Debris (5:43)"},
    {"UntitledKeepsTheName", "/m/tune.mod", "", 61, QueueNote::none, "tune.mod (1:01)"},
    {"TwentyCharacterTitle", "/m/t.mod", "12345678901234567890", 0, QueueNote::none, "12345678901234567890 (0:00)"},
    {"Missing", "/m/gone.mod", "", -1, QueueNote::missing, "gone.mod \u2014 missing, skipped"},
    {"NotAModule", "/m/x.mod", "", -1, QueueNote::notModule, "x.mod \u2014 not a module, skipped"},
    {"Unreadable", "/m/x.mod", "", -1, QueueNote::unreadable, "x.mod \u2014 cannot be read, skipped"},
};

INSTANTIATE_TEST_SUITE_P(Entries, QueueEntryTextTest, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PlayQueue, TheCurrentEntryIsMarkedAndChangesAreAnnounced)
{
    CPlayQueue queue;
    QSignalSpy current(&queue, &CPlayQueue::currentChanged);
    QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
    queue.Append(Paths({"a", "b"}));
    EXPECT_EQ(current.count(), 1);  // the count in the title
    queue.SetCurrent(1);
    EXPECT_EQ(current.count(), 2);
    EXPECT_TRUE(queue.data(queue.index(1), CPlayQueue::CurrentRole).toBool());
    EXPECT_FALSE(queue.data(queue.index(0), CPlayQueue::CurrentRole).toBool());
    queue.SetCurrent(0);
    EXPECT_GE(changed.count(), 3);  // row 1 marked, then row 1 unmarked and row 0 marked
    EXPECT_TRUE(queue.data(queue.index(0), CPlayQueue::CurrentRole).toBool());
}

TEST(PlayQueue, EntriesAreDraggedBetweenOthersNeverOntoOne)
{
    CPlayQueue queue;
    queue.Append(Paths({"a"}));
    EXPECT_TRUE(queue.flags(queue.index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(queue.flags(queue.index(0)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(queue.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    EXPECT_EQ(queue.supportedDropActions(), Qt::MoveAction);
}

}  // namespace

namespace {

struct SortCase {
    const char* name;
    QueueSortKey key;
    std::vector<QByteArray> expected;  // file names, in order
};

class QueueSortTest : public testing::TestWithParam<SortCase> {};

TEST_P(QueueSortTest, OrdersTheEntriesAndTheCurrentOneGoesWithIt)
{
    CPlayQueue queue;
    queue.Append({"/m/track10.mod", "/m/b.mod", "/m/track2.mod", "/m/A.mod"});
    queue.SetInfo(0, "zebra", 90);
    queue.SetInfo(1, "", 30);  // no title: its file's name
    queue.SetInfo(2, "Apple", -1);
    queue.SetInfo(3, "mango", 30);
    queue.SetCurrent(2);
    const QueueEntry::Id current = queue.At(2).nId;
    queue.Sort(GetParam().key);
    std::vector<QByteArray> names;
    for (int row = 0; row < queue.Count(); ++row)
        names.push_back(queue.At(row).path.mid(3));
    EXPECT_EQ(names, GetParam().expected);
    ASSERT_NE(queue.Current(), CPlayQueue::kNone);
    EXPECT_EQ(queue.At(queue.Current()).nId, current);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QueueSortTest,
    testing::Values(SortCase{"title", QueueSortKey::title, {"track2.mod", "b.mod", "A.mod", "track10.mod"}},
                    SortCase{"duration", QueueSortKey::duration, {"b.mod", "A.mod", "track10.mod", "track2.mod"}},
                    SortCase{"file", QueueSortKey::file, {"A.mod", "b.mod", "track2.mod", "track10.mod"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
