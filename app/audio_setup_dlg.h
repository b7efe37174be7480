// Module > Setup: the output quality, the folder File > Open starts in, how a song ends (once,
// looped, or a number of times then faded out), the rules the
// song plays by (the classic player's or ProTracker's), and how it sounds (stereo separation,
// interpolation, the Amiga's output), and whether the player is the desktop's default for module
// files.
//
// To add a setting: a member for its value, its control made in the constructor with
// AddSetting (which places it below the others, in keyboard order), the member shown in
// OnInitDialog and read back in OnOK. A setting that changes the sound reaches the document
// through IAudioSettings (a field of PlaybackOptions, say): once OK has changed it, the loaded
// song is loaded again in it (CModuleDoc::SettingsChanged, ApplySettings).
#pragma once

#include <QDialog>
#include <QString>

#include "playback_options.h"
#include "sound_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class CAudioSetupDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 101 };
    static constexpr int kMaxPathChars = 259;  // longer text typed into the field is cut here

    CAudioSetupDlg(const QString& audioPath, int quality, int loop, QWidget* parent, int templateId = IDD,
                   const PlaybackOptions& playback = {}, const SongEndSetting& end = {}, bool defaultPlayer = false);

    // Runs the dialog; QDialog::Accepted after OK, when the members hold the user's choice.
    int DoModal();

    QString m_szAudioPath;  // "~" expanded once OK has been pressed
    int m_nQuality;
    int m_bLoop;
    PlaybackOptions m_Playback;  // the sound options; the others pass through unchanged
    // How the song ends; its policy agrees with m_bLoop once OK has been pressed.
    SongEndSetting m_End;
    // The player becomes the default application of module files when the user has none.
    bool m_bDefaultPlayer;

    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QComboBox* QualityBox() const { return m_pQuality; }
    QLineEdit* PathEdit() const { return m_pPath; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    // Says when the Audio Path names no folder; hidden otherwise.
    QLabel* PathNote() const { return m_pPathNote; }
    QCheckBox* LoopBox() const { return m_pLoop; }
    // Play a number of times then fade out: set, it clears Loop Module, and the other way round;
    // neither set plays the song once.
    QCheckBox* TimesBox() const { return m_pTimes; }
    QSpinBox* LoopsBox() const { return m_pLoops; }
    QSpinBox* FadeBox() const { return m_pFade; }
    // Its lowest value, shown as the classic cross-mix, stands for no separation of ours.
    QSpinBox* SeparationBox() const { return m_pSeparation; }
    QComboBox* InterpolationBox() const { return m_pInterpolation; }
    QComboBox* AmigaBox() const { return m_pAmiga; }
    QComboBox* PlaybackBox() const { return m_pPlayback; }
    QCheckBox* DefaultPlayerBox() const { return m_pDefaultPlayer; }
    // Says what the Audio Path is for.
    QLabel* PathHelp() const { return m_pPathHelp; }

    void OnInitDialog();
    void OnOK();
    // The folder chooser behind Browse, starting in the Audio Path (or the nearest folder above
    // it that exists); the chosen folder goes into the field.
    void OnBrowse();

protected:
    // A control below the others, with its label above it when there is one; returns the control.
    template <typename Control>
    Control* AddSetting(const QString& label, Control* control)
    {
        AddSettingWidget(label, control);
        return control;
    }

private:
    void AddSettingWidget(const QString& label, QWidget* control);
    void OnPathEdited();

    QVBoxLayout* m_pSettings;  // the controls inside the frame, top to bottom
    QWidget* m_pLastInTabOrder = nullptr;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    QComboBox* m_pQuality;
    QLineEdit* m_pPath;
    QPushButton* m_pBrowse;
    QLabel* m_pPathNote;
    QLabel* m_pPathHelp;
    QCheckBox* m_pLoop;
    QCheckBox* m_pTimes;
    QSpinBox* m_pLoops;
    QSpinBox* m_pFade;
    QSpinBox* m_pSeparation;
    QComboBox* m_pInterpolation;
    QComboBox* m_pAmiga;
    QComboBox* m_pPlayback;
    QCheckBox* m_pDefaultPlayer;
};
