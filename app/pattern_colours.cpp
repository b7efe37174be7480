#include "pattern_colours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// Hues in degrees: notes blue, samples green, volumes purple, effects orange, as trackers
// commonly tell them apart.
constexpr int kFieldHues[] = {210, 120, 280, 30};
constexpr int kSaturation = 200; // of 255
constexpr double kBeatShare = 0.07;
constexpr double kBarShare = 0.14;
constexpr double kQuietContrast = 3.0;

double Channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

QColor Mixed(const QColor& under, const QColor& over, double share)
{
    return QColor::fromRgbF(static_cast<float>(under.redF() * (1 - share) + over.redF() * share),
        static_cast<float>(under.greenF() * (1 - share) + over.greenF() * share),
        static_cast<float>(under.blueF() * (1 - share) + over.blueF() * share));
}

// The hue at the lightness nearest the middle that is readable on the background: darker on a
// light one, lighter on a dark one, as far as it takes.
QColor Readable(int hue, int saturation, const QColor& background, double contrast)
{
    const bool darkText = Luminance(background) > 0.18;
    for (int step = 0; step <= 255; step += 5) {
        const int lightness = darkText ? 128 - step / 2 : 128 + step / 2;
        const QColor c = QColor::fromHsl(hue, saturation, std::clamp(lightness, 0, 255));
        if (ContrastRatio(c, background) >= contrast)
            return c;
    }
    return darkText ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

PatternColours PatternColoursFor(const QPalette& palette)
{
    PatternColours colours;
    colours.background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    colours.beat = Mixed(colours.background, text, kBeatShare);
    colours.bar = Mixed(colours.background, text, kBarShare);
    // On the strongest beat row too, every text is readable.
    const QColor& under = colours.bar;
    for (int f = 0; f < 4; ++f)
        colours.fields[f] = Readable(kFieldHues[f], kSaturation, under, PatternColours::kMinContrast);
    // Empty places and muted channels step back, grey, still to be made out.
    colours.fields[static_cast<int>(CellField::kEmpty)] = Readable(0, 0, under, kQuietContrast);
    colours.muted = colours.fields[static_cast<int>(CellField::kEmpty)];
    colours.rowNumber = Readable(0, 0, under, PatternColours::kMinContrast);
    return colours;
}
