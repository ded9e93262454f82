/*
 * Checks the save of the found-carrier list and its picture. runListSaveSteps writes its files
 * under a temporary program folder and, on a later save, compares the new table with the list kept
 * at previousListPath, giving one SNR change per row and a count of matches. paintListPicture
 * turns those lines and changes into an image whose pixels the tests probe at fixed rows and
 * columns. Each test has its own folder, so an earlier list exists only after a first save within
 * the same test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "FakeTunerDevice.h"
#include "blindscan/ListSaveSteps.h"
#include "tables/ListPicture.h"

namespace {
// freq is in 100 kHz units: 110000 is 11000 MHz, passed on as 11,000,000 kHz. The margin appended
// is the SNR less 7.91, so an SNR of 8.0 gives 0.09. The quality argument is stored in LevelDbm.
void addCarrier(FoundCarrierTable& t, int32_t freq, int pol, double snr, int32_t quality = 100) {
    SignalInfoRec r = lockedRecord(freq * 100, pol, 27500000, snr);
    r.CarrierWidthKhz = 37125;
    r.LevelDbm = quality;
    t.append(pol, freq, float(snr - 7.91), QStringLiteral("ACM"), r);
}

// Both saves of a test use the same satCode, so the second one reads the list that the first left
// at previousListPath.
ListSaveInputs inputs(const QString& dir, bool transp) {
    ListSaveInputs in;
    in.programDir = dir;
    in.satCode = QStringLiteral("4.8E");
    in.transp = transp;
    in.list.satPosition = 48;
    in.list.satName = QStringLiteral(" Astra 4A  &  SES 5");
    in.list.now = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
    in.exports.satCode = in.satCode;
    in.exports.noiseText = QStringLiteral("-50");
    in.exports.now = in.list.now;
    return in;
}
}  // namespace

TEST(ListSave, SecondSaveMarksTheAddedCarrierAsNewAndReportsSnrChanges) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("Positions/DVBDream"));
    FoundCarrierTable t;
    addCarrier(t, 110000, 1, 9.0);
    addCarrier(t, 117275, 0, 12.0);
    ListSaveResult first;
    QString error;
    // transp is on, and the DVBDream folder made above exists, so this save writes two files in
    // all.
    ASSERT_TRUE(runListSaveSteps(t, inputs(dir.path(), true), first, &error)) << error.toStdString();
    EXPECT_EQ(first.snrChange, (std::vector<int32_t>{0, 0}));  // compared with itself
    EXPECT_EQ(first.filesWritten.size(), 2);
    const QString previous = previousListPath(dir.path(), QStringLiteral("4.8E"));
    QStringList saved;
    ASSERT_TRUE(readCp1251TextFile(previous, saved));
    EXPECT_EQ(saved, first.list.lines);

    FoundCarrierTable second;
    addCarrier(second, 110004, 1, 9.7);   // 0.4 MHz away: the same transponder, SNR +0.7
    addCarrier(second, 114000, 1, 8.0);   // added to the sky
    addCarrier(second, 117270, 0, 11.5);  // 0.5 MHz away: new
    ListSaveResult next;
    ASSERT_TRUE(runListSaveSteps(second, inputs(dir.path(), false), next, &error)) << error.toStdString();
    // 7 is the rise in tenths of a dB (9.7 - 9.0). 0.4 MHz still matches the old row and 0.5 MHz
    // no longer does, so the last two rows get kNewTransponder.
    EXPECT_EQ(next.snrChange, (std::vector<int32_t>{7, kNewTransponder, kNewTransponder}));
    EXPECT_EQ(next.matches, 1);
    // With transp off, the list file is the only file written.
    EXPECT_EQ(next.filesWritten, QStringList{previous});

    // The picture shows the new rows on the green band and the rise in red with an upward triangle.
    ListPictureInputs pic;
    pic.satPosition = 48;
    pic.colorBack = QColor(0, 0, 40);
    pic.colorGridMinor = QColor(60, 60, 60);
    const QImage image = paintListPicture(next.list.lines, next.snrChange, next.matches, pic);
    // The height is 14 pixels for each of the three rows plus a fixed 115, 157 in all.
    ASSERT_EQ(image.size(), QSize(936, 14 * 3 + 115));
    EXPECT_EQ(image.pixelColor(500, listRowTop(2) + 6), QColor(240, 255, 230));
    EXPECT_EQ(image.pixelColor(500, listRowTop(3) + 6), QColor(240, 255, 230));
    EXPECT_EQ(image.pixelColor(500, listRowTop(1) + 6), pic.colorBack);
    EXPECT_EQ(image.pixelColor(500, listRowTop(1) + 13), pic.colorGridMinor);
    EXPECT_EQ(image.pixelColor(85, listRowTop(1) + 6), QColor(255, 200, 200));  // V
    EXPECT_EQ(image.pixelColor(85, listRowTop(3) + 6), QColor(210, 230, 255));  // H
    const int y = listRowTop(1);
    // A rise is drawn as a red triangle: a base five pixels wide four pixels below the row top,
    // narrowing to an apex at x 274 two pixels below it.
    for (int x = 272; x <= 276; ++x) EXPECT_EQ(image.pixelColor(x, y + 4), QColor(255, 90, 90)) << x;
    EXPECT_EQ(image.pixelColor(274, y + 2), QColor(255, 90, 90));
    EXPECT_NE(image.pixelColor(272, y + 2), QColor(255, 90, 90));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));  // rounded corner
    EXPECT_EQ(image.pixelColor(5, 40), QColor(Qt::white));
}

TEST(ListSave, EmptyTableWritesHeaderOnlyReceiverTablesAndNoList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("Positions/SmartDVB"));
    FoundCarrierTable t;
    ListSaveResult out;
    ASSERT_TRUE(runListSaveSteps(t, inputs(dir.path(), true), out, nullptr));
    ASSERT_EQ(out.filesWritten.size(), 1);
    QStringList lines;
    ASSERT_TRUE(readCp1251TextFile(out.filesWritten[0], lines));
    EXPECT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.last(), QStringLiteral("0=0"));
    EXPECT_FALSE(QFileInfo::exists(previousListPath(dir.path(), QStringLiteral("4.8E"))));
}

TEST(ListPicture, QualityGreysHiddenSmallMarginAndFallMark) {
    FoundCarrierTable t;
    addCarrier(t, 110000, 1, 8.0);               // margin 0.09: hidden
    addCarrier(t, 112000, 1, 9.0, 60);
    t.FoundInfo[2].Fec = 0;                      // not locked: quality 60 shown as grey 80
    ListContext ctx;
    const TransponderList list = buildTransponderList(t, ctx);
    // Row 1 fell by 0.4 dB and row 2 did not change; the count of matches passed is 1.
    const std::vector<int32_t> change = {-4, 0};
    ListPictureInputs pic;
    pic.colorBack = QColor(0, 0, 40);
    const QImage image = paintListPicture(list.lines, change, 1, pic);
    const int y1 = listRowTop(1), y2 = listRowTop(2);
    // Fall: blue triangle pointing down.
    for (int x = 272; x <= 276; ++x) EXPECT_EQ(image.pixelColor(x, y1 + 2), QColor(90, 90, 255));
    EXPECT_EQ(image.pixelColor(274, y1 + 4), QColor(90, 90, 255));
    // Row 2 (quality 60) is written in grey 2 x (100 - 60) = 80.
    bool grey80 = false;
    // Looks in the 64 columns from x 10 across the row's 13 pixel lines for any pixel of grey 80.
    for (int x = 10; x < 10 + 8 * 8; ++x)
        for (int yy = y2; yy < y2 + 13; ++yy) grey80 = grey80 || image.pixelColor(x, yy) == QColor(80, 80, 80);
    EXPECT_TRUE(grey80);
    // Row 1's margin "0.1" is covered by the row background.
    bool marginText = false;
    // The margin column from x 290 must hold nothing but the background colour.
    for (int x = 290; x < 314; ++x)
        for (int yy = y1; yy < y1 + 13; ++yy) marginText = marginText || image.pixelColor(x, yy) != pic.colorBack;
    EXPECT_FALSE(marginText);
}
