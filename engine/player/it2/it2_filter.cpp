#include "it2_filter.h"

#include <algorithm>
#include <cmath>

namespace it2 {

tracker::VoiceFilter FilterFor(std::uint32_t cutoff, std::uint32_t resonance, std::uint32_t rate)
{
    // Without an output rate (a walk of the song's flow, a trace) nothing is heard to filter.
    if (rate == 0)
        return {};
    // The cutoff runs in 24 steps an octave up from 110 x 2^0.25 Hz; the resonance is a damping
    // of up to 24 dB over its range.
    const double frequency = std::min(110.0 * std::exp2(0.25 + double(cutoff) / 24.0), rate / 2.0);
    const double damping = std::pow(10.0, -(24.0 / 128.0) * double(resonance) / 20.0);
    const double r = double(rate) / (2.0 * M_PI * frequency);
    const double d = damping * r + damping - 1.0;
    const double e = r * r;
    const double a = 1.0 / (1.0 + d + e);
    constexpr double kScale = double(1 << 24);
    tracker::VoiceFilter filter;
    filter.enabled = true;
    filter.a0 = std::int32_t(std::lround(a * kScale));
    filter.b0 = std::int32_t(std::lround((d + 2.0 * e) * a * kScale));
    filter.b1 = std::int32_t(std::lround(-e * a * kScale));
    return filter;
}

}  // namespace it2
