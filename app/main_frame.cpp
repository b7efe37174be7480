#include "main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>
#include <iterator>
#include <system_error>

#include "audio_setup_dlg.h"
#include "desktop_registration.h"
#include "keyboard_shortcuts_dlg.h"
#include "volume_control.h"
#include "channel_mask.h"
#include "command_ids.h"
#include "heard_status.h"
#include "mod_app.h"
#include "mod_view.h"
#include "notice_bar.h"
#include "pattern_dock.h"
#include "pattern_view.h"
#include "module_doc.h"
#include "play_queue.h"
#include "profile.h"
#include "queue_dock.h"
#include "recent_file_list.h"
#include "resources.h"
#include "sound_settings.h"
#include "string_table.h"
#include "uri_list.h"

namespace {

constexpr char kAudioSection[] = "Audio";
constexpr char kWindowSection[] = "Window";
constexpr char kDesktopSection[] = "Desktop";

struct Accelerator {
    QKeyCombination key;
    int command;
};

// The keys of the accelerator table. The edit and pane commands have no handler in this program:
// their keys are taken and do nothing.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    // Keys of ours beside the classic table. Space is Play and Stop alike: only one of the two is
    // enabled at a time, so it toggles.
    {QKeyCombination(Qt::Key_Space), ID_MODULE_PLAY},
    {QKeyCombination(Qt::Key_Space), ID_MODULE_STOP},
    {Qt::CTRL | Qt::Key_Left, ID_PATTERN_PREV},
    {Qt::CTRL | Qt::Key_Right, ID_PATTERN_NEXT},
};

// The view has no panes to switch between.
constexpr int kDisabledAcceleratorCommands[] = {ID_NEXT_PANE, ID_PREV_PANE};

// Keys that work wherever the focus is in the window: the queue's, Alt and an arrow as music
// players on this desktop have them, and the keyboard's media keys; the volume's, Ctrl and an
// arrow up or down.
const Accelerator kWindowKeys[] = {
    {Qt::CTRL | Qt::Key_Up, ID_VOLUME_UP},
    {Qt::CTRL | Qt::Key_Down, ID_VOLUME_DOWN},
    {QKeyCombination(Qt::Key_F1), ID_HELP_KEYS},
    {Qt::ALT | Qt::Key_Left, ID_TRACK_PREV},
    {QKeyCombination(Qt::Key_MediaPrevious), ID_TRACK_PREV},
    {Qt::ALT | Qt::Key_Right, ID_TRACK_NEXT},
    {QKeyCombination(Qt::Key_MediaNext), ID_TRACK_NEXT},
};

// Toolbar entries in order; 0 is a separator.
constexpr int kToolbarButtons[] = {
    ID_FILE_OPEN, 0, ID_MODULE_STOP, ID_MODULE_PLAY, ID_PATTERN_PREV, ID_PATTERN_NEXT, 0, ID_TRACK_PREV, ID_TRACK_NEXT,
    0, ID_APP_ABOUT,
};

// Where the queue's list docks unless the settings say otherwise.
constexpr Qt::DockWidgetArea kDefaultQueueArea = Qt::RightDockWidgetArea;

QByteArrayList LocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    return LocalFilesInUriList(data->data(QStringLiteral("text/uri-list")));
}

// Takes the key from a text box that would otherwise claim it for its own copy or undo, so that
// the window's accelerator gets it first, as with every key of the table.
class AcceleratorFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            for (const Accelerator& a : kAccelerators) {
                if (key->keyCombination() == a.key)
                    return true;  // left unaccepted: the shortcut goes ahead
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

CMainFrame::CMainFrame(CModApp& app) : m_app(app)
{
    setWindowIcon(resources::AppIcon());
    // The size of a new window when no stored placement applies; the window system places it.
    resize(kDefaultWidth, kDefaultHeight);
    // No menu of toolbars on a right click: View > Toolbar is the one switch.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_placementCheck.setInterval(50);
    connect(&m_placementCheck, &QTimer::timeout, this, &CMainFrame::CheckPlacement);
    connect(&m_followHeard, &QTimer::timeout, this, &CMainFrame::OnFollowHeard);
}

QAction* CMainFrame::AddCommand(int commandId, const QString& text)
{
    QAction*& action = m_actions[commandId];
    if (!action) {
        action = new QAction(text, this);
        action->setStatusTip(strings::CommandPrompt(commandId));
        const QString tip = strings::CommandToolTip(commandId);
        if (!tip.isEmpty())
            action->setToolTip(tip);
    }
    return action;
}

bool CMainFrame::OnCreate(CProfile& profile)
{
    m_pProfile = &profile;
    // The notice above the view, seen only while it has something to say.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pNotice = new CNoticeBar(central);
    m_pView = new CModView(central);
    column->addWidget(m_pNotice);
    column->addWidget(m_pView, 1);
    setCentralWidget(central);
    auto* dismiss = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(dismiss, &QShortcut::activated, m_pNotice, &CNoticeBar::Dismiss);
    // The status bar says the problem as long as the notice does, not through the songs after.
    connect(m_pNotice, &CNoticeBar::dismissed, statusBar(), &QStatusBar::clearMessage);
    m_pView->m_wndInfo->installEventFilter(new AcceleratorFirst(this));

    CreateQueueDock();
    CreateMenus();
    CreateAccelerators();
    if (!CreateToolBar())
        return false;
    // Where the commands' prompts and the window's messages show, and what is heard.
    m_pHeardStatus = new CHeardStatus(this);
    statusBar()->addPermanentWidget(m_pHeardStatus);
    CreatePatternView();
    m_pView->setFocus();
    ReadSettings(profile);
    OnUpdateCmdUI();
    return true;
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    m_pFileMenu = file;
    file->addAction(AddCommand(ID_FILE_OPEN, tr("&Open...\tCtrl+O")));
    file->addAction(AddCommand(ID_FILE_OPEN_FOLDER, tr("Open &Folder...")));
    file->addAction(AddCommand(ID_QUEUE_ADD_FILES, tr("&Add Files...")));
    file->addAction(AddCommand(ID_QUEUE_ADD_FOLDER, tr("A&dd Folder...")));
    file->addSeparator();
    m_pRecentPlaceholder = file->addAction(tr("Recent File"));
    m_pRecentPlaceholder->setEnabled(false);
    m_pRecentEnd = file->addSeparator();
    file->addAction(AddCommand(ID_APP_EXIT, tr("E&xit")));

    QMenu* module = menuBar()->addMenu(tr("&Module"));
    module->addAction(AddCommand(ID_MODULE_PLAY, tr("&Play")));
    module->addAction(AddCommand(ID_MODULE_STOP, tr("&Stop")));
    module->addSeparator();
    module->addAction(AddCommand(ID_PATTERN_PREV, tr("Pre&vious Pattern")));
    module->addAction(AddCommand(ID_PATTERN_NEXT, tr("&Next Pattern")));
    module->addSeparator();
    module->addAction(AddCommand(ID_TRACK_PREV, tr("P&revious Track")));
    module->addAction(AddCommand(ID_TRACK_NEXT, tr("N&ext Track")));
    module->addAction(AddCommand(ID_QUEUE_CLEAR, tr("&Clear Queue")));
    module->addSeparator();
    module->addAction(AddCommand(ID_VOLUME_UP, tr("Volume &Up")));
    module->addAction(AddCommand(ID_VOLUME_DOWN, tr("Volume &Down")));
    module->addSeparator();
    module->addAction(AddCommand(ID_MODULE_SETUP, tr("Se&tup")));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    QAction* toolbar = AddCommand(ID_VIEW_TOOLBAR, tr("&Toolbar"));
    toolbar->setCheckable(true);
    view->addAction(toolbar);
    QAction* queue = AddCommand(ID_VIEW_QUEUE, tr("&Queue"));
    queue->setCheckable(true);
    view->addAction(queue);
    QAction* pattern = AddCommand(ID_VIEW_PATTERN, tr("&Pattern View"));
    pattern->setCheckable(true);
    view->addAction(pattern);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(AddCommand(ID_HELP_KEYS, tr("&Keyboard Shortcuts")));
    help->addAction(AddCommand(ID_APP_ABOUT, tr("&About ZORBU...")));

    for (QMenu* menu : {file, module, view, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::OnUpdateCmdUI);

    connect(Action(ID_FILE_OPEN), &QAction::triggered, &m_app, &CModApp::OnFileOpen);
    connect(Action(ID_FILE_OPEN_FOLDER), &QAction::triggered, &m_app, &CModApp::OnFileOpenFolder);
    connect(Action(ID_QUEUE_ADD_FILES), &QAction::triggered, &m_app, &CModApp::OnAddFiles);
    connect(Action(ID_QUEUE_ADD_FOLDER), &QAction::triggered, &m_app, &CModApp::OnAddFolder);
    connect(Action(ID_QUEUE_CLEAR), &QAction::triggered, &m_app, &CModApp::OnClearQueue);
    connect(Action(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    connect(Action(ID_APP_ABOUT), &QAction::triggered, &m_app, &CModApp::OnAppAbout);
    connect(Action(ID_HELP_KEYS), &QAction::triggered, this, [this] { CKeyboardShortcutsDlg(this).exec(); });
    connect(Action(ID_MODULE_SETUP), &QAction::triggered, this, &CMainFrame::OnAudioSetup);
    connect(Action(ID_VIEW_TOOLBAR), &QAction::triggered, this, &CMainFrame::OnViewToolBar);
    connect(Action(ID_VIEW_QUEUE), &QAction::triggered, this, &CMainFrame::OnViewQueue);
    connect(Action(ID_TRACK_PREV), &QAction::triggered, &m_app, &CModApp::OnTrackPrev);
    connect(Action(ID_TRACK_NEXT), &QAction::triggered, &m_app, &CModApp::OnTrackNext);
    connect(Action(ID_VIEW_PATTERN), &QAction::triggered, this, &CMainFrame::OnViewPattern);
    connect(Action(ID_MODULE_PLAY), &QAction::triggered, m_pView, &CModView::OnModulePlay);
    // Commands go to the view's document, as the view would pass them on.
    const auto toDocument = [this](void (CModuleDoc::*handler)()) {
        return [this, handler] {
            if (CModuleDoc* doc = m_pView->GetDocument())
                (doc->*handler)();
        };
    };
    connect(Action(ID_MODULE_STOP), &QAction::triggered, this, toDocument(&CModuleDoc::OnModuleStop));
    connect(Action(ID_PATTERN_PREV), &QAction::triggered, this, toDocument(&CModuleDoc::OnPatternPrev));
    connect(Action(ID_PATTERN_NEXT), &QAction::triggered, this, toDocument(&CModuleDoc::OnPatternNext));
}

void CMainFrame::CreateAccelerators()
{
    QMap<int, QList<QKeySequence>> keys;
    for (const Accelerator& a : kAccelerators)
        keys[a.command].append(QKeySequence(a.key));
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const bool inMenu = m_actions.contains(it.key());
        QAction* action = AddCommand(it.key(), QString());
        action->setShortcuts(it.value());
        if (!inMenu)
            addAction(action);  // reachable by its keys alone
    }
    for (int command : kDisabledAcceleratorCommands)
        Action(command)->setEnabled(false);
    QMap<int, QList<QKeySequence>> queueKeys;
    for (const Accelerator& a : kWindowKeys)
        queueKeys[a.command].append(QKeySequence(a.key));
    for (auto it = queueKeys.cbegin(); it != queueKeys.cend(); ++it) {
        Action(it.key())->setShortcuts(it.value());
        // The keys work wherever the focus is in the window, also with the menu bar hidden.
        Action(it.key())->setShortcutContext(Qt::WindowShortcut);
        addAction(Action(it.key()));
    }
    connect(Action(ID_FILE_NEW), &QAction::triggered, &m_app, &CModApp::OnFileNew);
    connect(Action(ID_EDIT_COPY), &QAction::triggered, m_pView, &CModView::OnEditCopy);
}

bool CMainFrame::CreateToolBar()
{
    const QList<QPixmap> images = resources::ToolbarImages();
    if (images.size() != resources::kToolbarImageCount)
        return false;
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("AFX_IDW_TOOLBAR"));
    m_wndToolBar->setIconSize(QSize(resources::kToolbarImageWidth, resources::kToolbarImageHeight));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    int image = 0;
    for (int command : kToolbarButtons) {
        if (command == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = Action(command);
        action->setIcon(QIcon(images[image++]));
        action->setIconVisibleInMenu(false);  // the pictures belong to the toolbar
        m_wndToolBar->addAction(action);
    }
    m_wndToolBar->addSeparator();
    m_pVolume = new CVolumeControl(m_wndToolBar);
    m_wndToolBar->addWidget(m_pVolume->Slider());
    connect(m_pVolume, &CVolumeControl::changed, this, [this](int percent) {
        if (CModuleDoc* doc = Document())
            doc->SetVolume(percent);
    });
    connect(Action(ID_VOLUME_UP), &QAction::triggered, m_pVolume, &CVolumeControl::Up);
    connect(Action(ID_VOLUME_DOWN), &QAction::triggered, m_pVolume, &CVolumeControl::Down);
    // Every start docks it at the top; where the user drags it is not kept.
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    return true;
}

void CMainFrame::CreateQueueDock()
{
    m_pQueueDock = new CQueueDock(m_app.Queue(), this);
    m_pQueueDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(kDefaultQueueArea, m_pQueueDock);
    // A new install shows the window as it has always looked; View > Queue brings the list.
    m_pQueueDock->hide();
    connect(m_pQueueDock, &CQueueDock::entryActivated, &m_app, &CModApp::PlayEntry);
    connect(m_pQueueDock, &QDockWidget::visibilityChanged, this, &CMainFrame::OnUpdateCmdUI);
}

void CMainFrame::OnViewQueue()
{
    m_pQueueDock->setVisible(m_pQueueDock->isHidden());
    if (m_pQueueDock->isVisible())
        m_pQueueDock->raise();
    OnUpdateCmdUI();
}

void CMainFrame::ReadSettings(CProfile& profile)
{
    std::error_code error;
    if (!std::filesystem::exists(profile.GetPath(), error) && !error)
        m_nQuality = kNewInstallQuality;
    m_nQuality = profile.GetInt(kAudioSection, "Quality", m_nQuality);
    m_bLoop = profile.GetInt(kAudioSection, "Loop", m_bLoop);
    m_szAudioPath = QString::fromStdString(profile.GetString(kAudioSection, "Path", "")).left(kMaxPathChars);
    m_bDefaultPlayer = profile.GetInt(kDesktopSection, "DefaultPlayer", RunsFromInstall(m_app.ExePath()) ? 0 : 1) != 0;
    ReadSoundSettings(profile, m_Playback);
    m_End = ReadSongEndSetting(profile, m_bLoop != 0);
    m_pVolume->Read(profile);
    if (profile.GetInt(kWindowSection, "RunMaximized", 0) != 0)
        m_app.m_nCmdShow = CModApp::SW_SHOWMAXIMIZED;

    const std::optional<WindowRect> stored = ParseWindowRect(profile.GetString(kWindowSection, "Position", "0 0 0 0"));
    std::vector<WindowRect> screens, workAreas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        for (auto [list, area] : {std::pair{&screens, screen->geometry()}, std::pair{&workAreas, screen->availableGeometry()}})
            list->push_back({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    }
    if (stored && IsPlacementUsable(*stored, screens)) {
        // A window saved on a screen that has since gone, or partly off one, comes back where
        // its title bar can be grabbed.
        const WindowRect placed = KeepTitleBarReachable(*stored, workAreas);
        // The window system's frame is part of the stored rectangle; where it is known only once
        // the window shows, showEvent makes up for it then.
        winId();
        ApplyPlacement(placed);
        m_placement = placed;
    }

    if (profile.GetInt(kWindowSection, "ToolBar", 1) == 0)
        m_wndToolBar->hide();

    const int area = profile.GetInt(kWindowSection, "QueueArea", kDefaultQueueArea);
    for (Qt::DockWidgetArea known : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                     Qt::BottomDockWidgetArea}) {
        if (area == known)
            addDockWidget(known, m_pQueueDock);
    }
    m_pQueueDock->setVisible(profile.GetInt(kWindowSection, "Queue", 0) != 0);
    m_pPatternDock->ReadSettings(profile);
}

void CMainFrame::WriteSettings(CProfile& profile) const
{
    const bool minimized = isMinimized();
    const bool maximized = isMaximized() && !minimized;
    if (!maximized && !minimized) {
        const QRect frame = frameGeometry();
        profile.WriteString(kWindowSection, "Position",
                            FormatWindowRect({frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()}));
    }
    profile.WriteInt(kWindowSection, "RunMaximized", maximized ? 1 : 0);
    profile.WriteInt(kWindowSection, "ToolBar", m_wndToolBar->isHidden() ? 0 : 1);
    profile.WriteInt(kWindowSection, "Queue", m_pQueueDock->isHidden() ? 0 : 1);
    if (dockWidgetArea(m_pQueueDock) != Qt::NoDockWidgetArea)
        profile.WriteInt(kWindowSection, "QueueArea", dockWidgetArea(m_pQueueDock));
    m_pPatternDock->WriteSettings(profile);
    profile.WriteInt(kAudioSection, "Quality", m_nQuality);
    profile.WriteInt(kAudioSection, "Loop", m_bLoop);
    profile.WriteString(kAudioSection, "Path", m_szAudioPath.toStdString());
    profile.WriteInt(kDesktopSection, "DefaultPlayer", m_bDefaultPlayer ? 1 : 0);
    m_pVolume->Write(profile);
    WriteSoundSettings(profile, m_Playback);
    WriteSongEndSetting(profile, m_End.WithLoop(m_bLoop != 0));
}

PlaybackOptions CMainFrame::Playback() const
{
    PlaybackOptions options = m_Playback;
    options.end = m_End.WithLoop(m_bLoop != 0).ToSongEnd();
    return options;
}

void CMainFrame::ApplyPlacement(const WindowRect& rect)
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(rect.right - rect.left - frame.left() - frame.right(), rect.bottom - rect.top - frame.top() - frame.bottom());
    move(rect.left, rect.top);  // the position of the frame's corner
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    StartPlacementCheck();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window first shown maximized gets its stored rectangle, frame included, once restored.
    if (event->type() == QEvent::WindowStateChange && !isMaximized() && !isMinimized())
        StartPlacementCheck();
}

void CMainFrame::StartPlacementCheck()
{
    if (!m_placement || m_placementCheck.isActive() || !isVisible())
        return;
    // A window manager adds its frame some moment after the window shows; until then the frame's
    // size is unknown. Look for it a little while, then leave the window to the user.
    m_nPlacementChecks = 0;
    m_nPlacementMoves = 0;
    m_placementCheck.start();
    CheckPlacement();
}

void CMainFrame::CheckPlacement()
{
    constexpr int kMaxChecks = 40;  // of 50 ms each
    constexpr int kMaxMoves = 2;    // a window manager that places the window itself wins
    if (isMaximized() || isMinimized()) {
        // The stored rectangle is where the window goes when it is restored (see changeEvent).
        m_placementCheck.stop();
        return;
    }
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const bool waiting = frame.isNull() && ++m_nPlacementChecks < kMaxChecks;
    if (m_placement && waiting)
        return;
    if (m_placement && !frame.isNull() && m_nPlacementMoves < kMaxMoves) {
        const WindowRect want = *m_placement;
        if (frameGeometry() != QRect(want.left, want.top, want.right - want.left, want.bottom - want.top)) {
            ++m_nPlacementMoves;
            ApplyPlacement(want);
            return;
        }
    }
    m_placementCheck.stop();
    m_placement.reset();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_pProfile) {
        WriteSettings(*m_pProfile);
        m_pProfile->Save();  // a failed write is not reported
    }
    m_app.OnCloseDocument();
    event->accept();
}

void CMainFrame::OnAudioSetup()
{
    CAudioSetupDlg dlg(m_szAudioPath, m_nQuality, m_bLoop, this, CAudioSetupDlg::IDD, m_Playback,
                       m_End.WithLoop(m_bLoop != 0), m_bDefaultPlayer);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_nQuality = dlg.m_nQuality;
    m_bLoop = dlg.m_bLoop;
    m_szAudioPath = dlg.m_szAudioPath.left(kMaxPathChars);
    m_Playback = dlg.m_Playback;
    m_End = dlg.m_End;
    const bool becameDefault = dlg.m_bDefaultPlayer && !m_bDefaultPlayer;
    m_bDefaultPlayer = dlg.m_bDefaultPlayer;
    if (becameDefault)
        m_app.OnDefaultPlayerChosen();
    m_app.OnSettingsChanged();
}

void CMainFrame::OnViewToolBar()
{
    m_wndToolBar->setVisible(m_wndToolBar->isHidden());
    OnUpdateCmdUI();
}

void CMainFrame::OnUpdateCmdUI()
{
    const CModuleDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    const bool canPlay = !doc || doc->OnUpdateModulePlay();
    const bool canStop = doc && doc->OnUpdateModuleStop();
    Action(ID_MODULE_PLAY)->setEnabled(canPlay);
    Action(ID_MODULE_STOP)->setEnabled(canStop);
    Action(ID_PATTERN_PREV)->setEnabled(canStop);
    Action(ID_PATTERN_NEXT)->setEnabled(canStop);
    Action(ID_TRACK_PREV)->setEnabled(m_app.OnUpdateTrackPrev());
    Action(ID_TRACK_NEXT)->setEnabled(m_app.OnUpdateTrackNext());
    Action(ID_QUEUE_CLEAR)->setEnabled(m_app.Queue().Count() > 0);
    if (m_wndToolBar)
        Action(ID_VIEW_TOOLBAR)->setChecked(!m_wndToolBar->isHidden());
    if (m_pQueueDock)
        Action(ID_VIEW_QUEUE)->setChecked(!m_pQueueDock->isHidden());
    if (m_pPatternDock)
        Action(ID_VIEW_PATTERN)->setChecked(!m_pPatternDock->isHidden());
}

CModuleDoc* CMainFrame::Document() const
{
    return m_pView ? m_pView->GetDocument() : nullptr;
}

void CMainFrame::CreatePatternView()
{
    m_pPatternDock = new CPatternDock(*this);
    CPatternView* pattern = m_pPatternDock->View();
    // The levels cost a little to keep: only while there is a meter to show them.
    connect(m_pPatternDock, &QDockWidget::visibilityChanged, this, [this](bool) {
        if (CModuleDoc* doc = Document())
            doc->SetLevelMetering(!m_pPatternDock->isHidden());
        if (m_followHeard.isActive())
            m_followHeard.start(FollowInterval());
        OnFollowHeard();
        OnUpdateCmdUI();
    });
    connect(pattern, &CPatternView::maskChosen, this, [this](std::uint32_t mask) {
        if (CModuleDoc* doc = Document())
            doc->SetChannelMask(mask);
        OnFollowHeard();
    });
    // Stopped, the view shows the pattern at the slider.
    connect(m_pView->m_wndSlider, &QSlider::valueChanged, this, &CMainFrame::OnFollowHeard);
    // Keys 1 to 9 and 0 for channels 1 to 10, wherever the keyboard is in the window.
    constexpr Qt::Key kChannelKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                        Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    for (int c = 0; c < static_cast<int>(std::size(kChannelKeys)); ++c) {
        auto* key = new QShortcut(QKeySequence(kChannelKeys[c]), this);
        connect(key, &QShortcut::activated, this, [this, c] { OnToggleChannel(c); });
    }
}

void CMainFrame::OnViewPattern()
{
    m_pPatternDock->setVisible(m_pPatternDock->isHidden());
    OnUpdateCmdUI();
}

int CMainFrame::FollowInterval() const
{
    // The pattern view's meters move smoothly at 30 looks a second; the status bar's fields
    // need no more than the rows they show, a tenth of a second apart at the usual speed.
    constexpr int kWithPatternViewMs = 33;
    constexpr int kStatusBarOnlyMs = 50;
    return m_pPatternDock && !m_pPatternDock->isHidden() ? kWithPatternViewMs : kStatusBarOnlyMs;
}

void CMainFrame::OnToggleChannel(int channel)
{
    CModuleDoc* doc = Document();
    if (!doc || !doc->m_pModule || channel >= static_cast<int>(doc->m_pModule->m_nChannels))
        return;
    doc->SetChannelMask(channelmask::ToggledMute(doc->ChannelMask(), static_cast<std::uint32_t>(channel)));
    OnFollowHeard();
}

void CMainFrame::OnSongChanged(const CModuleDoc& doc)
{
    m_pHeardStatus->OnInitialUpdate(doc);
    m_pPatternDock->View()->OnInitialUpdate(doc);
}

void CMainFrame::ReportProblem(const QString& text)
{
    statusBar()->showMessage(text);
    m_pNotice->Add(text);
}

void CMainFrame::OnPlayingChanged(bool playing)
{
    OnUpdateCmdUI();
    if (playing)
        m_followHeard.start(FollowInterval());
    else
        m_followHeard.stop();
    OnFollowHeard();
}

void CMainFrame::OnFollowHeard()
{
    const CModuleDoc* doc = Document();
    if (!doc)
        return;
    m_pHeardStatus->Update(*doc);
    if (m_pPatternDock && !m_pPatternDock->isHidden())
        m_pPatternDock->View()->Follow(*doc);
}

void CMainFrame::OnDeviceLost(const QString& why)
{
    ReportProblem(tr("The sound device went away while playing (%1), and playback stopped. Play starts again once "
                     "there is a device.")
                      .arg(why));
}

void CMainFrame::OnUpdateFrameTitle(const QString& documentTitle)
{
    setWindowTitle(documentTitle + QStringLiteral(" - ") + QString::fromLatin1(strings::kAppTitle));
}

void CMainFrame::UpdateRecentFileMenu(const CRecentFileList& list)
{
    for (QAction* action : m_recentActions) {
        m_pFileMenu->removeAction(action);
        delete action;
    }
    m_recentActions.clear();
    m_pRecentPlaceholder->setVisible(list.GetSize() == 0);
    const QString currentDir = QDir::currentPath();
    for (int i = 0; i < list.GetSize(); ++i) {
        auto* action = new QAction(list.GetMenuText(i, currentDir), this);
        action->setStatusTip(strings::CommandPrompt(ID_FILE_MRU_FILE1));
        action->setData(ID_FILE_MRU_FILE1 + i);
        connect(action, &QAction::triggered, &m_app, [this, i] { m_app.OnOpenRecentFile(i); });
        m_pFileMenu->insertAction(m_pRecentEnd, action);
        m_recentActions.append(action);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QByteArrayList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // With Shift the files take the queue's place, as Open does; without, they join its end.
    const bool replace = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Opened once the drop has finished, so that the program the files came from is not held up
    // by the loading (or by a message about a file that cannot be read).
    QTimer::singleShot(0, this, [this, files, replace] {
        activateWindow();
        raise();
        if (replace)
            m_app.ReplaceQueue(files);
        else
            m_app.OpenFiles(files);
    });
}
