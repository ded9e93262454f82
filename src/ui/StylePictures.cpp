#include "ui/StylePictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>

namespace ui {

namespace {
const QString kImages = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

// A PNG file read as PNG: no plug-in is asked whether it knows the format.
QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The bytes of a number in memory order, each as two hex digits, the low one first (Qt's key form).
template <class T>
void appendHexBytes(QString& out, T value) {
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        out += QLatin1Char(digits[bytes[i] & 0xf]);
        out += QLatin1Char(digits[bytes[i] >> 4]);
    }
}
}  // namespace

QIcon closeSignIcon(const QStyle& style) {
    if (!QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(QStringLiteral("window-close")))
        return style.standardIcon(QStyle::SP_DialogCloseButton);
    QIcon icon;
    for (int size : {16, 32, 128}) {
        const QImage image = readPng(kImages + QStringLiteral("standardbutton-close-%1.png").arg(size));
        if (image.isNull()) return style.standardIcon(QStyle::SP_DialogCloseButton);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QString pixmapFileCacheKey(const QString& path) {
    const QFileInfo info(path);
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    appendHexBytes(key, uint(info.lastModified().toSecsSinceEpoch()));
    appendHexBytes(key, quint64(info.size()));
    appendHexBytes(key, uint(0));  // the pixmap type: a pixmap, not a bitmap
    return key;
}

void preloadGroupBoxFrame() {
    const QString path = kImages + QStringLiteral("fusion_groupbox.png");
    const QString key = pixmapFileCacheKey(path);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return;
    const QImage image = readPng(path);
    if (!image.isNull()) QPixmapCache::insert(key, QPixmap::fromImage(image));
}

}  // namespace ui
