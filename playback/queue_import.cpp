#include "queue_import.h"

#include <QMetaObject>

#include <chrono>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "module_load.h"
#include "module_probe.h"
#include "natural_order.h"

namespace {

bool IsFolder(const QByteArray& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path.toStdString(), error);
}

bool IsHidden(const std::string& name)
{
    return !name.empty() && name.front() == '.';
}

}  // namespace

bool IsModuleFile(const QByteArray& path)
{
    // Non-blocking, so that a pipe without a writer cannot hold the scan up.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool module = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::uint8_t head[kModuleProbeBytes];
        std::size_t got = 0;
        while (got < sizeof head) {
            const ssize_t n = ::read(fd, head + got, sizeof head - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        module = LooksLikeModule(head, got, static_cast<std::uint64_t>(st.st_size));
    }
    ::close(fd);
    return module;
}

// Collects found files and hands them to the owner's thread a batch at a time.
class CQueueImport::Batcher {
public:
    Batcher(CQueueImport& owner, RequestId id) : m_owner(owner), m_nId(id), m_since(Clock::now()) {}

    void Add(const QByteArray& file)
    {
        m_files.append(file);
        if (m_files.size() >= kBatchFiles || Clock::now() - m_since >= std::chrono::milliseconds(kBatchMilliseconds))
            Flush();
    }
    void Flush()
    {
        m_since = Clock::now();
        if (m_files.isEmpty())
            return;
        QMetaObject::invokeMethod(
            &m_owner, [owner = &m_owner, id = m_nId, files = std::move(m_files)] { Q_EMIT owner->filesFound(id, files); },
            Qt::QueuedConnection);
        m_files = QByteArrayList();
    }

private:
    using Clock = std::chrono::steady_clock;
    CQueueImport& m_owner;
    RequestId m_nId;
    QByteArrayList m_files;
    Clock::time_point m_since;
};

CQueueImport::CQueueImport(QObject* parent) : QObject(parent), m_worker([this] { Run(); }) {}

CQueueImport::~CQueueImport()
{
    {
        std::lock_guard guard(m_lock);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

CQueueImport::RequestId CQueueImport::Add(const QByteArrayList& paths)
{
    const RequestId id = m_nNextId++;
    ++m_nPending;
    {
        std::lock_guard guard(m_lock);
        m_requests.push_back({id, paths});
    }
    m_wake.notify_all();
    return id;
}

void CQueueImport::Run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_bStop || !m_requests.empty(); });
            if (m_bStop)
                return;
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        Import(request);
        QMetaObject::invokeMethod(
            this,
            [this, id = request.id] {
                --m_nPending;
                Q_EMIT requestDone(id);
            },
            Qt::QueuedConnection);
    }
}

void CQueueImport::Import(const Request& request)
{
    Batcher batcher(*this, request.id);
    for (const QByteArray& path : request.paths) {
        if (IsFolder(path))
            ScanFolder(path, batcher);
        else if (!AddArchive(path, batcher))
            batcher.Add(path);
    }
    batcher.Flush();
}

void CQueueImport::ScanFolder(const QByteArray& folder, Batcher& batcher)
{
    QByteArrayList names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.toStdString(), error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!IsHidden(name))
            names.append(QByteArray::fromStdString(name));
    }
    SortNaturally(names);
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    for (const QByteArray& name : names) {
        {
            std::lock_guard guard(m_lock);
            if (m_bStop)
                return;
        }
        const QByteArray path = prefix + name;
        if (IsModuleFile(path))
            batcher.Add(path);
        else
            AddArchive(path, batcher);
    }
}

bool CQueueImport::AddArchive(const QByteArray& path, Batcher& batcher)
{
    const SourceListing listing = ListModulesIn(path.toStdString());
    if (!listing.bArchive) {
        // A crunched or compressed module file in a folder (a file named is queued anyway).
        if (!listing.paths.empty() && !IsModuleFile(path))
            batcher.Add(path);
        return false;
    }
    QByteArrayList found;
    for (const std::string& member : listing.paths)
        found.append(QByteArray::fromStdString(member));
    // What could not be looked into is queued too: its turn says why, once, as a file's does.
    for (const auto& [where, refusal] : listing.refusals)
        found.append(QByteArray::fromStdString(where));
    SortNaturally(found);
    for (const QByteArray& member : found)
        batcher.Add(member);
    return true;
}
