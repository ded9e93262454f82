/*
 * Reads a WAV file's length from its chunk headers and plays voice files one at a time, blocking
 * on the program clock for each file's length so the next starts only after it.
 */
#include "tuner/VoicePlayer.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "platform/Clock.h"
#include "platform/SoundOutput.h"

int wavDurationMs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(12);
    // The 12-byte RIFF header must read RIFF at 0 and WAVE at 8; anything shorter or different is
    // length 0.
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return 0;
    quint32 byteRate = 0;
    // Walk the chunks: "fmt " holds the byte rate, "data" the samples.
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8) return 0;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 12) return 0;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            // RIFF chunks are padded to an even size, so an odd fmt chunk is followed by one pad
            // byte.
            if (size % 2) file.read(1);
        } else if (chunk.startsWith("data")) {
            // espeak-ng writes 0x7fffffff here when it streams; the file's length is then the truth.
            const qint64 available = file.size() - file.pos();
            const qint64 bytes = std::min<qint64>(size, available);
            // Example: 176400 data bytes at a byte rate of 88200 give 2000 ms; a data chunk met
            // before any fmt chunk gives 0.
            return byteRate == 0 ? 0 : int(bytes * 1000 / byteRate);
        } else if (!file.seek(file.pos() + size + (size % 2))) {
            return 0;
        }
    }
}

SoundFilePlayer::SoundFilePlayer(Clock& clock) : clock_(clock) {}
SoundFilePlayer::~SoundFilePlayer() = default;

void SoundFilePlayer::play(const QString& path) {
    const int durationMs = wavDurationMs(path);
    // A file of no measurable length is never handed to the sound output.
    if (durationMs <= 0) return;
    SoundOutput* output = soundOutput();
    if (!output || !output->hasDevice()) return;  // no sound device: silence
    if (!output->play(path, 1000)) return;
    clock_.sleepWithMessages(durationMs);
}

void speakFiles(VoicePlayer& player, const QString& programDir, const QStringList& relativeFiles) {
    const QDir dir(programDir);
    for (const QString& f : relativeFiles) player.play(dir.filePath(f));
}
