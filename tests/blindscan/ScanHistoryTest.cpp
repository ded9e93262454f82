// The kept scans of a satellite and the change report between two of them.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "blindscan/ScanHistory.h"

namespace {
ScannedCarrier carrier(int pol, int32_t khz, int32_t ks, int32_t modulation = 2, int32_t fec = 3) {
    return {pol, khz, ks, int32_t(ks * 1.2), 2, modulation, fec};
}
}  // namespace

// Same carrier within half its occupied band (the wider of the two), only on the polarization
// compared; another rate (more than 1 kS/s) or MODCOD is a change.
TEST(ScanHistory, ChangesBetweenTwoScansOfOnePolarization) {
    struct Case {
        const char* name;
        std::vector<ScannedCarrier> before, now;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"unchanged, moved within half the band", {carrier(0, 11727000, 27500)}, {carrier(0, 11730000, 27501)}, {}},
        {"moved beyond half the band", {carrier(0, 11727000, 27500)}, {carrier(0, 11744000, 27500)},
         {"NEW 11744.0 H 27500", "GONE 11727.0 H 27500"}},
        {"new and gone", {carrier(0, 10794000, 2222)}, {carrier(0, 11509000, 5000)},
         {"NEW 11509.0 H 5000", "GONE 10794.0 H 2222"}},
        {"other polarization ignored", {carrier(1, 10794000, 2222)}, {carrier(1, 11509000, 5000)}, {}},
        {"rate changed", {carrier(0, 11727000, 27500)}, {carrier(0, 11727000, 30000)}, {"CHANGED 11727.0 H SR:27500>30000"}},
        {"MODCOD changed", {carrier(0, 11727000, 27500, 2, 3)}, {carrier(0, 11727000, 27500, 3, 3)},
         {"CHANGED 11727.0 H MODCOD:8PSK-3/4>16APSK-3/4"}},
        {"two neighbours each keep their own", {carrier(0, 11166000, 1000), carrier(0, 11169600, 1100)},
         {carrier(0, 11169600, 1100), carrier(0, 11166000, 1000)}, {}},
        {"first scan", {}, {carrier(0, 11166000, 1000)}, {"NEW 11166.0 H 1000"}},
    };
    for (const Case& c : cases) {
        const std::vector<ScanChange> changes = compareScans(c.before, c.now, 0);
        EXPECT_EQ(changeDump(changes), c.expected) << c.name;
    }
    const std::vector<ScanChange> two = compareScans({carrier(0, 1, 27500), carrier(0, 90000, 27500)},
                                                     {carrier(0, 50000, 1000), carrier(0, 90000, 27000)}, 0);
    EXPECT_EQ(changeSummary(two), QStringLiteral("1 new, 1 gone, 1 changed"));
}

// Scans are kept one file each; the previous one of a polarization is the newest other file that
// covered it.
TEST(ScanHistory, KeptScansAndThePreviousOfEachPolarization) {
    QTemporaryDir dir;
    const QString folder = scanHistoryFolder(dir.path(), QStringLiteral("4°9E"));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Satellites/4°9E/Scans")));
    const QDateTime t(QDate(2026, 12, 13), QTime(14, 5, 3));
    ScanRecord hv;
    hv.scanned[0] = hv.scanned[1] = true;
    hv.carriers = {carrier(0, 11727000, 27500), carrier(1, 10727000, 22000)};
    ScanRecord h;
    h.scanned[0] = true;
    h.carriers = {carrier(0, 11804000, 27500)};
    const std::optional<QString> first = writeScanRecord(folder, t, hv);
    const std::optional<QString> second = writeScanRecord(folder, t, h);  // the same second
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const std::optional<ScanRecord> back = readScanRecord(*first);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->carriers.size(), 2u);
    EXPECT_EQ(back->carriers[1].pol, 1);
    EXPECT_EQ(back->carriers[1].symbolRateKs, 22000);

    const std::optional<QString> third = writeScanRecord(folder, t.addSecs(60), hv);
    ASSERT_TRUE(third);
    const std::optional<ScanRecord> prevH = previousScan(folder, 0, *third);
    ASSERT_TRUE(prevH);
    EXPECT_EQ(prevH->carriers.size(), 1u);  // the H-only scan, written after the first
    const std::optional<ScanRecord> prevV = previousScan(folder, 1, *third);
    ASSERT_TRUE(prevV);
    EXPECT_EQ(prevV->carriers.size(), 2u);
    EXPECT_FALSE(previousScan(folder, 1, *first));
}

// A file over 1 MiB in the scans folder is not a record (only its head could be read, and the carriers
// beyond it would compare as gone): the previous scan is the older record.
TEST(ScanHistory, AnOversizedFileIsNotTakenForARecord) {
    QTemporaryDir dir;
    const QString folder = scanHistoryFolder(dir.path(), QStringLiteral("13°0E"));
    const QDateTime t(QDate(2026, 12, 13), QTime(14, 5, 3));
    ScanRecord h;
    h.scanned[0] = true;
    h.carriers = {carrier(0, 11804000, 27500)};
    ASSERT_TRUE(writeScanRecord(folder, t, h));
    ScanRecord big = h;
    for (int32_t k = 0; k < 40000; ++k) big.carriers.push_back(carrier(0, 10700000 + k * 50, 1000));
    const std::optional<QString> oversized = writeScanRecord(folder, t.addSecs(60), big);
    ASSERT_TRUE(oversized);
    ASSERT_GT(QFileInfo(*oversized).size(), 1 << 20);
    EXPECT_FALSE(readScanRecord(*oversized));
    const std::optional<ScanRecord> prev = previousScan(folder, 0, folder + QStringLiteral("/2026-12-13_150000.scan"));
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->carriers.size(), 1u);
}
