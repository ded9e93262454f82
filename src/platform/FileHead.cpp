/*
 * Reads at most a bound of bytes from a file and, when the file is longer, drops the trailing
 * partial line.
 */
#include "platform/FileHead.h"

#include <QFile>

std::optional<QByteArray> readFileHead(const QString& path, qint64 maxBytes, bool* cut, QString* error) {
    if (cut) *cut = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    // One byte more than allowed tells whether there is more.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        bytes.truncate(maxBytes);
        const qsizetype lineEnd = bytes.lastIndexOf('\n');
        // With no LF inside the bound nothing is kept; e.g. bound 10 on abc\ndefghijk keeps only
        // abc\n.
        bytes.truncate(lineEnd < 0 ? 0 : lineEnd + 1);
        if (cut) *cut = true;
    }
    return bytes;
}
