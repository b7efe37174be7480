// Dialog layouts are given in dialog units, which scale with the dialog's font: a horizontal unit
// is a quarter of the font's average character width, a vertical unit an eighth of its height.
#pragma once

#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QWidget>

class DialogUnits {
public:
    explicit DialogUnits(const QWidget& dialog);

    QRect Rect(int x, int y, int width, int height) const;
    QPoint Point(int x, int y) const { return {X(x), Y(y)}; }
    int X(int units) const { return (units * m_nBaseX + 2) / 4; }
    int Y(int units) const { return (units * m_nBaseY + 4) / 8; }

private:
    int m_nBaseX;  // pixels per 4 horizontal units
    int m_nBaseY;  // pixels per 8 vertical units
};

// Both dialogs open at this offset from the top-left corner of the main window's client area.
inline constexpr int kDialogOffsetX = 34;  // dialog units
inline constexpr int kDialogOffsetY = 22;

// Moves a dialog to its place beside the main window (or leaves it where the system puts it when
// there is none).
void PlaceDialog(QWidget& dialog, const QWidget* mainWindow);
