#include "stream/PlayerLaunch.h"

#include <QFileInfo>

QStringList vlcQuietOptions() {
    return {QStringLiteral("--no-qt-privacy-ask"), QStringLiteral("--no-qt-error-dialogs")};
}

QStringList vlcPreviewLook() {
    return {QStringLiteral("--video-on-top"), QStringLiteral("--no-video-title-show"), QStringLiteral("--no-video-deco")};
}

QStringList vlcRelayArguments(const QStringList& options, const QStringList& tail) {
    return vlcQuietOptions() + options + QStringList{kRelayAddress} + tail;
}

QString playerExecutableName(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

QStringList mpvRelayArguments() {
    return {QStringLiteral("--geometry=940x540"), QStringLiteral("--force-window=immediate"),
            QStringLiteral("--title=") + kMpvRelayTitle, kRelayAddress};
}
