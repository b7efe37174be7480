#include "audio_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_units.h"
#include "quality.h"

namespace {

// In list order, so that an entry's row is its quality index.
constexpr const char* kQualityTexts[kQualityCount] = {
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "11025 Hz; 8 Bit; Mono"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "11025 Hz; 8 Bit; Stereo"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "11025 Hz; 16 Bit; Mono"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "11025 Hz; 16 Bit; Stereo"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "22050 Hz; 8 Bit; Mono"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "22050 Hz; 8 Bit; Stereo"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "22050 Hz; 16 Bit; Mono"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "22050 Hz; 16 Bit; Stereo"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "44100 Hz; 8 Bit; Mono"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "44100 Hz; 8 Bit; Stereo"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "44100 Hz; 16 Bit; Mono"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "44100 Hz; 16 Bit; Stereo"),
};

}  // namespace

CAudioSetupDlg::CAudioSetupDlg(const QString& audioPath, int quality, int loop, QWidget* parent, int /*templateId*/)
    : QDialog(parent),
      m_szAudioPath(audioPath.left(kMaxPathChars)),
      m_nQuality(quality),
      m_bLoop(loop)
{
    setWindowTitle(tr("Audio Setup"));
    const DialogUnits du(*this);

    // The frame goes first so that it stays behind the controls it surrounds.
    auto* group = new QGroupBox(this);
    group->setGeometry(du.Rect(5, 2, 154, 88));

    // Created in keyboard order: OK, Cancel, the list, the path, the check box.
    m_pOk = new QPushButton(tr("OK"), this);
    m_pOk->setGeometry(du.Rect(165, 6, 47, 14));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setGeometry(du.Rect(165, 25, 47, 14));
    m_pQuality = new QComboBox(this);
    // The height given for the list includes its opened part; closed, it takes its natural height.
    m_pQuality->setGeometry(du.X(12), du.Y(20), du.X(137), m_pQuality->sizeHint().height());
    auto* qualityLabel = new QLabel(tr("Quality:"), this);
    qualityLabel->setGeometry(du.Rect(12, 10, 29, 8));
    auto* pathLabel = new QLabel(tr("Audio Path:"), this);
    pathLabel->setGeometry(du.Rect(12, 40, 46, 9));
    m_pPath = new QLineEdit(this);
    m_pPath->setGeometry(du.Rect(12, 50, 137, 12));
    m_pLoop = new QCheckBox(tr("Loop Module"), this);
    m_pLoop->setGeometry(du.Rect(12, 72, 137, 10));
    group->lower();

    setFixedSize(du.X(217), du.Y(95));
    connect(m_pOk, &QPushButton::clicked, this, &CAudioSetupDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    OnInitDialog();
    PlaceDialog(*this, parent ? parent->window() : nullptr);
}

int CAudioSetupDlg::DoModal()
{
    m_pOk->setFocus();
    return exec();
}

void CAudioSetupDlg::OnInitDialog()
{
    m_pPath->setText(m_szAudioPath);
    m_pLoop->setChecked(m_bLoop != 0);
    for (const char* text : kQualityTexts)
        m_pQuality->addItem(tr(text));
    // A setting outside the list selects nothing, and the box shows no entry.
    m_pQuality->setCurrentIndex(m_nQuality >= 0 && m_nQuality < kQualityCount ? m_nQuality : -1);
}

void CAudioSetupDlg::OnOK()
{
    m_szAudioPath = m_pPath->text().left(kMaxPathChars);
    const int selected = m_pQuality->currentIndex();
    if (selected >= 0 && selected < kQualityCount)
        m_nQuality = selected;
    m_bLoop = m_pLoop->isChecked() ? 1 : 0;
    accept();
}
