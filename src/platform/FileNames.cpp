#include "platform/FileNames.h"

#include <algorithm>

namespace {
// Index of the dot before the name's extension, or -1.
qsizetype extensionDot(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1) return -1;  // no dot in the name, or a name that starts with its only dot
    const QString tail = path.mid(dot + 1);
    const bool isExtension = !tail.isEmpty() && tail.size() <= 4 &&
                             std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return isExtension ? dot : -1;
}
}  // namespace

QString fileExtension(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString withDefaultExtension(const QString& chosenPath, const QString& extension) {
    return extensionDot(chosenPath) < 0 ? chosenPath + QLatin1Char('.') + extension : chosenPath;
}

QString withExtension(const QString& chosenPath, const QString& extension) {
    const qsizetype dot = extensionDot(chosenPath);
    return (dot < 0 ? chosenPath : chosenPath.left(dot)) + QLatin1Char('.') + extension;
}
