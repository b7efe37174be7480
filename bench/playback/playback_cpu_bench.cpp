// CPU that playback costs, as a share of one core: a 16-channel stress song (every channel
// sounding all the time) at 44.1 kHz, 16-bit stereo, streamed through the document and the SDL
// device in real time, with SDL's dummy driver standing in for the sound card. The share is
// user plus system time of the whole process (the UI thread rendering, SDL's audio thread and
// the event loop) over the wall time played. Target: under 1 %.
//
//   playback_cpu_bench [--benchmark_min_time=...]     (ZORBU_PLAY_SECONDS, default 10)
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio_settings.h"
#include "bench_songs.h"
#include "module_doc.h"
#include "module_view.h"
#include "sdl_wave_out.h"

namespace {

constexpr int kQuality44kStereo16 = 11;

class BenchView : public QObject, public IModuleView, public IAudioSettings {
public:
    CModuleDoc* pDoc = nullptr;
    QObject* MessageTarget() override { return this; }
    void SetSliderPos(int) override {}
    int Quality() const override { return kQuality44kStereo16; }
    bool Loop() const override { return true; }
    bool event(QEvent* e) override { return (pDoc && pDoc->HandleViewEvent(e)) || QObject::event(e); }
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int PlaySeconds()
{
    const char* text = std::getenv("ZORBU_PLAY_SECONDS");
    const int seconds = text ? std::atoi(text) : 10;
    return seconds > 0 ? seconds : 10;
}

void BM_PlaybackCpuShare(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchsongs::TempModuleFile file(benchsongs::StressSong(16), "zorbu-bench-playback");
    if (!file.Ok()) {
        state.SkipWithError("the stress song could not be written");
        return;
    }
    const int seconds = PlaySeconds();
    for (auto _ : state) {
        BenchView view;
        CModuleDoc doc;
        view.pDoc = &doc;
        doc.SetMainFrame(&view);
        doc.SetFirstView(&view);
        doc.SetWaveOutFactory([] { return std::make_unique<CSdlWaveOut>(); });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &doc,
                         &CModuleDoc::OnIdle);
        if (!doc.OnOpenDocument(QString::fromStdString(file.Path()))) {
            state.SkipWithError("the stress song did not load");
            return;
        }
        QCoreApplication::sendPostedEvents();  // the posted Play
        if (!doc.m_bPlaying) {
            state.SkipWithError("the dummy sound device did not open");
            return;
        }
        // The start renders the whole ring at once; the steady state is what a listener pays for.
        const double cpuStart = CpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        const double cpu = CpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        doc.OnCloseDocument();
        QCoreApplication::sendPostedEvents();
        state.SetIterationTime(wall);
        state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
        state.counters["played_s"] = wall;
    }
}

BENCHMARK(BM_PlaybackCpuShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
