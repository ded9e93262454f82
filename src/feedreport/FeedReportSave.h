// Folders, file names and annotations of the saved feed report pictures: the report (the feed
// report window's picture) and the small feed picture of the main window.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

inline const QString kFeedSaveTitle = QStringLiteral("   S A V E   G R A P H I C   F E E D - R E P O R T   ");
inline const QString kFeedSaveFilter = QStringLiteral("  Feed - report  |* feed.jpg| All |*.*");

// <programDir>/Satellites/<SatFolder>/Transponders/<FreqTag>/
QString feedReportFolder(const QString& programDir, const QString& satFolder, const QString& freqTag);
// folder + SatTag + "_" + FreqTag + "_" + input point (no extension)
QString feedReportBaseName(const QString& folder, const QString& satTag, const QString& freqTag, int inputPoint);
// The chosen name with its extension replaced by " feed.jpg".
QString feedJpegName(const QString& chosen);
// <programDir>/Spectrums/<SatDateTag><hhnn>_<MHz>[ V][ H] feed.jpg
QString smallFeedPicturePath(const QString& programDir, const QString& satDateTag, const QDateTime& now,
                             int32_t transponderKhz, bool vertical, bool horizontal);

// The report's annotations before saving: device and program along the right edge, the DVB-S2X
// scale and shift along the left one when used, date and time at the top.
struct ReportAnnotation {
    QString deviceName, versionText;
    bool s2x = false;
    QString scaleText;
    int shift = 0;
    QDateTime now;
};
void annotateReport(QImage& image, const ReportAnnotation& a);
// The small feed picture's annotations; `versionText` only for save-as (empty: not written).
void annotateSmallFeed(QImage& image, const QString& deviceName, const QString& versionText,
                       const QString& antennaText, const QDateTime& now);
