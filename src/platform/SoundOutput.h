// The program's sound output. Qt Multimedia, and the two dozen sound libraries behind it, are loaded
// only when the first sound plays: they live in the plug-in libSkalvionSound.so beside the executable,
// so a start-up that plays nothing does not load them.
#pragma once

#include <QString>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Whether the machine has a sound device to play on.
    virtual bool hasDevice() = 0;
    // Plays `file`, replacing what plays. With `loadWaitMs` > 0 the file's loading is awaited (up to that
    // long, processing events) and false returned when it could not be loaded; with 0 the sound starts
    // once it has loaded and the call returns at once.
    virtual bool play(const QString& file, int loadWaitMs) = 0;
};

// The process's one sound output, made at first use; nullptr (silence) when the plug-in is missing or
// cannot be loaded.
SoundOutput* soundOutput();

// The plug-in's entry point.
using CreateSoundOutput = SoundOutput* (*)();
inline constexpr const char* kCreateSoundOutputSymbol = "skalvionCreateSoundOutput";
