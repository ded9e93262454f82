/*
 * Builds the strings used to start players on the local UDP relay and to find their windows again:
 * the address a player opens, the titles VLC and mpv show for it, and their argument lists.
 * vlcRelayArguments always puts the quiet options first, then the caller's options, the relay
 * address and the tail. mpvRelayArguments puts window placement and title first, adds a script and
 * its PID option only for a fully described programme, and ends with the address.
 */
#include "stream/PlayerLaunch.h"

#include <QFileInfo>

QString relayAddress(uint16_t port) { return QStringLiteral("udp://@127.0.0.1:") + QString::number(port); }

QString vlcRelayName(uint16_t port) { return QStringLiteral("udp://127.0.0.1:") + QString::number(port); }

QString vlcRelayTitle(uint16_t port) { return vlcRelayName(port) + QStringLiteral(" - VLC media player"); }

QStringList vlcQuietOptions() {
    return {QStringLiteral("--no-qt-privacy-ask"), QStringLiteral("--no-qt-error-dialogs")};
}

QStringList vlcPreviewLook() {
    return {QStringLiteral("--video-on-top"), QStringLiteral("--no-video-title-show"), QStringLiteral("--no-video-deco")};
}

QStringList vlcRelayArguments(uint16_t port, const QStringList& options, const QStringList& tail) {
    return vlcQuietOptions() + options + QStringList{relayAddress(port)} + tail;
}

QString playerExecutableName(const QString& path) {
    QString p = path;
    // Backslashes become slashes first, so QFileInfo splits a Windows path on any platform:
    // "C:\VideoLAN\vlc.exe" gives "vlc.exe".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

QString mpvRelayTitle(uint16_t port, const QString& programme) {
    const QString tail = relayAddress(port) + QStringLiteral(" - mpv");
    return programme.trimmed().isEmpty() ? tail : programme.trimmed() + QStringLiteral(" - ") + tail;
}

QStringList mpvRelayArguments(uint16_t port, const MpvProgramme& programme, const QRect& place) {
    // X11 geometry: WxH+X+Y.
    const QString geometry = QStringLiteral("--geometry=%1x%2+%3+%4").arg(place.width()).arg(place.height()).arg(place.x()).arg(place.y());
    QStringList args{geometry, QStringLiteral("--force-window=immediate"),
                     QStringLiteral("--title=") + mpvRelayTitle(port, programme.name)};
    // The script is passed only when the name, the PIDs and the script path are all present;
    // otherwise mpv gets no script option.
    if (!programme.name.trimmed().isEmpty() && !programme.pids.isEmpty() && !programme.scriptPath.isEmpty()) {
        // Script options are separated by commas: the PIDs by "/".
        QStringList pids;
        // PIDs 256 and 257 become "256/257" in the script option, since commas would separate
        // script options.
        for (int pid : programme.pids) pids << QString::number(pid);
        args << QStringLiteral("--script=") + programme.scriptPath
             << QStringLiteral("--script-opts=skalvion-pids=") + pids.join(QLatin1Char('/'));
    }
    // The address comes after every option.
    args << relayAddress(port);
    return args;
}
