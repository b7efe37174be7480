#include "sinc_kernel.h"

#include <array>
#include <cmath>
#include <memory>

#include "windowed_sinc.h"

namespace mix {

namespace {

// Kernel widths, as the factor by which a voice's step exceeds one point per frame; a voice
// takes the first width at or above its step. Past the last (a voice at more than four points
// per output frame, far above any note a module plays) the last one is used.
constexpr std::array<double, 7> kRatios = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};

// Kaiser window with beta 6: about 63 dB of stop band. At full band the kernel passes up to
// 0.39 of the sample rate within 0.1 dB and stops images from 0.61 of it on; narrower kernels
// scale those edges down by their ratio.
constexpr double kKaiserBeta = 6.0;
constexpr double kHalfWidth = kSincTaps / 2;

double TapPosition(std::uint32_t phase, std::uint32_t k)
{
    const double fraction = double(phase) / kSincPhases;
    return double(k) - double(kSincTapsBefore) - fraction;
}

// The window's weight at every tap of every phase: the same for every width, and the dearest
// part of a kernel to make.
struct WindowWeights {
    double values[kSincPhases][kSincTaps];
    double besselOfBeta = BesselI0(kKaiserBeta);
    WindowWeights()
    {
        for (std::uint32_t phase = 0; phase < kSincPhases; ++phase) {
            for (std::uint32_t k = 0; k < kSincTaps; ++k)
                values[phase][k] = KaiserWeight(TapPosition(phase, k), kHalfWidth, kKaiserBeta);
        }
    }
};

// Each phase rounded to 14 bits and made to sum to exactly 1, so that a constant sample comes
// out constant; the rounding remainder goes to the largest tap.
void FillKernel(SincKernel& kernel, double ratio, const WindowWeights& window)
{
    for (std::uint32_t phase = 0; phase < kSincPhases; ++phase) {
        double values[kSincTaps];
        double sum = 0.0;
        for (std::uint32_t k = 0; k < kSincTaps; ++k) {
            values[k] = WindowedSincWeighted(TapPosition(phase, k), 1.0 / ratio, window.values[phase][k],
                                             window.besselOfBeta);
            sum += values[k];
        }
        std::int32_t total = 0;
        std::uint32_t largest = 0;
        for (std::uint32_t k = 0; k < kSincTaps; ++k) {
            const auto c = static_cast<std::int32_t>(std::lround(values[k] / sum * kSincOne));
            kernel.taps[phase][k] = static_cast<std::int16_t>(c);
            total += c;
            if (values[k] > values[largest])
                largest = k;
        }
        kernel.taps[phase][largest] = static_cast<std::int16_t>(kernel.taps[phase][largest] + (kSincOne - total));
    }
}

std::size_t KernelIndex(std::uint32_t step)
{
    const double ratio = double(step) / 1024.0;
    for (std::size_t i = 0; i < kRatios.size(); ++i) {
        if (ratio <= kRatios[i])
            return i;
    }
    return kRatios.size() - 1;
}

struct Kernels {
    std::array<std::unique_ptr<SincKernel>, kRatios.size()> byRatio;
    Kernels()
    {
        const auto window = std::make_unique<WindowWeights>();
        for (std::size_t i = 0; i < kRatios.size(); ++i) {
            byRatio[i] = std::make_unique<SincKernel>();
            FillKernel(*byRatio[i], kRatios[i], *window);
        }
    }
};

const Kernels& AllKernels()
{
    static const Kernels kKernels;
    return kKernels;
}

}  // namespace

const SincKernel& SincKernelFor(std::uint32_t step)
{
    return *AllKernels().byRatio[KernelIndex(step)];
}

double SincKernelRatio(std::uint32_t step)
{
    return kRatios[KernelIndex(step)];
}

}  // namespace mix
