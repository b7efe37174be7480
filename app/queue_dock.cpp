#include "queue_dock.h"

#include <QAction>
#include <QListView>
#include <QStyledItemDelegate>

#include <algorithm>

#include "play_queue.h"

namespace {

// Shows the current entry in bold.
class CurrentEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(CPlayQueue::CurrentRole).toBool())
            option->font.setBold(true);
    }
};

}  // namespace

CQueueDock::CQueueDock(CPlayQueue& queue, QWidget* parent)
    : QDockWidget(tr("Queue"), parent), m_queue(queue), m_wndList(new QListView(this))
{
    setObjectName(QStringLiteral("QueueDock"));
    m_wndList->setObjectName(QStringLiteral("QueueList"));
    m_wndList->setModel(&m_queue);
    m_wndList->setItemDelegate(new CurrentEntryDelegate(m_wndList));
    // Every line is as high as the next: the list lays out thousands of entries at once.
    m_wndList->setUniformItemSizes(true);
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndList->setDragDropMode(QAbstractItemView::InternalMove);
    m_wndList->setDefaultDropAction(Qt::MoveAction);
    m_wndList->setDropIndicatorShown(true);
    m_wndList->setDragDropOverwriteMode(false);
    m_wndList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_wndList->setTextElideMode(Qt::ElideMiddle);
    setWidget(m_wndList);

    connect(m_wndList, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT entryActivated(index.row());
    });
    auto* remove = new QAction(tr("Remove from Queue"), m_wndList);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &CQueueDock::RemoveSelected);
    m_wndList->addAction(remove);
    m_wndList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The entry playing stays in sight as the queue moves on.
    connect(&m_queue, &CPlayQueue::currentChanged, this, &CQueueDock::ShowCurrent);
}

void CQueueDock::ShowCurrent()
{
    const int current = m_queue.Current();
    if (current != CPlayQueue::kNone)
        m_wndList->scrollTo(m_queue.index(current), QAbstractItemView::EnsureVisible);
}

void CQueueDock::RemoveSelected()
{
    QList<int> rows;
    for (const QModelIndex& index : m_wndList->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // From the last, each run of neighbours in one go.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] - 1)
            ++j;
        m_queue.removeRows(rows[j - 1], static_cast<int>(j - i));
        i = j;
    }
}
