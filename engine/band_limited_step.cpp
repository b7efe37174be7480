#include "band_limited_step.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

#include "mix_cpu.h"
#include "windowed_sinc.h"

namespace mix {

namespace {

// The band-limiting low-pass: a windowed sinc reaching kStepLead frames either side, with its
// -6 dB point at 0.43 of the output rate and a Kaiser window of beta 7 (about 70 dB of stop
// band from the output's Nyquist frequency on). At 44.1 kHz it is flat within 0.01 dB up to
// 15 kHz.
constexpr double kCutoff = 0.43;  // cycles per frame
constexpr double kKaiserBeta = 7.0;
// Integration grid, points per frame; a multiple of kStepPhases so that every phase falls on it.
constexpr std::uint32_t kGrid = 1024;
static_assert(kGrid % kStepPhases == 0);
// A table ends where no phase differs from a plain step by more than this (a 2^-20 fraction).
constexpr double kNegligible = 1.0 / (1 << kStepValueBits);

double LowPass(double t)
{
    return WindowedSinc(t, 2.0 * kCutoff, kStepLead, kKaiserBeta);
}

// The filtered step g(t) = integral of lowPass(u) s(t - u) du, where s is the analogue step
// response 1 - sum c_i exp(p_i t) of the output stage (t >= 0). On the grid from -kStepLead to
// +kStepLead, as the running integral H of the low-pass and, per pole, the low-pass run
// through that pole, D_i(t) = integral up to t of lowPass(u) exp(p_i (t - u)) du, so that
// g = H - sum c_i D_i. Past +kStepLead the low-pass is 0 and each D_i decays as exp(p_i t).
class FilteredStep {
public:
    FilteredStep(std::uint32_t rate, AmigaOutput model, bool led)
    {
        for (const std::complex<double>& p : amiga::Poles(model, led))
            m_poles.push_back(p / double(rate));  // per frame
        // Residues of the step response at each pole (distinct poles, unity gain at DC).
        for (std::size_t i = 0; i < m_poles.size(); ++i) {
            std::complex<double> c = 1.0;
            for (std::size_t j = 0; j < m_poles.size(); ++j) {
                if (j != i)
                    c *= m_poles[j] / (m_poles[j] - m_poles[i]);
            }
            m_residues.push_back(c);
        }

        const std::uint32_t points = 2 * kStepLead * kGrid + 1;
        const double dt = 1.0 / kGrid;
        std::vector<double> h(points);
        double area = 0.0;
        for (std::uint32_t j = 0; j < points; ++j) {
            h[j] = LowPass(-double(kStepLead) + j * dt);
            if (j > 0)
                area += (h[j - 1] + h[j]) * dt / 2;
        }
        for (double& v : h)
            v /= area;  // exactly unity gain at DC

        m_plain.assign(points, 0.0);
        m_running.assign(m_poles.size(), std::vector<std::complex<double>>(points));
        for (std::uint32_t j = 1; j < points; ++j)
            m_plain[j] = m_plain[j - 1] + (h[j - 1] + h[j]) * dt / 2;
        for (std::size_t i = 0; i < m_poles.size(); ++i) {
            const std::complex<double> decay = std::exp(m_poles[i] * dt);
            auto& d = m_running[i];
            for (std::uint32_t j = 1; j < points; ++j)
                d[j] = decay * d[j - 1] + (h[j - 1] * decay + h[j]) * (dt / 2);
        }
    }

    // g(t) at grid point j, counted from t = -kStepLead; any j >= 0.
    double At(std::uint64_t j) const
    {
        const std::uint64_t last = m_plain.size() - 1;
        const double plain = j < last ? m_plain[j] : 1.0;
        double sum = plain;
        for (std::size_t i = 0; i < m_poles.size(); ++i) {
            std::complex<double> d;
            if (j <= last)
                d = m_running[i][j];
            else
                d = m_running[i][last] * std::exp(m_poles[i] * (double(j - last) / kGrid));
            sum -= (m_residues[i] * d).real();
        }
        return sum;
    }

private:
    std::vector<std::complex<double>> m_poles;
    std::vector<std::complex<double>> m_residues;
    std::vector<double> m_plain;
    std::vector<std::vector<std::complex<double>>> m_running;
};

}  // namespace

StepTable MakeStepTable(std::uint32_t rate, AmigaOutput model, bool led)
{
    const FilteredStep step(rate, model, led);
    // Row `phase`, column k: the frame `first + k` lies k + phase / kStepPhases frames after the
    // step; on the grid that is t = k - kStepLead + phase / kStepPhases, taken from t = -lead.
    // Frames before `first` + kStepLead hold the plain level without this step, later ones with.
    constexpr std::uint32_t kPerPhase = kGrid / kStepPhases;
    auto difference = [&](std::uint32_t phase, std::uint32_t k) {
        const double plain = k >= kStepLead ? 1.0 : 0.0;
        return step.At(std::uint64_t(k) * kGrid + phase * kPerPhase) - plain;
    };
    std::uint32_t length = 2 * kStepLead;
    for (std::uint32_t k = 0; k < kMaxStepLength; ++k) {
        for (std::uint32_t phase = 0; phase <= kStepPhases; ++phase) {
            if (std::abs(difference(phase, k)) > kNegligible)
                length = std::max(length, k + 1);
        }
    }
    // Whole groups of four, for the vector loop.
    static_assert(kMaxStepLength % 4 == 0);
    length = (length + 3) / 4 * 4;
    StepTable table;
    table.length = length;
    table.values.resize((kStepPhases + 1) * length);
    for (std::uint32_t phase = 0; phase <= kStepPhases; ++phase) {
        for (std::uint32_t k = 0; k < length; ++k) {
            const double scaled = std::ldexp(difference(phase, k), kStepValueBits);
            table.values[phase * length + k] = static_cast<std::int32_t>(std::lround(scaled));
        }
    }
    return table;
}

}  // namespace mix

namespace mix {

std::shared_ptr<const StepTable> SharedStepTable(std::uint32_t rate, AmigaOutput model, bool led)
{
    struct Entry {
        std::uint32_t rate;
        AmigaOutput model;
        bool led;
        std::shared_ptr<const StepTable> table;
    };
    static std::mutex guard;
    static std::vector<Entry> made;
    const std::lock_guard<std::mutex> lock(guard);
    for (const Entry& e : made) {
        if (e.rate == rate && e.model == model && e.led == led)
            return e.table;
    }
    made.push_back({rate, model, led, std::make_shared<const StepTable>(MakeStepTable(rate, model, led))});
    return made.back().table;
}

void AddStepPlain(std::int64_t* acc, const std::int32_t* row0, const std::int32_t* row1, std::uint32_t length,
                  std::int32_t blend, std::int32_t delta)
{
    for (std::uint32_t k = 0; k < length; ++k) {
        const std::int32_t value = row0[k] + (((row1[k] - row0[k]) * blend) >> kStepBlendBits);
        acc[k] += std::int64_t(delta) * value;
    }
}

void AddStep(std::int64_t* acc, const StepTable& table, std::uint32_t before, std::int32_t delta, bool avx2)
{
    const std::uint32_t phase = before >> kStepBlendBits;
    const auto blend = std::int32_t(before & ((1u << kStepBlendBits) - 1));
    const std::int32_t* row0 = table.values.data() + phase * table.length;
    const std::int32_t* row1 = row0 + table.length;
#if ZORBU_MIX_X86
    if (avx2) {
        AddStepAvx2(acc, row0, row1, table.length, blend, delta);
        return;
    }
#else
    (void)avx2;
#endif
    AddStepPlain(acc, row0, row1, table.length, blend, delta);
}

}  // namespace mix
