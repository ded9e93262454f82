// Command lines and window titles of the players and outside tools on the relay and on TS.ts.
// The relay's port is the program's (2103); tests run their relays on ports of their own.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

// The title VLC gives its window while it plays the recorded file.
inline const QString kVlcFileTitle = QStringLiteral("TS.ts - VLC media player");
// The relay on 127.0.0.1 as a player opens it: "udp://@127.0.0.1:2103".
QString relayAddress(uint16_t port);
// The title VLC gives its window while it plays the relay, "udp://127.0.0.1:2103 - VLC media player",
// and its part before " - ", "udp://127.0.0.1:2103".
QString vlcRelayTitle(uint16_t port);
QString vlcRelayName(uint16_t port);

// Options that keep VLC's first-start and error dialogs from covering the picture.
QStringList vlcQuietOptions();
// A VLC preview window's look: on top, without the video title and without window decoration.
QStringList vlcPreviewLook();
// VLC on the relay: the quiet options, `options`, the relay address and `tail` (e.g. --program N).
QStringList vlcRelayArguments(uint16_t port, const QStringList& options, const QStringList& tail = {});
// The executable's file name of a configured program path ("/usr/bin/vlc" -> "vlc"; a Windows path
// "C:/VideoLAN/Vlc/vlc.exe" -> "vlc.exe").
QString playerExecutableName(const QString& path);

// The programme mpv is to play on the relay: its name, and the elementary PIDs of its components as
// the PSI/SI report lists them. mpv has no option that picks a programme of a transport stream; the
// script beside the executable selects the video and audio tracks of these PIDs as they appear.
struct MpvProgramme {
    QString name;        // empty: none chosen, mpv plays its first video and audio
    QList<int> pids;
    QString scriptPath;  // the track-selecting script
};
// The title mpv shows for the relay: "<programme> - udp://@127.0.0.1:2103 - mpv", without the programme
// part when none is chosen.
QString mpvRelayTitle(uint16_t port, const QString& programme);
// mpv on the relay: its window's client at `place` (screen pixels; mpv takes the place as it
// starts: a move afterwards is undone when the video begins), the title above, and the programme's
// tracks.
QStringList mpvRelayArguments(uint16_t port, const MpvProgramme& programme, const QRect& place);
// The script's file name beside the executable.
inline const QString kMpvProgrammeScript = QStringLiteral("mpv/programme.lua");
