// A pure tone's measurements in a rendered signal: its amplitude at a known frequency, and how
// much of the signal is anything else (harmonics, images and aliases, noise): THD+N.
//
// The tone is found by least squares: the sinusoid (and constant offset) at the frequency that
// best fits the samples. Whatever the fit leaves over is the distortion and noise. Frequencies
// are in cycles per sample (frequency in Hz divided by the sample rate).
#pragma once

#include <cstddef>
#include <vector>

namespace tone {

struct ToneFit {
    double frequency = 0.0;  // cycles per sample
    double amplitude = 0.0;  // peak
    double offset = 0.0;     // constant part, not counted as distortion
    double residualPower = 0.0;  // mean square of what is neither tone nor offset
};

// The tone at exactly this frequency.
ToneFit FitTone(const std::vector<double>& signal, double frequency);

// The tone near this frequency: the fit is refined to the frequency that leaves the least over,
// searched within `span` either side. For a tone whose exact pitch the player rounds.
ToneFit FindTone(const std::vector<double>& signal, double frequency, double span);

// Everything that is not the tone, against the tone, in dB (negative: below the tone).
double ThdPlusNoiseDb(const ToneFit& fit);

// 20 log10 of an amplitude ratio.
double Decibels(double ratio);

}  // namespace tone
