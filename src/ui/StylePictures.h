// The style's own pictures, read without the image-format plug-ins.
//
// Reading an image file without naming its format loads every image-format plug-in (and the libraries
// behind them) to find out which one reads it: at start-up about 6 % of the work of a start and quit,
// for the two PNG pictures the windows show (the close sign and the group boxes' frame).
#pragma once

#include <QIcon>
#include <QString>

class QStyle;

namespace ui {

// The style's close sign (QStyle::SP_DialogCloseButton): the desktop icon theme's where it has one, as
// the style takes it; otherwise the style's own pictures of 16, 32 and 128 pixels, read as PNG.
QIcon closeSignIcon(const QStyle& style);

// Puts the Fusion style's group-box frame picture into the pixmap cache, read as PNG, under the key
// under which the style's own loading of it (QPixmap::load) looks for it first.
void preloadGroupBoxFrame();

// The key under which QPixmap::load caches the picture of a file (Qt's form of it).
QString pixmapFileCacheKey(const QString& path);

}  // namespace ui
