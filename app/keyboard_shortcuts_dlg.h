// Help > Keyboard Shortcuts (F1): every key the window answers to, with what it does, in a list
// the user can read without leaving the song.
#pragma once

#include <QDialog>

class QTableWidget;

class CKeyboardShortcutsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CKeyboardShortcutsDlg(QWidget* parent = nullptr);

    // Two columns: the keys, and what they do.
    QTableWidget* Table() const { return m_pTable; }

private:
    QTableWidget* m_pTable;
};
