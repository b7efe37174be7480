// Keeps a play queue's titles and durations filled in: every entry added is read in the background,
// on a thread at the lowest priority the system gives, and the list fills in as the machine has
// time to spare. A file that does not load gets its note (missing, unreadable, not a module)
// before its turn comes.
#pragma once

#include <QByteArray>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "play_queue.h"

class CQueueInfoReader : public QObject {
    Q_OBJECT
public:
    // Results reach the queue in batches of this many at the most, or after this long.
    static constexpr std::size_t kBatchEntries = 64;
    static constexpr int kBatchMilliseconds = 100;

    // Reads the entries the queue holds now and every one added later.
    explicit CQueueInfoReader(CPlayQueue& queue);
    // Stops at the next file; results not yet delivered are dropped.
    ~CQueueInfoReader() override;
    CQueueInfoReader(const CQueueInfoReader&) = delete;
    CQueueInfoReader& operator=(const CQueueInfoReader&) = delete;

    // Entries waiting to be read (the queue's thread's view).
    std::size_t Waiting() const;

Q_SIGNALS:
    // A batch of results has reached the queue.
    void entriesRead();

private:
    struct Job {
        QueueEntry::Id id;
        int row;  // where the entry stood when it was added
        QByteArray path;
    };
    struct Result {
        QueueEntry::Id id;
        int row;
        QByteArray title;
        std::int32_t durationS;
        QueueNote note;
    };

    void OnRowsInserted(int first, int last);
    void Run();
    static Result Read(const Job& job);
    void Deliver(std::vector<Result> results);

    CPlayQueue& m_queue;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;  // with m_lock
    bool m_bStop = false;    // with m_lock
    std::thread m_worker;
};
