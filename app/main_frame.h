// The main window: menu bar, dockable toolbar and the view. It holds the user's audio settings
// for the running program, reads them with the window's placement when it is created and writes
// them back when it is asked to close.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QTimer>

#include "audio_settings.h"
#include "sound_settings.h"
#include "window_placement.h"

class CHeardStatus;
class CModuleDoc;
class CPatternDock;
class CModApp;
class CModView;
class CNoticeBar;
class CQueueDock;
class CProfile;
class CRecentFileList;
class CVolumeControl;
class QAction;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public IAudioSettings {
    Q_OBJECT
public:
    static constexpr int kDefaultQuality = 4;  // 22050 Hz, 8 bit, mono: a settings file without the key
    // A new install, with no settings file yet, plays in CD quality, 44100 Hz, 16 bit, stereo:
    // our choice, as the default above suited the machines of its time.
    static constexpr int kNewInstallQuality = 11;
    static constexpr int kMaxPathChars = 259;
    static constexpr int kDefaultWidth = 640;  // pixels
    static constexpr int kDefaultHeight = 480;

    explicit CMainFrame(CModApp& app);

    // Builds the view, menu, accelerators and toolbar, then reads the settings and places the
    // window (it is not shown yet). False when the toolbar cannot be built.
    bool OnCreate(CProfile& profile);

    void OnAudioSetup();
    // Enables the commands by the document's state and checks View > Toolbar; run whenever the
    // event loop is about to wait, as often as it likes.
    void OnUpdateCmdUI();
    // Tells the user what went wrong, in the status bar and in the notice above the view, which
    // stays until dismissed (its button or Escape).
    void ReportProblem(const QString& text);
    CNoticeBar* Notice() const { return m_pNotice; }
    // Playback started or stopped: what follows the heard song runs only while it plays.
    void OnPlayingChanged(bool playing);
    // The sound device went away while playing: said once, as other problems are.
    void OnDeviceLost(const QString& why);
    // Brings what follows the song heard up to date (the status bar's fields, the pattern view);
    // while playing, 30 times a second with the pattern view shown, 20 without.
    void OnFollowHeard();
    // A song was opened (or none is left): what shows it starts again from it.
    void OnSongChanged(const CModuleDoc& doc);
    // Keys 1 to 9 and 0: channel 1 to 10 muted or heard again.
    void OnToggleChannel(int channel);
    // Title "<document> - ZORBU".
    void OnUpdateFrameTitle(const QString& documentTitle);
    // The entries between File > Open and File > Exit.
    void UpdateRecentFileMenu(const CRecentFileList& list);

    CModView* GetActiveView() const { return m_pView; }
    QAction* Action(int commandId) const { return m_actions.value(commandId); }
    QList<QAction*> RecentFileActions() const { return m_recentActions; }
    QMenu* FileMenu() const { return m_pFileMenu; }
    CQueueDock* QueueDock() const { return m_pQueueDock; }

    // IAudioSettings, read by the document at each open.
    int Quality() const override { return m_nQuality; }
    bool Loop() const override { return m_bLoop != 0; }
    // The sound options with the song's end as Setup chose it.
    PlaybackOptions Playback() const override;

    QToolBar* m_wndToolBar = nullptr;
    CHeardStatus* m_pHeardStatus = nullptr;  // the status bar's fields for the song heard
    CPatternDock* m_pPatternDock = nullptr;  // the pattern view, in a panel of its own
    CVolumeControl* m_pVolume = nullptr;     // the listener's volume, at the toolbar's end
    int m_nQuality = kDefaultQuality;
    int m_bLoop = 0;
    PlaybackOptions m_Playback;  // the sound options of the settings file
    // How a song ends, beside m_bLoop (which wins where the two disagree: see SongEndSetting).
    SongEndSetting m_End;
    QString m_szAudioPath;
    // The player is to be the desktop's default for module files (when the user has no other):
    // by default from a build tree, as it always was, and never from an install without the
    // user's choice.
    bool m_bDefaultPlayer = false;

protected:
    void closeEvent(QCloseEvent* event) override;  // OnClose
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;  // OnDropFiles

private:
    QAction* AddCommand(int commandId, const QString& text);
    void CreateMenus();
    void CreateAccelerators();
    bool CreateToolBar();
    void ReadSettings(CProfile& profile);
    void ApplyPlacement(const WindowRect& rect);
    void StartPlacementCheck();
    void CheckPlacement();
    void WriteSettings(CProfile& profile) const;
    void OnViewToolBar();
    void CreateQueueDock();
    void OnViewQueue();
    void OnViewPattern();
    void CreatePatternView();
    // How often what follows the song looks again while it plays.
    int FollowInterval() const;
    CModuleDoc* Document() const;

    CModApp& m_app;
    CProfile* m_pProfile = nullptr;
    CModView* m_pView = nullptr;
    CNoticeBar* m_pNotice = nullptr;
    CQueueDock* m_pQueueDock = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    QAction* m_pRecentEnd = nullptr;  // the separator before Exit
    QList<QAction*> m_recentActions;
    QMap<int, QAction*> m_actions;
    // The placement read at start-up, made good once the window system has framed the window.
    std::optional<WindowRect> m_placement;
    QTimer m_placementCheck;
    QTimer m_followHeard;
    int m_nPlacementChecks = 0;
    int m_nPlacementMoves = 0;
};
