#include "tone_analysis.h"

#include <cmath>
#include <numbers>

namespace tone {

namespace {

// Solves the 3 x 3 system a x = b by Gaussian elimination with partial pivoting.
bool Solve3(double a[3][3], double b[3], double x[3])
{
    int order[3] = {0, 1, 2};
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::abs(a[order[r]][col]) > std::abs(a[order[pivot]][col]))
                pivot = r;
        }
        std::swap(order[col], order[pivot]);
        const double p = a[order[col]][col];
        if (p == 0.0)
            return false;
        for (int r = col + 1; r < 3; ++r) {
            const double factor = a[order[r]][col] / p;
            for (int c = col; c < 3; ++c)
                a[order[r]][c] -= factor * a[order[col]][c];
            b[order[r]] -= factor * b[order[col]];
        }
    }
    for (int col = 2; col >= 0; --col) {
        double sum = b[order[col]];
        for (int c = col + 1; c < 3; ++c)
            sum -= a[order[col]][c] * x[c];
        x[col] = sum / a[order[col]][col];
    }
    return true;
}

}  // namespace

ToneFit FitTone(const std::vector<double>& signal, double frequency)
{
    ToneFit fit;
    fit.frequency = frequency;
    const std::size_t n = signal.size();
    if (n < 3)
        return fit;
    // Normal equations of signal ~ c cos(w k) + s sin(w k) + d.
    const double w = 2.0 * std::numbers::pi * frequency;
    double a[3][3] = {};
    double b[3] = {};
    for (std::size_t k = 0; k < n; ++k) {
        const double basis[3] = {std::cos(w * double(k)), std::sin(w * double(k)), 1.0};
        for (int i = 0; i < 3; ++i) {
            b[i] += basis[i] * signal[k];
            for (int j = 0; j < 3; ++j)
                a[i][j] += basis[i] * basis[j];
        }
    }
    double x[3] = {};
    if (!Solve3(a, b, x))
        return fit;
    fit.amplitude = std::hypot(x[0], x[1]);
    fit.offset = x[2];
    double residual = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double model = x[0] * std::cos(w * double(k)) + x[1] * std::sin(w * double(k)) + x[2];
        residual += (signal[k] - model) * (signal[k] - model);
    }
    fit.residualPower = residual / double(n);
    return fit;
}

ToneFit FindTone(const std::vector<double>& signal, double frequency, double span)
{
    // Golden-section search for the least residual; the residual has one minimum within a
    // span of less than one bin of the signal's length.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double lo = frequency - span, hi = frequency + span;
    double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    ToneFit f1 = FitTone(signal, x1), f2 = FitTone(signal, x2);
    for (int i = 0; i < 60; ++i) {
        if (f1.residualPower < f2.residualPower) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = FitTone(signal, x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = FitTone(signal, x2);
        }
    }
    return f1.residualPower < f2.residualPower ? f1 : f2;
}

double ThdPlusNoiseDb(const ToneFit& fit)
{
    const double tonePower = fit.amplitude * fit.amplitude / 2.0;
    return 10.0 * std::log10(fit.residualPower / tonePower);
}

double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

}  // namespace tone
