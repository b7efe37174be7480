// Module > Setup: the output quality, the folder File > Open starts in, and looping.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CAudioSetupDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 101 };
    static constexpr int kMaxPathChars = 259;  // longer text typed into the field is cut here

    CAudioSetupDlg(const QString& audioPath, int quality, int loop, QWidget* parent, int templateId = IDD);

    // Runs the dialog; QDialog::Accepted after OK, when the members hold the user's choice.
    int DoModal();

    QString m_szAudioPath;
    int m_nQuality;
    int m_bLoop;

    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QComboBox* QualityBox() const { return m_pQuality; }
    QLineEdit* PathEdit() const { return m_pPath; }
    QCheckBox* LoopBox() const { return m_pLoop; }

    void OnInitDialog();
    void OnOK();

private:
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    QComboBox* m_pQuality;
    QLineEdit* m_pPath;
    QCheckBox* m_pLoop;
};
