/*
 * Produces the texts and picture of a saved screenshot. screenshotCaption builds the caption line,
 * and screenshotSiteLine and screenshotSiteX give the site line and its left edge.
 * captureBelowBand puts a white band above a window grab. The caller fills a ScreenshotFrame with
 * these, and framedScreenshot paints everything on a white frame, placing the site line, its badge
 * and the rules from the one x that screenshotSiteX returns. screenshotFileName names the saved
 * file.
 */
#include "stream/Screenshot.h"
#include "config/StartupText.h"

#include <QLocale>
#include <QPainter>
#include <cmath>

#include "common/NumberText.h"
#include "common/TextDrawing.h"
#include "common/PlaceText.h"

namespace {
const QColor kRuleColour(160, 198, 255);  // 16763040 in the Windows colour order
}

QString screenshotCaption(const ScreenshotCaptionInput& in) {
    const int p = in.positionTenths;
    QString text = orbitalPositionText(p) + QLatin1Char(' ');
    text += QStringLiteral("      ") + in.lockText + QStringLiteral("  ");
    // The default " " means that there is no stream text.
    if (in.streamText != QLatin1String(" ")) text += in.streamText + QStringLiteral("  ");
    // The SNR part appears only when the SNR is strictly above the threshold; an equal value
    // leaves it out.
    if (in.snrDb > in.snrThresholdDb) {
        // SNR is rounded to one decimal, and values below 10 get a leading blank: 9.86 becomes "
        // 9.9".
        const double s = std::nearbyint(in.snrDb * 10) / 10;
        text += (in.snrDb < 10 ? QStringLiteral(" ") : QString()) + shortestDecimalText(s, in.decimalSeparator);
        // Margin example: 9.86 - 7.8 = 2.06, ×10 rounded gives 21, ×0.1 gives 2.1, so the text is
        // "{+2.1}". Negative margins carry their own minus sign, and a negative zero is replaced
        // by 0.0 before formatting.
        const double d = std::nearbyint((in.snrDb - in.requiredEsNoDb) * 10) * 0.1;
        const QString dText = shortestDecimalText(d == 0 ? 0.0 : d, in.decimalSeparator);
        text += d > 0 ? QStringLiteral("{+") + dText + QStringLiteral("}") : QStringLiteral("{") + dText + QStringLiteral("}");
    }
    text += in.tail;
    // Short position texts are indented so that the captions of all positions line up.
    if (p < 1000 || p > 2500) text.prepend(QStringLiteral("  "));
    if (p < 100 || p > 3500) text.prepend(QStringLiteral("  "));
    return text;
}

QString screenshotSiteLine(const QString& latitudeText, const QString& longitudeText, const QString& antennaText) {
    return pictureSiteLine(latitudeText, longitudeText, antennaText);
}

// Capture width 800 with a 10-character antenna text gives 800 - 90 - 179 = 531.
int screenshotSiteX(int captureWidth, int antennaLength) { return captureWidth - 9 * antennaLength - 179; }

QImage captureBelowBand(const QImage& window, int bandRows) {
    // A null window gives a null picture.
    if (window.isNull()) return {};
    QImage picture(window.width(), window.height() + bandRows, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, bandRows, window);
    return picture;
}

QImage framedScreenshot(const QImage& captureIn, const ScreenshotFrame& f) {
    // Painting goes on a converted copy, so the caller's image is left unchanged.
    QImage capture = captureIn.convertToFormat(QImage::Format_RGB32);
    const int cw = capture.width(), ch = capture.height();
    // The frame is 3 pixels wider than the capture, and its height is never below 1, even when
    // heightDelta would make it smaller.
    const int fw = cw + 3, fh = std::max(1, ch + f.heightDelta);
    QImage framed(fw, fh, QImage::Format_RGB32);
    framed.fill(Qt::white);

    {   // The device text up the right edge and the white edges of the capture.
        // The device text and white edges are drawn on the capture before it is placed at (2, 1),
        // so they move with it.
        QPainter p(&capture);
        p.setFont(tahomaFont(7));
        p.setPen(Qt::gray);
        p.setBackgroundMode(Qt::TransparentMode);
        DrawVertText(p, cw - 11, f.plotBottom + 10, f.deviceText);
        p.setPen(Qt::white);
        p.drawLine(cw - 1, 0, cw - 1, ch + f.whiteEdgeExtra);
        p.drawLine(0, 0, cw, 0);
    }

    QPainter p(&framed);
    p.drawImage(2, 1, capture);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(tahomaFont(6));
    p.setPen(Qt::gray);
    drawTextAt(p, fw - 40, 2, QLocale().toString(f.stamp.date(), QLocale::ShortFormat));
    drawTextAt(p, 3, 2, QLocale().toString(f.stamp.time(), QLocale::ShortFormat));

    // Caption: a silver shadow under black text.
    p.setFont(tahomaFont(11, true));
    // The silver pass is one pixel up and left of the black pass, which makes it the shadow.
    p.setPen(QColor(192, 192, 192));
    drawTextAt(p, 10, 10, f.caption);
    p.setPen(Qt::black);
    drawTextAt(p, 11, 11, f.caption);
    if (!f.badge.isNull()) p.drawImage(73, 3, f.badge);

    // The site badge at x+137 and the second rule's end at x+140 both follow this x.
    const int x = screenshotSiteX(cw, f.antennaLength);
    p.setPen(QColor(192, 192, 192));
    drawTextAt(p, x, 10, f.siteLine);
    p.setPen(Qt::black);
    drawTextAt(p, x + 1, 11, f.siteLine);
    if (!f.siteBadge.isNull()) p.drawImage(x + 137, 5, f.siteBadge);

    p.setPen(kRuleColour);
    // The rule at y = 37 has three segments. The last starts at cw - 9 × length, which is x+179,
    // so there is a gap after the site line.
    p.drawLine(4, 37, 80, 37);
    p.drawLine(92, 37, x + 140, 37);
    p.drawLine(cw - 9 * f.antennaLength, 37, fw - 4, 37);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    // The outer border is black and covers the whole frame; the inner silver border is inset by 2
    // pixels.
    p.drawRoundedRect(QRect(0, 0, fw - 1, fh - 1), 5, 5);
    p.setPen(QColor(192, 192, 192));
    p.drawRoundedRect(QRect(2, 2, fw - 5, fh - 5), 3, 3);
    return framed;
}

QString screenshotFileName(const QString& satTag, const QString& freqTag, const QDateTime& stamp) {
    // A stamp at 14:07:33 gives "S_11836_H_0733.jpg".
    return satTag + QLatin1Char('_') + freqTag + QLatin1Char('_') + stamp.toString(QStringLiteral("mmss")) +
           QStringLiteral(".jpg");
}
