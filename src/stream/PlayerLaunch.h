// Command lines and window titles of the players and outside tools on the relay and on TS.ts.
#pragma once

#include <QString>
#include <QStringList>

// The title VLC gives its window while it plays the relay, and while it plays the recorded file.
inline const QString kVlcRelayTitle = QStringLiteral("udp://127.0.0.1:2103 - VLC media player");
inline const QString kVlcFileTitle = QStringLiteral("TS.ts - VLC media player");
// The relay as a player's address.
inline const QString kRelayAddress = QStringLiteral("udp://@127.0.0.1:2103");

// Options that keep VLC's first-start and error dialogs from covering the picture.
QStringList vlcQuietOptions();
// A VLC preview window's look: on top, without the video title and without window decoration.
QStringList vlcPreviewLook();
// VLC on the relay: the quiet options, `options`, the relay address and `tail` (e.g. --program N).
QStringList vlcRelayArguments(const QStringList& options, const QStringList& tail = {});
// The executable's file name of a configured program path ("/usr/bin/vlc" -> "vlc"; a Windows path
// "C:/VideoLAN/Vlc/vlc.exe" -> "vlc.exe").
QString playerExecutableName(const QString& path);
// mpv on the relay: a fixed window size of 940 x 540 and the title it shows for the relay.
QStringList mpvRelayArguments();
inline const QString kMpvRelayTitle = QStringLiteral("udp://@127.0.0.1:2103 - mpv");
