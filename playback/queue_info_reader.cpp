#include "queue_info_reader.h"

#include <QMetaObject>

#include <chrono>
#include <cstring>
#include <new>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "file.h"
#include "module_file.h"
#include "module_source.h"

namespace {

// The title and duration do not depend on the output format: the cheapest one is used.
constexpr std::uint32_t kReadRate = 11025;
constexpr int kLowestNice = 19;

// Out of the way of everything else, the window and the sound included. Where the system refuses
// the idle class, the thread is made as nice as it can be.
void LowerThisThreadsPriority()
{
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kLowestNice);
}

}  // namespace

CQueueInfoReader::CQueueInfoReader(CPlayQueue& queue) : m_queue(queue)
{
    connect(&m_queue, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { OnRowsInserted(first, last); });
    connect(&m_queue, &QAbstractItemModel::modelReset, this, [this] {
        std::lock_guard guard(m_lock);
        m_jobs.clear();
    });
    if (m_queue.Count() > 0)
        OnRowsInserted(0, m_queue.Count() - 1);
    m_worker = std::thread([this] { Run(); });
}

CQueueInfoReader::~CQueueInfoReader()
{
    {
        std::lock_guard guard(m_lock);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

std::size_t CQueueInfoReader::Waiting() const
{
    std::lock_guard guard(m_lock);
    return m_jobs.size();
}

void CQueueInfoReader::OnRowsInserted(int first, int last)
{
    {
        std::lock_guard guard(m_lock);
        for (int row = first; row <= last; ++row) {
            const QueueEntry& entry = m_queue.At(row);
            if (!entry.bInfoRead)
                m_jobs.push_back({entry.nId, row, entry.path});
        }
    }
    m_wake.notify_all();
}

void CQueueInfoReader::Run()
{
    LowerThisThreadsPriority();
    using Clock = std::chrono::steady_clock;
    std::vector<Result> results;
    Clock::time_point since = Clock::now();
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            // With nothing more to read right now, what has been read goes out at once.
            if (m_jobs.empty() && !results.empty()) {
                guard.unlock();
                Deliver(std::move(results));
                results.clear();
                guard.lock();
            }
            m_wake.wait(guard, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_bStop)
                return;
            if (results.empty())
                since = Clock::now();
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        results.push_back(Read(job));
        if (results.size() >= kBatchEntries || Clock::now() - since >= std::chrono::milliseconds(kBatchMilliseconds)) {
            Deliver(std::move(results));
            results.clear();
            since = Clock::now();
        }
    }
}

CQueueInfoReader::Result CQueueInfoReader::Read(const Job& job)
{
    Result result{job.id, job.row, {}, -1, QueueNote::none};
    try {
        // A member of an archive, a compressed or a crunched file is read from its bytes.
        const ModuleSource source = ReadModuleSource(job.path.toStdString());
        if (source.bUnpacked && source.refusal) {
            result.note = QueueNote::notModule;
            return result;
        }
        const CModuleFile module = source.bUnpacked
                                       ? CModuleFile(source.bytes, kReadRate, false, false, false)
                                       : CModuleFile(job.path.constData(), kReadRate, false, false, false);
        if (module.m_nLoadState > 1) {
            result.title = QByteArray(module.m_szNames[0], static_cast<qsizetype>(strnlen(
                                                               module.m_szNames[0], QueueEntry::kTitleChars)));
            result.durationS = static_cast<std::int32_t>(module.GetSongDuration());
        } else {
            result.note = NoteForUnplayableFile(job.path);
        }
    } catch (const CFileException&) {
        result.note = QueueNote::unreadable;
    } catch (const std::bad_alloc&) {
        // Its turn will tell; nothing is known of it until then.
    }
    return result;
}

void CQueueInfoReader::Deliver(std::vector<Result> results)
{
    QMetaObject::invokeMethod(
        this,
        [this, results = std::move(results)] {
            for (const Result& r : results) {
                const int row = m_queue.RowOfId(r.id, r.row);
                if (row == CPlayQueue::kNone)
                    continue;  // removed meanwhile
                if (r.note != QueueNote::none)
                    m_queue.SetNote(row, r.note);
                else
                    m_queue.SetInfo(row, r.title, r.durationS);
            }
            Q_EMIT entriesRead();
        },
        Qt::QueuedConnection);
}
