// A pattern cell as trackers write it: note, sample and effect with its parameter, in ten
// characters ("C-2 01 A0F"); "---" for no note, ".." for no sample, "..." for no effect. The one
// place that knows how a cell reads: its text, its fields and their colours.
#pragma once

#include <QString>

#include <array>

#include "mod_format.h"
#include "pattern_colours.h"
#include "tracker_song.h"

class QPainter;

QString PatternCellText(const modformat::Cell& cell);
// A PC tracker's cell in the same ten characters: the note ("C-4", "===" key off, "^^^" cut,
// "~~~" fade), the instrument (hexadecimal in XM as FastTracker 2 shows it, decimal in S3M and
// IT), and the effect by the format's own letter and its parameter. The volume column is not
// shown.
QString PatternCellText(const tracker::Cell& cell, tracker::Format format);

// The fields of a cell's text: where each starts, how many characters it takes, and which it is
// (an empty one, dots or dashes, as kEmpty).
struct PatternCellPart {
    int first;
    int count;
    CellField field;
};
std::array<PatternCellPart, 3> PatternCellParts(const modformat::Cell& cell);

// The cell's text at the baseline from x, each field in its colour, or all in the muted colour;
// narrow, the fields that fit kNarrowPatternCellChars.
void DrawPatternCell(QPainter& painter, int x, int baseline, int charWidth, const modformat::Cell& cell,
                     const PatternColours& colours, bool muted, bool narrow = false);
void DrawPatternCell(QPainter& painter, int x, int baseline, int charWidth, const tracker::Cell& cell,
                     tracker::Format format, const PatternColours& colours, bool muted, bool narrow = false);

// Characters a cell's text takes, for the view's columns; in a narrow column, note and sample
// only ("C-2 01"), for songs of many channels.
inline constexpr int kPatternCellChars = 10;
inline constexpr int kNarrowPatternCellChars = 6;
