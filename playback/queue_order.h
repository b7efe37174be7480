// The order the queue plays in: shuffled or as listed, and what follows its last entry (repeat
// off, one, all). Off and unshuffled, it is the queue's own NextRow and PreviousRow. Shuffled,
// every entry plays once before any plays again: a random order of the entries, which takes new
// entries at random places after the one playing and forgets the ones removed.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "play_queue.h"

enum class RepeatMode : std::uint8_t {
    kOff, // the queue ends after its last entry
    kOne, // a song that ends plays again; Next still moves on
    kAll, // the first entry follows the last
};

class CQueueOrder {
public:
    CQueueOrder();

    bool Shuffle() const { return m_bShuffle; }
    void SetShuffle(bool on);
    RepeatMode Repeat() const { return m_repeat; }
    void SetRepeat(RepeatMode repeat) { m_repeat = repeat; }

    // The row to play after `row` (kNone: before the first, or gone: see CPlayQueue::NextRow),
    // or kNone when the queue ends there. songEnded: the song came to its end by itself, so that
    // repeating one plays it again; the user's Next moves on.
    int After(const CPlayQueue& queue, int row, bool songEnded);
    // The row before it, for Previous; kNone at the start unless repeating all.
    int Before(const CPlayQueue& queue, int row);

private:
    // The shuffled order made to hold the queue's entries, each once.
    void Sync(const CPlayQueue& queue, int row);
    int PlaceOf(QueueEntry::Id id) const;

    bool m_bShuffle = false;
    RepeatMode m_repeat = RepeatMode::kOff;
    std::vector<QueueEntry::Id> m_order;
    std::mt19937 m_random;
};
