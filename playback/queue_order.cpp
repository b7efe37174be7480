#include "queue_order.h"

#include <algorithm>
#include <unordered_set>

CQueueOrder::CQueueOrder()
    : m_random(std::random_device{}())
{ }

void CQueueOrder::SetShuffle(bool on)
{
    m_bShuffle = on;
    // A new order each time shuffling is switched on.
    m_order.clear();
}

int CQueueOrder::PlaceOf(QueueEntry::Id id) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), id);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

void CQueueOrder::Sync(const CPlayQueue& queue, int row)
{
    std::unordered_set<QueueEntry::Id> present;
    for (int r = 0; r < queue.Count(); ++r)
        present.insert(queue.At(r).nId);
    std::erase_if(m_order, [&present](QueueEntry::Id id) { return !present.contains(id); });
    if (static_cast<int>(m_order.size()) == queue.Count())
        return;
    const std::unordered_set<QueueEntry::Id> placed(m_order.begin(), m_order.end());
    // The one playing keeps its place; the others that are new go somewhere after it.
    if (row != CPlayQueue::kNone && !placed.contains(queue.At(row).nId))
        m_order.insert(m_order.begin(), queue.At(row).nId);
    for (int r = 0; r < queue.Count(); ++r) {
        const QueueEntry::Id id = queue.At(r).nId;
        if (placed.contains(id) || (row == r && PlaceOf(id) >= 0))
            continue;
        const int after = row == CPlayQueue::kNone ? -1 : PlaceOf(queue.At(row).nId);
        std::uniform_int_distribution<int> where(after + 1, static_cast<int>(m_order.size()));
        m_order.insert(m_order.begin() + where(m_random), id);
    }
}

int CQueueOrder::After(const CPlayQueue& queue, int row, bool songEnded)
{
    if (queue.Count() == 0)
        return CPlayQueue::kNone;
    if (songEnded && m_repeat == RepeatMode::kOne && row != CPlayQueue::kNone)
        return row;
    if (!m_bShuffle) {
        const int next = row == CPlayQueue::kNone ? queue.NextRow() : row + 1;
        if (next != CPlayQueue::kNone && next < queue.Count())
            return next;
        return m_repeat == RepeatMode::kAll ? 0 : CPlayQueue::kNone;
    }
    Sync(queue, row);
    const int place = row == CPlayQueue::kNone ? -1 : PlaceOf(queue.At(row).nId);
    if (place + 1 < static_cast<int>(m_order.size()))
        return queue.RowOfId(m_order[static_cast<std::size_t>(place + 1)]);
    if (m_repeat != RepeatMode::kAll)
        return CPlayQueue::kNone;
    // Round again, in a new order that does not start with the song just heard.
    std::shuffle(m_order.begin(), m_order.end(), m_random);
    if (m_order.size() > 1 && row != CPlayQueue::kNone && m_order.front() == queue.At(row).nId)
        std::swap(m_order.front(), m_order.back());
    return queue.RowOfId(m_order.front());
}

int CQueueOrder::Before(const CPlayQueue& queue, int row)
{
    if (queue.Count() == 0 || row == CPlayQueue::kNone)
        return CPlayQueue::kNone;
    if (!m_bShuffle) {
        if (row > 0)
            return row - 1;
        return m_repeat == RepeatMode::kAll ? queue.Count() - 1 : CPlayQueue::kNone;
    }
    Sync(queue, row);
    const int place = PlaceOf(queue.At(row).nId);
    if (place > 0)
        return queue.RowOfId(m_order[static_cast<std::size_t>(place - 1)]);
    return m_repeat == RepeatMode::kAll ? queue.RowOfId(m_order.back()) : CPlayQueue::kNone;
}
