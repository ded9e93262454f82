#include "platform/JpegFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

bool saveJpeg(const QImage& image, const QString& path, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpg");
    if (writer.write(image)) return true;
    if (error) *error = QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), writer.errorString());
    return false;
}
