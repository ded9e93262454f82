// The constellation measurement of the feed report: the IQ geometry table, the density palette, the
// accumulated I/Q and R/Fi densities of a run, the per-step wedge moments (MERr, MERa, ErrAm, ErrPh,
// Quality, FER), the two folded-histogram passes with their SNR estimates, and the signal presence
// and validity figures. Pure computation; the painters and the run use it.
#pragma once

#include <QRgb>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// ---- IQ words and their geometry ---------------------------------------------------------------------

// One entry per IQ word (second byte Q * 256 + first byte I, both signed 8-bit).
struct IqGeometryEntry {
    uint16_t Radius = 0;  // sqrt(I^2 + Q^2), rounded
    float Angle = 0;      // atan2(Q, I), degrees, 0 <= angle < 360
};
struct IqGeometryTable {
    std::vector<IqGeometryEntry> entries;  // 65536
    const IqGeometryEntry& operator[](uint16_t word) const { return entries[word]; }
};
// Built once at start-up; the feed report and the HR spectrum read it.
IqGeometryTable buildIqGeometryTable();
// Angle index of the R/Fi density, 0..255.
int angleIndex(float angleDeg);

// 257 colours from the dimmed plot background (index 0) through dark grey (128) to the
// polarization colour (256).
using DensityPalette = std::array<QRgb, 257>;
DensityPalette buildDensityPalette(QRgb background, QRgb polarization);

// ---- Densities ---------------------------------------------------------------------------------------

constexpr int kDensitySize = 257;
// A 257 x 257 count grid indexed [i][q] (or [radius][angle index]). Counts are 32-bit: a long run on a
// clean carrier piles far more than 65535 samples onto one cell, and a wrapped cell would read empty.
struct DensityGrid {
    std::vector<uint32_t> cells = std::vector<uint32_t>(size_t(kDensitySize * kDensitySize), 0);
    uint32_t& at(int i, int q) { return cells[size_t(i * kDensitySize + q)]; }
    uint32_t at(int i, int q) const { return cells[size_t(i * kDensitySize + q)]; }
    void clear() { std::fill(cells.begin(), cells.end(), 0u); }
    uint32_t maximum() const;
};

// How samples are mapped before counting: the DVB-S2X scale and shift (settings S2X_scale,
// S2X_shift) and the "HQ" halving of the IQ word for the polar look-up.
struct IqMapping {
    bool s2x = false;
    double scale = 0.633;
    int shift = 47;
    bool hq = false;
};
// Index 0..256 of a sample value v (I or Q, signed) in the I/Q density; scaled indices are clamped to
// the table edge.
int densityIndex(int v, const IqMapping& mapping);
// Radius and angle index of a sample for the R/Fi density; `shiftWord` applies the "HQ" halving.
struct PolarCell {
    int radius = 0, angle = 0;
};
PolarCell polarCell(uint8_t first, uint8_t second, const IqMapping& mapping, const IqGeometryTable& table,
                    bool shiftWord);

// The I/Q and R/Fi densities of one run, accumulated over its capture steps.
struct IqDensities {
    DensityGrid iq, polar;
    void clear() { iq.clear(), polar.clear(); }
};
// Adds `points` samples (2 bytes each, I then Q) of one successful capture.
void accumulateCapture(IqDensities& densities, const uint8_t* samples, int points, const IqMapping& mapping,
                       const IqGeometryTable& table);

// ---- Per-step statistics -----------------------------------------------------------------------------

// Constants of the wedge moments, chosen by the modulation index of the locked signal.
struct ModulationPreset {
    int modulation;  // 1 QPSK (and every other value), 2 8PSK, 3 16APSK, 4 32APSK
    double R0;       // reference radius
    int Xr, Yr;      // reference point
    int xmin, xmax;  // wedge rows
    double k;        // wedge slope (tan of the half sector; 512 admits the whole quadrant)
    double Rq;       // quality limit
};
const ModulationPreset& modulationPreset(int modulation);

struct StepFigures {
    double MERr = 0, MERa = 0;      // dB, to 0.01
    uint64_t N = 0;                 // samples in the wedge
    uint64_t outside = 0;           // U: samples outside the analysis square
    std::optional<double> FER;      // only when U > 0
    double ErrAm = 0, ErrPh = 0;    // to 0.01
    int Quality = 0;                // %
    uint32_t densityMax = 1;        // m, at least 1
};
// The statistics of the accumulated I/Q density after step `step` of `points` samples each.
// `presetModulation` is the modulation index the preset was chosen by (0 without lock).
StepFigures stepFigures(const DensityGrid& iq, int presetModulation, int points, int step);
// Whether cell (i, q) lies outside the analysis square of the preset.
bool outsideSquare(int i, int q, const ModulationPreset& preset);

// ---- Folded histograms, pass A and pass B ------------------------------------------------------------

constexpr int kHistogramSize = 257;
using Histogram = std::array<double, kHistogramSize>;

// |I|, |Q| fold of the density: F[x][y], x, y = 0..127.
std::vector<uint32_t> foldedDensity(const DensityGrid& iq);

// Peak search windows of the three histograms.
enum class HistogramKind { Diagonal, Radial, Axis };
// The peak SNR estimate: peak bin p (strictly larger values move it), centroid distance of the outer
// (Hd, Hr) or inner (Ha) tail, 20 log10(p / distance) - 4.5.
double peakSnrEstimate(const Histogram& h, HistogramKind kind);
int peakBin(const Histogram& h, HistogramKind kind);

struct RadialPass {
    Histogram Hr{}, Hd{}, Ha{};            // raw
    Histogram HrPlot{}, HdPlot{}, HaPlot{}; // plot copies (smoothed in pass B)
    uint64_t N = 0;
    double mean = 0, sigma = 1;
    double snrByRule = 0;                  // a = 1.223 (x - 2.5): SNRa (pass A) or SNR1 (pass B)
    double snrByRatio = 0;                 // SNRr (pass A) or SNR2 (pass B)
    double peakHd = 0, peakHr = 0, peakHa = 0;
    double signalSnr = 0;                  // SignalSnr after the pass (raised to a when larger)
};
// Pass A: the folded density's radial, diagonal and axis histograms.
RadialPass radialPassA(const DensityGrid& iq, double signalSnr);
// Pass B: as pass A, but Hr from the last capture's sample radii (which are also added to the polar
// density), and smoothed plot copies.
RadialPass radialPassB(const DensityGrid& iq, DensityGrid& polar, const uint8_t* lastCapture, int points,
                       const IqMapping& mapping, const IqGeometryTable& table, double signalSnr);

// ---- Presence and validity ---------------------------------------------------------------------------

// Outside fraction f = U / points / steps.
double outsideFraction(uint64_t outside, int points, int steps);
// round((0.15 - f) * 1000): 1 or more means a usable constellation.
int presenceValue(double outsideFraction);
// Validity of the forecast, %, 0..98.
int validityPercent(double outsideFraction);
// Grey level of texts whose trust follows the validity: 2 (100 - v), 0..200.
int validityGrey(int validity);
