#include "dialog_units.h"

#include <QMainWindow>
#include <QMenuBar>

namespace {

// The average width of the Latin letters, which is how dialog units have always been measured.
int AverageLetterWidth(const QFontMetrics& metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QWidget& dialog)
{
    const QFontMetrics metrics(dialog.font());
    m_nBaseX = std::max(1, AverageLetterWidth(metrics));
    m_nBaseY = std::max(1, metrics.height());
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    return QRect(X(x), Y(y), X(x + width) - X(x), Y(y + height) - Y(y));
}

void PlaceDialog(QWidget& dialog, const QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    QPoint client = mainWindow->geometry().topLeft();
    if (const auto* frame = qobject_cast<const QMainWindow*>(mainWindow); frame && frame->menuBar()->isVisible())
        client.ry() += frame->menuBar()->height();
    const DialogUnits units(dialog);
    dialog.move(client + units.Point(kDialogOffsetX, kDialogOffsetY));
}
