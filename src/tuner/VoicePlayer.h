// Playing the SNR board's voice files one after the other, each to its end. A missing file, or a
// machine without a sound device, is silence and never an error.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Clock;

// Length of a PCM WAV file in ms from its header (data bytes / bytes per second); 0 when the file is
// missing or not a WAV file.
int wavDurationMs(const QString& path);

class VoicePlayer {
public:
    virtual ~VoicePlayer() = default;
    // Plays one file and returns when it has ended.
    virtual void play(const QString& path) = 0;
};

// Plays through the system's sound output; waits for the sound's length on the program clock (so a
// virtual clock does not wait at all).
class SoundFilePlayer final : public VoicePlayer {
public:
    explicit SoundFilePlayer(Clock& clock);
    ~SoundFilePlayer() override;
    void play(const QString& path) override;

private:
    Clock& clock_;
};

// Plays `relativeFiles` ("RUS/100.wav", ...) from the program directory in order.
void speakFiles(VoicePlayer& player, const QString& programDir, const QStringList& relativeFiles);
