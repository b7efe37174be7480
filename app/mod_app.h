// The application object: starts the program (recent files, the desktop association, the main
// window around the empty document, the module named on the command line), opens files from
// every source, and owns File > Open, File > New, the recent-file commands and Help > About.
//
// It is created after QApplication and before the event loop runs:
//   CModApp app(options);
//   if (!app.InitInstance(commandLine)) return 1;
//   qApp->exec();
//   app.ExitInstance();
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "play_queue.h"
#include "queue_import.h"
#include "recent_file_list.h"
#include "song_sequence.h"
#include "wave_out.h"

class CMainFrame;
class CModuleDoc;
class CProfile;
class CQueueInfoReader;
class QFileDialog;

class CModApp : public QObject, public ISongSequence {
    Q_OBJECT
public:
    enum ShowCommand { SW_SHOWNORMAL = 1, SW_SHOWMAXIMIZED = 3 };
    static constexpr int kRecentFiles = CRecentFileList::kSize;

    struct Options {
        QString exePath;          // this program, for the settings file's name and the desktop entry
        WaveOutFactory waveOut;   // the sound device the document plays through
    };

    explicit CModApp(Options options);
    ~CModApp() override;

    // args: the paths given after the program's name and its options (see command_line.h).
    // False when the program cannot run (no main window could be made); the user has been told.
    bool InitInstance(const std::vector<std::string>& args = {});
    // Writes the recent-file list, after the main window has closed.
    int ExitInstance();

    // Opens a module in the one document, frame and view. The path is the file system's own
    // bytes (a name need not be valid text); a relative one is taken from the current folder.
    // The file already open is not loaded again: the window is only brought forward. A read
    // error of the system is reported in a message box. Null when nothing was opened.
    CModuleDoc* OpenDocumentFile(const QByteArray& path);
    // A path given as text, as File > Open's dialog returns it: taken in the local encoding.
    CModuleDoc* OpenDocumentFile(const QString& path);

    // Opens files and folders from every way in (File > Open, a drop, the command line, another
    // start of the program, the recent-file list): they join the end of the queue, and the first
    // of them that opens plays. A folder's modules are found in the background and come in as
    // they are found. One file that is open already is not loaded again (the window is only
    // brought forward), and one file that is queued already plays where it stands. False when
    // the one file asked for did not open.
    bool OpenFiles(const QByteArrayList& paths);
    // File > Open, Open Folder and a drop with Shift: the queue is emptied first, and what is
    // given is all it holds.
    bool ReplaceQueue(const QByteArrayList& paths);
    // Add Files and Add Folder: to the end of the queue. A song that plays goes on; with none
    // playing, the first of them that opens plays, as OpenFiles does.
    void AddToQueue(const QByteArrayList& paths);
    // Empties the queue; what plays goes on to its end.
    void OnClearQueue();
    // Another start of the program handed these files over: they are opened as the command line's
    // would be, and the window comes to the front.
    void OnFilesHandedOver(const QByteArrayList& paths);
    // Plays the queue's entry. False when its file does not open; the entry then has its note.
    bool PlayEntry(int row);
    // Next and previous entry of the queue, passing over those whose files do not open.
    void OnTrackNext();
    void OnTrackPrev();
    bool OnUpdateTrackNext() const { return m_pQueue->NextRow() != CPlayQueue::kNone; }
    bool OnUpdateTrackPrev() const { return m_pQueue->PreviousRow() != CPlayQueue::kNone; }

    // ISongSequence: the queue's entries, one after another, for the document to follow without
    // a gap. Tokens are entry ids.
    QueuedSong SongAfter(std::uint64_t token) override;
    void SongSkipped(std::uint64_t token, const LoadFailure& why) override;

    // The document's name in the window's title: the file's name, with its place in a queue of
    // several ("song.mod (3/12)").
    QString DocumentTitle() const;

    void OnFileOpen();
    // The modules of a folder chosen, as a folder given on the command line.
    void OnFileOpenFolder();
    void OnAddFiles();
    void OnAddFolder();
    void OnFileNew();
    void OnAppAbout();
    void OnOpenRecentFile(int index);
    // The main window is closing: playback stops and the module goes.
    void OnCloseDocument();
    // Whenever the event loop is about to wait.
    void OnIdle();
    // Setup has changed the settings: the loaded song takes them at once, a playing one going on
    // from where it was.
    void OnSettingsChanged();
    // The document's device could not play: the user is told which device, why, and what still works.
    void OnDeviceFailed(const QString& device, const QString& cause);

    // File > Open's and File > Open Folder's dialogs, as they are set up before they run.
    void PrepareFileOpenDialog(QFileDialog& dialog) const;
    void PrepareFolderDialog(QFileDialog& dialog) const;

    CMainFrame* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;  // how the main window is first shown

    CModuleDoc* GetDocument() const { return m_pDocument.get(); }
    const QString& ExePath() const { return m_options.exePath; }
    // Setup's choice to make the player the default application of module files, taken at once.
    void OnDefaultPlayerChosen();
    CRecentFileList& RecentFiles() { return m_recentFileList; }
    CPlayQueue& Queue() { return *m_pQueue; }
    CQueueImport& Import() { return *m_pImport; }
    CProfile& Profile() { return *m_pProfile; }

    // The settings file's name comes from the executable's: its name without the extension.
    static std::string ExeBaseName(const QString& exePath);

private:
    void WireDocument();
    // A file dialog starts in the Audio Path, or as near to it as there is a folder.
    void StartInAudioPath(QFileDialog& dialog) const;
    // Runs the dialog; the paths it gives, none when it was cancelled.
    QByteArrayList Chosen(QFileDialog& dialog);
    void InitialUpdate(const QString& documentTitle);
    // The open itself; a failure is told to the user when tellFailure.
    CModuleDoc* LoadDocumentFile(const QByteArray& fullPath, bool tellFailure);
    // Plays the first entry from row on, going by step (1 or -1), whose file opens; the others
    // get their notes. A long run of files that do not open is gone through a part at a time,
    // between events, so that the window stays responsive.
    void PlayFirstPlayable(int row, int step);
    void OnSongEnded();
    // A queued song followed the one before without a gap and is heard now.
    void OnSongFollowed(std::uint64_t token);
    void OnFilesFound(CQueueImport::RequestId request, const QByteArrayList& files);
    // A request that brought no file at all is said: a folder without modules, for one.
    void OnImportDone(CQueueImport::RequestId request);
    void UpdateTitle();

    Options m_options;
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CPlayQueue> m_pQueue;
    std::unique_ptr<CQueueInfoReader> m_pInfoReader;
    std::unique_ptr<CQueueImport> m_pImport;
    // The import whose first file is to play when it comes in; 0 for none.
    CQueueImport::RequestId m_nPlayRequest = 0;
    // Imports under way, in the order they were asked for, with what each has brought so far.
    struct PendingImport {
        CQueueImport::RequestId id;
        QByteArrayList paths;
        int nFound = 0;
    };
    std::deque<PendingImport> m_imports;
    std::uint64_t m_nSearch = 0;  // counts PlayFirstPlayable's searches
    std::unique_ptr<CModuleDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    CRecentFileList m_recentFileList;
};
