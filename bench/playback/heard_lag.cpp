#include "heard_lag.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "quality.h"
#include "tick_observer.h"

namespace heardlag {

namespace {

// Where each row starts along the song as the engine plays it, in frames from the start.
struct RowStart {
    std::uint64_t frame;
    SongPosition position;
};

// The song's rows, and where its first sound is, in bytes from its start.
struct SongRows {
    std::vector<RowStart> rows;
    std::uint64_t firstSoundByte = 0;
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

SongRows RowsOf(const std::string& path, std::uint64_t frames)
{
    SongRows song;
    bool sounded = false;
    const OutputFormat f = QualityFormat(kQuality);
    CModuleFile module(path.c_str(), f.nRate, f.b16Bit, f.bStereo, true);
    RowRecorder recorder;
    std::vector<std::uint8_t> buffer(BufferFrames(f) * f.nBytesPerFrame);
    while (recorder.base < frames) {
        const std::uint32_t got = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &recorder);
        if (got == 0)
            break;
        for (std::uint32_t i = 0; !sounded && i < got * f.nBytesPerFrame; ++i) {
            sounded = buffer[i] != 0;
            if (sounded)
                song.firstSoundByte = recorder.base * f.nBytesPerFrame + i;
        }
        recorder.base += got;
    }
    song.rows = std::move(recorder.rows);
    return song;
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
    double Mean() const { return sum / std::max(n, 1); }
};

}  // namespace

void UseDiskDriver(const std::string& file)
{
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");  // real time
}

std::uint64_t FileBytes(const std::string& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool Report(const std::string& what, const std::string& song, const std::string& file, int seconds,
            const std::vector<Sample>& samples, std::optional<SongPosition> last)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> device{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const OutputFormat f = QualityFormat(kQuality);
    const SongRows played = RowsOf(song, device.size() / f.nBytesPerFrame + f.nRate);
    const std::vector<RowStart>& rows = played.rows;
    // Where the song begins in the file: the device plays silence until the first buffer, and the
    // song may open with silence of its own. The device's bytes are the song's as rendered.
    std::size_t firstSound = 0;
    while (firstSound < device.size() && device[firstSound] == 0)
        ++firstSound;
    if (firstSound < played.firstSoundByte || rows.empty()) {
        std::printf("%s: the song's sound is not in the device's file\n", what.c_str());
        return false;
    }
    const std::size_t start = firstSound - played.firstSoundByte;

    Spread shown, rendered, shownMs;
    for (const Sample& s : samples) {
        if (s.fileBytes <= start)
            continue;
        const std::uint64_t frame = (s.fileBytes - start) / f.nBytesPerFrame - 1;
        const std::size_t at = RowIndexAt(rows, frame);
        const long heardRow = RowIndexOf(rows, s.shown, at);
        if (heardRow < 0)
            continue;
        shown.Add(static_cast<double>(heardRow - static_cast<long>(at)));
        if (s.rendered) {
            const long renderedRow = RowIndexOf(rows, *s.rendered, at);
            if (renderedRow >= 0)
                rendered.Add(static_cast<double>(renderedRow - static_cast<long>(at)));
        }
        // In time: from the start of the row shown to the frame at the device.
        const double rowStartMs =
            1000.0 * static_cast<double>(rows[static_cast<std::size_t>(heardRow)].frame) / f.nRate;
        shownMs.Add(rowStartMs - 1000.0 * static_cast<double>(frame) / f.nRate);
    }
    std::printf(
        "%s: %s, %d s through SDL's disk driver at real time, %d samples "
        "placed of %zu\n",
        what.c_str(), song.c_str(), seconds, shown.n, samples.size());
    std::printf(
        "  row shown against the device: %+.0f to %+.0f rows, mean "
        "%+.2f; start of the row shown "
        "%+.0f to %+.0f ms from the device's last frame\n",
        shown.min, shown.max, shown.Mean(), shownMs.min, shownMs.max);
    if (rendered.n > 0)
        std::printf("  row the renderer had reached: %+.0f to %+.0f rows, mean %+.2f\n", rendered.min, rendered.max,
                    rendered.Mean());
    if (last) {
        // The last sound in the file: trailing silence is the device's, written while paused.
        std::size_t end = device.size();
        while (end > start && device[end - 1] == 0)
            --end;
        if (end > start) {
            const std::uint64_t frame = (end - start - 1) / f.nBytesPerFrame;
            const std::size_t at = RowIndexAt(rows, frame);
            const long lastRow = RowIndexOf(rows, *last, at);
            if (lastRow >= 0)
                std::printf(
                    "  last row shown after stopping: %+ld rows from the last "
                    "sound at the device\n",
                    lastRow - static_cast<long>(at));
            else
                std::printf(
                    "  last row shown after stopping (order %u, row %u) is not "
                    "near the last sound\n",
                    *last / CModuleFile::kRowsPerPattern, *last % CModuleFile::kRowsPerPattern);
        }
    }
    return shown.n > 0;
}

}  // namespace heardlag
