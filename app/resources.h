// The program's pictures, drawn as SVG and rendered at the sizes the window uses.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace resources {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;
// open, stop, play, previous and next pattern, previous and next track, about
inline constexpr int kToolbarImageCount = 8;

// The window and desktop icon: its own 16-pixel drawing, the 32-pixel one for every larger size.
QIcon AppIcon();
QPixmap AppIconPixmap(int size);

// The toolbar images in button order; empty when any of them cannot be drawn.
QList<QPixmap> ToolbarImages();

}  // namespace resources
