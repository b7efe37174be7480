#include "amiga_output_stage.h"

#include <cmath>
#include <numbers>

namespace amiga {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace

std::uint32_t MaxDmaStep(std::uint32_t rate)
{
    constexpr auto kClock = static_cast<std::uint64_t>(kPaulaClockPal);
    return static_cast<std::uint32_t>(kClock * kDmaPointsPerLine * 2 * 1024 / (kLineClocksTimesTwo * rate));
}

double A500LowPassHz()
{
    return 1.0 / (kTwoPi * kA500LowPassOhms * kA500LowPassFarads);
}

double LedFilterHz()
{
    return 1.0 / (kTwoPi * kLedOhms * std::sqrt(kLedFeedbackFarads * kLedGroundFarads));
}

double LedFilterQ()
{
    return std::sqrt(kLedFeedbackFarads / kLedGroundFarads) / 2.0;
}

std::vector<std::complex<double>> Poles(AmigaOutput model, bool led)
{
    std::vector<std::complex<double>> poles;
    if (model == AmigaOutput::kA500)
        poles.emplace_back(-kTwoPi * A500LowPassHz(), 0.0);
    if (led && model != AmigaOutput::kOff) {
        // s^2 + (w0 / Q) s + w0^2 = 0; Q above 1/2, so the pair is complex.
        const double w0 = kTwoPi * LedFilterHz();
        const double zeta = 1.0 / (2.0 * LedFilterQ());
        const double damped = w0 * std::sqrt(1.0 - zeta * zeta);
        poles.emplace_back(-zeta * w0, damped);
        poles.emplace_back(-zeta * w0, -damped);
    }
    return poles;
}

double ResponseDb(AmigaOutput model, bool led, double hz)
{
    const std::complex<double> s(0.0, kTwoPi * hz);
    std::complex<double> h = 1.0;
    for (const std::complex<double>& p : Poles(model, led))
        h *= -p / (s - p);
    return 20.0 * std::log10(std::abs(h));
}

}  // namespace amiga
