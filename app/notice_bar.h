// A notice across the top of the window that says what went wrong (a file that did not open, a
// sound device that refused), in words, until the user dismisses it. It never takes the keyboard
// away from what the user was doing, unlike a message box.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;

class CNoticeBar : public QFrame {
    Q_OBJECT
public:
    // Several problems at once (files dropped together) show together, the newest last; beyond
    // this many the oldest goes.
    static constexpr int kMaxLines = 4;

    explicit CNoticeBar(QWidget* parent = nullptr);

    // Shows the line, below the lines already shown.
    void Add(const QString& line);
    // Hides the notice and forgets its lines.
    void Dismiss();

    QStringList Lines() const { return m_lines; }
    QLabel* Text() const { return m_pText; }
    QToolButton* CloseButton() const { return m_pClose; }

Q_SIGNALS:
    // The user dismissed the notice: what else said the same goes too.
    void dismissed();

private:
    QStringList m_lines;
    QLabel* m_pText;
    QToolButton* m_pClose;
};
