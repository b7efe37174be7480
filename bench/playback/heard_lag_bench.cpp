// How far the row shown is from the audio that has reached the device: a module plays through
// the document and the SDL device into SDL's disk driver, which takes audio at real time and
// writes it to a file. Many times a second the row shown (the document's heard row) and the row
// the renderer has reached are set against the row the engine plays at the last frame the file
// holds. Reported in rows along the song (positive: shown ahead of the audio) and in
// milliseconds.
//
//   heard_lag_bench [MODULE] [SECONDS]     (default: a 4-channel song at speed 6, 20 s)
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "audio_settings.h"
#include "bench_songs.h"
#include "module_doc.h"
#include "module_file.h"
#include "module_view.h"
#include "quality.h"
#include "sdl_wave_out.h"
#include "tick_observer.h"

namespace {

constexpr int kQuality = 11;        // 44100 Hz, 16 bit, stereo
constexpr int kSampleEveryMs = 37;  // prime to the callback's period, so the phases spread

class BenchView : public QObject, public IModuleView, public IAudioSettings {
public:
    CModuleDoc* pDoc = nullptr;
    QObject* MessageTarget() override { return this; }
    void SetSliderPos(int) override {}
    int Quality() const override { return kQuality; }
    bool Loop() const override { return true; }
    bool event(QEvent* e) override { return (pDoc && pDoc->HandleViewEvent(e)) || QObject::event(e); }
};

// Where each row starts along the song as the engine plays it, in frames from the start.
struct RowStart {
    std::uint64_t frame;
    SongPosition position;
};

class RowRecorder final : public ITickObserver {
public:
    std::vector<RowStart> rows;
    std::uint64_t base = 0;
    void OnTick(const CModuleFile& module, std::uint32_t offset) override
    {
        const SongPosition p = module.GetSongPosition();
        if (rows.empty() || rows.back().position != p)
            rows.push_back({base + offset, p});
    }
};

std::vector<RowStart> RowsOf(const std::string& path, std::uint64_t frames)
{
    const OutputFormat f = QualityFormat(kQuality);
    CModuleFile module(path.c_str(), f.nRate, f.b16Bit, f.bStereo, true);
    RowRecorder recorder;
    std::vector<std::uint8_t> buffer(BufferFrames(f) * f.nBytesPerFrame);
    while (recorder.base < frames) {
        const std::uint32_t got = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &recorder);
        if (got == 0)
            break;
        recorder.base += got;
    }
    return std::move(recorder.rows);
}

// The index, in the song's rows, of the row that holds this frame.
std::size_t RowIndexAt(const std::vector<RowStart>& rows, std::uint64_t frame)
{
    const auto after = std::upper_bound(rows.begin(), rows.end(), frame,
                                        [](std::uint64_t f, const RowStart& r) { return f < r.frame; });
    return after == rows.begin() ? 0 : static_cast<std::size_t>(after - rows.begin() - 1);
}

// The index of the row nearest `near` that plays at this position.
long RowIndexOf(const std::vector<RowStart>& rows, SongPosition position, std::size_t near)
{
    for (std::size_t d = 0; d < rows.size(); ++d) {
        if (near + d < rows.size() && rows[near + d].position == position)
            return static_cast<long>(near + d);
        if (d <= near && rows[near - d].position == position)
            return static_cast<long>(near - d);
    }
    return -1;
}

struct Sample {
    std::uint64_t fileBytes;
    SongPosition shown;
    SongPosition rendered;
};

struct Spread {
    double min = 1e9, max = -1e9, sum = 0;
    int n = 0;
    void Add(double v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
        sum += v;
        ++n;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 20;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zorbu-lag-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string song = argc > 1 ? argv[1] : (dir / "song.mod").string();
    if (argc <= 1 && !benchsongs::StressSong(4).WriteTo(song)) {
        std::fprintf(stderr, "heard_lag_bench: cannot write the song\n");
        return 2;
    }
    const std::string file = (dir / "device.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // real time

    BenchView view;
    CModuleDoc doc;
    view.pDoc = &doc;
    doc.SetMainFrame(&view);
    doc.SetFirstView(&view);
    doc.SetWaveOutFactory([] { return std::make_unique<CSdlWaveOut>(); });
    if (!doc.OnOpenDocument(QString::fromStdString(song))) {
        std::fprintf(stderr, "heard_lag_bench: %s does not load\n", song.c_str());
        return 2;
    }
    QCoreApplication::sendPostedEvents();
    if (!doc.m_bPlaying) {
        std::fprintf(stderr, "heard_lag_bench: the disk driver did not open\n");
        return 2;
    }
    std::vector<Sample> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        samples.push_back({static_cast<std::uint64_t>(st.st_size), doc.HeardPosition(), doc.m_pModule->GetSongPosition()});
    });
    sampler.start(kSampleEveryMs);
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    sampler.stop();
    doc.OnCloseDocument();
    QCoreApplication::sendPostedEvents();

    // Where the song begins in the file: the device plays silence until the first buffer.
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> device{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const OutputFormat f = QualityFormat(kQuality);
    std::size_t start = 0;
    while (start < device.size() && device[start] == 0)
        ++start;
    start -= start % f.nBytesPerFrame;
    const std::vector<RowStart> rows = RowsOf(song, device.size() / f.nBytesPerFrame + f.nRate);

    Spread shown, rendered, shownMs;
    for (const Sample& s : samples) {
        if (s.fileBytes <= start)
            continue;
        const std::uint64_t frame = (s.fileBytes - start) / f.nBytesPerFrame - 1;
        const std::size_t at = RowIndexAt(rows, frame);
        const long heardRow = RowIndexOf(rows, s.shown, at);
        const long renderedRow = RowIndexOf(rows, s.rendered, at);
        if (heardRow < 0 || renderedRow < 0)
            continue;
        shown.Add(static_cast<double>(heardRow - static_cast<long>(at)));
        rendered.Add(static_cast<double>(renderedRow - static_cast<long>(at)));
        // In time: from the start of the row shown to the frame at the device.
        const double rowStartMs = 1000.0 * static_cast<double>(rows[static_cast<std::size_t>(heardRow)].frame) / f.nRate;
        shownMs.Add(rowStartMs - 1000.0 * static_cast<double>(frame) / f.nRate);
    }
    std::printf("%s, %d s through SDL's disk driver at real time, %d samples\n", song.c_str(), seconds, shown.n);
    std::printf("row shown (heard) against the device: %+.0f to %+.0f rows, mean %+.2f; start of the row shown "
                "%+.0f to %+.0f ms from the device's last frame\n",
                shown.min, shown.max, shown.sum / std::max(shown.n, 1), shownMs.min, shownMs.max);
    std::printf("row the renderer has reached, as before: %+.0f to %+.0f rows, mean %+.2f\n", rendered.min,
                rendered.max, rendered.sum / std::max(rendered.n, 1));
    std::filesystem::remove_all(dir);
    return shown.n > 0 ? 0 : 1;
}
