// Band-limited steps: Paula's held output rebuilt from its steps at their exact times must
// carry a tone at the level the analogue output stage gives it, and nothing of the images that
// lie above the output's Nyquist frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "amiga_output_stage.h"
#include "band_limited_step.h"
#include "output_stage_cases.h"
#include "mix_cpu.h"
#include "tone_analysis.h"

namespace {


constexpr std::uint32_t kRate = 44100;

// A channel at `paulaRate` points per second holding sin(2 pi hz t) x amplitude, point by
// point, as the output's band-limited rendering (or the plain held levels sampled at the
// output's frames, when plain).
std::vector<double> HeldTone(const mix::StepTable& table, double paulaRate, double hz, double amplitude,
                             std::size_t frames, bool plain)
{
    const double framesPerPoint = kRate / paulaRate;
    std::vector<std::int64_t> acc(frames + mix::kStepLead + table.length + 2, 0);
    std::vector<std::int32_t> held(frames, 0);
    std::int32_t level = 0;
    for (std::size_t n = 0;; ++n) {
        const double t = double(n) * framesPerPoint;
        const auto first = static_cast<std::size_t>(std::ceil(t));
        if (first >= frames)
            break;
        const auto next = static_cast<std::int32_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(n) / paulaRate)));
        const double before = double(first) - t;
        const auto fraction = std::min<std::uint32_t>(std::uint32_t(std::lround(before * 65536.0)), 65535u);
        mix::AddStep(acc.data() + first, table, fraction, next - level, mix::HasAvx2());
        for (std::size_t f = first; f < frames; ++f)
            held[f] = next;
        level = next;
    }
    std::vector<double> out(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        if (plain) {
            out[f] = held[f];
        } else {
            const std::int64_t plainPart = f >= mix::kStepLead ? std::int64_t(held[f - mix::kStepLead]) : 0;
            out[f] = double(acc[f] + (plainPart << mix::kStepScaleBits)) / double(std::int64_t(1) << mix::kStepScaleBits);
        }
    }
    return out;
}

// The held signal's own droop at a frequency: each point lasts one point's time.
double HoldDroop(double hz, double paulaRate)
{
    const double x = std::numbers::pi * hz / paulaRate;
    return std::sin(x) / x;
}

// Both loops of AddStep add the same integers, for every phase and blend.
TEST(BandLimitedStep, VectorAndPlainLoopsAddTheSame)
{
    if (!mix::HasAvx2())
        GTEST_SKIP() << "the processor has no AVX2";
    const mix::StepTable table = mix::MakeStepTable(kRate, AmigaOutput::kA500, true);
    std::vector<std::int64_t> plain(table.length + 8, 0), vector(table.length + 8, 0);
    std::uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t before = seed >> 16;
        const std::int32_t delta = std::int32_t(seed % 130561) - 65280;
        const std::size_t at = i % 8;
        mix::AddStep(plain.data() + at, table, before, delta, false);
        mix::AddStep(vector.data() + at, table, before, delta, true);
    }
    EXPECT_EQ(plain, vector);
}

// A table is cut where its filters have decayed below 2^-20 of the step; the cut must come
// before the longest table the mixer makes room for, at every output rate.
TEST(BandLimitedStep, TablesHoldTheWholeDecayOfTheFilters)
{
    for (std::uint32_t rate : {11025u, 22050u, 44100u, 48000u}) {
        for (AmigaOutput model : {AmigaOutput::kA500, AmigaOutput::kA1200}) {
            for (bool led : {false, true}) {
                const mix::StepTable table = mix::MakeStepTable(rate, model, led);
                EXPECT_GE(table.length, 2 * mix::kStepLead);
                EXPECT_LT(table.length, mix::kMaxStepLength) << rate << " " << int(model) << " " << led;
                EXPECT_EQ(table.values.size(), (mix::kStepPhases + 1) * table.length);
            }
        }
    }
}

using soundtest::ResponseCase;

class BandLimitedStepResponse : public testing::TestWithParam<ResponseCase> {};

// A tone held by a channel at a high Paula rate comes out at its analogue level, once the hold's
// own droop is taken out.
TEST_P(BandLimitedStepResponse, MatchesTheAnalogueOutputStage)
{
    const ResponseCase& c = GetParam();
    const double paulaRate = amiga::kPaulaClockPal / 113;  // the highest note ProTracker plays
    const mix::StepTable table = mix::MakeStepTable(kRate, c.model, c.led);
    const double amplitude = 30000.0;
    std::vector<double> out = HeldTone(table, paulaRate, c.hz, amplitude, 16384, false);
    out.erase(out.begin(), out.begin() + 256);
    const tone::ToneFit fit = tone::FitTone(out, c.hz / kRate);
    const double measured = tone::Decibels(fit.amplitude / (amplitude * HoldDroop(c.hz, paulaRate)));
    EXPECT_NEAR(measured, amiga::ResponseDb(c.model, c.led, c.hz), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cases, BandLimitedStepResponse, testing::ValuesIn(soundtest::ResponseCases()),
                         soundtest::ResponseCaseName);

// The held tone's first images lie just below and above the Paula rate, far above the output's
// Nyquist frequency: sampled plainly they fold into the audible band, band-limited they vanish.
TEST(BandLimitedStep, LeavesNoFoldedImages)
{
    const double paulaRate = amiga::kPaulaClockPal / 124;
    const double hz = 1000.0;
    const mix::StepTable table = mix::MakeStepTable(kRate, AmigaOutput::kA1200, false);
    std::vector<double> steps = HeldTone(table, paulaRate, hz, 30000.0, 16384, false);
    std::vector<double> plain = HeldTone(table, paulaRate, hz, 30000.0, 16384, true);
    steps.erase(steps.begin(), steps.begin() + 256);
    plain.erase(plain.begin(), plain.begin() + 256);
    EXPECT_LT(tone::ThdPlusNoiseDb(tone::FitTone(steps, hz / kRate)), -70.0);
    EXPECT_GT(tone::ThdPlusNoiseDb(tone::FitTone(plain, hz / kRate)), -40.0);
}

}  // namespace
