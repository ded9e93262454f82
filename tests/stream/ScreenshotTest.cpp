// Caption line, site line and the framed picture of the screenshots.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QGuiApplication>
#include <QImage>

#include "stream/Screenshot.h"

TEST(ScreenshotCaption, PositionIndentSnrAndMargin) {
    struct Case {
        int position;
        double snr, required, threshold;
        QString stream, tail, expected;
    };
    const QString lock = "11034000  H  27500  3/4  QPSK";
    const Case cases[] = {
        {130, 12.34, 5.5, 5.0, " ", "    prog", "  13°0E       " + lock + "  12.3{+6.8}    prog"},
        {50, 8.0, 8.04, -2.0, " ", "", "    5°0E       " + lock + "   8{0}"},
        {1900, 1.0, 3.0, -2.0, "5 ", "   Title", "170°0W       " + lock + "  5    1{-2}   Title"},
        {3550, 3.0, 1.0, -2.0, " ", "", "    5°0W       " + lock + "   3{+2}"},
        // At the threshold exactly: no SNR part.
        {1000, 5.0, 1.0, 5.0, " ", "", "100°0E       " + lock + "  "},
        {2500, -2.0, 1.0, -2.0, " ", "x", "110°0W       " + lock + "  x"},
        {2501, 9.96, 1.0, -2.0, " ", "", "  109°9W       " + lock + "   10{+9}"},
        {99, 10.0, 12.25, 5.0, " ", "", "    9°9E       " + lock + "  10{-2.2}"},
    };
    // Each case runs through one input: a position of 1800 tenths or less reads east (130 gives
    // 13°0E), one above reads west as 3600 minus it (2501 gives 109°9W). The SNR and its margin
    // over the required Es/N0 appear only above the threshold (12.34 against 5.5 gives
    // 12.3{+6.8}).
    for (const Case& c : cases) {
        ScreenshotCaptionInput in;
        in.positionTenths = c.position;
        in.lockText = lock;
        in.streamText = c.stream;
        in.snrDb = c.snr;
        in.requiredEsNoDb = c.required;
        in.snrThresholdDb = c.threshold;
        in.tail = c.tail;
        EXPECT_EQ(screenshotCaption(in), c.expected) << c.position;
    }
}

TEST(ScreenshotCaption, SiteLineAndItsPlace) {
    EXPECT_EQ(screenshotSiteLine("50.45678", "30.5", "Dish 90 cm"),
              QStringLiteral("  50.4°N : 30.5°E              Dish 90 cm"));
    // Only these two results are pinned: width 1000 with 20 gives 641, width 800 with 0 gives 621.
    EXPECT_EQ(screenshotSiteX(1000, 20), 1000 - 359);
    EXPECT_EQ(screenshotSiteX(800, 0), 621);
}

TEST(ScreenshotFrame, CaptureInAWhiteFrameWithRulesAndBorder) {
    QImage capture(400, 300, QImage::Format_RGB32);
    capture.fill(QColor(10, 200, 30));
    ScreenshotFrame f;
    f.heightDelta = 36;
    f.whiteEdgeExtra = 36;
    f.caption = "  13°0E       caption";
    f.siteLine = screenshotSiteLine("50.4", "30.5", "ant");
    f.antennaLength = 3;
    f.deviceText = "Device   Skalvion 2.0.1.0";
    f.stamp = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    // A 400 by 300 capture with a height delta of 36 comes out 3 wider and 36 taller, 403 by 336.
    const QImage framed = framedScreenshot(capture, f);
    EXPECT_EQ(framed.size(), QSize(403, 336));
    // The capture sits at (2, 1): its own top row and right column are painted white.
    EXPECT_EQ(framed.pixelColor(200, 1), QColor(Qt::white));
    EXPECT_EQ(framed.pixelColor(2 + 399, 150), QColor(Qt::white));
    EXPECT_EQ(framed.pixelColor(200, 200), QColor(10, 200, 30));
    // Rules at y = 37 in light blue, the outer border black.
    EXPECT_EQ(framed.pixelColor(40, 37), QColor(160, 198, 255));
    EXPECT_EQ(framed.pixelColor(100, 37), QColor(160, 198, 255));
    EXPECT_EQ(framed.pixelColor(200, 0), QColor(Qt::black));
    EXPECT_EQ(framed.pixelColor(0, 150), QColor(Qt::black));
    // Below the capture (height 300 + 1) the frame stays white.
    EXPECT_EQ(framed.pixelColor(200, 320), QColor(Qt::white));
}

TEST(ScreenshotFile, MinutesAndSecondsInTheName) {
    const QDateTime t(QDate(2026, 12, 31), QTime(23, 58, 9));
    // Only the minutes and seconds of 23:58:09 enter the name, as 5809, after the satellite tag
    // and frequency tag joined by underscores.
    EXPECT_EQ(screenshotFileName("13E_2612", "11034_H", t), QStringLiteral("13E_2612_11034_H_5809.jpg"));
}
