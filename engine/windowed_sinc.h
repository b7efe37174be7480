// The windowed-sinc low-pass behind the sinc read and the band-limited steps: an ideal low-pass
// cut to a finite width by a Kaiser window.
#pragma once

#include <cmath>
#include <numbers>

namespace mix {

// The modified Bessel function of the first kind, order 0, by its power series.
inline double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
    }
    return sum;
}

// The Kaiser window reaching halfWidth either side, at x, before its scaling by 1 / I0(beta);
// 0 outside it.
inline double KaiserWeight(double x, double halfWidth, double beta)
{
    const double r = x / halfWidth;
    if (r <= -1.0 || r >= 1.0)
        return 0.0;
    return BesselI0(beta * std::sqrt(1.0 - r * r));
}

// cutoff x sinc(cutoff x) under the window whose weight at x is given, with I0(beta): for tables
// that weigh many cutoffs by the same window.
inline double WindowedSincWeighted(double x, double cutoff, double weight, double besselOfBeta)
{
    if (weight == 0.0)
        return 0.0;
    const double y = cutoff * x;
    const double sinc = y == 0.0 ? 1.0 : std::sin(std::numbers::pi * y) / (std::numbers::pi * y);
    return cutoff * sinc * weight / besselOfBeta;
}

// cutoff x sinc(cutoff x) under a Kaiser window reaching halfWidth either side: the impulse
// response of a low-pass with its -6 dB point at cutoff / 2 cycles per unit of x, and unity
// gain at DC.
inline double WindowedSinc(double x, double cutoff, double halfWidth, double beta)
{
    return WindowedSincWeighted(x, cutoff, KaiserWeight(x, halfWidth, beta), BesselI0(beta));
}

}  // namespace mix
