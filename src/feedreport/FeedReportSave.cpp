/*
 * Builds the folders and file names under which the feed pictures are saved, and stamps both
 * pictures with grey annotation text before saving. The annotations are device and program names
 * written sideways along the edges, with date and time at the top in the system locale's short
 * format. The small feed picture also gets rounded frames around its panels. White patches clear
 * the spots where its sideways program text and the time go.
 */
#include "feedreport/FeedReportSave.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>

#include "feedreport/FeedPainter.h"

QString feedReportFolder(const QString& programDir, const QString& satFolder, const QString& freqTag) {
    return programDir + "/Satellites/" + satFolder + "/Transponders/" + freqTag + "/";
}

QString feedReportBaseName(const QString& folder, const QString& satTag, const QString& freqTag, int inputPoint) {
    return folder + satTag + "_" + freqTag + "_" + QString::number(inputPoint);
}

QString feedJpegName(const QString& chosen) {
    const QFileInfo info(chosen);
    QString base = chosen;
    // Only the last suffix is dropped. An earlier " feed" is then removed too, so it is not
    // doubled: "x feed.jpg" becomes "x feed", then "x", then "x feed.jpg" again.
    if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
    if (base.endsWith(" feed")) base.chop(5);
    return base + " feed.jpg";
}

QString smallFeedPicturePath(const QString& programDir, const QString& satDateTag, const QDateTime& now,
                             int32_t transponderKhz, bool vertical, bool horizontal) {
    QString name = programDir + "/Spectrums/" + satDateTag + now.toString("hhmm") + "_" +
                   QString::number((transponderKhz + 500) / 1000);
    // Both flags set give " V H"; neither flag leaves the name without a polarization mark.
    if (vertical) name += " V";
    if (horizontal) name += " H";
    return name + " feed.jpg";
}

namespace {

TextStyle annotation(int size) {
    TextStyle s;
    s.size = size;
    s.color = qRgb(128, 128, 128);
    s.family = "Arial";
    return s;
}

QString dateText(const QDateTime& now) { return QLocale::system().toString(now.date(), QLocale::ShortFormat); }
QString timeText(const QDateTime& now) { return QLocale::system().toString(now.time(), QLocale::ShortFormat); }

}  // namespace

void annotateReport(QImage& image, const ReportAnnotation& a) {
    drawReportVertText(image, 927, 559, a.deviceName + "     Skalvion " + a.versionText, annotation(7));
    if (a.s2x)
        drawReportVertText(image, 0, 544,
                           "DVB-S2X scale " + a.scaleText.left(5) + "  shift " + QString::number(a.shift),
                           annotation(7));
    drawReportText(image, 899, 2, dateText(a.now), annotation(6));
    drawReportText(image, 4, 2, timeText(a.now), annotation(6));
}

void annotateSmallFeed(QImage& image, const QString& device, const QString& versionText, const QString& antenna,
                       const QDateTime& now) {
    const QColor grey(128, 128, 128), white(Qt::white);
    roundRect(image, 0, 0, 682, 274, 7, grey, nullptr);
    roundRect(image, 10, 9, 266, 265, 5, grey, nullptr);
    roundRect(image, 415, 9, 672, 265, 5, grey, nullptr);
    drawReportVertText(image, 671, 264, device.left(24), annotation(7));
    {
        QPainter p(&image);
        // Clears a strip on the right edge and one at the top left, so the program name and the
        // time drawn later sit on white rather than on the frame lines.
        p.fillRect(QRect(672, 5, 8, 152), Qt::white);
        p.fillRect(QRect(2, 2, 38, 6), Qt::white);
    }
    drawReportVertText(image, 671, 149, "Skalvion 2  feed report", annotation(7));
    drawReportVertText(image, 0, 264, antenna.left(56), annotation(7));
    {
        QPainter p(&image);
        p.setPen(white);
        p.drawLine(676, 20, 676, 17);
        p.setPen(grey);
        p.drawLine(675, 18, 679, 21);
    }
    drawReportText(image, 643, 0, dateText(now), annotation(6));
    drawReportText(image, 3, 0, timeText(now), annotation(6));
    // Written only when a version text is given, which is the save-as case.
    if (!versionText.isEmpty()) drawReportText(image, 492, 264, versionText, annotation(7));
}
