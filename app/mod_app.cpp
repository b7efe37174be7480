#include "mod_app.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "about_dlg.h"
#include "audio_path.h"
#include "command_line.h"
#include "desktop_registration.h"
#include "volume_control.h"
#include "load_failure.h"
#include "heard_status.h"
#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "module_source.h"
#include "profile.h"
#include "queue_info_reader.h"
#include "queue_settings.h"
#include "resources.h"
#include "module_patterns.h"
#include "string_table.h"
#include "thread_priority.h"

namespace {

constexpr char kIconName[] = "zorbu";  // the icon the desktop entries name
// File > Open's three filters: the modules first, by the names the desktop knows them by; then
// archives and compressed files, which open as folders do (the modules inside them are queued).
constexpr const char* kOpenFilterModules = QT_TRANSLATE_NOOP("CModApp", "Modules (%1)");
constexpr const char* kOpenFilterArchives = QT_TRANSLATE_NOOP(
    "CModApp", "Module Archives (*.zip *.7z *.lha *.lzh *.rar *.tar *.tgz *.gz *.bz2 *.xz *.zst *.pp)");
constexpr const char* kOpenFilterAll = QT_TRANSLATE_NOOP("CModApp", "All Files (*.*)");
// Files that do not open, tried in one go before the rest waits for the next pass of the loop.
constexpr int kSkipsPerPass = 32;

// Counted by Qt, so the document's own calls nest inside ours.
void BeginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

class WaitCursor {
public:
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// As the file system names it: a folder's name need not be valid text.
std::string CurrentFolder()
{
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// A folder or an archive: what is looked into in the background before anything is queued.
bool HoldsSeveral(const QByteArray& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path.toStdString(), error) || IsPackedFile(path.toStdString());
}

// The engine's cause in the user's language, its values filled in.
QString LoadFailureText(const LoadFailure& failure)
{
    if (!failure)
        return QCoreApplication::translate("LoadFailure", "it did not load");
    const QString text = QCoreApplication::translate("LoadFailure", failure.text);
    return QString::fromStdString(FillPlaceholders(text.toStdString(), failure.args));
}

}  // namespace

CModApp::CModApp(Options options)
    : m_options(std::move(options)),
      m_pProfile(std::make_unique<CProfile>(CProfile::DefaultPath(ExeBaseName(m_options.exePath)))),
      m_pQueue(std::make_unique<CPlayQueue>()),
      m_pInfoReader(std::make_unique<CQueueInfoReader>(*m_pQueue)),
      m_pImport(std::make_unique<CQueueImport>())
{
    connect(m_pQueue.get(), &CPlayQueue::currentChanged, this, &CModApp::UpdateTitle);
    connect(m_pImport.get(), &CQueueImport::filesFound, this, &CModApp::OnFilesFound);
    connect(m_pImport.get(), &CQueueImport::requestDone, this, &CModApp::OnImportDone);
}

CModApp::~CModApp()
{
    // The document goes first, so that nothing it still plays can reach a view that is gone.
    if (m_pFrame)
        m_pFrame->GetActiveView()->SetDocument(nullptr);
    m_pDocument.reset();
    m_pFrame.reset();
}

std::string CModApp::ExeBaseName(const QString& exePath)
{
    return QFileInfo(exePath).completeBaseName().toStdString();
}

bool CModApp::InitInstance(const std::vector<std::string>& args)
{
    QApplication::setWindowIcon(resources::AppIcon());  // the main window's and its dialogs'
    // The recent-file list and the queue, from the settings file the main frame reads as well.
    m_pProfile->Load();
    m_recentFileList.ReadList(*m_pProfile);
    m_pQueue->SetCurrent(ReadQueue(*m_pProfile, *m_pQueue));

    m_pDocument = std::make_unique<CModuleDoc>();
    m_pDocument->SetWaveOutFactory(m_options.waveOut);
    m_pDocument->SetWaitCursorHooks(BeginWaitCursor, EndWaitCursor);
    // Queued: the document is still in the middle of its refill when it says so.
    connect(m_pDocument.get(), &CModuleDoc::songEnded, this, &CModApp::OnSongEnded, Qt::QueuedConnection);
    m_pDocument->SetSongSequence(this);
    connect(m_pDocument.get(), &CModuleDoc::songFollowed, this, &CModApp::OnSongFollowed, Qt::QueuedConnection);

    OnFileNew();
    if (m_pMainWnd) {
        RegisterWithDesktop(m_options.exePath, kIconName, m_pMainWnd->m_bDefaultPlayer);
        m_pDocument->SetVolume(m_pMainWnd->m_pVolume->Percent());
    }
    QByteArrayList paths;
    for (const std::string& path : CommandLinePaths(args, CurrentFolder()))
        paths.append(QByteArray::fromStdString(path));
    if (!paths.isEmpty())
        OpenFiles(paths);
    if (!m_pMainWnd)
        return false;

    m_pMainWnd->setAcceptDrops(true);
    RaiseThreadPriority();
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &CModApp::OnIdle);
    return true;
}

int CModApp::ExitInstance()
{
    m_recentFileList.WriteList(*m_pProfile);
    WriteQueue(*m_pProfile, *m_pQueue);
    m_pProfile->Save();
    return 0;
}

void CModApp::WireDocument()
{
    CModView* view = m_pFrame->GetActiveView();
    view->SetDocument(m_pDocument.get());
    m_pDocument->SetMainFrame(m_pFrame.get());
    m_pDocument->SetFirstView(view);
    connect(m_pDocument.get(), &CModuleDoc::playingChanged, m_pFrame.get(), &CMainFrame::OnPlayingChanged);
    connect(m_pDocument.get(), &CModuleDoc::deviceFailed, this, &CModApp::OnDeviceFailed);
    connect(m_pDocument.get(), &CModuleDoc::deviceLost, m_pFrame.get(), &CMainFrame::OnDeviceLost);
}

void CModApp::InitialUpdate(const QString& documentTitle)
{
    m_pMainWnd->OnUpdateFrameTitle(documentTitle);
    m_pMainWnd->GetActiveView()->OnInitialUpdate();
    m_pMainWnd->OnSongChanged(*m_pDocument);
    m_pMainWnd->OnUpdateCmdUI();
}

void CModApp::OnFileNew()
{
    if (!m_pFrame) {
        auto frame = std::make_unique<CMainFrame>(*this);
        if (!frame->OnCreate(*m_pProfile)) {
            QMessageBox::critical(nullptr, QString::fromLatin1(strings::kAppTitle),
                                  strings::FailedToCreateEmptyDocument());
            return;
        }
        m_pFrame = std::move(frame);
        WireDocument();
        m_pDocument->OnNewDocument();
        m_pMainWnd = m_pFrame.get();
        m_pMainWnd->UpdateRecentFileMenu(m_recentFileList);
        InitialUpdate(strings::Untitled());
        m_nCmdShow == SW_SHOWMAXIMIZED ? m_pMainWnd->showMaximized() : m_pMainWnd->show();
        // A program just started takes the keyboard, also where no window manager hands it over.
        m_pMainWnd->activateWindow();
        return;
    }
    if (!m_pDocument->OnNewDocument())
        return;
    InitialUpdate(strings::Untitled());
    m_pMainWnd->activateWindow();
}

CModuleDoc* CModApp::OpenDocumentFile(const QString& path)
{
    return OpenDocumentFile(QFile::encodeName(path));
}

CModuleDoc* CModApp::OpenDocumentFile(const QByteArray& path)
{
    if (!m_pDocument || !m_pMainWnd)
        return nullptr;
    const QByteArray full = QByteArray::fromStdString(FullPath(path.toStdString(), CurrentFolder()));
    // Only a file that is loaded now counts as open: after a failed open the document holds no
    // module, and the file it had before must load again when asked for.
    if (m_pDocument->m_pModule && !m_pDocument->GetPathName().isEmpty() && full == m_pDocument->GetPathName()) {
        m_pMainWnd->activateWindow();
        m_pMainWnd->raise();
        return m_pDocument.get();
    }
    return LoadDocumentFile(full, true);
}

CModuleDoc* CModApp::LoadDocumentFile(const QByteArray& full, bool tellFailure)
{
    if (!m_pDocument || !m_pMainWnd)
        return nullptr;
    WaitCursor wait;
    if (!m_pDocument->OnOpenDocument(full)) {
        // What played goes on; the user learns which file failed and at which step, unless the
        // queue passes over it and notes it there.
        if (tellFailure)
            m_pMainWnd->ReportProblem(tr("Cannot open %1: %2").arg(QFile::decodeName(full), LoadFailureText(m_pDocument->LastLoadFailure())));
        return nullptr;
    }

    m_pDocument->SetPathName(full);
    m_pDocument->SetSongToken(0);  // the queue's entry, once the caller knows it
    m_recentFileList.Add(full);
    m_pMainWnd->UpdateRecentFileMenu(m_recentFileList);
    InitialUpdate(DocumentTitle());
    return m_pDocument.get();
}

bool CModApp::OpenFiles(const QByteArrayList& given)
{
    if (!m_pDocument || !m_pMainWnd)
        return false;
    QByteArrayList paths;
    for (const QByteArray& path : given) {
        const QByteArray full = QByteArray::fromStdString(FullPath(path.toStdString(), CurrentFolder()));
        if (!full.isEmpty())
            paths.append(full);
    }
    if (paths.isEmpty())
        return false;
    m_pMainWnd->activateWindow();
    m_pMainWnd->raise();

    // Folders and archives are looked through in the background; whatever comes after them waits
    // its turn there too, so that everything joins the queue in the order it was given.
    if (m_pImport->Pending() > 0 || std::any_of(paths.begin(), paths.end(), HoldsSeveral)) {
        m_nPlayRequest = m_pImport->Add(paths);
        m_imports.push_back({m_nPlayRequest, paths});
        return true;
    }
    if (paths.size() > 1) {
        PlayFirstPlayable(m_pQueue->Append(paths), 1);
        return true;
    }

    const QByteArray& path = paths.constFirst();
    const int queued = m_pQueue->Find(path);
    if (m_pDocument->m_pModule && path == m_pDocument->GetPathName()) {
        if (queued == CPlayQueue::kNone) {
            // Open after the queue was emptied: the song stays and is all the queue holds.
            const int row = m_pQueue->Append({path});
            m_pDocument->SetSongToken(m_pQueue->At(row).nId);
            m_pQueue->SetCurrent(row);
        } else if (m_pQueue->Current() == CPlayQueue::kNone) {
            m_pQueue->SetCurrent(queued);
        }
        return true;
    }
    if (queued != CPlayQueue::kNone)
        return PlayEntry(queued);
    // A single file that does not open is not kept: it was asked for, not queued.
    if (!LoadDocumentFile(path, true))
        return false;
    const int row = m_pQueue->Append({path});
    m_pDocument->SetSongToken(m_pQueue->At(row).nId);
    m_pQueue->SetCurrent(row);
    return true;
}

void CModApp::OnFilesHandedOver(const QByteArrayList& paths)
{
    if (!m_pMainWnd)
        return;
    if (m_pMainWnd->isMinimized())
        m_pMainWnd->showNormal();
    m_pMainWnd->activateWindow();
    m_pMainWnd->raise();
    if (!paths.isEmpty())
        OpenFiles(paths);
}

bool CModApp::PlayEntry(int row)
{
    if (row < 0 || row >= m_pQueue->Count() || !m_pDocument)
        return false;
    const QByteArray path = m_pQueue->At(row).path;
    if (m_pDocument->m_pModule && path == m_pDocument->GetPathName()) {
        // The same file once more (it is in the queue twice, or its entry was chosen again):
        // from the top.
        m_pQueue->SetCurrent(row);
        m_pDocument->SetSongToken(m_pQueue->At(row).nId);
        m_pDocument->OnModuleStop();
        m_pDocument->SetPlayPosition(m_pDocument->m_nPosMin);
        m_pDocument->OnModulePlay();
        return true;
    }
    if (!LoadDocumentFile(path, false)) {
        m_pQueue->SetNote(row, NoteForUnplayableFile(path));
        return false;
    }
    m_pDocument->SetSongToken(m_pQueue->At(row).nId);
    m_pQueue->SetNote(row, QueueNote::none);
    m_pQueue->SetCurrent(row);
    return true;
}

void CModApp::PlayFirstPlayable(int row, int step)
{
    // A later choice replaces a search still going on.
    const std::uint64_t search = ++m_nSearch;
    for (int tried = 0; row >= 0 && row < m_pQueue->Count(); row += step) {
        if (PlayEntry(row))
            return;
        if (++tried == kSkipsPerPass) {
            // The rest on a later pass; the queue may have changed by then, so by id.
            const QueueEntry::Id next = row + step >= 0 && row + step < m_pQueue->Count()
                                            ? m_pQueue->At(row + step).nId
                                            : 0;
            const int hint = row + step;
            QTimer::singleShot(0, this, [this, search, next, hint, step] {
                if (search != m_nSearch)
                    return;
                const int at = next ? m_pQueue->RowOfId(next, hint) : CPlayQueue::kNone;
                if (at != CPlayQueue::kNone)
                    PlayFirstPlayable(at, step);
            });
            return;
        }
    }
}

void CModApp::OnSongEnded()
{
    // Nothing followed without a gap (the end of the queue, or another output format): the next
    // entry opens as if chosen.
    OnTrackNext();
}

QueuedSong CModApp::SongAfter(std::uint64_t token)
{
    const int row = token ? m_pQueue->RowOfId(static_cast<QueueEntry::Id>(token)) : CPlayQueue::kNone;
    // An entry that has gone from the queue leaves its place: what followed it follows.
    const int next = row != CPlayQueue::kNone ? (row + 1 < m_pQueue->Count() ? row + 1 : CPlayQueue::kNone)
                                              : m_pQueue->NextRow();
    if (next == CPlayQueue::kNone)
        return {};
    return {m_pQueue->At(next).path, m_pQueue->At(next).nId};
}

void CModApp::SongSkipped(std::uint64_t token, const LoadFailure&)
{
    const int row = m_pQueue->RowOfId(static_cast<QueueEntry::Id>(token));
    if (row != CPlayQueue::kNone)
        m_pQueue->SetNote(row, NoteForUnplayableFile(m_pQueue->At(row).path));
}

void CModApp::OnSongFollowed(std::uint64_t token)
{
    if (!m_pMainWnd || !m_pDocument->m_pModule)
        return;
    const int row = m_pQueue->RowOfId(static_cast<QueueEntry::Id>(token));
    if (row != CPlayQueue::kNone) {
        m_pQueue->SetNote(row, QueueNote::none);
        m_pQueue->SetCurrent(row);
    }
    m_recentFileList.Add(m_pDocument->GetPathName());
    m_pMainWnd->UpdateRecentFileMenu(m_recentFileList);
    InitialUpdate(DocumentTitle());
}

void CModApp::OnTrackNext()
{
    const int next = m_pQueue->NextRow();
    if (next != CPlayQueue::kNone)
        PlayFirstPlayable(next, 1);
}

void CModApp::OnTrackPrev()
{
    const int previous = m_pQueue->PreviousRow();
    if (previous != CPlayQueue::kNone)
        PlayFirstPlayable(previous, -1);
}

void CModApp::OnFilesFound(CQueueImport::RequestId request, const QByteArrayList& files)
{
    for (PendingImport& pending : m_imports) {
        if (pending.id == request)
            pending.nFound += static_cast<int>(files.size());
    }
    const int first = m_pQueue->Append(files);
    if (request != m_nPlayRequest)
        return;
    // The first of the request's files that opens plays; when none of this batch does, the next
    // batch has its go.
    for (int row = first; row < m_pQueue->Count(); ++row) {
        if (PlayEntry(row)) {
            m_nPlayRequest = 0;
            return;
        }
    }
}

void CModApp::OnImportDone(CQueueImport::RequestId request)
{
    if (m_imports.empty() || m_imports.front().id != request)
        return;
    const PendingImport done = m_imports.front();
    m_imports.pop_front();
    if (done.nFound > 0 || !m_pMainWnd)
        return;
    // Files named are queued as they are: only folders can bring nothing.
    if (done.paths.size() == 1)
        m_pMainWnd->ReportProblem(
            tr("Nothing to play in %1: the folder holds no modules").arg(QFile::decodeName(done.paths.constFirst())));
    else
        m_pMainWnd->ReportProblem(tr("Nothing to play: the folders given hold no modules"));
}

QString CModApp::DocumentTitle() const
{
    const QByteArray& path = m_pDocument ? m_pDocument->GetPathName() : QByteArray();
    QString title = QFileInfo(QFile::decodeName(path)).fileName();
    const int current = m_pQueue->Current();
    if (m_pQueue->Count() > 1 && current != CPlayQueue::kNone && m_pQueue->At(current).path == path)
        title += QStringLiteral(" (%1/%2)").arg(current + 1).arg(m_pQueue->Count());
    return title;
}

void CModApp::UpdateTitle()
{
    if (m_pMainWnd && m_pDocument && m_pDocument->m_pModule)
        m_pMainWnd->OnUpdateFrameTitle(DocumentTitle());
}

void CModApp::PrepareFileOpenDialog(QFileDialog& dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QString modules = tr(kOpenFilterModules).arg(QString::fromLatin1(kModuleNamePatterns));
    dialog.setNameFilters({modules, tr(kOpenFilterArchives), tr(kOpenFilterAll)});
    dialog.selectNameFilter(modules);
    StartInAudioPath(dialog);
}

void CModApp::PrepareFolderDialog(QFileDialog& dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    StartInAudioPath(dialog);
}

void CModApp::StartInAudioPath(QFileDialog& dialog) const
{
    const QString audioPath = m_pMainWnd ? m_pMainWnd->m_szAudioPath.left(CMainFrame::kMaxPathChars) : QString();
    if (audioPath.isEmpty())
        return;
    // A folder that is gone (a drive not mounted, a folder renamed) is said, and the dialog starts
    // as near to it as it can.
    const QString start = NearestExistingFolder(audioPath);
    if (GetAudioPathState(audioPath) != AudioPathState::Folder)
        m_pMainWnd->statusBar()->showMessage(tr("The Audio Path %1 is not a folder; starting in %2.")
                                                 .arg(audioPath, start.isEmpty() ? QDir::currentPath() : start));
    if (!start.isEmpty())
        dialog.setDirectory(start);
}

void CModApp::OnDefaultPlayerChosen()
{
    RegisterWithDesktop(m_options.exePath, kIconName, true);
}

void CModApp::OnFileOpen()
{
    QFileDialog dialog(m_pMainWnd);
    PrepareFileOpenDialog(dialog);
    if (const QByteArrayList paths = Chosen(dialog); !paths.isEmpty())
        ReplaceQueue(paths);
}

void CModApp::OnFileOpenFolder()
{
    QFileDialog dialog(m_pMainWnd, tr("Open Folder"));
    PrepareFolderDialog(dialog);
    if (const QByteArrayList paths = Chosen(dialog); !paths.isEmpty())
        ReplaceQueue(paths);
}

void CModApp::OnAddFiles()
{
    QFileDialog dialog(m_pMainWnd, tr("Add Files"));
    PrepareFileOpenDialog(dialog);
    if (const QByteArrayList paths = Chosen(dialog); !paths.isEmpty())
        AddToQueue(paths);
}

void CModApp::OnAddFolder()
{
    QFileDialog dialog(m_pMainWnd, tr("Add Folder"));
    PrepareFolderDialog(dialog);
    if (const QByteArrayList paths = Chosen(dialog); !paths.isEmpty())
        AddToQueue(paths);
}

QByteArrayList CModApp::Chosen(QFileDialog& dialog)
{
    QByteArrayList paths;
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    for (const QString& file : dialog.selectedFiles())
        paths.append(QFile::encodeName(file));
    return paths;
}

bool CModApp::ReplaceQueue(const QByteArrayList& paths)
{
    m_pQueue->Clear();
    return OpenFiles(paths);
}

void CModApp::AddToQueue(const QByteArrayList& given)
{
    if (!m_pDocument || !m_pDocument->m_bPlaying) {
        OpenFiles(given);
        return;
    }
    QByteArrayList paths;
    for (const QByteArray& path : given) {
        const QByteArray full = QByteArray::fromStdString(FullPath(path.toStdString(), CurrentFolder()));
        if (!full.isEmpty())
            paths.append(full);
    }
    if (paths.isEmpty())
        return;
    // In the background behind what is being looked through, as OpenFiles queues them, but none
    // of them is to play.
    if (m_pImport->Pending() > 0 || std::any_of(paths.begin(), paths.end(), HoldsSeveral)) {
        m_imports.push_back({m_pImport->Add(paths), paths});
        return;
    }
    m_pQueue->Append(paths);
}

void CModApp::OnClearQueue()
{
    m_pQueue->Clear();
}

void CModApp::OnOpenRecentFile(int index)
{
    if (index < 0 || index >= m_recentFileList.GetSize())
        return;
    const QByteArray path = m_recentFileList[index];
    if (OpenFiles({path}))
        return;
    m_recentFileList.Remove(m_recentFileList.Names().indexOf(path));
    if (m_pMainWnd)
        m_pMainWnd->UpdateRecentFileMenu(m_recentFileList);
}

void CModApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

void CModApp::OnCloseDocument()
{
    if (m_pDocument)
        m_pDocument->OnCloseDocument();
}

void CModApp::OnSettingsChanged()
{
    if (!m_pDocument || !m_pMainWnd || !m_pDocument->SettingsChanged())
        return;
    if (m_pDocument->ApplySettings()) {
        m_pMainWnd->GetActiveView()->OnInitialUpdate();
        m_pMainWnd->OnUpdateCmdUI();
        return;
    }
    // Nothing to reload (File > New cleared the path): the next file opened takes the settings.
    if (const LoadFailure& failure = m_pDocument->LastLoadFailure()) {
        m_pMainWnd->ReportProblem(tr("The new settings apply to the next file: %1 no longer opens (%2).")
                                      .arg(QFile::decodeName(m_pDocument->GetPathName()), LoadFailureText(failure)));
    }
}

void CModApp::OnDeviceFailed(const QString& device, const QString& cause)
{
    if (!m_pMainWnd)
        return;
    const QByteArray path = m_pDocument ? m_pDocument->GetPathName() : QByteArray();
    const QString file = path.isEmpty() ? tr("FILE") : QFile::decodeName(path);
    m_pMainWnd->ReportProblem(
        tr("No sound: %1 cannot play (%2). Rendering to a file still works: zorbu-cli render \"%3\" writes a WAV file.")
            .arg(device, cause, file));
    m_pMainWnd->OnUpdateCmdUI();
}

void CModApp::OnIdle()
{
    if (m_pDocument)
        m_pDocument->OnIdle();
    if (m_pMainWnd)
        m_pMainWnd->OnUpdateCmdUI();
}
