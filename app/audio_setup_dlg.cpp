#include "audio_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "audio_path.h"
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

// The sound choices in list order, as the lists show them; their values are in the engine's
// tables, row for row.
constexpr const char* kInterpolationTexts[] = {
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "Linear (classic)"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "None (crisp)"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "Sinc (band-limited)"),
};
static_assert(std::size(kInterpolationTexts) == std::size(kInterpolations));
constexpr const char* kAmigaTexts[] = {
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "Off"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "Amiga 500"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "Amiga 1200"),
};
static_assert(std::size(kAmigaTexts) == std::size(kAmigaOutputs));
constexpr const char* kPlaybackTexts[] = {
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "Classic"),
    QT_TRANSLATE_NOOP("CAudioSetupDlg", "ProTracker 2.3"),
};
static_assert(std::size(kPlaybackTexts) == std::size(kPlaybackModes));
// The separation box's lowest value: the classic cross-mix, no separation of ours.
constexpr int kClassicSeparation = -1;

template <class T, std::size_t N>
int RowOf(const NamedChoice<T> (&table)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].value == value)
            return int(i);
    }
    return 0;
}

// The width of the controls inside the frame and of the buttons, in dialog units: the player's
// classic proportions, which the layout keeps as the least it gives them.
constexpr int kControlWidth = 137;
constexpr int kButtonWidth = 47;

}  // namespace

CAudioSetupDlg::CAudioSetupDlg(const QString& audioPath, int quality, int loop, QWidget* parent, int /*templateId*/,
                               const PlaybackOptions& playback, const SongEndSetting& end, bool defaultPlayer)
    : QDialog(parent),
      m_szAudioPath(audioPath.left(kMaxPathChars)),
      m_nQuality(quality),
      m_bLoop(loop),
      m_Playback(playback),
      m_End(end),
      m_bDefaultPlayer(defaultPlayer)
{
    setWindowTitle(tr("Audio Setup"));
    const DialogUnits du(*this);

    // The frame with the settings on the left, OK and Cancel on its right.
    auto* top = new QHBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* group = new QGroupBox(this);
    m_pSettings = new QVBoxLayout(group);
    auto* buttons = new QVBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(buttons);

    // Keyboard order: OK, Cancel, then the settings from top to bottom.
    m_pOk = new QPushButton(tr("OK"), this);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton* button : {m_pOk, m_pCancel}) {
        button->setMinimumWidth(du.X(kButtonWidth));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_pLastInTabOrder = m_pCancel;

    m_pQuality = AddSetting(tr("Quality:"), new QComboBox(this));
    m_pQuality->setMinimumWidth(du.X(kControlWidth));

    auto* pathRow = new QWidget(this);
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    m_pPath = new QLineEdit(pathRow);
    m_pBrowse = new QPushButton(tr("&Browse..."), pathRow);
    pathLayout->addWidget(m_pPath, 1);
    pathLayout->addWidget(m_pBrowse);
    AddSetting(tr("Audio Path:"), pathRow);
    m_pPathHelp = AddSetting(QString(), new QLabel(tr("The folder File > Open and Open Folder start in."), this));
    m_pPathHelp->setWordWrap(true);
    m_pPathNote = AddSetting(QString(), new QLabel(this));
    m_pPathNote->setWordWrap(true);
    m_pPathNote->hide();

    m_pLoop = AddSetting(QString(), new QCheckBox(tr("Loop Module"), this));
    // "Play [2 times], then fade out over [10 s]" on one line, read as a sentence.
    auto* timesRow = new QWidget(this);
    auto* timesLayout = new QHBoxLayout(timesRow);
    timesLayout->setContentsMargins(0, 0, 0, 0);
    m_pTimes = new QCheckBox(tr("Pla&y"), timesRow);
    m_pLoops = new QSpinBox(timesRow);
    m_pLoops->setRange(int(SongEndSetting::kMinLoops), int(SongEndSetting::kMaxLoops));
    m_pLoops->setSuffix(tr(" times"));
    m_pLoops->setAccessibleName(tr("Times played"));
    auto* fadeText = new QLabel(tr(", then &fade out over"), timesRow);
    m_pFade = new QSpinBox(timesRow);
    m_pFade->setRange(0, int(SongEndSetting::kMaxFadeSeconds));
    m_pFade->setSuffix(tr(" s"));
    m_pFade->setSpecialValueText(tr("no fade"));
    m_pFade->setAccessibleName(tr("Fade out seconds"));
    fadeText->setBuddy(m_pFade);
    for (QWidget* part : {static_cast<QWidget*>(m_pTimes), static_cast<QWidget*>(m_pLoops),
                          static_cast<QWidget*>(fadeText), static_cast<QWidget*>(m_pFade)})
        timesLayout->addWidget(part);
    timesLayout->addStretch();
    timesRow->setToolTip(tr("The song plays that many times, going on across its end as looping does, then "
                            "fades out; the next song in the queue follows."));
    AddSetting(QString(), timesRow);
    m_pPlayback = AddSetting(tr("&Playback:"), new QComboBox(this));
    m_pPlayback->setToolTip(tr("The classic player's own rules, or the effects as ProTracker 2.3 plays them on "
                               "an Amiga."));

    m_pSeparation = AddSetting(tr("Stereo &separation:"), new QSpinBox(this));
    m_pSeparation->setRange(kClassicSeparation, int(kMaxSeparation));
    m_pSeparation->setSuffix(tr(" %"));
    m_pSeparation->setSpecialValueText(tr("Classic cross-mix"));
    m_pSeparation->setToolTip(tr("0 % plays every channel in the middle; 100 % pans channels 1 and 4 left and 2 "
                                 "and 3 right, as the Amiga does."));
    m_pInterpolation = AddSetting(tr("&Interpolation:"), new QComboBox(this));
    m_pAmiga = AddSetting(tr("A&miga output:"), new QComboBox(this));
    m_pAmiga->setToolTip(tr("The Amiga's own sound: its sound chip's output and the machine's filters, "
                            "in place of the interpolation."));
    for (QWidget* box : {static_cast<QWidget*>(m_pPlayback), static_cast<QWidget*>(m_pSeparation),
                         static_cast<QWidget*>(m_pInterpolation), static_cast<QWidget*>(m_pAmiga)})
        box->setMinimumWidth(du.X(kControlWidth));
    m_pDefaultPlayer = AddSetting(QString(), new QCheckBox(tr("Play module files opened from the &desktop"), this));
    m_pDefaultPlayer->setToolTip(tr("Makes ZORBU the default application for module files, unless another one is "
                                    "chosen already."));
    m_pSettings->addStretch();

    connect(m_pOk, &QPushButton::clicked, this, &CAudioSetupDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, &CAudioSetupDlg::OnBrowse);
    connect(m_pPath, &QLineEdit::textChanged, this, &CAudioSetupDlg::OnPathEdited);
    // Looping for ever and a number of times exclude one another; neither is playing once.
    connect(m_pLoop, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_pTimes->setChecked(false);
    });
    connect(m_pTimes, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_pLoop->setChecked(false);
        m_pLoops->setEnabled(on);
        m_pFade->setEnabled(on);
    });
    // The Amiga's output holds each point: there is nothing to interpolate.
    connect(m_pAmiga, &QComboBox::currentIndexChanged, this,
            [this](int row) { m_pInterpolation->setEnabled(row <= 0); });

    OnInitDialog();
    PlaceDialog(*this, parent ? parent->window() : nullptr);
}

void CAudioSetupDlg::AddSettingWidget(const QString& label, QWidget* control)
{
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, this);
        text->setBuddy(control);
        m_pSettings->addWidget(text);
    }
    m_pSettings->addWidget(control);
    // A row of several controls (the path and its Browse button) is in the order they were made.
    QList<QWidget*> stops;
    if (control->focusPolicy() & Qt::TabFocus)
        stops.append(control);
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->focusPolicy() & Qt::TabFocus)
            stops.append(child);
    }
    for (QWidget* stop : stops) {
        setTabOrder(m_pLastInTabOrder, stop);
        m_pLastInTabOrder = stop;
    }
}

int CAudioSetupDlg::DoModal()
{
    m_pOk->setFocus();
    return exec();
}

void CAudioSetupDlg::OnInitDialog()
{
    m_pPath->setText(m_szAudioPath);
    OnPathEdited();
    m_pLoop->setChecked(m_bLoop != 0);
    m_pDefaultPlayer->setChecked(m_bDefaultPlayer);
    m_pLoops->setValue(int(m_End.loops));
    m_pFade->setValue(int(m_End.fadeSeconds));
    m_pTimes->setChecked(m_bLoop == 0 && m_End.policy == EndPolicy::kTimes);
    m_pLoops->setEnabled(m_pTimes->isChecked());
    m_pFade->setEnabled(m_pTimes->isChecked());
    for (const char* text : kQualityTexts)
        m_pQuality->addItem(tr(text));
    // A setting outside the list selects nothing, and the box shows no entry.
    m_pQuality->setCurrentIndex(m_nQuality >= 0 && m_nQuality < kQualityCount ? m_nQuality : -1);

    for (const char* text : kPlaybackTexts)
        m_pPlayback->addItem(tr(text));
    m_pPlayback->setCurrentIndex(RowOf(kPlaybackModes, m_Playback.mode));
    m_pSeparation->setValue(m_Playback.separation ? int(*m_Playback.separation) : kClassicSeparation);
    for (const char* text : kInterpolationTexts)
        m_pInterpolation->addItem(tr(text));
    m_pInterpolation->setCurrentIndex(RowOf(kInterpolations, m_Playback.interpolation));
    for (const char* text : kAmigaTexts)
        m_pAmiga->addItem(tr(text));
    m_pAmiga->setCurrentIndex(RowOf(kAmigaOutputs, m_Playback.amiga));
}

void CAudioSetupDlg::OnPathEdited()
{
    switch (GetAudioPathState(m_pPath->text())) {
    case AudioPathState::Empty:
    case AudioPathState::Folder:
        m_pPathNote->hide();
        return;
    case AudioPathState::Missing:
        m_pPathNote->setText(tr("This folder does not exist: File > Open will start in the nearest folder above it."));
        break;
    case AudioPathState::NotAFolder:
        m_pPathNote->setText(tr("This is a file, not a folder: File > Open will start in the folder that holds it."));
        break;
    }
    m_pPathNote->show();
}

void CAudioSetupDlg::OnBrowse()
{
    QFileDialog chooser(this, tr("Audio Path"));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    const QString start = NearestExistingFolder(m_pPath->text());
    if (!start.isEmpty())
        chooser.setDirectory(start);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    m_pPath->setText(chooser.selectedFiles().constFirst());
}

void CAudioSetupDlg::OnOK()
{
    m_szAudioPath = ExpandAudioPath(m_pPath->text()).left(kMaxPathChars);
    const int selected = m_pQuality->currentIndex();
    if (selected >= 0 && selected < kQualityCount)
        m_nQuality = selected;
    m_bLoop = m_pLoop->isChecked() ? 1 : 0;
    m_End.policy = m_bLoop ? EndPolicy::kLoop : m_pTimes->isChecked() ? EndPolicy::kTimes : EndPolicy::kOnce;
    m_End.loops = std::uint32_t(m_pLoops->value());
    m_End.fadeSeconds = std::uint32_t(m_pFade->value());
    const int separation = m_pSeparation->value();
    m_Playback.separation =
        separation == kClassicSeparation ? std::nullopt : std::optional<std::uint32_t>(std::uint32_t(separation));
    m_Playback.interpolation = kInterpolations[m_pInterpolation->currentIndex()].value;
    m_Playback.amiga = kAmigaOutputs[m_pAmiga->currentIndex()].value;
    m_Playback.mode = kPlaybackModes[m_pPlayback->currentIndex()].value;
    m_bDefaultPlayer = m_pDefaultPlayer->isChecked();
    accept();
}
