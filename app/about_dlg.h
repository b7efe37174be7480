// Help > About: the icon, the program's name and version, and the credits.
#pragma once

#include <QDialog>

class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 100 };

    explicit CAboutDlg(QWidget* owner = nullptr);

    int DoModal() { return exec(); }

    QPushButton* OkButton() const { return m_pOk; }

private:
    QPushButton* m_pOk;
};

// The credit text: three lines, the middle one empty.
extern const char* const kAboutCredits;
