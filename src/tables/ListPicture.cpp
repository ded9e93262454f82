#include "tables/ListPicture.h"
#include "config/StartupText.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

#include "common/DecimalText.h"
#include "tables/TransponderList.h"
#include "common/PlaceText.h"

namespace {
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);

QFont listFont() {
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    f.setStyleStrategy(QFont::NoAntialias);  // exact colours, as the list's greys carry the quality
    return f;
}
QFont titleFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(11);
    f.setBold(true);
    return f;
}
QFont markFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(9);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Text with its top-left corner at (x, y).
void textAt(QPainter& p, int x, int y, const QString& text) {
    // The 4000 × 40 box with TextDontClip only anchors the top-left corner; the text is never cut
    // off.
    p.drawText(QRect(x, y, 4000, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

// List text in the fixed 8-pixel grid, one character per cell, whatever the font's own advance.
void listTextAt(QPainter& p, int x, int y, const QString& text) {
    // One cell per character at x + 8 i means that with x = 10, character i lands at listColumnX(i
    // + 1), the grid of 1-based columns.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' '))
            p.drawText(QRect(x + int(i) * kListCharWidth, y, kListCharWidth + 4, kListRowHeight), Qt::AlignLeft | Qt::AlignTop,
                       QString(text[i]));
}

}  // namespace

QImage paintListPicture(const QStringList& lines, const std::vector<int32_t>& snrChange, int32_t matches,
                        const ListPictureInputs& in) {
    const int n = std::max<int>(0, int(lines.size()) - 10);
    const int height = listPictureHeight(n);
    QImage image(kListPictureWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);

    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawRoundedRect(QRect(0, 0, kListPictureWidth - 1, height - 1), 2.5, 2.5);
    p.setPen(kSilver);
    p.drawRoundedRect(QRect(2, 2, kListPictureWidth - 5, height - 5), 1.5, 1.5);

    p.setPen(in.colorNet);
    p.setBrush(in.colorBack);
    // For N = 3 the area ends at y = 105, below row 3's band (90 to 102) and its grid line at 103.
    p.drawRect(QRect(QPoint(10, 60), QPoint(926 - 1, kListRowHeight * n + 64 - 1)));
    p.setBrush(Qt::NoBrush);

    p.setFont(titleFont());
    const QString title = titlePositionText(in.satPosition) + QString(7, QLatin1Char(' ')) + in.satName;
    p.setPen(kSilver);
    textAt(p, 10, 10, title);
    p.setPen(Qt::black);
    textAt(p, 11, 11, title);

    p.setFont(listFont());
    p.setPen(kGrey);
    listTextAt(p, 10, 42, QStringLiteral("  Freq  Pol  SR  FEC  Modul  SNR   LM  Pilot Inv   CW    BR   Rof   SSTD  Coding  Frame ISSYI NPD  Type of Stream "));

    if (!in.picture1.isNull()) p.drawImage(73, 3, in.picture1);
    // The site line is right-aligned at 9 pixels per antenna character: four characters give x =
    // 936 - 36 - 189 = 711, which puts picture2 at 848.
    const int x = kListPictureWidth - 9 * int(in.antennaText.size()) - 189;
    const QString site = pictureSiteLine(in.latitudeText, in.longitudeText, in.antennaText);
    p.setFont(titleFont());
    p.setPen(kSilver);
    textAt(p, x, 10, site);
    p.setPen(Qt::black);
    textAt(p, x + 1, 11, site);
    if (!in.picture2.isNull()) p.drawImage(x + 137, 5, in.picture2);
    p.setPen(kSilver);
    p.drawLine(12, 37, 80, 37);
    p.drawLine(92, 37, x + 140, 37);
    p.drawLine(x + 179, 37, 924, 37);

    p.setFont(listFont());
    QColor textColor = Qt::black;
    double changeSum = 0;
    for (int row = 1; row <= n; ++row) {
        const QString line = lines[5 + row];
        const int y = listRowTop(row);
        // Changes are in tenths of a dB, so 25 adds 2.5 to changeSum; kNewTransponder, or a row
        // beyond the end of snrChange, gets the green band and stays out of the sum.
        const int32_t change = row <= int(snrChange.size()) ? snrChange[size_t(row - 1)] : kNewTransponder;
        if (change == kNewTransponder) p.fillRect(QRect(QPoint(12, y), QPoint(924 - 1, y + 13 - 1)), QColor(240, 255, 230));
        else changeSum += change / 10.0;

        // The grey level is 2 (100 - q), clamped to 0..200: quality 100 is black, 70 gives 60, and
        // 0 or an unreadable cell gives 200.
        const int quality = listColumns(line, 151, 153).trimmed().toInt();
        const int g = std::clamp(2 * (100 - quality), 0, 200);
        textColor = QColor(g, g, g);

        // Column 10 is the polarization; the box at x 80..92 surrounds its cell at listColumnX(10)
        // = 82.
        const QColor box = listColumns(line, 10, 10) == QStringLiteral("V") ? QColor(255, 200, 200) : QColor(210, 230, 255);
        p.setPen(box);
        p.setBrush(box);
        p.drawRect(QRect(QPoint(80, y), QPoint(93 - 1, y + 13 - 1)));
        p.setBrush(Qt::NoBrush);

        p.setPen(textColor);
        listTextAt(p, 10, y, line);
        p.setPen(kGrey);
        listTextAt(p, 58, y, listColumns(line, 7, 8));

        // A link margin from -0.1 to 0.9 dB is hidden under the row's own background.
        if (listColumns(line, 36, 36) == QStringLiteral("0") || listColumns(line, 35, 38) == QStringLiteral("-0.1"))
            p.fillRect(QRect(274, y, 5 * kListCharWidth, kListRowHeight), image.pixelColor(13, y + 2));

        if (change != kNewTransponder && change != 0) {
            // Red marks a rise and blue a fall, with the magnitude in dB written beside the
            // triangle.
            const QColor mark = change > 0 ? QColor(255, 90, 90) : QColor(90, 90, 255);
            p.setFont(markFont());
            p.setPen(mark);
            textAt(p, 268, y + 4, shortestDecimalText(std::abs(change) / 10.0).left(3));
            // Triangle of single pixels, pointing up for a rise and down for a fall.
            const int wide = change > 0 ? y + 4 : y + 2, narrow = change > 0 ? y + 2 : y + 4;
            // A rise puts the five-pixel base at y + 4 and the single apex at y + 2; a fall swaps
            // the two rows.
            for (int px = 272; px <= 276; ++px) p.drawPoint(px, wide);
            for (int px = 273; px <= 275; ++px) p.drawPoint(px, y + 3);
            p.drawPoint(274, narrow);
            p.setFont(listFont());
            // After the loop, textColor colours the footer line: it is the last row's grey, or
            // black if that row had a mark.
            textColor = Qt::black;
        }
        p.setPen(in.colorGridMinor);
        p.drawLine(11, y + 13, 925, y + 13);
    }

    if (!in.picture3.isNull()) p.drawImage(117, kListRowHeight * n + 72, in.picture3);
    p.setPen(textColor);
    if (lines.size() > n + 7) listTextAt(p, 10, kListRowHeight * n + 65, lines[n + 7]);

    // Dividing by matches, at least 1, gives the mean change; it is shown only beyond 0.05 dB and
    // is rounded to 0.1, so a sum of 2.2 over 3 matches prints 0.7 in red.
    const double average = changeSum / std::max(1, matches);
    if (std::abs(average) > 0.05) {
        p.setFont(markFont());
        p.setPen(average < 0 ? QColor(0, 0, 255) : QColor(255, 0, 0));
        textAt(p, 268, kListRowHeight * n + 69, shortestDecimalText(std::abs(std::nearbyint(10 * average) / 10)));
        p.setFont(listFont());
    }
    p.setPen(QColor(200, 180, 180));
    listTextAt(p, 400, kListRowHeight * n + 65, QString::number(in.lo1Khz) + QStringLiteral("   ") + QString::number(in.lo2Khz));
    p.setPen(QColor(100, 90, 90));
    if (lines.size() > n + 8) listTextAt(p, 10, kListRowHeight * n + 79, lines[n + 8]);
    if (lines.size() > n + 9) listTextAt(p, 10, kListRowHeight * n + 93, lines[n + 9]);
    return image;
}

QString listPicturePath(const QString& programDir, const QString& satFolder, const QString& baseName) {
    return programDir + QStringLiteral("/Satellites/") + satFolder + QStringLiteral("/Transponders/") + baseName + QStringLiteral(".jpg");
}

