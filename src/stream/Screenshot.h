// Annotated screenshots of the outside tools, the spectrum window and the player: the caption line
// (position, lock, stream, SNR with its margin, a tail), the site line and the framed picture that
// is saved as JPEG in the transponder folder.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>

// Caption line. positionTenths: SatPosition (tenths of a degree, above 1800 west). The SNR part
// appears when snrDb is above snrThresholdDb; streamText is left out when it is " ".
struct ScreenshotCaptionInput {
    int32_t positionTenths = 0;
    QString lockText;
    QString streamText = QStringLiteral(" ");
    double snrDb = 0;
    double requiredEsNoDb = 0;
    double snrThresholdDb = 0;
    QString tail;
    QChar decimalSeparator = QLatin1Char('.');
};
QString screenshotCaption(const ScreenshotCaptionInput& in);

// Site line: "  " + latitude (4 characters) + "°N : " + longitude (4) + "°E " + 13 blanks + antenna.
QString screenshotSiteLine(const QString& latitudeText, const QString& longitudeText, const QString& antennaText);
// Left edge of the site line: capture width - 9 x (antenna text length) - 179.
int screenshotSiteX(int captureWidth, int antennaLength);

// Rows above the captured window for the caption and site lines and their rules (at y = 37).
constexpr int kScreenshotBandRows = 40;
// The capture picture: a white band of bandRows, then the window's pixels, so that the caption lines
// are drawn above the window instead of over it.
QImage captureBelowBand(const QImage& window, int bandRows = kScreenshotBandRows);

// Everything drawn around a captured picture.
struct ScreenshotFrame {
    int heightDelta = -6;        // framed height = capture height + heightDelta
    int whiteEdgeExtra = 0;      // the right white edge runs this much further down (36 for the spectrum)
    int plotBottom = 0;          // PlotBottom of the spectrum window: where the vertical device text starts
    QString deviceText;          // DeviceName + "   Skalvion " + VersionText
    QString caption;             // screenshotCaption
    QString siteLine;            // screenshotSiteLine
    int antennaLength = 0;       // length of the antenna text (places the site line and the rules)
    QDateTime stamp;             // date and time printed in the corners
    QImage badge;                // the spectrum window's Image3, drawn at (73, 3)
    QImage siteBadge;            // its Image4, drawn beside the site line
};
// The framed picture: the capture (already cut to its picture size) on white with the device text,
// corners' date and time, caption, site line, rules and the rounded border.
QImage framedScreenshot(const QImage& capture, const ScreenshotFrame& frame);

// <SatTag>_<FreqTag>_<MMSS>.jpg, MMSS being minutes and seconds of the stamp.
QString screenshotFileName(const QString& satTag, const QString& freqTag, const QDateTime& stamp);
