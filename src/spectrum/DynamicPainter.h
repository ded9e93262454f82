// Pictures of the transponders spectrum window: the axes (grid every g tenths of a dB, labelled every
// g dB, RF and IF frequency labels), the fine traces, the C/N figure with its mean and the extreme
// markers, and the saved picture with its title band, vertical texts and frames.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <vector>

#include "spectrum/DynamicSpectrum.h"
#include "spectrum/SpectrumArrays.h"

// Plot area of the window: 8 pixels per MHz from x 40 to 440.
struct DynPlot {
    int32_t Left = 40, Top = 30, Right = 440, Bottom = 466;
    float TopDbm = -25.0f;
    float DbPerPixel = 0.1f;
    int32_t height() const { return Bottom - Top; }
    int32_t rowOf(float levelDbm) const;  // relative to Top
};
// Geometry of a picture `imageHeight` high: bottom 34 pixels above its foot (at least Top + 1), the
// scale from the top and bottom spin edits (dB below 0 dBm).
DynPlot dynamicPlot(int32_t imageHeight, int32_t scaleTopDb, int32_t scaleBottomDb);

struct DynAxesInput {
    int32_t WindowStartMhz = 10700;
    int32_t Lof1Khz = 9750000, Lof2Khz = 10600000, LofSwitchKhz = 11700000;
    int32_t TunedKhz = 11000000;   // decides the oscillator of the IF labels
    bool Centre = true;            // "Centre": vertical line at the window's centre
    QRgb ColorBack = qRgb(250, 250, 230), ColorNet = qRgb(190, 190, 170);
    QRgb ColorGridMajor = qRgb(210, 210, 190), ColorGridMinor = qRgb(230, 230, 210), ColorText = qRgb(70, 0, 0);
};
// Intermediate frequency of an RF frequency of the window, against LO1, or LO2 when the tuned
// frequency lies above the switch; mirrored (LO - F) below the oscillator.
int32_t dynamicIfLabelMhz(int32_t fMhz, const DynAxesInput& in);
void drawDynamicAxes(QImage& image, const DynPlot& plot, const DynAxesInput& in);

// The trace: one segment per fine point p = 1..399 from (40 + p) to (41 + p), clipped to the plot,
// `width` pixels wide. The pixels are set directly (a 32-bit picture): a wide pen through QPainter
// costs more than the rest of a refresh cycle. `drawn`, when given, receives the rectangles touched.
void drawDynamicTrace(QImage& image, const DynPlot& plot, const DynFineTrace& trace, QRgb color, int width,
                      std::vector<QRect>* drawn = nullptr);

// The C/N figure, its mean over the history and the markers of the extremes; the main trace's on the
// left, the other polarization's on the right of the plot.
struct DynFigures {
    float Cn = 0, CnMean = 0, MaxDbm = 0, MinDbm = 0;
    QRgb TraceColor = qRgb(0, 0, 255);
    QRgb ColorBack = qRgb(250, 250, 230);
    bool OtherPolarization = false;
};
void drawDynamicFigures(QImage& image, const DynPlot& plot, const DynFigures& f, std::vector<QRect>* drawn = nullptr);

// The frames of the refresh loop on the window's picture. Every frame starts from the axes picture,
// but only the pixels that the frames since the last start drew are put back from it: a few thousand
// pixels instead of two copies of the whole picture per cycle.
class DynFramePainter {
public:
    // New axes (drawn anew, resized): the next frame starts from a whole copy.
    void setAxes(const QImage& axes);
    // The picture was drawn on or replaced elsewhere: the next frame starts from a whole copy.
    void invalidate() { whole_ = true; }
    // Something drawn on the picture elsewhere that the next frame should wipe.
    void addDrawn(const QRect& r) { drawn_.push_back(r); }
    // The axes under everything drawn since the last frame began.
    void beginFrame(QImage& image);
    void trace(QImage& image, const DynPlot& plot, const DynFineTrace& t, QRgb color, int width) {
        drawDynamicTrace(image, plot, t, color, width, &drawn_);
    }
    void figures(QImage& image, const DynPlot& plot, const DynFigures& f) { drawDynamicFigures(image, plot, f, &drawn_); }
    const QImage& axes() const { return axes_; }

private:
    QImage axes_;
    bool whole_ = true;
    std::vector<QRect> drawn_;
};
// The figure's text: a blank and the C/N rounded to 0.1 dB.
QString dynamicCnText(float cn);

// Elapsed time of a loop as h:mm:ss.
QString elapsedClockText(int64_t ms);

// The saved picture: `image` (the window's picture, with its vertical texts already on it) in a frame
// 4 pixels wider and 3 higher, a white title band of 27 pixels with date, time and title, and two
// rounded frames.
struct DynSaveTexts {
    QString Date, Time;     // small texts at the band's right and left
    QString Title;          // SatDateTag less its stamp, frequency, polarization
};
QImage dynamicSavePicture(const QImage& image, int32_t clientWidth, int32_t clientHeight, const DynSaveTexts& t);
// The file name the save dialog proposes (without folder).
QString dynamicPictureName(const QString& satDateTag, const QString& timeText, int32_t transponderFreqKhz,
                           const QString& polarizationText);
