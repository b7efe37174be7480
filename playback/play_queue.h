// The play queue: the files to play one after another, above the single document that holds the
// one module loaded at a time. It is a list model, so that the window's list and the terminal
// player share it; it knows nothing of widgets, of the document or of the disk.
//
// Entries carry what the background reader found out about their file (title, duration) and,
// once a file has been passed over, why. One entry is the current one: the file the document
// holds, or held last. Removing the current entry keeps the place in the queue, so that Next
// goes on with the entry that followed it.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <vector>

// Why a queued file was passed over.
enum class QueueNote : std::uint8_t {
    none,
    missing,     // no file by that name any more: deleted or renamed
    unreadable,  // it is there but cannot be read
    notModule,   // it is not a module (any more), or it does not load
};

// What the queue can be sorted by.
enum class QueueSortKey : std::uint8_t {
    title,     // the module's title, or its file's name until the title is known; case ignored
    duration,  // shortest first, the unknown last
    file,      // the file's name, as a file manager orders names
};

struct QueueEntry {
    using Id = std::uint32_t;
    static constexpr int kTitleChars = 20;  // a module's title field

    QByteArray path;                 // absolute, in the file system's bytes
    Id nId = 0;                      // unique in its queue while the entry lives
    std::int32_t nDurationS = -1;    // one pass of the song in seconds; -1 while unknown
    char szTitle[kTitleChars] = {};  // the module's title; not terminated when 20 long
    QueueNote note = QueueNote::none;
    bool bInfoRead = false;          // title and duration have been looked for

    QByteArray Title() const;
};

class CPlayQueue : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1,  // QByteArray
        DurationRole,                 // int seconds, -1 unknown
        NoteRole,                     // int, a QueueNote
        CurrentRole,                  // bool: the current entry
    };
    static constexpr int kNone = -1;

    explicit CPlayQueue(QObject* parent = nullptr);

    // --- The list model
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the title (the file's name until the title is known, or when it has none), the
    // duration and the note; tool tip: the path.
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Reordering, as a list view's internal drag asks for it.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

    // --- Contents
    int Count() const { return static_cast<int>(m_entries.size()); }
    const QueueEntry& At(int row) const { return m_entries[static_cast<std::size_t>(row)]; }
    // Adds the paths at the end; returns the row of the first one (Count() before the call).
    int Append(const QByteArrayList& paths);
    void Clear();
    // Puts the entries in that order (entries that compare equal keep theirs); the current entry
    // stays the current one, wherever it goes.
    void Sort(QueueSortKey key);
    // The first row holding the path, or kNone.
    int Find(const QByteArray& path) const;
    // The row of the entry with this id; hint is where it is likely to be. kNone when it is gone.
    int RowOfId(QueueEntry::Id id, int hint = kNone) const;

    // What the background reader found. A module without a title keeps the file's name.
    void SetInfo(int row, const QByteArray& title, std::int32_t durationS);
    void SetNote(int row, QueueNote note);

    // --- The current entry
    int Current() const { return m_bCurrentGone ? kNone : m_nCurrent; }
    void SetCurrent(int row);
    // Where Next and Previous go from the current place: kNone at either end of the queue.
    int NextRow() const;
    int PreviousRow() const;

Q_SIGNALS:
    // The current entry, or the number of entries, changed: the window's title follows.
    void currentChanged();

private:
    void EmitRowChanged(int row);

    std::vector<QueueEntry> m_entries;
    QueueEntry::Id m_nNextId = 1;
    // The current entry's row. When that entry has been removed, the row of the one that followed
    // it (possibly Count()), with m_bCurrentGone set.
    int m_nCurrent = kNone;
    bool m_bCurrentGone = false;
};

// The queue's entry as one line of the list: what data()'s display role gives.
QString QueueEntryText(const QueueEntry& entry);

// Why a file that did not play was passed over, as its place in the file system tells.
QueueNote NoteForUnplayableFile(const QByteArray& path);
