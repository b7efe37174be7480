#include "play_queue.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "natural_order.h"

namespace {

QString NoteText(QueueNote note)
{
    switch (note) {
    case QueueNote::none: break;
    case QueueNote::missing: return QCoreApplication::translate("CPlayQueue", "missing, skipped");
    case QueueNote::unreadable: return QCoreApplication::translate("CPlayQueue", "cannot be read, skipped");
    case QueueNote::notModule: return QCoreApplication::translate("CPlayQueue", "not a module, skipped");
    }
    return {};
}

QString ClockText(std::int32_t seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString FileName(const QByteArray& path)
{
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

}  // namespace

QByteArray QueueEntry::Title() const
{
    return QByteArray(szTitle, static_cast<qsizetype>(strnlen(szTitle, sizeof szTitle)));
}

QString QueueEntryText(const QueueEntry& entry)
{
    const QByteArray title = entry.Title();
    // Module titles are 8-bit text from the Amiga; Latin-1 shows them as they were typed.
    QString text = title.isEmpty() ? FileName(entry.path) : QString::fromLatin1(title);
    if (entry.nDurationS >= 0)
        text += QStringLiteral(" (") + ClockText(entry.nDurationS) + QLatin1Char(')');
    if (entry.note != QueueNote::none)
        text += QStringLiteral(" \u2014 ") + NoteText(entry.note);
    return text;
}

QueueNote NoteForUnplayableFile(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QueueNote::missing : QueueNote::unreadable;
    if (!S_ISREG(st.st_mode))
        return QueueNote::notModule;
    return ::access(path.constData(), R_OK) == 0 ? QueueNote::notModule : QueueNote::unreadable;
}

CPlayQueue::CPlayQueue(QObject* parent) : QAbstractListModel(parent) {}

int CPlayQueue::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant CPlayQueue::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= Count())
        return {};
    const QueueEntry& entry = At(index.row());
    switch (role) {
    case Qt::DisplayRole: return QueueEntryText(entry);
    case Qt::ToolTipRole: return QFile::decodeName(entry.path);
    case PathRole: return entry.path;
    case DurationRole: return entry.nDurationS;
    case NoteRole: return static_cast<int>(entry.note);
    case CurrentRole: return index.row() == Current();
    default: return {};
    }
}

Qt::ItemFlags CPlayQueue::flags(const QModelIndex& index) const
{
    // Entries are dragged to a new place; drops land between them, never on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

Qt::DropActions CPlayQueue::supportedDropActions() const
{
    return Qt::MoveAction;
}

int CPlayQueue::Append(const QByteArrayList& paths)
{
    const int first = Count();
    if (paths.isEmpty())
        return first;
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(paths.size()) - 1);
    m_entries.reserve(m_entries.size() + static_cast<std::size_t>(paths.size()));
    for (const QByteArray& path : paths) {
        QueueEntry entry;
        entry.path = path;
        entry.nId = m_nNextId++;
        m_entries.push_back(std::move(entry));
    }
    endInsertRows();
    Q_EMIT currentChanged();
    return first;
}

void CPlayQueue::Clear()
{
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_nCurrent = kNone;
    m_bCurrentGone = false;
    endResetModel();
    Q_EMIT currentChanged();
}

bool CPlayQueue::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > Count())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + count);
    if (m_nCurrent >= row + count) {
        m_nCurrent -= count;
    } else if (m_nCurrent >= row) {
        // The current entry went: its place is now the entry that followed the removed ones.
        m_nCurrent = row;
        m_bCurrentGone = true;
    }
    endRemoveRows();
    Q_EMIT currentChanged();
    return true;
}

bool CPlayQueue::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                          const QModelIndex& destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > Count() || destinationChild < 0 || destinationChild > Count())
        return false;
    // A move onto itself is no move; the model would refuse it.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild))
        return false;
    const auto first = m_entries.begin() + sourceRow;
    const auto last = first + count;
    // The current entry moves with its entry; the one between keeps it as a place.
    const int current = m_nCurrent;
    if (destinationChild < sourceRow) {
        std::rotate(m_entries.begin() + destinationChild, first, last);
        if (current >= sourceRow && current < sourceRow + count && !m_bCurrentGone)
            m_nCurrent = destinationChild + (current - sourceRow);
        else if (current >= destinationChild && current < sourceRow)
            m_nCurrent = current + count;
    } else {
        std::rotate(first, last, m_entries.begin() + destinationChild);
        if (current >= sourceRow && current < sourceRow + count && !m_bCurrentGone)
            m_nCurrent = destinationChild - count + (current - sourceRow);
        else if (current >= sourceRow + count && current < destinationChild)
            m_nCurrent = current - count;
    }
    endMoveRows();
    Q_EMIT currentChanged();
    return true;
}

int CPlayQueue::Find(const QByteArray& path) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const QueueEntry& e) { return e.path == path; });
    return it == m_entries.end() ? kNone : static_cast<int>(it - m_entries.begin());
}

int CPlayQueue::RowOfId(QueueEntry::Id id, int hint) const
{
    if (hint >= 0 && hint < Count() && At(hint).nId == id)
        return hint;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const QueueEntry& e) { return e.nId == id; });
    return it == m_entries.end() ? kNone : static_cast<int>(it - m_entries.begin());
}

void CPlayQueue::SetInfo(int row, const QByteArray& title, std::int32_t durationS)
{
    if (row < 0 || row >= Count())
        return;
    QueueEntry& entry = m_entries[static_cast<std::size_t>(row)];
    std::memset(entry.szTitle, 0, sizeof entry.szTitle);
    std::memcpy(entry.szTitle, title.constData(), std::min<std::size_t>(sizeof entry.szTitle, title.size()));
    entry.nDurationS = durationS;
    entry.bInfoRead = true;
    EmitRowChanged(row);
}

void CPlayQueue::SetNote(int row, QueueNote note)
{
    if (row < 0 || row >= Count())
        return;
    QueueEntry& entry = m_entries[static_cast<std::size_t>(row)];
    if (entry.note == note)
        return;
    entry.note = note;
    EmitRowChanged(row);
}

void CPlayQueue::Sort(QueueSortKey key)
{
    if (m_entries.size() < 2)
        return;
    const QueueEntry::Id current = m_nCurrent != kNone && !m_bCurrentGone ? m_entries[std::size_t(m_nCurrent)].nId : 0;
    // File names take the order a folder's files are queued in: each name's rank among them.
    QHash<QByteArray, int> rank;
    if (key == QueueSortKey::file) {
        QByteArrayList names;
        for (const QueueEntry& e : m_entries)
            names.append(e.path.mid(e.path.lastIndexOf('/') + 1));
        SortNaturally(names);
        for (int i = static_cast<int>(names.size()); i-- > 0;)
            rank.insert(names[i], i);
    }
    const auto title = [](const QueueEntry& e) {
        const QByteArray t = e.Title();
        return t.isEmpty() ? FileName(e.path) : QString::fromLatin1(t);
    };
    const auto before = [&](const QueueEntry& a, const QueueEntry& b) {
        switch (key) {
        case QueueSortKey::title:
            return title(a).compare(title(b), Qt::CaseInsensitive) < 0;
        case QueueSortKey::duration:
            // Unknown (-1) after every known one.
            return (a.nDurationS < 0 ? INT32_MAX : a.nDurationS) < (b.nDurationS < 0 ? INT32_MAX : b.nDurationS);
        case QueueSortKey::file:
            return rank.value(a.path.mid(a.path.lastIndexOf('/') + 1)) < rank.value(b.path.mid(b.path.lastIndexOf('/') + 1));
        }
        return false;
    };
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    std::vector<QueueEntry::Id> ids;
    for (const QModelIndex& i : persistent)
        ids.push_back(m_entries[std::size_t(i.row())].nId);
    std::stable_sort(m_entries.begin(), m_entries.end(), before);
    QModelIndexList moved;
    for (const QueueEntry::Id id : ids)
        moved.append(index(RowOfId(id)));
    changePersistentIndexList(persistent, moved);
    if (current != 0)
        m_nCurrent = RowOfId(current);
    Q_EMIT layoutChanged();
    Q_EMIT currentChanged();
}

void CPlayQueue::SetCurrent(int row)
{
    if (row < kNone || row >= Count())
        return;
    const int old = Current();
    m_nCurrent = row;
    m_bCurrentGone = false;
    if (old != kNone)
        EmitRowChanged(old);
    if (row != kNone)
        EmitRowChanged(row);
    Q_EMIT currentChanged();
}

int CPlayQueue::NextRow() const
{
    if (m_nCurrent == kNone)
        return Count() > 0 ? 0 : kNone;
    const int next = m_bCurrentGone ? m_nCurrent : m_nCurrent + 1;
    return next < Count() ? next : kNone;
}

int CPlayQueue::PreviousRow() const
{
    if (m_nCurrent == kNone)
        return kNone;
    const int previous = m_nCurrent - 1;
    return previous >= 0 && previous < Count() ? previous : kNone;
}

void CPlayQueue::EmitRowChanged(int row)
{
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i);
}
