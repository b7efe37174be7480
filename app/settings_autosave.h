// The settings and the queue saved a moment after they change, not only when the window closes:
// a window that is killed, runs out of memory or goes down with the desktop comes back with the
// queue it had a few seconds before. The save runs on the window's thread from a timer, between
// events; the audio is fed from buffers queued well ahead of it and is not held up.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class CSettingsAutosave : public QObject {
    Q_OBJECT
public:
    // Long enough that a burst of changes (a folder's files coming in) is saved once, short
    // enough that little is lost.
    static constexpr int kDelayMs = 2000;

    explicit CSettingsAutosave(std::function<void()> save, QObject* parent = nullptr);

    // A save kDelayMs after the first change since the last save, however many follow: a
    // stream of changes is still saved every kDelayMs.
    void Schedule();
    // No save is due any more (the window's own save at close has done it).
    void Cancel();
    bool IsDue() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_save;
};
