// The windowed-sinc kernels: exact at the sample points, unity gain at DC for every phase, and
// the pass and stop bands that keep a resampled tone clean.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sinc_kernel.h"
#include "tone_analysis.h"

namespace {

using mix::kSincTaps;
using mix::kSincTapsBefore;

constexpr std::uint32_t kOnePoint = 1024;

// A tone sampled at `cyclesPerPoint`, long enough for every read below.
std::vector<double> SampledTone(double cyclesPerPoint, std::size_t points)
{
    std::vector<double> s(points);
    for (std::size_t i = 0; i < points; ++i)
        s[i] = std::sin(2.0 * std::numbers::pi * cyclesPerPoint * double(i));
    return s;
}

// The tone played through the kernel at `step` (1/1024 points per frame), as the mixer reads it.
std::vector<double> Resample(const std::vector<double>& s, std::uint32_t step, std::size_t frames)
{
    const mix::SincKernel& kernel = mix::SincKernelFor(step);
    std::vector<double> out(frames);
    std::uint64_t pos = std::uint64_t(kSincTaps) * kOnePoint;
    for (std::size_t m = 0; m < frames; ++m, pos += step) {
        const std::size_t i = pos >> 10;
        const std::int16_t* taps = kernel.taps[pos & 1023];
        double sum = 0.0;
        for (std::uint32_t k = 0; k < kSincTaps; ++k)
            sum += s[i - kSincTapsBefore + k] * taps[k];
        out[m] = sum / mix::kSincOne;
    }
    return out;
}

TEST(SincKernel, FullBandKernelPassesThroughTheSamplePoints)
{
    const mix::SincKernel& kernel = mix::SincKernelFor(kOnePoint);
    for (std::uint32_t k = 0; k < kSincTaps; ++k)
        EXPECT_EQ(kernel.taps[0][k], k == kSincTapsBefore ? mix::kSincOne : 0) << k;
}

TEST(SincKernel, EveryPhaseOfEveryWidthHasUnityGainAtDc)
{
    for (std::uint32_t step : {512u, 1024u, 1200u, 1500u, 2000u, 2500u, 3000u, 4000u, 9000u}) {
        const mix::SincKernel& kernel = mix::SincKernelFor(step);
        for (std::uint32_t phase = 0; phase < mix::kSincPhases; ++phase) {
            std::int32_t sum = 0;
            for (std::uint32_t k = 0; k < kSincTaps; ++k)
                sum += kernel.taps[phase][k];
            ASSERT_EQ(sum, mix::kSincOne) << "step " << step << " phase " << phase;
        }
    }
}

// A voice playing a tone slower than the output rate (upsampling: images of the tone near the
// sample rate must go) and faster (decimating: what lies above the output's Nyquist frequency
// must go before it folds down), at several pitches.
struct ToneCase {
    const char* name;
    double cyclesPerPoint;  // the tone in the sample
    std::uint32_t step;     // 1/1024 points per frame
    double maxThdNDb;       // what may be left beside the tone
    double minGainDb;       // the tone itself, passed
};

class SincKernelTone : public testing::TestWithParam<ToneCase> {};

TEST_P(SincKernelTone, LeavesLittleBesideTheTone)
{
    const ToneCase& c = GetParam();
    const std::size_t frames = 8192;
    const std::size_t points = std::size_t(double(frames) * c.step / kOnePoint) + 4 * kSincTaps;
    const std::vector<double> out = Resample(SampledTone(c.cyclesPerPoint, points), c.step, frames);
    const double frequency = c.cyclesPerPoint * c.step / kOnePoint;
    const tone::ToneFit fit = tone::FitTone(out, frequency - std::floor(frequency + 0.5));
    EXPECT_LT(tone::ThdPlusNoiseDb(fit), c.maxThdNDb) << "gain " << tone::Decibels(fit.amplitude);
    EXPECT_GT(tone::Decibels(fit.amplitude), c.minGainDb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SincKernelTone,
    testing::Values(ToneCase{"LowToneSlowVoice", 1.0 / 32, 97, -70.0, -0.01},
                    ToneCase{"SixteenPointToneSlowVoice", 1.0 / 16, 300, -70.0, -0.01},
                    ToneCase{"HighToneNearFullRate", 0.3, 1000, -70.0, -0.1},
                    ToneCase{"ToneAtTwiceTheOutputRate", 0.1, 2100, -70.0, -0.2}),
    [](const testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

TEST(SincKernel, NarrowedKernelStopsWhatWouldFoldBelowNyquist)
{
    const std::size_t frames = 8192;
    for (std::uint32_t step : {1300u, 2100u, 3000u, 4000u}) {
        const double ratio = double(step) / kOnePoint;
        // A tone at 0.9 of the sample's Nyquist frequency: above the output's when played at
        // this step, so it would alias.
        const double cyclesPerPoint = 0.45;
        const std::size_t points = std::size_t(double(frames) * ratio) + 4 * kSincTaps;
        const std::vector<double> out = Resample(SampledTone(cyclesPerPoint, points), step, frames);
        const double folded = cyclesPerPoint * ratio - std::floor(cyclesPerPoint * ratio + 0.5);
        const tone::ToneFit fit = tone::FitTone(out, folded);
        EXPECT_LT(tone::Decibels(fit.amplitude), -50.0) << "step " << step;
    }
}

}  // namespace
