// The ground truth of a simulated sky for the blind-scan tests: the transponders of a scenario's
// first satellite and the universal LNB's oscillator errors, read from its Sky.ini.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "config/IniFile.h"

namespace skytruth {
constexpr int32_t kLo1 = 9750000, kLo2 = 10600000, kSwitch = 11700000;
constexpr int32_t kStartMhz = 10700, kStopMhz = 12750;

struct TruthCarrier {
    int32_t freqKhz = 0;
    int pol = 0;
    int32_t symbolRateSps = 0;
    bool scrambled = false;  // PLS: not found without its code
};

struct Sky {
    std::vector<TruthCarrier> carriers;
    int32_t lo1ErrorKhz = 0, lo2ErrorKhz = 0;
};

// The transponders of the first satellite section and the universal LNB's oscillator errors.
inline Sky readSky(const QString& path) {
    Sky sky;
    IniFile ini;
    if (!ini.load(path)) return sky;
    sky.lo1ErrorKhz = ini.readInteger(QStringLiteral("LNB1"), QStringLiteral("Lo1ErrorKhz"), 0);
    sky.lo2ErrorKhz = ini.readInteger(QStringLiteral("LNB1"), QStringLiteral("Lo2ErrorKhz"), 0);
    QString section;
    for (const QString& s : ini.sections())
        if (s.startsWith(QStringLiteral("Sat"))) {
            section = s;
            break;
        }
    for (const QString& key : ini.keys(section)) {
        if (!key.startsWith(QLatin1Char('T'))) continue;
        QString value = ini.readString(section, key, QString());
        value = value.left(value.indexOf(QLatin1Char(';')) < 0 ? value.size() : value.indexOf(QLatin1Char(';')));
        const QStringList f = value.split(QLatin1Char(','));
        if (f.size() < 3) continue;
        TruthCarrier c;
        c.freqKhz = f[0].trimmed().toInt();
        c.pol = f[1].trimmed() == QStringLiteral("V") || f[1].trimmed() == QStringLiteral("R") ? 1 : 0;
        c.symbolRateSps = f[2].trimmed().toInt();
        c.scrambled = value.contains(QStringLiteral("PLS="));
        sky.carriers.push_back(c);
    }
    return sky;
}

inline int32_t loError(const Sky& sky, int32_t freqKhz) { return freqKhz < kSwitch ? sky.lo1ErrorKhz : sky.lo2ErrorKhz; }
}  // namespace skytruth
