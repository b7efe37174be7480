// Renders the same modules with Render and with libxmp, interleaved in one run, and prints
// per module how many times faster than real time each one is, and the median ratio.
//
//   compare_libxmp [--seconds S] [--rounds R] [--baseline-loops] [--mode M] [FILE_OR_FOLDER...]
//
// Both render 44.1 kHz 16-bit stereo in 100 ms buffers, libxmp with linear interpolation, both
// looping so that every measurement is S seconds of sound from the start of the song. Each
// round measures every module once with each engine, the order of the two alternating from
// round to round; a module's figure is the median over the rounds. Loading is not timed.
// --baseline-loops keeps our mixer to its loops without AVX2, as on an older processor.
// --mode protracker plays ours in ProTracker mode and libxmp in its own ProTracker mode.
#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_songs.h"
#include "mix_cpu.h"
#include "module_file.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kBufferFrames = kRate / 10;
constexpr std::uint32_t kBytesPerFrame = 4;

using Clock = std::chrono::steady_clock;

struct Entry {
    Entry(std::string n, std::string p) : name(std::move(n)), path(std::move(p)) {}
    std::string name;
    std::string path;
    std::uint32_t channels = 0;
    int mixerType = -1;
    std::vector<double> ours;  // multiples of real time, one per round
    std::vector<double> theirs;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds of sound per second of rendering, or a negative value if the module did not load.
PlaybackOptions g_options;  // ours; libxmp follows its mode

double TimeOurs(const std::string& path, double seconds, std::vector<std::uint8_t>& buffer)
{
    auto module = std::make_unique<CModuleFile>(path.c_str(), kRate, true, true, true, g_options);
    if (module->m_nLoadState != 2)
        return -1;
    module->SetSongPosition(0);
    const auto target = std::uint64_t(seconds * kRate);
    std::uint64_t frames = 0;
    const auto start = Clock::now();
    while (frames < target) {
        const std::uint32_t got = module->Render(buffer.data(), std::uint32_t(buffer.size()));
        if (got == 0)
            break;
        frames += got;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return frames == 0 ? -1 : (double(frames) / kRate) / elapsed;
}

// mixerType: the mixer libxmp chose for the module (XMP_MIXER_STANDARD unless it emulates Paula).
double TimeLibxmp(const std::string& path, double seconds, std::vector<std::uint8_t>& buffer, int& mixerType)
{
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, path.c_str()) != 0) {
        xmp_free_context(ctx);
        return -1;
    }
    double result = -1;
    if (xmp_start_player(ctx, int(kRate), 0) == 0) {
        xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        if (g_options.mode == PlaybackMode::kProTracker)
            xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
        mixerType = xmp_get_player(ctx, XMP_PLAYER_MIXER_TYPE);
        const auto target = std::uint64_t(seconds * kRate);
        std::uint64_t frames = 0;
        const auto start = Clock::now();
        while (frames < target) {
            // 0: no loop counting, the song plays on past its end as ours does.
            if (xmp_play_buffer(ctx, buffer.data(), int(buffer.size()), 0) != 0)
                break;
            frames += buffer.size() / kBytesPerFrame;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (frames > 0)
            result = (double(frames) / kRate) / elapsed;
        xmp_end_player(ctx);
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return result;
}

void AddPath(std::vector<Entry>& entries, const std::filesystem::path& p)
{
    if (std::filesystem::is_directory(p)) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(p))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            entries.emplace_back(f.filename().string(), f.string());
    } else {
        entries.emplace_back(p.filename().string(), p.string());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 20;
    int rounds = 5;
    bool baselineLoops = false;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<benchsongs::TempModuleFile>> generated;

    if (std::filesystem::exists(ZORBU_DEMO_SONG))
        entries.emplace_back("demo song", ZORBU_DEMO_SONG);
    else
        std::printf("(the demo song is not there: %s)\n", ZORBU_DEMO_SONG);
    for (unsigned channels : {4u, 8u, 16u}) {
        generated.push_back(std::make_unique<benchsongs::TempModuleFile>(benchsongs::StressSong(channels),
                                                                          "zorbu-compare-stress" + std::to_string(channels)));
        entries.emplace_back("stress " + std::to_string(channels) + " channels", generated.back()->Path());
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--baseline-loops") == 0)
            baselineLoops = true;
        else if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc && PlaybackModeNamed(argv[i + 1]))
            g_options.mode = *PlaybackModeNamed(argv[++i]);
        else
            AddPath(entries, argv[i]);
    }
    if (seconds <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [--seconds S] [--rounds R] [--baseline-loops] [--mode M] [FILE_OR_FOLDER...]\n",
                     argv[0]);
        return 2;
    }
    mix::AllowVectorInstructions(!baselineLoops);

    for (Entry& e : entries) {
        CModuleFile probe(e.path.c_str(), kRate, true, true, true);
        e.channels = probe.m_nLoadState == 2 ? probe.m_nChannels : 0;
    }

    std::vector<std::uint8_t> buffer(kBufferFrames * kBytesPerFrame);
    for (int r = 0; r < rounds; ++r) {
        for (Entry& e : entries) {
            double ours, theirs;
            if (r % 2 == 0) {
                ours = TimeOurs(e.path, seconds, buffer);
                theirs = TimeLibxmp(e.path, seconds, buffer, e.mixerType);
            } else {
                theirs = TimeLibxmp(e.path, seconds, buffer, e.mixerType);
                ours = TimeOurs(e.path, seconds, buffer);
            }
            if (ours > 0)
                e.ours.push_back(ours);
            if (theirs > 0)
                e.theirs.push_back(theirs);
        }
    }

    std::printf("44100 Hz, 16-bit stereo, %.0f s of sound per measurement, median of %d rounds; libxmp %s, linear "
                "interpolation; our loops: %s; %s mode\n\n",
                seconds, rounds, xmp_version, mix::HasAvx2() ? "AVX2" : "baseline", PlaybackModeName(g_options.mode));
    std::printf("%-44s %4s %12s %12s %8s\n", "module", "ch", "ours x rt", "libxmp x rt", "ratio");
    std::vector<double> ratios;
    int otherMixers = 0;
    for (const Entry& e : entries) {
        otherMixers += e.mixerType > XMP_MIXER_STANDARD ? 1 : 0;
        if (e.ours.empty() || e.theirs.empty()) {
            // A module can load and still give no frames: a song that ends before its first row.
            const char* ours = e.ours.empty() ? (e.channels == 0 ? "no load" : "no frames") : "";
            std::printf("%-44s %4s %12s %12s %8s\n", e.name.c_str(), "-", ours, e.theirs.empty() ? "no load" : "", "-");
            continue;
        }
        const double ours = Median(e.ours), theirs = Median(e.theirs);
        ratios.push_back(ours / theirs);
        std::printf("%-44s %4u %12.0f %12.0f %8.2f\n", e.name.c_str(), e.channels, ours, theirs, ours / theirs);
    }
    if (ratios.empty())
        return 1;
    if (otherMixers > 0)
        std::printf("\nlibxmp used a mixer other than its standard one for %d modules\n", otherMixers);
    std::printf("\nmedian ratio over %zu modules: %.2f (lowest %.2f, highest %.2f)\n", ratios.size(), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
