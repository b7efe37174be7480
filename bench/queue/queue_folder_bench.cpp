// A folder of 10,000 modules (ZORBU_QUEUE_FILES) dropped on the window while a song plays through
// SDL's dummy driver, which keeps real time as a sound card does. It reports:
// - the longest stall of the event loop (the most a 5 ms timer came late) while the folder is
//   looked through and while the titles and durations are read, against the target of 100 ms;
// - the heap the queue holds per entry once every entry is in and read (malloc's own count);
// - how long each stage took, and the late refills of the sound meanwhile (target 0).
//
//   QT_QPA_PLATFORM=offscreen queue_folder_bench [folder-to-make-the-files-in]
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "command_ids.h"
#include "main_frame.h"
#include "mod_app.h"
#include "module_builder.h"
#include "module_doc.h"
#include "play_queue.h"
#include "queue_info_reader.h"
#include "sdl_wave_out.h"

namespace {

constexpr int kDefaultFiles = 10000;
constexpr int kTickMs = 5;

// The longest any tick of a 5 ms timer came after the one before, less the 5 ms.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(kTickMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_nWorstNs = std::max(m_nWorstNs, now - m_nLastNs - kTickMs * 1000000LL);
            m_nLastNs = now;
        });
    }
    void Start()
    {
        m_nWorstNs = 0;
        m_clock.start();
        m_nLastNs = 0;
        m_timer.start();
    }
    double WorstMs() const { return static_cast<double>(m_nWorstNs) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLastNs = 0;
    qint64 m_nWorstNs = 0;
};

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void RunUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

modbuild::ModuleBuilder SmallSong(const std::string& title)
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle(title);
    const int s = m.AddSample(modbuild::Sample::Square("s", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders({0, 0});
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication qapp(argc, argv);
    const int files = std::getenv("ZORBU_QUEUE_FILES") ? std::atoi(std::getenv("ZORBU_QUEUE_FILES")) : kDefaultFiles;
    QTemporaryDir scratch(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/queue-bench-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/queue-bench-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", (scratch.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (scratch.path() + QStringLiteral("/data")).toLocal8Bit());
    const std::string folder = scratch.path().toStdString() + "/album";
    QDir().mkpath(QString::fromStdString(folder));
    std::vector<std::uint8_t> bytes;
    for (int i = 1; i <= files; ++i) {
        // Names of a length usual for module collections.
        const std::string name = "Composer Name - Some Tune Title " + std::to_string(i) + ".mod";
        if (i == 1 || i % 997 == 0)
            bytes = SmallSong("tune " + std::to_string(i)).Bytes();
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string playing = scratch.path().toStdString() + "/playing.mod";
    SmallSong("playing").WriteTo(playing);
    // The song loops, at the best quality, so that it plays as long as the work goes on.
    QDir().mkpath(scratch.path() + QStringLiteral("/config/zorbu"));
    std::ofstream(scratch.path().toStdString() + "/config/zorbu/zorbu.INI") << "[Audio]\nQuality=11\nLoop=1\n";

    CModApp app({QStringLiteral("/usr/bin/zorbu"), [] { return std::make_unique<CSdlWaveOut>(); }});
    if (!app.InitInstance({playing}))
        return 1;
    app.m_pMainWnd->Action(ID_VIEW_QUEUE)->trigger();  // the list shows, and lays out every entry
    RunUntil([&] { return app.GetDocument()->m_bPlaying; });

    StallMeter meter;
    const std::size_t heapBefore = HeapInUse();
    QElapsedTimer clock;
    clock.start();
    meter.Start();
    app.OpenFiles({QByteArray::fromStdString(folder)});
    RunUntil([&] { return app.Import().Pending() == 0; });
    const double importMs = static_cast<double>(clock.elapsed());
    const double importStall = meter.WorstMs();

    meter.Start();
    const auto allRead = [&] {
        const CPlayQueue& q = app.Queue();
        for (int i = 0; i < q.Count(); ++i) {
            if (!q.At(i).bInfoRead && q.At(i).note == QueueNote::none)
                return false;
        }
        return true;
    };
    RunUntil(allRead);
    const double readMs = static_cast<double>(clock.elapsed()) - importMs;
    const double readStall = meter.WorstMs();
    const std::size_t heapAfter = HeapInUse();
    const WaveOutStats stats = app.GetDocument()->PlaybackStats();
    const int queued = app.Queue().Count() - 1;

    std::printf("files in the folder:           %d (queued %d)\n", files, queued);
    std::printf("looked through in:             %.0f ms, longest stall %.1f ms\n", importMs, importStall);
    std::printf("titles and durations read in:  %.0f ms, longest stall %.1f ms\n", readMs, readStall);
    std::printf("heap held per queued entry:    %.0f bytes\n",
                static_cast<double>(heapAfter - heapBefore) / std::max(1, queued));
    std::printf("late refills while it ran:     %u\n", stats.nLateRefills);
    std::printf("still playing:                 %s\n", app.GetDocument()->m_bPlaying ? "yes" : "no");
    app.m_pMainWnd->close();
    app.ExitInstance();
    return std::max(importStall, readStall) <= 100.0 && queued == files ? 0 : 1;
}
