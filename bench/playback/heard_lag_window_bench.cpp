// How far the row the window shows is from the audio that has reached the device: the window, with
// the pattern view open, plays a module into SDL's disk driver (real time), and many times a second
// the order and row of its status bar are set against the row the engine plays at the last frame
// the driver's file holds; the pattern view's highlighted row is checked against the status bar's
// at each look. After the time, Stop, and the row shown then is set against the last sound. Under a
// display (DISPLAY set, for instance by xvfb-run) it draws there; otherwise offscreen.
//
//   heard_lag_window_bench [MODULE] [SECONDS]     (default: a 4-channel song at speed 6, 20 s)
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_songs.h"
#include "heard_lag.h"
#include "main_frame.h"
#include "mod_app.h"
#include "module_doc.h"
#include "pattern_dock.h"
#include "pattern_view.h"
#include "sdl_wave_out.h"

namespace fs = std::filesystem;

namespace {

// The number after the field's word ("Order 3/12", "Row 17").
int FieldNumber(const QMainWindow& frame, const char* name)
{
    const auto* label = frame.findChild<QLabel*>(QString::fromLatin1(name));
    if (!label)
        return -1;
    const QString text = label->text();
    const qsizetype digit = text.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
    return digit < 0 ? -1 : text.mid(digit).section(QLatin1Char('/'), 0, 0).toInt();
}

std::optional<SongPosition> StatusBarPosition(const QMainWindow& frame)
{
    const int order = FieldNumber(frame, "HeardOrder");
    const int row = FieldNumber(frame, "HeardRow");
    if (order < 0 || row < 0)
        return std::nullopt;
    return static_cast<SongPosition>(order) * CModuleFile::kRowsPerPattern + static_cast<SongPosition>(row);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 20;
    const fs::path dir = fs::temp_directory_path() / ("zorbu-window-lag-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config" / "zorbu");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    std::string song = argc > 1 ? argv[1] : (dir / "song.mod").string();
    if (argc <= 1 && !benchsongs::StressSong(4).WriteTo(song)) {
        std::fprintf(stderr, "heard_lag_window_bench: cannot write the song\n");
        return 2;
    }
    std::ofstream(dir / "config" / "zorbu" / "zorbu.INI")
        << "[Audio]\nQuality=" << heardlag::kQuality << "\nLoop=1\n[Window]\nPatternView=1\n";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string file = (dir / "device.raw").string();
    heardlag::UseDiskDriver(file);

    QApplication qt(argc, argv);
    int status = 1;
    {
        CModApp app(CModApp::Options{QString::fromStdString((dir / "zorbu").string()),
                                     [] { return std::make_unique<CSdlWaveOut>(); }});
        if (!app.InitInstance({song})) {
            std::fprintf(stderr, "heard_lag_window_bench: the window did not start\n");
            return 2;
        }
        CMainFrame& frame = *app.m_pMainWnd;
        CModuleDoc* doc = app.GetDocument();
        std::vector<heardlag::Sample> samples;
        int unlike = 0;  // looks at which the pattern view's row was not the status bar's
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!doc || !doc->m_bPlaying)
                return;
            const std::uint64_t bytes = heardlag::FileBytes(file);
            if (const std::optional<SongPosition> shown = StatusBarPosition(frame)) {
                samples.push_back({bytes, *shown, doc->m_pModule->GetSongPosition()});
                unlike +=
                    frame.m_pPatternDock->View()->Row() != static_cast<int>(*shown % CModuleFile::kRowsPerPattern);
            }
        });
        sampler.start(heardlag::kSampleEveryMs);
        QTimer::singleShot(seconds * 1000, [&] {
            sampler.stop();
            if (doc)
                doc->OnModuleStop();
            QApplication::exit(0);
        });
        QApplication::exec();
        QApplication::sendPostedEvents();
        const std::optional<SongPosition> last = StatusBarPosition(frame);
        frame.close();
        app.ExitInstance();
        if (heardlag::Report("window", song, file, seconds, samples, last)) {
            std::printf("  pattern view's row unlike the status bar's at %d of %zu looks\n", unlike, samples.size());
            status = 0;
        }
    }
    fs::remove_all(dir);
    return status;
}
