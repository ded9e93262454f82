/*
 * Builds start-up texts: a substring helper, the satellite, date and frequency tags used in folder
 * and file names, the list rows and device pairs parsed from the tuner library's device log, and
 * the capability table lines.
 */
#include "config/StartupText.h"

#include "config/CodeTables.h"
#include "common/NumberText.h"

QString TextBetween(const QString& start, const QString& text, const QString& stop) {
    // An empty start gives -1 like a missing one, so the whole text is kept. For example,
    // TextBetween("Dev", "Device 3", "ce") takes "ice 3" and cuts it at "ce", giving "i".
    const qsizetype at = start.isEmpty() ? -1 : text.indexOf(start);
    QString rest = at < 0 ? text : text.mid(at + start.size());
    const qsizetype end = stop.isEmpty() ? -1 : rest.indexOf(stop);
    if (end >= 0) rest.truncate(end);
    return rest;
}

QString satFolderName(int32_t satPosition) { return orbitalPositionText(satPosition); }

QString dateTagYymmdd(const QDate& date) { return date.toString(QStringLiteral("yyMMdd")); }

QString satDateTag(int32_t satPosition, const QDate& date) {
    return satFolderName(satPosition) + QChar('_') + dateTagYymmdd(date);
}

QString freqTag(int32_t transponderFreqKhz, int polarizationItem) {
    // Rounds kHz to the nearest MHz in 64 bits, so adding 500 cannot overflow: 11727499 gives
    // 11727 and 11727500 gives 11728.
    return QString::number((int64_t(transponderFreqKhz) + 500) / 1000) +
           QLatin1String(polarizationItem == 0 ? "_H" : "_V");
}

DeviceLogResult parseDeviceLog(const QStringList& lines, const QString& versionText, int32_t previousIndex,
                               const QString& previousName) {
    DeviceLogResult r;
    r.DeviceIndex = previousIndex;
    r.DeviceName = previousName;
    const qsizetype n = lines.size();
    // Row 0 stays blank and log line k goes to row k. At least six rows exist, so with three lines
    // rows 4 and 5 are blank padding.
    r.rows = QStringList(std::max<qsizetype>(6, n + 1), QStringLiteral("      "));
    for (qsizetype k = 1; k <= n; ++k) r.rows[k] = lines[k - 1];

    // c is the last line of a group, with its first line at c-3 and its name at c-2. With 8 lines,
    // groups start at rows 5 and 1. Each group found overwrites DeviceIndex and DeviceName, so the
    // group nearest the start of the log wins.
    for (qsizetype c = n; c - 3 >= 1; c -= 4) {
        const QString& deviceRow = r.rows[c - 3];
        if (TextBetween(QStringLiteral("Dev"), deviceRow, QStringLiteral("ce")) != QStringLiteral("i")) break;
        // A row such as "ice ..." passes the test above without holding "Device": not a group either.
        const qsizetype at = deviceRow.indexOf(QStringLiteral("Device"));
        if (at < 0) break;
        r.DeviceIndex = strToIntDef(deviceRow.mid(at + 6), 0);
        r.DeviceName = TextBetween(QStringLiteral("Name:"), r.rows[c - 2], QString());
        r.devices.emplace_back(r.DeviceIndex, r.DeviceName);
        r.found = true;
    }

    const QString versionRow = QStringLiteral("                StreamReader  ver.") + versionText;
    // With four lines or fewer the padding already holds row n+1 and is overwritten. With more,
    // the version row is appended, so 7 lines give the version as row 8.
    if (r.rows.size() > n + 1) r.rows[n + 1] = versionRow;
    else r.rows.append(versionRow);
    return r;
}

QString capabilityBitString(int32_t caps) {
    QString bits;
    for (int bit = 23; bit >= 0; --bit) bits += (uint32_t(caps) >> bit) & 1u ? QChar('1') : QChar('0');
    return bits;
}

QStringList capabilityTableLines(int32_t caps, int32_t headerCaps) {
    QStringList lines{QStringLiteral(" Table of Capability ") + capabilityBitString(headerCaps)};
    for (const CapabilityBit& cap : capabilityBits()) {
        const QString name = QString::fromLatin1(cap.name);
        if (caps & cap.value) {
            lines.append(name);
            continue;
        }
        const bool wide = name == u"MISSEL" || name == u"PLSSEL" || name == u"MODSEL" || name == u"MODINV";
        lines.append(QString(wide ? 8 : 3, QChar(' ')) + name);
    }
    // Searches a real card's back-end can only approximate (bits above the 24 listed).
    if (caps & kCapRfScanApprox) lines.append(QStringLiteral("RFSCAN  (approximation)"));
    if (caps & kCapBlScanApprox) lines.append(QStringLiteral("BLSCAN  (approximation)"));
    if (caps & kCapRelativeMeters) lines.append(QStringLiteral("SIGNAL  (relative)"));
    return lines;
}

QString noDeviceText(bool tunerIsHardware) {
    return tunerIsHardware ? QStringLiteral(" No DVB-S/S2 device found (Linux DVB) ") : QStringLiteral(" DVB card not checked ");
}
