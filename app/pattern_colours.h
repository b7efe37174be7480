// The pattern view's colours, made from the desktop's palette so that they suit a light theme
// and a dark one alike: each field of a cell (note, sample, volume, effect) has a hue of its own
// at the lightness that keeps it readable on the view's background (a contrast of at least
// kMinContrast, as the accessibility guidelines ask of text), and the beat rows are the text's
// colour laid thinly over the background.
#pragma once

#include <QColor>

class QPalette;

// The parts of a cell a tracker shows, each in its own colour.
enum class CellField { kNote, kSample, kVolume, kEffect, kEmpty };

struct PatternColours {
    static constexpr double kMinContrast = 4.5;

    QColor background;
    QColor rowNumber;
    QColor beat; // every 4th row's background
    QColor bar; // every 16th row's
    QColor muted; // a muted channel's text
    QColor fields[5]; // by CellField

    const QColor& Of(CellField field) const { return fields[static_cast<int>(field)]; }
};

PatternColours PatternColoursFor(const QPalette& palette);

// The contrast ratio of two colours (1 to 21), as the accessibility guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);
