#include "platform/JpegFile.h"

#include <QFileDevice>
#include <QImageWriter>

#include "platform/SaveFile.h"

bool saveJpeg(const QImage& image, const QString& path, QString* error) {
    // Through a temporary file like every save: a program killed while writing leaves the old picture
    // (or none), never a truncated one.
    return saveFileAtomically(
        path,
        [&image](QIODevice& device, QString& writeError) {
            QImageWriter writer(&device, "jpg");
            if (writer.write(image)) return true;
            // For bytes the file refused the writer says only "Unknown error": the file's reason (e.g. "No
            // space left on device") is the one to show.
            const auto* file = qobject_cast<QFileDevice*>(&device);
            writeError = file && file->error() != QFileDevice::NoError ? file->errorString() : writer.errorString();
            return false;
        },
        error);
}
