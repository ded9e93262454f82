/*
 * Turns raw IQ captures into counts and figures for the feed report: it builds the per-word
 * geometry table and the density palette, counts each sample into an I/Q grid and an R/Fi grid,
 * and derives per-step wedge moments, folded-histogram SNR estimates and presence figures.
 * accumulateCapture fills both grids through densityIndex and polarCell, and polarCell reads the
 * geometry table, so that table must be built before any capture is counted. stepFigures and both
 * radial passes only read the I/Q grid, except that pass B also adds the last capture's radii to
 * the polar grid. Both passes share foldSums and meanAndSigma and end in peakSnrEstimate for three
 * histograms.
 */
#include "feedreport/IqStatistics.h"

#include <algorithm>
#include <cmath>

#include "common/Rounding.h"

namespace {

// Reads a byte as two's-complement: 200 gives -56, 127 stays 127.
int signedByte(int b) { return b >= 128 ? b - 256 : b; }

// Keeps every grid index in 0..256, so scaled values or radii beyond the grid land on its edge
// instead of outside the 257-wide rows.
int clampIndex(int v) { return std::clamp(v, 0, kDensitySize - 1); }

}  // namespace

IqGeometryTable buildIqGeometryTable() {
    IqGeometryTable table;
    table.entries.resize(65536);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const int I = signedByte(a), Q = signedByte(b);
            // The index is b * 256 + a, so the first byte is the low byte of the word, matching
            // polarCell's second * 256 + first. The largest radius is round(sqrt(128^2 + 128^2)) =
            // 181.
            IqGeometryEntry& e = table.entries[size_t(b * 256 + a)];
            e.Radius = uint16_t(roundHalfEven(std::sqrt(double(I * I + Q * Q))));
            double angle = std::atan2(double(Q), double(I)) * 180.0 / M_PI;
            if (angle < 0) angle += 360.0;
            e.Angle = float(angle);
            if (e.Angle >= 360.0f) e.Angle = 0.0f;  // -tiny + 360 rounds up in single precision
        }
    }
    return table;
}

// Maps 0..360 degrees onto 0..255: 180 gives 127.5, which rounds half-even to 128, and 359.9 gives
// 254.93, which rounds to 255. The clamp holds the ends.
int angleIndex(float angleDeg) { return std::clamp(roundHalfEven(double(angleDeg) * 255.0 / 360.0), 0, 255); }

// The background channels are dimmed by 10, and each ramp blends a colour toward grey 32 by c =
// cos(k pi / 256): c is 1 at k = 0 and about 0 at k = 128. Index 0 is the dimmed background, index
// 256 the polarization colour, and index 128 is written by both loops with the same grey 32.
DensityPalette buildDensityPalette(QRgb background, QRgb polarization) {
    const int b[3] = {qRed(background) - 10, qGreen(background) - 10, qBlue(background) - 10};
    const int p[3] = {qRed(polarization), qGreen(polarization), qBlue(polarization)};
    auto ramp = [](const int ch[3], double c) {
        int out[3];
        for (int n = 0; n < 3; ++n) out[n] = std::clamp(roundHalfEven(ch[n] * c + (1.0 - c) * 32.0), 0, 255);
        return qRgb(out[0], out[1], out[2]);
    };
    DensityPalette palette{};
    for (int k = 0; k <= 128; ++k) {
        const double c = std::cos(k * M_PI / 256.0);
        palette[size_t(k)] = ramp(b, c);
        palette[size_t(256 - k)] = ramp(p, c);
    }
    return palette;
}

// The grid always holds 257 x 257 cells, so max_element never sees an empty range.
uint32_t DensityGrid::maximum() const { return *std::max_element(cells.begin(), cells.end()); }

// v + 128 maps -128..127 to 0..255. With DVB-S2X the index is compressed toward the centre with
// the default scale 0.633 and shift 47: v = 0 gives 128.02, so 128; v = -128 gives 47; v = 127
// gives 208.4, so 208.
int densityIndex(int v, const IqMapping& mapping) {
    int i = v + 128;
    if (mapping.s2x) i = roundHalfEven(i * mapping.scale + mapping.shift);
    return clampIndex(i);
}

// With shiftWord the look-up uses entry word >> 1 instead of the sample's own word. Under DVB-S2X
// only the radius is scaled, with no shift, and the clamp keeps it within 0..256.
PolarCell polarCell(uint8_t first, uint8_t second, const IqMapping& mapping, const IqGeometryTable& table,
                    bool shiftWord) {
    uint16_t word = uint16_t(second * 256 + first);
    if (shiftWord) word = uint16_t(word >> 1);
    const IqGeometryEntry& e = table[word];
    int radius = e.Radius;
    if (mapping.s2x) radius = roundHalfEven(radius * mapping.scale);
    return {clampIndex(radius), angleIndex(e.Angle)};
}

// `samples` holds 2 * points bytes, interleaved. Each sample is counted once in each grid; only
// the polar grid applies the HQ halving.
void accumulateCapture(IqDensities& d, const uint8_t* samples, int points, const IqMapping& mapping,
                       const IqGeometryTable& table) {
    for (int s = 0; s < points; ++s) {
        const uint8_t a = samples[2 * s], b = samples[2 * s + 1];
        ++d.iq.at(densityIndex(signedByte(a), mapping), densityIndex(signedByte(b), mapping));
        const PolarCell p = polarCell(a, b, mapping, table, mapping.hq);
        ++d.polar.at(p.radius, p.angle);
    }
}

// Rows hold modulation, R0, Xr, Yr, xmin, xmax, k and Rq. Indices 2..4 pick rows 1..3; 0, 1,
// negatives and anything above 4 all get the QPSK row.
const ModulationPreset& modulationPreset(int modulation) {
    static const ModulationPreset presets[] = {
        {1, 55.0, 38, 38, 1, 76, 512.0, 38.0},
        {2, 55.0, 55, 0, 1, 76, 0.4142, 21.0},
        {3, 63.0, 61, 17, 40, 79, 0.5774, 17.0},
        {4, 71.0, 71, 0, 53, 87, 0.1989, 14.0},
    };
    return modulation >= 2 && modulation <= 4 ? presets[modulation - 1] : presets[0];
}

// The square spans 128 +/- xmax inclusive: for QPSK, with xmax 76, cells 52..204 on both axes are
// inside.
bool outsideSquare(int i, int q, const ModulationPreset& preset) {
    const int lo = 128 - preset.xmax, hi = 128 + preset.xmax;
    return i < lo || i > hi || q < lo || q > hi;
}

// The wedge takes rows x = xmin..xmax from the centre and, per row, y = 128 - j from 0 up to
// round(x * k) (at most 127, since jmin is at least 1). For QPSK, k = 512 makes jmin 1 from x = 1
// on, so the whole quadrant counts. Each cell adds its four mirror images, so all quadrants fold
// onto one.
StepFigures stepFigures(const DensityGrid& D, int presetModulation, int points, int step) {
    const ModulationPreset& p = modulationPreset(presetModulation);
    StepFigures f;
    f.densityMax = std::max<uint32_t>(1, D.maximum());

    for (int i = 0; i < kDensitySize; ++i)
        for (int q = 0; q < kDensitySize; ++q)
            if (const uint32_t c = D.at(i, q); c != 0 && outsideSquare(i, q, p)) f.outside += c;

    // The four quadrants folded onto the first; only the wedge around the reference point counts.
    double Ss = 0, Sr = 0, Se = 0.1, Sd = 0.1, Srad = 0.1, Stan = 0.1;
    // Se, Sd, Srad and Stan start at 0.1, so an empty wedge still gives finite logs and square
    // roots: Ss floors to 0.01 and MERr = 10 * log10(0.01 / 0.1) = -10 dB.
    uint64_t N = 0;
    for (int i = p.xmin + 128; i <= p.xmax + 128; ++i) {
        const int x = i - 128;
        const int jmin = std::max(1, roundHalfEven(128 - x * p.k));
        for (int j = jmin; j <= 128; ++j) {
            const uint64_t c = uint64_t(D.at(i, j)) + D.at(256 - i, j) + D.at(i, 256 - j) + D.at(256 - i, 256 - j);
            if (c == 0) continue;
            const int y = 128 - j;
            N += c;
            const int dx = x - p.Xr, dy = y - p.Yr;
            const double d2 = double(dx * dx + dy * dy);
            const double r2 = double(x * x + y * y);
            const double r = std::sqrt(r2);
            const double rad2 = (r - p.R0) * (r - p.R0);
            Se += double(c) * d2;
            Ss += double(c) * r2;
            Sr += double(c) * r;
            Srad += double(c) * rad2;
            Stan += double(c) * std::abs(d2 - rad2);
            Sd += double(c) * std::sqrt(d2);
        }
    }
    // Floors each ratio term at 0.01, so log10 never sees zero.
    Se = std::max(Se, 0.01), Sd = std::max(Sd, 0.01), Srad = std::max(Srad, 0.01);
    Ss = std::max(Ss, 0.01), Sr = std::max(Sr, 0.01);
    f.N = N;
    const double n = N == 0 ? 1.0 : double(N);

    // MERr is 10 log10 of power over error power against the reference point; MERa is 20 log10 of
    // mean radius over mean distance, both kept to 0.01 dB. Example: Ss / Se = 100 gives MERr =
    // 20.00.
    f.MERr = roundHalfEven(std::log10(Ss / Se) * 1000.0) / 100.0;
    f.MERa = roundHalfEven(std::log10(Sr / Sd) * 2000.0) / 100.0;
    // FER is set only when some sample lies outside the square: 30 outside over 60 points and step
    // 5 gives 0.1, kept to 1e-5.
    if (f.outside > 0 && points > 0 && step > 0)
        f.FER = roundHalfEven(double(f.outside) * 100000.0 / points / step) / 100000.0;
    // ErrAm is the RMS of the radial deviation from R0 over the wedge samples; ErrPh is the square
    // root of the mean of |d2 - rad2|, the part of the distance to the reference point that is not
    // radial.
    f.ErrAm = roundHalfEven(std::sqrt(Srad / n) * 100.0) / 100.0;
    f.ErrPh = roundHalfEven(std::sqrt(Stan / n) * 100.0) / 100.0;
    // Indices above 4 weigh as QPSK, and 0 without lock gives the weight sqrt(5). Example for
    // QPSK: Rq 38 and ErrPh 4.75 give (38 - 2 * 4.75) / 38 * 100 = 75. The result is not clamped
    // and goes negative when ErrPh passes Rq / sqrt(5 - m).
    const int m = presetModulation > 4 ? 1 : presetModulation;
    f.Quality = roundHalfEven((p.Rq - std::sqrt(double(5 - m)) * f.ErrPh) / p.Rq * 100.0);
    return f;
}

// At x = 0 or y = 0 the mirror cells coincide, so axis cells are counted twice and the centre cell
// four times. Column and row 256 of the grid are never read.
std::vector<uint32_t> foldedDensity(const DensityGrid& D) {
    std::vector<uint32_t> F(128 * 128, 0);
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 128; ++y)
            F[size_t(x * 128 + y)] =
                D.at(128 + x, 128 - y) + D.at(128 - x, 128 - y) + D.at(128 + x, 128 + y) + D.at(128 - x, 128 + y);
    return F;
}

namespace {

struct PeakWindow {
    int start, last;
};
// The last return covers values outside the three enumerators.
PeakWindow peakWindow(HistogramKind kind) {
    switch (kind) {
    case HistogramKind::Diagonal: return {20, 90};
    case HistogramKind::Radial: return {10, 90};
    case HistogramKind::Axis: return {49, 90};
    }
    return {10, 90};
}

// Taps beyond the array read as 0, so smoothing near the ends sees empty bins there.
double tap(const Histogram& h, int i) { return i >= 0 && i < kHistogramSize ? h[size_t(i)] : 0.0; }

// Cells of the fold and their moments, shared by both passes.
struct FoldSums {
    uint64_t N = 0;
    double Sr = 0;
    std::vector<std::pair<double, uint32_t>> cells;  // radius, count: every non-empty cell
};

// Column x = 0 is skipped. Bins go up to round(sqrt(2) * 127) = 180, well inside 257. Hd takes
// cells within 8 of the diagonal; Ha adds cells near either axis, so a cell with both x and y
// below 17 lands in Ha twice. Pass B passes addRadial false because its Hr comes from the last
// capture.
FoldSums foldSums(const DensityGrid& iq, RadialPass& pass, bool addRadial) {
    const std::vector<uint32_t> F = foldedDensity(iq);
    FoldSums s;
    for (int x = 1; x <= 127; ++x)
        for (int y = 0; y <= 127; ++y) {
            const uint32_t c = F[size_t(x * 128 + y)];
            if (c == 0) continue;
            s.N += c;
            const double r = std::sqrt(double(x * x + y * y));
            s.cells.emplace_back(r, c);
            s.Sr += double(c) * r;
            const int bin = roundHalfEven(r);
            if (addRadial) pass.Hr[size_t(bin)] += c;
            if (std::abs(y - x) < 8) pass.Hd[size_t(bin)] += c;
            if (y < 17) pass.Ha[size_t(x)] += c;
            if (x < 17) pass.Ha[size_t(y)] += c;
        }
    return s;
}

// Without samples, mean becomes 0.01 and sigma 1. The sum starts at 1.0 and the variance is
// floored at 1, so sigma is never below 1 and mean / sigma stays finite.
void meanAndSigma(const FoldSums& s, RadialPass& pass) {
    const double n = s.N == 0 ? 1.0 : double(s.N);
    double mean = s.Sr / n;
    if (mean == 0) mean = 0.01;
    double sum = 1.0;
    for (const auto& [r, c] : s.cells) sum += double(c) * (r - mean) * (r - mean);
    const double variance = std::max(1.0, sum / n);
    pass.N = s.N;
    pass.mean = mean;
    pass.sigma = std::sqrt(variance);
}

// Peaks read the plot copies, so in pass B they come from the smoothed histograms.
void peaks(RadialPass& pass) {
    pass.peakHd = peakSnrEstimate(pass.HdPlot, HistogramKind::Diagonal);
    pass.peakHr = peakSnrEstimate(pass.HrPlot, HistogramKind::Radial);
    pass.peakHa = peakSnrEstimate(pass.HaPlot, HistogramKind::Axis);
}

// A triangular kernel with weights half + 1 - |t| (for half 3: 1, 2, 3, 4, 3, 2, 1) that is not
// normalised, so the output is scaled by (half + 1)^2: 16 for half 3, 49 for half 6. Only bins
// 0..180 are written.
Histogram smoothed(const Histogram& h, int half) {
    Histogram out{};
    for (int i = 0; i <= 180; ++i) {
        double v = 0;
        for (int t = -half; t <= half; ++t) v += (half + 1 - std::abs(t)) * tap(h, i + t);
        out[size_t(i)] = v;
    }
    return out;
}

}  // namespace

// Only a strictly larger value moves the peak, so the first of equal maxima in the window wins.
int peakBin(const Histogram& h, HistogramKind kind) {
    const PeakWindow w = peakWindow(kind);
    int p = w.start;
    double best = h[size_t(w.start)];
    for (int i = w.start + 1; i <= w.last; ++i)
        if (h[size_t(i)] > best) best = h[size_t(i)], p = i;
    return p;
}

// num / den is the count-weighted mean distance of the tail from p; the 0.0001 seeds make an empty
// tail give distance 1, hence 20 log10(p) - 4.5. Example: p = 50 and distance 5 give 20 - 4.5 =
// 15.5 dB. The Axis tail runs from bin 4 up to p - 1; the others from p + 1 to 160.
double peakSnrEstimate(const Histogram& h, HistogramKind kind) {
    const int p = peakBin(h, kind);
    double num = 0.0001, den = 0.0001;
    if (kind == HistogramKind::Axis) {
        for (int i = 4; i <= p - 1; ++i) num += (p - i) * h[size_t(i)], den += h[size_t(i)];
    } else {
        for (int i = p + 1; i <= 160; ++i) num += (i - p) * h[size_t(i)], den += h[size_t(i)];
    }
    return 20.0 * std::log10(p / (num / den)) - 4.5;
}

// The rule raises SignalSnr only when it exceeds it: input 10 gives 1.223 * 7.5 = 9.17, so 10
// stays; input 20 gives 21.4, which replaces it. Plot copies are the raw histograms.
RadialPass radialPassA(const DensityGrid& iq, double signalSnr) {
    RadialPass pass;
    const FoldSums s = foldSums(iq, pass, true);
    meanAndSigma(s, pass);
    pass.snrByRule = 1.223 * (signalSnr - 2.5);
    pass.signalSnr = std::max(signalSnr, pass.snrByRule);
    pass.snrByRatio = 20.0 * std::log10(pass.mean / pass.sigma) - 3.5;
    pass.HrPlot = pass.Hr, pass.HdPlot = pass.Hd, pass.HaPlot = pass.Ha;
    peaks(pass);
    return pass;
}

// Hr is filled from the last capture's radii without the HQ halving, and those samples are also
// added to the polar grid a second time. A null capture leaves Hr empty. The rule's input l is the
// ratio in dB, to 0.01, minus 3, not the incoming SNR.
RadialPass radialPassB(const DensityGrid& iq, DensityGrid& polar, const uint8_t* lastCapture, int points,
                       const IqMapping& mapping, const IqGeometryTable& table, double signalSnr) {
    RadialPass pass;
    const FoldSums s = foldSums(iq, pass, false);
    for (int k = 0; lastCapture && k < points; ++k) {
        const PolarCell c = polarCell(lastCapture[2 * k], lastCapture[2 * k + 1], mapping, table, false);
        ++polar.at(c.radius, c.angle);
        pass.Hr[size_t(c.radius)] += 1;
    }
    meanAndSigma(s, pass);
    const double l = roundHalfEven(std::log10(pass.mean / pass.sigma) * 2000.0) / 100.0 - 3.0;
    pass.snrByRule = 1.223 * (l - 2.5);
    pass.signalSnr = std::max(signalSnr, pass.snrByRule);
    pass.snrByRatio = 20.0 * std::log10(pass.mean / pass.sigma) - 3.5;
    pass.HrPlot = smoothed(pass.Hr, 6);
    pass.HdPlot = smoothed(pass.Hd, 3);
    pass.HaPlot = smoothed(pass.Ha, 3);
    peaks(pass);
    return pass;
}

// Without points or steps the fraction is 1, which gives a presence of (0.15 - 1) * 1000 = -850.
double outsideFraction(uint64_t outside, int points, int steps) {
    return points > 0 && steps > 0 ? double(outside) / points / steps : 1.0;
}

// f = 0.05 gives 100; f = 0.15 gives 0; values below 0.1495 give 1 or more.
int presenceValue(double f) { return roundHalfEven((0.15 - f) * 1000.0); }

int validityPercent(double f) { return std::clamp(presenceValue(f), 0, 98); }

// Validity 98 gives grey 4, near black; validity 20 gives 160.
int validityGrey(int validity) { return std::clamp(2 * (100 - validity), 0, 200); }
