// The data of the RF spectrum subsystem: the six spectrum arrays (one level in dBm per MHz, both
// polarizations in one array), the registration scalars and the plot geometry, scales and colours of
// the spectrum window. One instance lives beside the main window's shared state; tests make their own.
#pragma once

#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>

#include "common/Rounding.h"
#include "common/TextDrawing.h"

constexpr int kSpecSize = 5001;          // elements 0..5000
constexpr int kPolHalfPoints = 2500;     // a polarization uses indexes 0..2500 of its half
constexpr int kPolOffsetH = 2500;        // H/L lives at [2500 + i]
constexpr int kPolOffsetV = 0;           // V/R lives at [i]
constexpr int kPlotCurveSize = 2501;     // one polarization, per MHz

using SpecArray = std::array<float, kSpecSize>;

// Polarization as everywhere in the program: 0 = H/L (18 V), 1 = V/R (13 V).
inline int32_t polOffsetOf(int32_t polarization) { return polarization == 1 ? kPolOffsetV : kPolOffsetH; }

struct SpectrumArrays {
    SpecArray SpecLast{};  // last registration per MHz; after a paint one value per pixel column
    SpecArray SpecPol{};   // registered spectrum of each polarization (what a .rfs file stores)
    SpecArray SpecView{};  // the copy the spectrum window paints
    SpecArray SpecAlt{};   // second copy: loaded file, or the standard at start-up
    SpecArray SpecWork{};  // raw readings and the rebuilt 3/6 MHz points
    SpecArray SpecStd{};   // the standard (reference) spectrum for "Calibr"
    // HR levels, one per plot column k (1 .. columns + 1) at [PolOffset + k]: what "Paint HR" repaints.
    // Kept apart from SpecPol, which stays per MHz for "Paint", the blind scan and the .rfs file.
    SpecArray SpecHr{};

    int32_t PolOffset = kPolOffsetH;
    int32_t SpecBaseMhz = 10700;     // frequency of index 0
    int32_t PaintStartMhz = 10700, PaintStopMhz = 12750;
    int32_t PaintPol = 0;            // polarization being registered / painted
    int32_t CleanBeforePaint = -1;   // 0 / -1: start the next paint from an empty frame
    int32_t AddMode = 0;             // 0 / -1: "Add" was on at the end of the last registration
    float GainSlope = 0.0f;          // "PGC" correction per MHz
    float GainFactor = 1.0f;
    QString SpecCaption;             // caption text written at the end of a registration
    int32_t LastRegisteredMhz = 0;   // RF frequency of the last registered point (double-click of the range edits)
    int64_t RegistrationMs = 0;      // duration of the last registration (picture info text)
    // Per polarization (0 = H/L, 1 = V/R): a registration or a loaded spectrum file has put a
    // measured curve there (the blind scan needs one).
    bool CurveMeasured[2] = {false, false};

    // Fills the arrays the settings loader prepares (all but SpecWork) with one level.
    void fillAll(float levelDbm);
};

// Plot geometry, scales and colours of the spectrum window (pixels unless the name says otherwise).
struct PlotState {
    int32_t PlotLeft = 40, PlotTop = 30, PlotRight = 1422, PlotBottom = 564;
    float MhzPerPixel = 1.0f;
    float DbPerPixel = 0.1f;
    float TopLevelDbm = -25.0f;
    int32_t GridMinorMhz = 1, GridMajorMhz = 5;

    QRgb ColorRfV = qRgb(0, 0, 255), ColorRfH = qRgb(255, 0, 0);
    QRgb ColorSnrV = qRgb(150, 150, 255), ColorSnrH = qRgb(255, 150, 150), ColorSnrIq = qRgb(0, 0, 128);
    QRgb ColorBack = qRgb(250, 250, 230), ColorNet = qRgb(190, 190, 170);
    QRgb ColorGridMajor = qRgb(210, 210, 190), ColorGridMinor = qRgb(230, 230, 210);
    QRgb ColorText = qRgb(70, 0, 0);
    QRgb ColorBoardBack = qRgb(250, 250, 230), ColorBoardText = qRgb(0, 128, 0);  // the SNR board
    int32_t WidthRfV = 1, WidthRfH = 1;  // curve line widths 0..5
    LabelStagger CarrierLabels;          // the carrier labels on the picture since its frame was drawn

    int32_t plotWidth() const { return PlotRight - PlotLeft; }
    int32_t plotHeight() const { return PlotBottom - PlotTop; }
};

// The colour blend c(A, B, t): per channel round(t * A + (1 - t) * B), halves to even.
QRgb blendColor(QRgb a, QRgb b, double t);

// Colour values as the settings file and the colour dialog keep them (low byte red).
QRgb colorFromTColor(int32_t tcolor);
int32_t tcolorFromColor(QRgb color);


