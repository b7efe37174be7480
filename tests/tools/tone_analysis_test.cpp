// The tone measurements the sound tests and the measurement tool rely on: a known tone with a
// known amount of something else beside it must measure as such.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tone_analysis.h"

namespace {

std::vector<double> Tone(double frequency, double amplitude, double offset, std::size_t n)
{
    std::vector<double> s(n);
    for (std::size_t k = 0; k < n; ++k)
        s[k] = offset + amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(k) + 0.3);
    return s;
}

TEST(ToneAnalysis, MeasuresAHarmonicAndNoiseAgainstTheTone)
{
    const double f = 1000.0 / 44100.0;
    std::vector<double> s = Tone(f, 10000.0, 123.0, 44100);
    // The third harmonic at -40 dB, and noise that adds another -40 dB: -37 dB in all.
    std::uint32_t seed = 1;
    const double noiseRms = 10000.0 / std::sqrt(2.0) * 0.01;
    for (std::size_t k = 0; k < s.size(); ++k) {
        s[k] += 100.0 * std::sin(2.0 * std::numbers::pi * 3.0 * f * double(k));
        seed = seed * 1103515245u + 12345u;
        const double uniform = (double(seed >> 8) / double(1u << 24)) * 2.0 - 1.0;
        s[k] += uniform * noiseRms * std::sqrt(3.0);
    }
    const tone::ToneFit fit = tone::FitTone(s, f);
    EXPECT_NEAR(fit.amplitude, 10000.0, 1.0);
    EXPECT_NEAR(fit.offset, 123.0, 0.5);
    EXPECT_NEAR(tone::ThdPlusNoiseDb(fit), 10.0 * std::log10(2e-4), 0.2);
}

TEST(ToneAnalysis, FindsATonesExactPitchNearTheNominalOne)
{
    const double exact = 997.3 / 44100.0;
    const std::vector<double> s = Tone(exact, 5000.0, 0.0, 20000);
    const tone::ToneFit off = tone::FitTone(s, 1000.0 / 44100.0);
    const tone::ToneFit found = tone::FindTone(s, 1000.0 / 44100.0, 5.0 / 44100.0);
    EXPECT_GT(tone::ThdPlusNoiseDb(off), -30.0);
    EXPECT_NEAR(found.frequency * 44100.0, 997.3, 0.01);
    EXPECT_LT(tone::ThdPlusNoiseDb(found), -120.0);
}

}  // namespace
