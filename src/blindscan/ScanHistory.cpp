/*
 * Keeps one text record per scan under the satellite's Scans folder and compares scans.
 * writeScanRecord names the file after the scan time and saves it atomically. readScanRecord
 * parses the same Polarizations= and Carrier= lines back. previousScan picks the newest earlier
 * record that covered a polarization. compareScans matches carriers by frequency within half the
 * occupied band, and changeDump and changeSummary turn the changes into text.
 */
#include "blindscan/ScanHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>

#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "platform/FileHead.h"
#include "platform/SaveFile.h"

namespace {
const QString kSuffix = QStringLiteral(".scan");

// Any pol other than 1 is written as H and reads back as 0.
QString polText(int pol) { return pol == 1 ? QStringLiteral("V") : QStringLiteral("H"); }

QString modcodText(const ScannedCarrier& c) {
    QString m = modulationName(c.modulation).trimmed();
    if (m.isEmpty()) m = QStringLiteral("?");
    // An empty modulation name shows as "?", giving for example "?-3/4".
    return m + QLatin1Char('-') + fecNameBlindScan(c.fec).trimmed();
}

QString mhzText(int32_t freqKhz) { return formatFixed(freqKhz / 1000.0, 0, 1); }
}  // namespace

QString scanHistoryFolder(const QString& programDir, const QString& satFolder) {
    return programDir + QStringLiteral("/Satellites/") + satFolder + QStringLiteral("/Scans");
}

std::optional<QString> writeScanRecord(const QString& folder, const QDateTime& when, const ScanRecord& record,
                                       QString* error) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Cannot create ") + folder;
        return std::nullopt;
    }
    const QString stem = folder + QLatin1Char('/') + when.toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    QString path = stem + kSuffix;
    // A second record within the same second becomes "_2", then "_3", and so on until a free name
    // is found. The existence check and the save are separate steps.
    for (int n = 2; QFile::exists(path); ++n) path = stem + QLatin1Char('_') + QString::number(n) + kSuffix;
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    // The header names the covered polarizations as "HV", "H", "V" or nothing. Lines end in CRLF,
    // and the reader trims the CR.
    out << "Polarizations=" << (record.scanned[0] ? "H" : "") << (record.scanned[1] ? "V" : "") << "\r\n";
    for (const ScannedCarrier& c : record.carriers)
        out << "Carrier=" << polText(c.pol) << ',' << c.freqKhz << ',' << c.symbolRateKs << ',' << c.occupiedKhz << ','
            << c.standard << ',' << c.modulation << ',' << c.fec << "\r\n";
    out.flush();
    // MissingFolder::Fail is used because the folder was created above.
    if (!saveFileAtomically(path, bytes, error, MissingFolder::Fail)) return std::nullopt;
    return path;
}

std::optional<ScanRecord> readScanRecord(const QString& path) {
    // A record holds a line per carrier found (a few hundred at most): a file over 1 MiB is not one of
    // ours, and its cut head would compare as carriers gone.
    bool cut = false;
    const std::optional<QByteArray> content = readFileHead(path, 1 << 20, &cut);
    // A missing file, or one cut at the 1 MiB limit, reads as no record.
    if (!content || cut) return std::nullopt;
    ScanRecord r;
    bool header = false;
    for (const QByteArray& raw : content->split('\n')) {
        // trimmed() also drops the CR left over from splitting on LF.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QStringLiteral("Polarizations="))) {
            // 14 is the length of "Polarizations=".
            const QString p = line.mid(14);
            r.scanned[0] = p.contains(QLatin1Char('H'));
            r.scanned[1] = p.contains(QLatin1Char('V'));
            header = true;
        } else if (line.startsWith(QStringLiteral("Carrier="))) {
            // 8 is the length of "Carrier=". A line without exactly seven fields is skipped
            // silently.
            const QStringList f = line.mid(8).split(QLatin1Char(','));
            if (f.size() != 7) continue;
            ScannedCarrier c;
            // Any text other than "V" reads as H (0).
            c.pol = f[0] == QStringLiteral("V") ? 1 : 0;
            bool ok = true;
            int32_t* fields[] = {&c.freqKhz, &c.symbolRateKs, &c.occupiedKhz, &c.standard, &c.modulation, &c.fec};
            // The loop stops at the first non-integer field, and ok, now false, drops the whole
            // carrier.
            for (int i = 0; i < 6 && ok; ++i) *fields[i] = f[i + 1].toInt(&ok);
            if (ok) r.carriers.push_back(c);
        }
    }
    // A file without a Polarizations= line is not taken as a record, even when it has carriers.
    if (!header) return std::nullopt;
    return r;
}

std::optional<ScanRecord> previousScan(const QString& folder, int pol, const QString& except) {
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    // Names are times: the newest last ("_2" sorts after its plain twin).
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QString sa = a.chopped(kSuffix.size()), sb = b.chopped(kSuffix.size());
        const QString ta = sa.left(17), tb = sb.left(17);
        if (ta != tb) return ta < tb;
        return sa.mid(18).toInt() < sb.mid(18).toInt();
    });
    const QString exceptName = QFileInfo(except).fileName();
    // Only files older than `except` when it is one of them.
    bool older = !names.contains(exceptName);
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (*it == exceptName) {
            older = true;
            continue;
        }
        if (!older) continue;
        std::optional<ScanRecord> r = readScanRecord(dir.filePath(*it));
        // Unreadable records and those that did not cover pol are passed over, and the walk goes
        // on to older ones.
        if (r && r->scanned[pol == 1 ? 1 : 0]) return r;
    }
    return std::nullopt;
}

std::vector<ScanChange> compareScans(const std::vector<ScannedCarrier>& before, const std::vector<ScannedCarrier>& now,
                                     int pol) {
    std::vector<ScanChange> changes, gone;
    std::vector<const ScannedCarrier*> old;
    for (const ScannedCarrier& c : before)
        if (c.pol == pol) old.push_back(&c);
    // Each old carrier can be matched by at most one new carrier.
    std::vector<bool> matched(old.size(), false);
    for (const ScannedCarrier& c : now) {
        if (c.pol != pol) continue;
        int best = -1;
        for (size_t k = 0; k < old.size(); ++k) {
            if (matched[k]) continue;
            // Example: a new carrier at 11727500 with 30000 kHz occupied and an old one at
            // 11729000 with 27000: 1500 < 30000 / 2 = 15000, so they match. Among candidates the
            // nearest wins, and on a tie the earlier one stays.
            const double distance = std::abs(double(c.freqKhz) - double(old[k]->freqKhz));
            // The limit is strict: a distance of exactly half the wider band is no match.
            if (distance >= std::max(c.occupiedKhz, old[k]->occupiedKhz) / 2.0) continue;
            if (best < 0 || distance < std::abs(double(c.freqKhz) - double(old[size_t(best)]->freqKhz))) best = int(k);
        }
        if (best < 0) {
            changes.push_back({ScanChange::Kind::New, c, QString()});
            continue;
        }
        matched[size_t(best)] = true;
        const ScannedCarrier& o = *old[size_t(best)];
        QStringList what;
        // A symbol-rate difference of 1 kS/s is ignored; 2 or more is reported.
        if (std::abs(c.symbolRateKs - o.symbolRateKs) > 1)
            what << QStringLiteral("SR:%1>%2").arg(o.symbolRateKs).arg(c.symbolRateKs);
        if (c.standard != o.standard || c.modulation != o.modulation || c.fec != o.fec)
            what << QStringLiteral("MODCOD:%1>%2").arg(modcodText(o), modcodText(c));
        // A matched carrier with no difference gives no entry.
        if (!what.isEmpty()) changes.push_back({ScanChange::Kind::Changed, c, what.join(QLatin1Char(' '))});
    }
    // Gone carriers are appended after all new and changed ones, in the order of before.
    for (size_t k = 0; k < old.size(); ++k)
        if (!matched[k]) changes.push_back({ScanChange::Kind::Gone, *old[k], QString()});
    return changes;
}

QStringList changeDump(const std::vector<ScanChange>& changes) {
    QStringList lines;
    for (const ScanChange& ch : changes) {
        const QString head = mhzText(ch.carrier.freqKhz) + QLatin1Char(' ') + polText(ch.carrier.pol) + QLatin1Char(' ');
        switch (ch.kind) {
        case ScanChange::Kind::New: lines << QStringLiteral("NEW ") + head + QString::number(ch.carrier.symbolRateKs); break;
        case ScanChange::Kind::Gone: lines << QStringLiteral("GONE ") + head + QString::number(ch.carrier.symbolRateKs); break;
        case ScanChange::Kind::Changed: lines << QStringLiteral("CHANGED ") + head + ch.what; break;
        }
    }
    return lines;
}

QString changeSummary(const std::vector<ScanChange>& changes) {
    int counts[3] = {0, 0, 0};
    // Indexed by the enum's order New, Gone, Changed, which makes the counts 0, 1 and 2.
    for (const ScanChange& ch : changes) ++counts[int(ch.kind)];
    QString text = QStringLiteral("%1 new, %2 gone").arg(counts[0]).arg(counts[1]);
    // The new and gone counts always appear, even as "0 new, 0 gone"; changed appears only when
    // non-zero.
    if (counts[2] > 0) text += QStringLiteral(", %1 changed").arg(counts[2]);
    return text;
}
