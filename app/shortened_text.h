// Text from outside (a path, a file's name) as the window shows it: a line of a notice or a title
// is laid out whole, and a path of a hundred thousand characters would cost seconds and
// gigabytes to lay out, so what is longer than the window could show is cut in its middle, where
// the start (the folder) and the end (the name and what went wrong) both stay readable.
#pragma once

#include <QString>

// About two lines of a wide window.
inline constexpr qsizetype kMaxShownChars = 300;
// What a tool tip holds: a whole path of the system's longest, and the words around it.
inline constexpr qsizetype kMaxToolTipChars = 4096 + 200;

// The text itself when it is at most maxChars long; else its start and end around "…", maxChars in
// all, never splitting a character that takes two UTF-16 units.
QString ShortenedText(const QString& text, qsizetype maxChars = kMaxShownChars);
