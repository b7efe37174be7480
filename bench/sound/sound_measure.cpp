// Prints what the sound options do to a pure tone, at 44.1 kHz 16-bit mono:
//   - THD+N (everything that is not the tone, in dB against it) of a looping sine sample played
//     low and high, for each interpolation and for the Amiga output;
//   - the Amiga models' frequency response at 1, 3, 5, 10 and 15 kHz (a tone at ProTracker's
//     highest note, the hold's own droop taken out), against the figures of the analogue output
//     stage in engine/amiga_output_stage.h.
#include <cmath>
#include <cstdio>
#include <optional>

#include "amiga_output_stage.h"
#include "tone_measure.h"

namespace {

struct Choice {
    const char* name;
    PlaybackOptions options;
};

PlaybackOptions Options(Interpolation interpolation, AmigaOutput amiga)
{
    PlaybackOptions o;
    o.interpolation = interpolation;
    o.amiga = amiga;
    return o;
}

const Choice kChoices[] = {
    {"none", Options(Interpolation::kNone, AmigaOutput::kOff)},
    {"linear", Options(Interpolation::kLinear, AmigaOutput::kOff)},
    {"sinc", Options(Interpolation::kSinc, AmigaOutput::kOff)},
    {"a500", Options(Interpolation::kLinear, AmigaOutput::kA500)},
    {"a1200", Options(Interpolation::kLinear, AmigaOutput::kA1200)},
};

void PrintDistortion()
{
    std::printf("THD+N in dB of a looping sine sample (amplitude 120 of 127), 44.1 kHz 16-bit mono:\n");
    std::printf("%-9s %-7s %-9s", "points", "period", "tone Hz");
    for (const Choice& c : kChoices)
        std::printf(" %8s", c.name);
    std::printf("\n");
    for (std::uint32_t points : {16u, 32u, 64u}) {
        for (std::uint16_t period : {856, 428, 214, 113}) {
            tone::ToneSongSpec spec;
            spec.points = points;
            spec.period = period;
            std::printf("%-9u %-7u", points, period);
            bool first = true;
            for (const Choice& c : kChoices) {
                const tone::ToneMeasurement m = tone::MeasureToneSong(spec, c.options);
                if (first)
                    std::printf(" %-9.1f", m.hz);
                first = false;
                std::printf(" %8.1f", m.thdPlusNoiseDb);
            }
            std::printf("\n");
        }
    }
}

void PrintResponse()
{
    std::printf("\nAmiga output: response in dB at 44.1 kHz (tone at period 113, the hold's droop taken out)\n");
    std::printf("%-10s %-8s %9s %10s %9s\n", "model", "Hz", "measured", "figures", "error");
    double worst = 0.0;
    for (AmigaOutput model : {AmigaOutput::kA500, AmigaOutput::kA1200}) {
        for (bool led : {false, true}) {
            for (double hz : {1000.0, 3000.0, 5000.0, 10000.0, 15000.0}) {
                tone::ToneSongSpec spec;
                spec.points = 2048;
                spec.period = 113;
                if (led)
                    spec.filter = 0;
                // The cycles in the sample that put the tone nearest the frequency.
                const tone::ToneMeasurement probe = tone::MeasureToneSong(spec, Options(Interpolation::kLinear, model));
                spec.cycles = std::uint32_t(std::lround(hz / probe.paulaRate * spec.points));
                const tone::ToneMeasurement m = tone::MeasureToneSong(spec, Options(Interpolation::kLinear, model));
                const double figure = amiga::ResponseDb(model, led, m.hz);
                worst = std::fmax(worst, std::fabs(m.responseDb - figure));
                std::printf("%-10s %-8.0f %9.2f %10.2f %9.2f\n",
                            model == AmigaOutput::kA500 ? (led ? "a500+LED" : "a500") : (led ? "a1200+LED" : "a1200"),
                            m.hz, m.responseDb, figure, m.responseDb - figure);
            }
        }
    }
    std::printf("largest error %.2f dB\n", worst);
}

}  // namespace

int main()
{
    PrintDistortion();
    PrintResponse();
    return 0;
}
