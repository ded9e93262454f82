// Asynchronous playback of a sound file by name, as the program's end-of-measurement click.
#pragma once

#include <QString>

// The file the program plays for `relativePath` ("Eng/camera-click-1.ogg") below `programDir`:
// folder names match regardless of case (ENG, Eng), and a missing file is replaced by the WAV file of
// the same name beside it (we ship our sounds as WAV). Empty when there is nothing to play.
QString resolveSoundFile(const QString& programDir, const QString& relativePath);

// Starts playing and returns at once; a missing file or a machine without sound is silence.
void playSoundAsync(const QString& programDir, const QString& relativePath);
