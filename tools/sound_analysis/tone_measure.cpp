#include "tone_measure.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "module_file.h"
#include "tone_analysis.h"

namespace tone {

namespace {

constexpr std::uint32_t kSkippedFrames = 2000;  // the note's start and the steps' lead

std::string FreshPath()
{
    static unsigned counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("zorbu-tone-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".mod"))
        .string();
}

}  // namespace

ToneMeasurement MeasureToneSong(const ToneSongSpec& spec, const PlaybackOptions& options, std::uint32_t rate)
{
    ToneMeasurement m;
    const std::string path = FreshPath();
    if (!ToneSong(spec).WriteTo(path))
        return m;
    CModuleFile module(path.c_str(), rate, true, false, false, options);
    std::remove(path.c_str());
    if (module.m_nLoadState != kLoadComplete)
        return m;
    module.SetSongPosition(0);
    std::vector<std::uint8_t> bytes(2 * (rate + kSkippedFrames));
    if (module.Render(bytes.data(), std::uint32_t(bytes.size())) * 2 != bytes.size())
        return m;
    std::vector<double> signal;
    for (std::size_t i = 2 * kSkippedFrames; i + 1 < bytes.size(); i += 2)
        signal.push_back(std::int16_t(bytes[i] | (bytes[i + 1] << 8)));

    m.paulaRate = double(module.VoiceAt(0).nStep) * rate / 1024.0;
    m.hz = m.paulaRate * spec.cycles / spec.points;
    const ToneFit fit = FitTone(signal, m.hz / rate);
    m.thdPlusNoiseDb = ThdPlusNoiseDb(fit);
    const double x = std::numbers::pi * m.hz / m.paulaRate;
    const double held = spec.amplitude * 256.0 / module.m_nChannels * std::sin(x) / x;
    m.responseDb = Decibels(fit.amplitude / held);
    m.ok = true;
    return m;
}

}  // namespace tone
