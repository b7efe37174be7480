// The play queue as a dockable list beside the view: a double-click (or Enter) plays an entry,
// Delete removes the selected ones, dragging moves them to another place. The current entry is
// shown in bold, and scrolled into sight whenever it changes.
#pragma once

#include <QDockWidget>

class CPlayQueue;
class QListView;

class CQueueDock : public QDockWidget {
    Q_OBJECT
public:
    CQueueDock(CPlayQueue& queue, QWidget* parent);

    QListView* List() const { return m_wndList; }
    // Removes the selected entries from the queue.
    void RemoveSelected();
    // Scrolls the list to the current entry.
    void ShowCurrent();

Q_SIGNALS:
    // The user chose the entry to play.
    void entryActivated(int row);

private:
    CPlayQueue& m_queue;
    QListView* m_wndList;
};
