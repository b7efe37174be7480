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

#include <memory>
#include <string>

#include "recent_file_list.h"
#include "wave_out.h"

class CMainFrame;
class CModuleDoc;
class CProfile;
class QFileDialog;

class CModApp : public QObject {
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

    // commandLine: the whole text after the program's name. False when the program cannot run
    // (no main window could be made); the user has been told.
    bool InitInstance(const std::string& commandLine);
    // Writes the recent-file list, after the main window has closed.
    int ExitInstance();

    // Opens a module in the one document, frame and view. The path is the file system's own
    // bytes (a name need not be valid text); a relative one is taken from the current folder.
    // The file already open is not loaded again: the window is only brought forward. A read
    // error of the system is reported in a message box. Null when nothing was opened.
    CModuleDoc* OpenDocumentFile(const QByteArray& path);
    // A path given as text, as File > Open's dialog returns it: taken in the local encoding.
    CModuleDoc* OpenDocumentFile(const QString& path);

    void OnFileOpen();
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

    // File > Open's dialog, as it is set up before it runs.
    void PrepareFileOpenDialog(QFileDialog& dialog) const;

    CMainFrame* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;  // how the main window is first shown

    CModuleDoc* GetDocument() const { return m_pDocument.get(); }
    CRecentFileList& RecentFiles() { return m_recentFileList; }
    CProfile& Profile() { return *m_pProfile; }

    // The settings file's name comes from the executable's: its name without the extension.
    static std::string ExeBaseName(const QString& exePath);

private:
    void WireDocument();
    void InitialUpdate(const QString& documentTitle);

    Options m_options;
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CModuleDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    CRecentFileList m_recentFileList;
};
