/*
 * Keeps a fixed table of two tuner back-ends and turns a name into one of them. Names are trimmed
 * and lowercased before lookup, so " LinuxDVB" matches "linuxdvb". chooseTunerLibrary prefers a
 * non-blank command-line name over the settings' name, and an unknown name falls back to the first
 * row with a warning.
 */
#include "tuner/TunerLibrary.h"

namespace {
const TunerLibrary kLibraries[] = {
    {QStringLiteral("sim"), QStringLiteral("libStreamReader.so"), QStringLiteral("StreamReader"), false},
    {QStringLiteral("linuxdvb"), QStringLiteral("libStreamReader-linuxdvb.so"),
     QStringLiteral("StreamReader-linuxdvb (Linux DVB)"), true},
};
}  // namespace

std::optional<TunerLibrary> tunerLibrary(const QString& name) {
    const QString key = name.trimmed().toLower();
    // An empty or all-blank name picks the first row, the simulated sky.
    if (key.isEmpty()) return kLibraries[0];
    for (const TunerLibrary& b : kLibraries)
        if (b.name == key) return b;
    return std::nullopt;
}

QStringList tunerLibraryNames() {
    QStringList names;
    for (const TunerLibrary& b : kLibraries) names << b.name;
    return names;
}

TunerChoice chooseTunerLibrary(const QString& commandLineName, const QString& settingsName) {
    TunerChoice choice;
    const QString& name = commandLineName.trimmed().isEmpty() ? settingsName : commandLineName;
    if (const auto b = tunerLibrary(name)) {
        choice.library = *b;
    } else {
        // Cannot be empty: a blank name always gives the first row.
        choice.library = *tunerLibrary(QString());
        choice.warning = QStringLiteral("unknown tuner \"%1\" in the settings (known: %2); using %3")
                             .arg(name, tunerLibraryNames().join(QStringLiteral(", ")), choice.library.name);
    }
    return choice;
}
