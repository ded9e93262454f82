// The scans of a satellite kept one file each under Satellites/<folder>/Scans/, and what changed
// between the last two scans of a polarization: carriers new, gone, or with another symbol rate or
// MODCOD.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct ScannedCarrier {
    int pol = 0;               // 0 H/L, 1 V/R
    int32_t freqKhz = 0;
    int32_t symbolRateKs = 0;  // rounded as in the table
    int32_t occupiedKhz = 0;
    int32_t standard = 0, modulation = 0, fec = 0;
};

struct ScanRecord {
    bool scanned[2] = {false, false};  // polarizations the scan covered
    std::vector<ScannedCarrier> carriers;
};

struct ScanChange {
    enum class Kind { New, Gone, Changed };
    Kind kind = Kind::New;
    ScannedCarrier carrier;     // the carrier as scanned now (as it was, for a gone one)
    QString what;               // for a changed one: "SR:27500>30000", "MODCOD:8PSK-3/4>16APSK-3/4"
};

// Satellites/<satFolder>/Scans under the program folder.
QString scanHistoryFolder(const QString& programDir, const QString& satFolder);

// Writes the record as <folder>/<yyyy-MM-dd_hhmmss>.scan (a second scan within the same second gets
// "_2", ...). The path written, or no value (with the reason in `error`).
std::optional<QString> writeScanRecord(const QString& folder, const QDateTime& when, const ScanRecord& record,
                                       QString* error = nullptr);
std::optional<ScanRecord> readScanRecord(const QString& path);

// The newest record in `folder` that covered `pol` and is older than the file `except` (any record
// when `except` is none of them).
std::optional<ScanRecord> previousScan(const QString& folder, int pol, const QString& except);

// The carriers of `pol` now against before: the same carrier lies closer than half its occupied band
// (the wider of the two); one with another symbol rate (by more than 1 kS/s) or MODCOD is changed.
// New and changed in the order of `now`, then the gone ones.
std::vector<ScanChange> compareScans(const std::vector<ScannedCarrier>& before, const std::vector<ScannedCarrier>& now,
                                     int pol);

// `dump changes`: "NEW <MHz> <pol> <kS/s>", "GONE <MHz> <pol> <kS/s>", "CHANGED <MHz> <pol> <what>".
QStringList changeDump(const std::vector<ScanChange>& changes);
// "3 new, 1 gone" (+ ", 2 changed" when any).
QString changeSummary(const std::vector<ScanChange>& changes);
