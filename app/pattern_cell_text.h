// A pattern cell as trackers write it: note, sample and effect with its parameter, in ten
// characters ("C-2 01 A0F"); "---" for no note, ".." for no sample, "..." for no effect.
#pragma once

#include <QString>

#include "mod_format.h"

QString PatternCellText(const modformat::Cell& cell);

// Characters a cell's text takes, for the view's columns.
inline constexpr int kPatternCellChars = 10;
