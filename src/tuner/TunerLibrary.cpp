#include "tuner/TunerBackend.h"

namespace {
const TunerBackend kBackends[] = {
    {QStringLiteral("sim"), QStringLiteral("libStreamReader.so"), QStringLiteral("StreamReader"), false},
    {QStringLiteral("linuxdvb"), QStringLiteral("libStreamReader-linuxdvb.so"),
     QStringLiteral("StreamReader-linuxdvb (Linux DVB)"), true},
};
}  // namespace

std::optional<TunerBackend> tunerBackend(const QString& name) {
    const QString key = name.trimmed().toLower();
    if (key.isEmpty()) return kBackends[0];
    for (const TunerBackend& b : kBackends)
        if (b.name == key) return b;
    return std::nullopt;
}

QStringList tunerBackendNames() {
    QStringList names;
    for (const TunerBackend& b : kBackends) names << b.name;
    return names;
}

TunerChoice chooseTunerBackend(const QString& commandLineName, const QString& settingsName) {
    TunerChoice choice;
    const QString& name = commandLineName.trimmed().isEmpty() ? settingsName : commandLineName;
    if (const auto b = tunerBackend(name)) {
        choice.backend = *b;
    } else {
        choice.backend = *tunerBackend(QString());
        choice.warning = QStringLiteral("unknown tuner \"%1\" in the settings (known: %2); using %3")
                             .arg(name, tunerBackendNames().join(QStringLiteral(", ")), choice.backend.name);
    }
    return choice;
}
