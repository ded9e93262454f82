// The tuner libraries the program can load from its program directory: the simulated sky (the
// default) and the Linux DVB back-end for a real DVB-S/S2 card. Chosen by `--tuner NAME` on the
// command line, else by the key Tuner in section DEVICE of the settings file.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TunerLibrary {
    QString name;   // the --tuner value and the settings value: "sim", "linuxdvb"
    QString file;   // library file in the program directory
    QString label;  // how the device list names the library
    bool realHardware = false;
};

// The back-end of a name; an empty name is the default (the simulated sky); nullopt: unknown.
std::optional<TunerLibrary> tunerLibrary(const QString& name);
QStringList tunerLibraryNames();

struct TunerChoice {
    TunerLibrary library;
    QString warning;  // non-empty when the settings named an unknown back-end (the default is used)
};
// The command line's name wins (it must be known: the caller checks it first); else the settings'.
TunerChoice chooseTunerLibrary(const QString& commandLineName, const QString& settingsName);
