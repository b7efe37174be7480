// zorbu: the windowed player. `zorbu [FILE]...` opens the window, plays the first FILE and queues
// the others.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "demo_song.h"
#include "instance_channel.h"
#include "main_frame.h"
#include "mod_app.h"
#include "mpris_service.h"
#include "sdl_wave_out.h"
#include "session_end.h"
#include "translations.h"
#include "zorbu_version.h"

namespace {

// As the file system names it: a folder's name need not be valid text.
std::string CurrentFolder()
{
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

bool HasDisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(HelpText(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("zorbu %s\n", kZorbuVersion);
        return 0;
    case CommandLine::Action::UnknownOption:
        std::fprintf(stderr, "zorbu: unknown option %s\n%s\n", line.unknown.c_str(), UsageLine().c_str());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    // Without a display Qt would abort; say what to use instead.
    if (!HasDisplay()) {
        std::fputs("zorbu: there is no display to open the window on; zorbu-cli plays modules in the terminal.\n",
                   stderr);
        return 1;
    }
    // Resolved here, so that the demo song in front does not join the names that follow.
    std::vector<std::string> args = CommandLinePaths(line.paths, CurrentFolder());
    if (line.bDemo) {
        std::error_code error;
        const std::string demo = DemoSongPath(std::filesystem::read_symlink("/proc/self/exe", error).string());
        if (error || !std::filesystem::is_regular_file(demo, error)) {
            std::fprintf(stderr, "zorbu: the demo song is not installed (looked for %s)\n", demo.c_str());
            return 1;
        }
        args.insert(args.begin(), demo);
    }

    // Qt sees the program's name only: every argument is a module's path, even one that looks
    // like one of Qt's own options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qapp(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("zorbu"));
    QApplication::setApplicationVersion(QString::fromLatin1(kZorbuVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("zorbu"));
    InstallTranslations(QLocale::system());
    // From here on a session that ends closes the window the ordinary way, settings saved, however
    // early the request comes: it is acted on once the event loop runs.
    CModApp* running = nullptr;
    CloseOnSessionEnd([&running] {
        // Dialogs first, so that a modal one does not keep the program running.
        QApplication::closeAllWindows();
        if (running && running->m_pMainWnd)
            running->m_pMainWnd->close();
    });

    // A window that is open already takes the files, unless this start asked for a window of its own.
    std::unique_ptr<CInstanceChannel> channel;
    if (!line.bNewWindow) {
        QByteArrayList paths;
        for (const std::string& path : args)
            paths.append(QByteArray::fromStdString(path));
        CInstanceChannel::Claim claim = CInstanceChannel::ClaimOrHandOver(paths);
        if (claim.outcome == CInstanceChannel::Outcome::handedOver)
            return 0;
        if (!claim.note.isEmpty())
            std::fprintf(stderr, "zorbu: %s\n", claim.note.toLocal8Bit().constData());
        channel = std::move(claim.channel);
    }

    CModApp app({QCoreApplication::applicationFilePath(), [] { return std::make_unique<CSdlWaveOut>(); }});
    running = &app;
    if (!app.InitInstance(args))
        return 1;
    if (channel) {
        QObject::connect(channel.get(), &CInstanceChannel::filesHandedOver, &app, &CModApp::OnFilesHandedOver);
        channel->SetReady();
    }
    // The desktop's media keys and sound menu; without a session bus the window runs as before.
    const CMprisService mpris(app, QDBusConnection::sessionBus());
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
