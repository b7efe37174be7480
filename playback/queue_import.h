// Turns what the user opened, files and folders, into the files to queue, on a thread of its own,
// so that a folder of thousands of files never holds up the window.
//
// A file named is queued as it is: its turn tells whether it plays. A folder gives the modules in
// it, told by their content whatever their names, in the order a file manager lists them;
// subfolders and hidden files are left out. An archive (named, or in a folder) gives the modules
// inside it as a folder does, named "archive.zip/inner/song.mod"; crunched and compressed module
// files in a folder come in as modules do. Requests are worked through one after another in the
// order they were made, and the files of each come back to the owner's thread in batches, in order.
#pragma once

#include <QByteArrayList>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class CQueueImport : public QObject {
    Q_OBJECT
public:
    using RequestId = std::uint64_t;

    // Files in one batch at the most, and the longest a found file waits for its batch: the
    // receiving thread takes a batch in one go, so this bounds its work at a time.
    static constexpr int kBatchFiles = 256;
    static constexpr int kBatchMilliseconds = 40;

    explicit CQueueImport(QObject* parent = nullptr);
    // Stops the worker at the next file; what it found and has not delivered is dropped.
    ~CQueueImport() override;
    CQueueImport(const CQueueImport&) = delete;
    CQueueImport& operator=(const CQueueImport&) = delete;

    // Absolute paths of files and folders. Returns the request's id, which its signals carry.
    RequestId Add(const QByteArrayList& paths);
    // Requests made and not yet done.
    int Pending() const { return m_nPending; }

Q_SIGNALS:
    // Files of a request, in order; a request may bring none.
    void filesFound(CQueueImport::RequestId request, const QByteArrayList& files);
    // After the request's last files.
    void requestDone(CQueueImport::RequestId request);

private:
    struct Request {
        RequestId id;
        QByteArrayList paths;
    };
    class Batcher;

    void Run();
    void Import(const Request& request);
    void ScanFolder(const QByteArray& folder, Batcher& batcher);
    // The modules in an archive, as a folder's; false when the file is none.
    bool AddArchive(const QByteArray& path, Batcher& batcher);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;  // with m_lock
    bool m_bStop = false;            // with m_lock
    RequestId m_nNextId = 1;
    int m_nPending = 0;              // the owner's thread only
    std::thread m_worker;
};

// Whether the file holds a module, by its first bytes and its size; false for anything but a
// regular file that can be read. Never blocks on a pipe or device.
bool IsModuleFile(const QByteArray& path);
