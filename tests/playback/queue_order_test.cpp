// The queue's order: as listed or shuffled, and what follows its end with repeat off, one or all.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "play_queue.h"
#include "queue_order.h"

namespace {

QByteArrayList Paths(int n)
{
    QByteArrayList paths;
    for (int i = 0; i < n; ++i)
        paths.append("/m/" + QByteArray::number(i) + ".mod");
    return paths;
}

struct StepCase {
    const char* name;
    RepeatMode repeat;
    int from;
    bool songEnded;
    int next; // After
    int previous; // Before
};

class UnshuffledOrderTest : public testing::TestWithParam<StepCase> { };

TEST_P(UnshuffledOrderTest, GoesAsListedAndRepeatDecidesTheEnds)
{
    CPlayQueue queue;
    queue.Append(Paths(3));
    CQueueOrder order;
    order.SetRepeat(GetParam().repeat);
    EXPECT_EQ(order.After(queue, GetParam().from, GetParam().songEnded), GetParam().next);
    EXPECT_EQ(order.Before(queue, GetParam().from), GetParam().previous);
}

constexpr int kNone = CPlayQueue::kNone;

INSTANTIATE_TEST_SUITE_P(Steps, UnshuffledOrderTest,
    testing::Values(StepCase{"off_middle", RepeatMode::kOff, 1, true, 2, 0},
        StepCase{"off_last_ends", RepeatMode::kOff, 2, true, kNone, 1},
        StepCase{"off_first_has_none_before", RepeatMode::kOff, 0, false, 1, kNone},
        StepCase{"all_last_wraps", RepeatMode::kAll, 2, true, 0, 1},
        StepCase{"all_first_wraps_back", RepeatMode::kAll, 0, false, 1, 2},
        StepCase{"one_song_end_plays_it_again", RepeatMode::kOne, 1, true, 1, 0},
        StepCase{"one_next_moves_on", RepeatMode::kOne, 1, false, 2, 0},
        StepCase{"one_last_next_ends", RepeatMode::kOne, 2, false, kNone, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows visited from the start until the order ends (or n steps have been taken).
std::vector<int> Walk(CQueueOrder& order, const CPlayQueue& queue, int steps)
{
    std::vector<int> rows;
    for (int row = order.After(queue, kNone, true); row != kNone && static_cast<int>(rows.size()) < steps;
         row = order.After(queue, row, true))
        rows.push_back(row);
    return rows;
}

TEST(ShuffledOrder, PlaysEveryEntryOnceThenEndsOrGoesRoundAgain)
{
    CPlayQueue queue;
    queue.Append(Paths(20));
    CQueueOrder order;
    order.SetShuffle(true);
    std::vector<int> rows = Walk(order, queue, 100);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(std::set<int>(rows.begin(), rows.end()).size(), 20u);
    std::vector<int> listed(20);
    for (int i = 0; i < 20; ++i)
        listed[static_cast<std::size_t>(i)] = i;
    EXPECT_NE(rows, listed) << "20 entries in their listed order by chance: about one in 10^18";
    // Previous walks the same order back.
    EXPECT_EQ(order.Before(queue, rows[5]), rows[4]);

    order.SetRepeat(RepeatMode::kAll);
    const int round = order.After(queue, rows.back(), true);
    EXPECT_NE(round, kNone);
    EXPECT_NE(round, rows.back()) << "a new round does not start with the song just heard";
}

TEST(ShuffledOrder, TakesNewEntriesAfterTheOnePlayingAndForgetsRemovedOnes)
{
    CPlayQueue queue;
    queue.Append(Paths(4));
    CQueueOrder order;
    order.SetShuffle(true);
    const int first = order.After(queue, kNone, true);
    const QByteArray playing = queue.At(first).path;
    const int gone = first == 0 ? 1 : 0;
    const QByteArray removed = queue.At(gone).path;
    queue.Append({"/m/new-a.mod", "/m/new-b.mod"});
    queue.removeRows(gone, 1);
    std::set<QByteArray> rest;
    for (int row = order.After(queue, queue.Find(playing), true); row != kNone; row = order.After(queue, row, true))
        rest.insert(queue.At(row).path);
    EXPECT_EQ(rest.size(), 4u) << "the two left to play, and the two new";
    EXPECT_TRUE(rest.contains("/m/new-a.mod"));
    EXPECT_TRUE(rest.contains("/m/new-b.mod"));
    EXPECT_FALSE(rest.contains(removed));
    EXPECT_FALSE(rest.contains(playing));
}

} // namespace
