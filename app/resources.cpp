#include "resources.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into this library; a static library's resources register only when
// something refers to them.
static void RegisterResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(zorbu);
        return true;
    }();
    (void)registered;
}

namespace resources {
namespace {

constexpr const char* kToolbarFiles[kToolbarImageCount] = {
    ":/zorbu/toolbar/0-open.svg", ":/zorbu/toolbar/1-stop.svg", ":/zorbu/toolbar/2-play.svg",
    ":/zorbu/toolbar/3-prev.svg", ":/zorbu/toolbar/4-next.svg", ":/zorbu/toolbar/5-prev-track.svg",
    ":/zorbu/toolbar/6-next-track.svg", ":/zorbu/toolbar/7-about.svg",
};

QPixmap Render(const QString& file, QSize size)
{
    RegisterResources();
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace

QPixmap AppIconPixmap(int size)
{
    return Render(size < 32 ? QStringLiteral(":/zorbu/icon-16.svg") : QStringLiteral(":/zorbu/icon-32.svg"),
                  QSize(size, size));
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = AppIconPixmap(size);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

QList<QPixmap> ToolbarImages()
{
    QList<QPixmap> images;
    for (const char* file : kToolbarFiles) {
        QPixmap image = Render(QString::fromLatin1(file), QSize(kToolbarImageWidth, kToolbarImageHeight));
        if (image.isNull())
            return {};
        images.append(image);
    }
    return images;
}

}  // namespace resources
