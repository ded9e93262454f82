// The transponders window's frames: the trace's pixels (width, clipping, colour) and the frame
// painter that puts back only what the previous frame drew, checked against a frame drawn on a fresh
// copy of the axes.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "spectrum/DynamicPainter.h"

namespace {
constexpr QRgb kTraceColor = qRgb(0, 0, 255);

DynPlot plotOf() { return dynamicPlot(600, 25, 55); }  // -25 .. -55 dBm over 536 rows

QImage axesOf(const DynPlot& plot) {
    QImage axes(480, 600, QImage::Format_RGB32);
    drawDynamicAxes(axes, plot, DynAxesInput{});
    return axes;
}

DynFineTrace flat(float dbm) {
    DynFineTrace t;
    t.fill(dbm);
    return t;
}

// A carrier: the floor at -50 dBm, 12 dB higher between fine points 120 and 280, with ramps.
DynFineTrace carrier(float topDbm) {
    DynFineTrace t;
    for (int k = 0; k < kDynFinePoints; ++k) {
        const float edge = std::min(std::max(0.0f, float(std::min(k - 100, 300 - k)) / 20.0f), 1.0f);
        t[size_t(k)] = -50.0f + edge * (topDbm + 50.0f);
    }
    return t;
}

int countColumnPixels(const QImage& image, int x, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}
}  // namespace

TEST(DynamicPainter, FlatTraceIsAsWideAsThePenAroundItsRow) {
    const DynPlot plot = plotOf();
    const int row = plot.Top + plot.rowOf(-40.0f);
    struct Case {
        int width;
        int above, below;  // rows of the pen above and below the line's row
    };
    for (const Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{3, 1, 1}, Case{6, 2, 3}}) {
        QImage image = axesOf(plot);
        drawDynamicTrace(image, plot, flat(-40.0f), kTraceColor, c.width);
        for (int x : {plot.Left + 10, plot.Left + 200, plot.Left + 390}) {
            EXPECT_EQ(countColumnPixels(image, x, kTraceColor), c.width) << "width " << c.width << " x " << x;
            EXPECT_EQ(image.pixel(x, row - c.above), kTraceColor | 0xFF000000u) << c.width;
            EXPECT_EQ(image.pixel(x, row + c.below), kTraceColor | 0xFF000000u) << c.width;
        }
        // Segments run from fine point 1 to 400: nothing left of the plot's second column.
        EXPECT_EQ(countColumnPixels(image, plot.Left - 3, kTraceColor), 0) << c.width;
    }
}

TEST(DynamicPainter, SteepEdgeIsDrawnWithoutGapsAndClippedToThePlot) {
    const DynPlot plot = plotOf();
    // A step of 20 dB between two fine points: the two columns of the segment share its rows.
    DynFineTrace step = flat(-50.0f);
    for (int k = 200; k < kDynFinePoints; ++k) step[size_t(k)] = -30.0f;
    QImage image = axesOf(plot);
    drawDynamicTrace(image, plot, step, kTraceColor, 1);
    const int low = plot.Top + plot.rowOf(-50.0f), high = plot.Top + plot.rowOf(-30.0f);
    for (int y = high; y <= low; ++y) {
        const bool left = image.pixel(plot.Left + 199, y) == (kTraceColor | 0xFF000000u);
        const bool right = image.pixel(plot.Left + 200, y) == (kTraceColor | 0xFF000000u);
        EXPECT_TRUE(left || right) << "gap at row " << y;
    }
    // Above the scale's top the trace runs along the plot's top row; wholly above, no segment.
    QImage above = axesOf(plot);
    drawDynamicTrace(above, plot, flat(-10.0f), kTraceColor, 1);
    EXPECT_EQ(countColumnPixels(above, plot.Left + 100, kTraceColor), 0);
    QImage partly = axesOf(plot);
    DynFineTrace rising = flat(-50.0f);
    rising[300] = -10.0f;
    drawDynamicTrace(partly, plot, rising, kTraceColor, 1);
    EXPECT_EQ(partly.pixel(plot.Left + 300, plot.Top), kTraceColor | 0xFF000000u);
    for (int y = 0; y < plot.Top; ++y) EXPECT_NE(partly.pixel(plot.Left + 300, y), kTraceColor | 0xFF000000u) << y;
}

TEST(DynamicPainter, FramesPutBackOnlyWhatTheLastFrameDrewAndMatchAFreshCopy) {
    const DynPlot plot = plotOf();
    const QImage axes = axesOf(plot);
    DynFramePainter frames;
    frames.setAxes(axes);
    QImage image = axes;
    DynFigures figures;
    figures.TraceColor = kTraceColor;
    // Frames of a carrier that rises and falls, with the figures of each: after every frame the
    // picture is exactly the axes with that frame's drawing, whatever the frames before drew.
    const float tops[] = {-38.0f, -30.0f, -45.0f, -27.0f, -49.0f};
    for (float top : tops) {
        const DynFineTrace t = carrier(top);
        figures.Cn = top + 50.0f;
        figures.CnMean = figures.Cn / 2;
        figures.MaxDbm = top;
        figures.MinDbm = -50.0f;
        frames.beginFrame(image);
        frames.trace(image, plot, t, kTraceColor, 3);
        frames.figures(image, plot, figures);

        QImage expected = axes.copy();
        drawDynamicTrace(expected, plot, t, kTraceColor, 3);
        drawDynamicFigures(expected, plot, figures);
        ASSERT_EQ(image, expected) << "frame with the top at " << top << " dBm";
    }
    // The axes copy of the window is never written by the frames.
    EXPECT_EQ(frames.axes(), axes);
    // Something drawn on the picture elsewhere is wiped by the next frame once the painter knows.
    image.setPixel(5, 5, qRgb(255, 0, 0));
    frames.invalidate();
    frames.beginFrame(image);
    EXPECT_EQ(image, axes);
}
