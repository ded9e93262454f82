// Layout of the feed report picture outside the plots: nothing written over its neighbours or cut
// off at the frame, whatever the type face's widths.
#include <gtest/gtest.h>

#include <QImage>

#include "feedreport/FeedPainter.h"

namespace {
bool isInk(QRgb c) { return qGray(c) < 200; }

// Rightmost and leftmost columns with ink in rows y0 .. y1 (-1 when none).
std::pair<int, int> inkColumns(const QImage& image, int y0, int y1, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = image.width() - 1;
    int left = -1, right = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (isInk(image.pixel(x, y))) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
    return {left, right};
}
}  // namespace

TEST(ReportLayout, HeaderLineEndsInsideTheFrame) {
    const QString antennas[] = {" 0.84m  Inverto Black Ultra", "Parametrs of your antenna",
                                " 1.20m  offset dish, motorised, twin LNB for Ku band"};
    QImage icon(42, 35, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    for (const QString& antenna : antennas) {
        SCOPED_TRACE(antenna.toStdString());
        QImage image(940, 587, QImage::Format_RGB32);
        image.fill(Qt::white);
        drawHeaderLine(image, "50.522", "30.508", antenna, QImage());
        const auto [left, right] = inkColumns(image, 8, 30);
        ASSERT_GE(left, 0);
        EXPECT_LE(right, 930);   // the frames lie at 938 and 939
        EXPECT_GT(left, 0);
        // The small picture stands in the gap between the position and the antenna text.
        QImage withIcon(940, 587, QImage::Format_RGB32);
        withIcon.fill(Qt::white);
        drawHeaderLine(withIcon, "50.522", "30.508", antenna, icon);
        int iconLeft = -1;
        for (int x = 0; x < 940 && iconLeft < 0; ++x)
            if (withIcon.pixel(x, 6) == QColor(Qt::blue).rgb()) iconLeft = x;
        ASSERT_GE(iconLeft, 0);
        for (int y = 8; y <= 30; ++y)
            for (int x = iconLeft; x < iconLeft + 42; ++x)
                EXPECT_FALSE(isInk(image.pixel(x, y))) << "text under the icon at " << x << "," << y;
    }
}

TEST(ReportLayout, HeaderOfAVeryLongAntennaTextStartsLeftOfThePicture) {
    const QString antenna(84, QLatin1Char('x'));
    const QString line = "  50.5°N : 30.5°E " + QString(13, ' ') + antenna;
    EXPECT_LT(headerLineX(line, int(antenna.size())), 0);
    // A short text keeps the place its length gives when the face is narrow enough.
    EXPECT_LE(headerLineX("  x", 1), 940 - 9 - 189);
}

TEST(ReportLayout, RFiTitleStandsUnderItsBoxClearOfTheStepTextAndTheRadialAxis) {
    QImage image(940, 587, QImage::Format_RGB32);
    image.fill(Qt::white);
    drawPolarOverlay(image);
    // Rows 280 .. 297 above the box belong to the step text and the radial plots' axis labels.
    EXPECT_EQ(inkColumns(image, 276, 297, 672, 930).first, -1);
    const auto [left, right] = inkColumns(image, 557, 580, 672, 930);
    EXPECT_GE(left, 740);
    EXPECT_LE(right, 930);
}
