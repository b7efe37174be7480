// How far the row shown is from the audio that has reached the device: a module plays into SDL's
// disk driver, which takes audio at real time and writes it to a file, and many times a second the
// row shown is set against the row the engine plays at the last frame the file holds. Reported in
// rows along the song (positive: shown ahead of the audio) and in milliseconds.
//
// By default the player is the document and the SDL device in this process, and the row the
// renderer has reached is reported beside the row heard. With --cli it is zorbu-cli play itself, on
// a terminal of its own, whose status lines are read as they come; after the time it is quit with
// its 'q' key, and the row of its last status line is set against the last sound at the device.
//
//   heard_lag_bench [--cli] [MODULE] [SECONDS]     (default: a 4-channel song at speed 6, 20 s)
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio_settings.h"
#include "bench_songs.h"
#include "heard_lag.h"
#include "module_doc.h"
#include "module_view.h"
#include "sdl_wave_out.h"

namespace {

using heardlag::Sample;

class BenchView : public QObject, public IModuleView, public IAudioSettings {
public:
    CModuleDoc* pDoc = nullptr;
    QObject* MessageTarget() override { return this; }
    void SetSliderPos(int) override {}
    int Quality() const override { return heardlag::kQuality; }
    bool Loop() const override { return true; }
    bool event(QEvent* e) override { return (pDoc && pDoc->HandleViewEvent(e)) || QObject::event(e); }
};

// The document and the device in this process, sampled on a timer.
bool SampleDocument(int argc, char** argv, const std::string& song, const std::string& file, int seconds,
                    std::vector<Sample>& samples)
{
    QCoreApplication app(argc, argv);
    BenchView view;
    CModuleDoc doc;
    view.pDoc = &doc;
    doc.SetMainFrame(&view);
    doc.SetFirstView(&view);
    doc.SetWaveOutFactory([] { return std::make_unique<CSdlWaveOut>(); });
    if (!doc.OnOpenDocument(QString::fromStdString(song))) {
        std::fprintf(stderr, "heard_lag_bench: %s does not load\n", song.c_str());
        return false;
    }
    QCoreApplication::sendPostedEvents();
    if (!doc.m_bPlaying) {
        std::fprintf(stderr, "heard_lag_bench: the disk driver did not open\n");
        return false;
    }
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        samples.push_back({heardlag::FileBytes(file), doc.HeardPosition(), doc.m_pModule->GetSongPosition()});
    });
    sampler.start(heardlag::kSampleEveryMs);
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    sampler.stop();
    doc.OnCloseDocument();
    QCoreApplication::sendPostedEvents();
    return true;
}

// The position in a status line of zorbu-cli play ("... order   3/12  row 17 ..."), if it has one.
std::optional<SongPosition> StatusPosition(const std::string& line)
{
    const std::size_t at = line.find("order ");
    unsigned order = 0, orders = 0, row = 0;
    if (at == std::string::npos || std::sscanf(line.c_str() + at, "order %u/%u row %u", &order, &orders, &row) != 3)
        return std::nullopt;
    return order * CModuleFile::kRowsPerPattern + row;
}

// zorbu-cli play on a terminal of its own: each status line it draws is a sample.
bool SampleCli(const std::string& song, const std::string& file, int seconds, std::vector<Sample>& samples,
               std::optional<SongPosition>& last)
{
    int terminal = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    const pid_t player = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (player < 0) {
        std::perror("heard_lag_bench: forkpty");
        return false;
    }
    if (player == 0) {
        ::execl(ZORBU_CLI_PLAYER, ZORBU_CLI_PLAYER, song.c_str(), "--loop", "--quality",
                std::to_string(heardlag::kQuality).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string pending;
    std::optional<SongPosition> shown;
    // Reads what the player wrote; each status line drawn (ended by its clear-to-end) is a sample.
    auto read = [&](int waitMs, bool sample) {
        pollfd p{terminal, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return true;
        char bytes[4096];
        const ssize_t got = ::read(terminal, bytes, sizeof bytes);
        if (got <= 0)
            return false;  // the player has gone
        const std::uint64_t fileBytes = heardlag::FileBytes(file);
        pending.append(bytes, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find("\x1b[K"); end != std::string::npos; end = pending.find("\x1b[K")) {
            const std::size_t begin = pending.rfind('\r', end);
            if (const std::optional<SongPosition> p =
                    StatusPosition(pending.substr(begin == std::string::npos ? 0 : begin, end))) {
                shown = p;
                if (sample)
                    samples.push_back({fileBytes, *p, std::nullopt});
            }
            pending.erase(0, end + 3);
        }
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until)
        if (!read(50, true))
            break;
    ::write(terminal, "q", 1);
    while (read(2000, false)) {
    }
    last = shown;
    int status = 0;
    ::waitpid(player, &status, 0);
    ::close(terminal);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool cli = argc > 1 && std::strcmp(argv[1], "--cli") == 0;
    const int first = cli ? 2 : 1;
    const int seconds = argc > first + 1 && std::atoi(argv[first + 1]) > 0 ? std::atoi(argv[first + 1]) : 20;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorbu-lag-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string song = argc > first ? argv[first] : (dir / "song.mod").string();
    if (argc <= first && !benchsongs::StressSong(4).WriteTo(song)) {
        std::fprintf(stderr, "heard_lag_bench: cannot write the song\n");
        return 2;
    }
    const std::string file = (dir / "device.raw").string();
    heardlag::UseDiskDriver(file);

    std::vector<Sample> samples;
    std::optional<SongPosition> last;
    const bool played =
        cli ? SampleCli(song, file, seconds, samples, last) : SampleDocument(argc, argv, song, file, seconds, samples);
    const bool placed =
        played && heardlag::Report(cli ? "zorbu-cli play" : "document", song, file, seconds, samples, last);
    std::filesystem::remove_all(dir);
    return placed ? 0 : 1;
}
