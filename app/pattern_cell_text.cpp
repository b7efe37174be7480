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

void DrawPatternCell(QPainter& painter, int x, int baseline, int charWidth, const modformat::Cell& cell,
                     const PatternColours& colours, bool muted, bool narrow)
{
    const QString text = PatternCellText(cell);
    for (const PatternCellPart& part : PatternCellParts(cell)) {
        if (narrow && part.first + part.count > kNarrowPatternCellChars)
            continue;
        painter.setPen(muted ? colours.muted : colours.Of(part.field));
        painter.drawText(x + part.first * charWidth, baseline, text.mid(part.first, part.count));
    }
}
