// Render at 44.1 kHz on stress songs (every channel sounding on looping samples), 4, 8 and 16
// channels in each output format, with each sound option and in ProTracker mode; and the load of
// a 1 MiB module.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <memory>
#include <vector>

#include "bench_songs.h"
#include "mix_cpu.h"
#include "module_file.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kBufferFrames = kRate / 10;  // the player's 100 ms buffers

// Renders the stress song of `channels` in the player's buffers for as long as the benchmark
// runs, and reports the rates.
void RenderSong(benchmark::State& state, const modbuild::ModuleBuilder& song, unsigned channels, bool b16Bit,
                bool bStereo, const PlaybackOptions& options = {}, bool metering = false)
{
    benchsongs::TempModuleFile file(song, "zorbu-bench-render");
    // Looping, so the song never runs out however long the benchmark takes.
    CModuleFile module(file.Path().c_str(), kRate, b16Bit, bStereo, true, options);
    if (module.m_nLoadState != 2) {
        state.SkipWithError("the song did not load");
        return;
    }
    module.SetLevelMetering(metering);
    module.SetSongPosition(0);
    std::vector<std::uint8_t> buffer(kBufferFrames * module.BytesPerFrame());
    std::uint64_t frames = 0;
    for (auto _ : state) {
        frames += module.Render(buffer.data(), std::uint32_t(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const auto f = static_cast<double>(frames);
    state.counters["frames/s"] = benchmark::Counter(f, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(f / kRate, benchmark::Counter::kIsRate);
    state.counters["channel_frames/s"] = benchmark::Counter(f * channels, benchmark::Counter::kIsRate);
}

void RenderStressSong(benchmark::State& state, unsigned channels, bool b16Bit, bool bStereo,
                      const PlaybackOptions& options = {}, bool metering = false)
{
    RenderSong(state, benchsongs::StressSong(channels), channels, b16Bit, bStereo, options, metering);
}

// range(0): channels; range(1): format, bit 1 = 16-bit, bit 0 = stereo.
void BM_Render(benchmark::State& state)
{
    const bool b16Bit = (state.range(1) & 2) != 0;
    const bool bStereo = (state.range(1) & 1) != 0;
    RenderStressSong(state, static_cast<unsigned>(state.range(0)), b16Bit, bStereo);
    state.SetLabel(std::string(b16Bit ? "16-bit " : "8-bit ") + (bStereo ? "stereo" : "mono"));
}
BENCHMARK(BM_Render)->ArgNames({"channels", "format"})->ArgsProduct({{4, 8, 16}, {3, 2, 1, 0}});

// ProTracker mode on the same songs: its sequencer, the same mixer.
void BM_RenderProTracker(benchmark::State& state)
{
    const bool b16Bit = (state.range(1) & 2) != 0;
    const bool bStereo = (state.range(1) & 1) != 0;
    PlaybackOptions options;
    options.mode = PlaybackMode::kProTracker;
    RenderStressSong(state, static_cast<unsigned>(state.range(0)), b16Bit, bStereo, options);
    state.SetLabel(std::string(b16Bit ? "16-bit " : "8-bit ") + (bStereo ? "stereo" : "mono"));
}
BENCHMARK(BM_RenderProTracker)->ArgNames({"channels", "format"})->ArgsProduct({{4, 8, 16}, {3, 2, 1, 0}});

// What each sound option costs: the same stress songs at 44.1 kHz 16-bit stereo, rendered with
// one option each. range(1) indexes kSoundChoices; 0 is the default, the classic path.
struct SoundChoice {
    const char* name;
    PlaybackOptions options;
    bool metering;
};

PlaybackOptions With(std::optional<std::uint32_t> separation, Interpolation interpolation, AmigaOutput amiga,
                     std::uint32_t muted = 0)
{
    PlaybackOptions o;
    o.separation = separation;
    o.interpolation = interpolation;
    o.amiga = amiga;
    o.mutedChannels = muted;
    return o;
}

const SoundChoice kSoundChoices[] = {
    {"default", {}, false},
    {"separation 50", With(50, Interpolation::kLinear, AmigaOutput::kOff), false},
    {"interpolation none", With(std::nullopt, Interpolation::kNone, AmigaOutput::kOff), false},
    {"interpolation sinc", With(std::nullopt, Interpolation::kSinc, AmigaOutput::kOff), false},
    {"amiga a500", With(std::nullopt, Interpolation::kLinear, AmigaOutput::kA500), false},
    {"amiga a1200", With(std::nullopt, Interpolation::kLinear, AmigaOutput::kA1200), false},
    {"channel 2 muted", With(std::nullopt, Interpolation::kLinear, AmigaOutput::kOff, 0b10), false},
    {"level metering", {}, true},
};

void BM_RenderSound(benchmark::State& state)
{
    const SoundChoice& choice = kSoundChoices[state.range(1)];
    RenderStressSong(state, static_cast<unsigned>(state.range(0)), true, true, choice.options, choice.metering);
    state.SetLabel(choice.name);
}
BENCHMARK(BM_RenderSound)
    ->ArgNames({"channels", "sound"})
    ->ArgsProduct({{4, 8, 16}, benchmark::CreateDenseRange(0, std::size(kSoundChoices) - 1, 1)});

// The same with the baseline loops alone, as on a processor without AVX2.
void BM_RenderBaselineLoops(benchmark::State& state)
{
    mix::AllowVectorInstructions(false);
    BM_Render(state);
    mix::AllowVectorInstructions(true);
}
BENCHMARK(BM_RenderBaselineLoops)->ArgNames({"channels", "format"})->ArgsProduct({{4, 8, 16}, {3}});

void BM_LoadMegabyteModule(benchmark::State& state)
{
    benchsongs::TempModuleFile file(benchsongs::MegabyteSong(), "zorbu-bench-load");
    std::uint32_t loadState = 0;
    for (auto _ : state) {
        auto module = std::make_unique<CModuleFile>(file.Path().c_str(), kRate, true, true, false);
        loadState = module->m_nLoadState;
        benchmark::DoNotOptimize(module.get());
    }
    if (loadState != 2)
        state.SkipWithError("the module did not load");
    state.counters["file_bytes"] = double(std::filesystem::file_size(file.Path()));
}
BENCHMARK(BM_LoadMegabyteModule)->Unit(benchmark::kMicrosecond);

}  // namespace

// The Amiga output at the shortest period on every channel: bounded by the DMA's rate, it must
// stay far ahead of real time (at least 50 times).
void BM_RenderShortestPeriodAmiga(benchmark::State& state)
{
    const auto channels = static_cast<unsigned>(state.range(0));
    PlaybackOptions options;
    options.amiga = AmigaOutput::kA500;
    RenderSong(state, benchsongs::ShortestPeriodSong(channels), channels, true, true, options);
}
BENCHMARK(BM_RenderShortestPeriodAmiga)->ArgNames({"channels"})->Arg(4)->Arg(16);

BENCHMARK_MAIN();
