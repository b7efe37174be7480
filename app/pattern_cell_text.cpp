#include "pattern_cell_text.h"

#include <QPainter>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

QString PatternCellText(const modformat::Cell& cell)
{
    char text[kPatternCellChars + 1];
    const modformat::NoteName note = modformat::NameOfPeriod(cell.period);
    text[0] = note.text[0];
    text[1] = note.text[1];
    text[2] = note.text[2];
    text[3] = ' ';
    text[4] = cell.sample ? kHex[cell.sample >> 4 & 0xF] : '.';
    text[5] = cell.sample ? kHex[cell.sample & 0xF] : '.';
    text[6] = ' ';
    // Arpeggio 000 is no effect at all.
    const bool effect = cell.effect != 0 || cell.param != 0;
    text[7] = effect ? kHex[cell.effect & 0xF] : '.';
    text[8] = effect ? kHex[cell.param >> 4] : '.';
    text[9] = effect ? kHex[cell.param & 0xF] : '.';
    text[10] = '\0';
    return QString::fromLatin1(text, kPatternCellChars);
}

std::array<PatternCellPart, 3> PatternCellParts(const modformat::Cell& cell)
{
    const bool effect = cell.effect != 0 || cell.param != 0;
    return {{
        {0, 3, cell.period != 0 ? CellField::kNote : CellField::kEmpty},
        {4, 2, cell.sample != 0 ? CellField::kSample : CellField::kEmpty},
        {7, 3, effect ? CellField::kEffect : CellField::kEmpty},
    }};
}

namespace {

constexpr char kNoteNames[] = "C-C#D-D#E-F-F#G-G#A-A#B-";

bool HasEffect(const tracker::Cell& cell)
{
    return cell.effect != 0 || cell.param != 0;
}

std::array<PatternCellPart, 3> TrackerCellParts(const tracker::Cell& cell)
{
    return {{
        {0, 3, cell.note != tracker::kNoNote ? CellField::kNote : CellField::kEmpty},
        {4, 2, cell.instrument != 0 ? CellField::kSample : CellField::kEmpty},
        {7, 3, HasEffect(cell) ? CellField::kEffect : CellField::kEmpty},
    }};
}

void DrawParts(QPainter& painter, int x, int baseline, int charWidth, const QString& text,
               const std::array<PatternCellPart, 3>& parts, const PatternColours& colours, bool muted, bool narrow)
{
    for (const PatternCellPart& part : parts) {
        if (narrow && part.first + part.count > kNarrowPatternCellChars)
            continue;
        painter.setPen(muted ? colours.muted : colours.Of(part.field));
        painter.drawText(x + part.first * charWidth, baseline, text.mid(part.first, part.count));
    }
}

}  // namespace

QString PatternCellText(const tracker::Cell& cell, tracker::Format format)
{
    char text[kPatternCellChars + 1] = "--- .. ...";
    if (tracker::IsPlayableNote(cell.note)) {
        const int semitone = (cell.note - 1) % 12, octave = (cell.note - 1) / 12;
        text[0] = kNoteNames[2 * semitone];
        text[1] = kNoteNames[2 * semitone + 1];
        text[2] = char('0' + octave);
    } else if (cell.note != tracker::kNoNote) {
        const char mark = cell.note == tracker::kNoteOff ? '=' : cell.note == tracker::kNoteCut ? '^' : '~';
        text[0] = text[1] = text[2] = mark;
    }
    if (cell.instrument != 0) {
        const bool hex = format == tracker::Format::kXm;
        const int base = hex ? 16 : 10;
        const int shown = cell.instrument % (base * base);
        text[4] = kHex[shown / base];
        text[5] = kHex[shown % base];
    }
    if (HasEffect(cell)) {
        // S3M and IT number their effects from A = 1; XM from 0, 0-9 then A-Z as FastTracker 2
        // writes them.
        const int e = cell.effect;
        if (format == tracker::Format::kXm)
            text[7] = e < 10 ? char('0' + e) : e < 36 ? char('A' + e - 10) : '?';
        else
            text[7] = e >= 1 && e <= 26 ? char('A' + e - 1) : '?';
        text[8] = kHex[cell.param >> 4];
        text[9] = kHex[cell.param & 0xF];
    }
    return QString::fromLatin1(text, kPatternCellChars);
}

void DrawPatternCell(QPainter& painter, int x, int baseline, int charWidth, const tracker::Cell& cell,
                     tracker::Format format, const PatternColours& colours, bool muted, bool narrow)
{
    DrawParts(painter, x, baseline, charWidth, PatternCellText(cell, format), TrackerCellParts(cell), colours, muted,
              narrow);
}

void DrawPatternCell(QPainter& painter, int x, int baseline, int charWidth, const modformat::Cell& cell,
                     const PatternColours& colours, bool muted, bool narrow)
{
    DrawParts(painter, x, baseline, charWidth, PatternCellText(cell), PatternCellParts(cell), colours, muted, narrow);
}
