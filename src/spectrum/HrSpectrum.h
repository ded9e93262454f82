// The high-resolution ("HR") spectrum: after a guide registration read every MHz, a walk over every pixel
// column of the range (dF kHz per column) that blind-scans each column whose guide level reaches the
// analysis threshold. Found carriers go into the found-carrier table through the blind scan's own
// new-carrier code and are drawn as modelled shapes on a textured noise floor; at the end the trace
// of pixel rows becomes one level per column.
//
// This file holds the arithmetic and the walk; the HR session (HrWalkSession) runs the walk with the
// controller's window and controls behind HrWalkHost.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "StreamReaderApi.h"
#include "config/FrequencyPlan.h"
#include "feedreport/IqStatistics.h"
#include "spectrum/SpectrumArrays.h"

class Clock;
class TunerDevice;
struct FoundCarrierTable;
struct NewCarrier;

constexpr int kHrTraceSize = 3801;  // one value per image column (trace rows) / plot column (levels)

// Symbol-rate limits of the column searches (CheckBox52Click), kS/s.
struct SymbolRateLimits {
    int32_t MinKs = 1000, MaxKs = 10000;
    bool EditsEnabled = true;       // Edit28 / Edit29 enabled (unticked box)
    QString MinKsText, MaxKsText;   // what the edits show: the values taken
};
// Ticked ("Auto value depending on dF"): minimum dF, maximum 10 dF. Unticked: the edits' numbers
// (1000 and 10000 for non-numbers). "TBS-6983" keeps the minimum at 100 or more and the maximum at
// 1000 or more; the maximum never exceeds 60000.
SymbolRateLimits symbolRateLimits(bool autoByDf, bool tbs6983, int32_t dfKhz, const QString& minKsText,
                                  const QString& maxKsText);
// Search band argument of BLScan: half the maximum symbol rate, at least 500 with "TBS-6983".
int32_t hrSearchBandKhz(const SymbolRateLimits& limits, bool tbs6983);

// Image column of a frequency: (f - start) div dF + PlotLeft.
int32_t hrColumn(int64_t freqKhz, int32_t regStartMhz, int32_t dfKhz, int32_t plotLeft);
// A lock within 3 columns' worth of MHz of a carrier found before is that carrier again, unless it
// lies outside that carrier's occupied band (`foundHalfBandKhz`, half of it; 0 = unknown): two carriers
// never overlap, so a narrow neighbour 3 MHz away is another carrier even at 1.5 MHz per column.
bool hrSameCarrier(int64_t lockedKhz, int64_t foundKhz, float mhzPerPixel, int32_t foundHalfBandKhz = 0);
// The SNR a column's record gives: exactly 0 counts as -1; below -9.5 dB (none reported) the
// GetSignalEx SNR, or `fallback` when that call failed too.
double hrColumnSnr(double recordSnr, const std::function<std::optional<float>()>& signalSnr, double fallback);

// The modelled carrier: symmetric about its column, flat top of the half symbol rate, a knee
// 0.293 SNR (-3 dB of the power) below the top at the top's edge, straight skirts down to the floor
// at half the occupied band.
struct HrCarrierShape {
    int32_t Centre = 0;      // image column
    int32_t HalfTop = 0;     // columns
    int32_t HalfFloor = 1;   // columns, > HalfTop
    float TopDbm = 0, KneeDbm = 0, FloorDbm = 0;
};
HrCarrierShape hrCarrierShape(int32_t centreColumn, int32_t symbolRateSps, int32_t widthKhz, double snrDb,
                              float noiseLevelDbm, int32_t dfKhz);
// Level of the shape at an image column (the floor outside it).
float hrShapeLevel(const HrCarrierShape& s, int32_t column);

// Pixel geometry of the trace: rows of levels on the spectrum window's plot.
struct HrGeometry {
    int32_t PlotLeft = 40, PlotTop = 30, Columns = 1382;  // plot columns
    float DbPerPixel = 0.1f, TopLevelDbm = -25.0f;
    float NoiseLevelDbm = -50.0f;
    int32_t JitterRows = 4;   // the LNB noise figure in pixel rows, at least 1
    int32_t rowOf(float levelDbm) const;
    float levelOf(int32_t row) const;
};
int32_t hrJitterRows(float lnbNoiseFigure, float dbPerPixel);

// The HR trace: one pixel row per image column, and the levels it converts to.
struct HrTrace {
    std::array<int32_t, kHrTraceSize> Y{};      // pixel row per image column x
    std::array<float, kHrTraceSize> Level{};    // level per plot column, index = x - PlotLeft - 1
    std::minstd_rand rng{7};
    // Textured floor: the noise row - JitterRows/2 + a random 0 .. JitterRows - 1.
    int32_t floorRow(const HrGeometry& g);
    void fillFloor(const HrGeometry& g, int32_t fromColumn, int32_t toColumn);
    // The shape with the floor jitter on every value (only over columns inside the trace).
    void drawShape(const HrGeometry& g, const HrCarrierShape& s);
};

// After the walk: level per plot column from the trace; "Min level RF" raises a level below noise - 1
// to it. Fills SpecLast[x - PlotLeft] (x = PlotLeft .. PlotLeft + Columns + 1), HrLevel and the per-pixel
// SpecHr of the polarization (k = x - PlotLeft + 1: the copy "Paint HR" repaints from). SpecPol, the
// per-MHz spectrum, is left as the guide registration made it.
void hrTraceToLevels(HrTrace& trace, const HrGeometry& g, bool minLevelRf, SpectrumArrays& arrays, int32_t polOffset);

// "Paint HR": the per-pixel levels SpecHr[PolOffset + k], k = 1 .. Columns + 1 (element 0 = element 1),
// with their extremes.
struct HrPixels {
    std::vector<float> P;  // 0 .. Columns + 1
    float MaxDbm = 0, MinDbm = 0;
};
HrPixels hrPixelsOf(const SpectrumArrays& arrays, int32_t polOffset, int32_t columns);
// The frequencies of the walked columns: SpecHr index k (1 .. Columns + 1) lies at
// StartMhz + (k - 1) * MhzPerColumn.
struct HrSpan {
    double StartMhz = 0, MhzPerColumn = 1;
    int32_t Columns = 0;
    bool sameView(double startMhz, double mhzPerColumn, int32_t columns) const {
        return Columns == columns && std::abs(StartMhz - startMhz) < 1e-6 && std::abs(MhzPerColumn - mhzPerColumn) < 1e-6;
    }
};
// "Paint HR" for a view other than the walked one (a zoomed or panned span, another width): the
// levels of the view's columns from the walked columns (straight lines between them), the per-MHz
// guide (SpecPol) where the walk did not reach, with their extremes.
HrPixels hrPixelsForView(const SpectrumArrays& arrays, int32_t polOffset, const HrSpan& walked, double viewStartMhz,
                         double viewMhzPerColumn, int32_t columns);
// Smoothing of RadioGroup2 ("0", "2", "4", "8" = items 0..3) into SpecLast[0 .. Columns + 1].
void smoothHrInto(const std::vector<float>& P, int32_t columns, int32_t item, SpecArray& specLast);

// ---- The analysis of a new carrier ----

// What the feed report's constellation measurement needs for one capture of a locked carrier.
struct HrAnalysisParams {
    const IqGeometryTable* Geometry = nullptr;  // the IQ geometry table; nullptr or empty: no capture
    std::vector<uint8_t>* Samples = nullptr;    // the IQ sample buffer (2 bytes a sample)
    int32_t Points = 60;                        // main window SpinEdit3, samples per capture
    int32_t InputPoint = 1;                     // SpinEdit18, the demodulator's input point
    IqMapping Mapping;                          // "DVB-S2X" scale and shift, "HQ"
};

struct HrCarrierAnalysis {
    bool Captured = false;         // the capture delivered samples
    StepFigures Figures;           // MERr, MERa, ErrAm, ErrPh, Quality, FER of the capture
    int Presence = 0;              // 1 or more: a usable constellation (under 15 % outside the square)
    int EstimatedModulation = 0;   // from the MODCOD tokens when the search reported none, else 0
    std::optional<float> SignalSnr;  // GetSignalExEx's SNR, dB
    int QualityPercent = 0;        // GetSignalExEx's quality
};

// The analysis of a carrier the search has just locked, before it becomes a row of the table: one
// IQ capture of `Points` samples with the feed report's statistics; when the search reported no
// modulation and the constellation is usable, an estimate from the demodulator's MODCOD tokens by
// the feed report's forecast rule, which fills the record's modulation (and a missing FEC and
// standard); then GetSignalExEx's SNR and quality.
HrCarrierAnalysis analyseHrCarrier(TunerDevice& tuner, const HrAnalysisParams& params, SignalInfoRec& record);

// ---- The column walk ----

struct HrWalkParams {
    int32_t RegStartMhz = 10700, RegStopMhz = 12750;
    int32_t DfKhz = 1000;               // SpinEdit6
    float MhzPerPixel = 1.0f;
    int32_t Polarization = 0;
    LofArgs Lofs;                       // the LNB's real oscillators (the walk is in the true RF plan)
    HrGeometry Geometry;
    bool ClearLoop = true;              // "Clear the loop"
    bool Tbs6983 = false;
    double SnrFallbackDb = 1.0;         // SNR when neither the record nor GetSignalEx has one
    int32_t MaxRepeats = 250;           // the walk ends when one carrier is met again more often
    HrAnalysisParams Analysis;          // the IQ analysis of every new carrier
};

// Where the walk stands, kept where the spectrum window's commands reach it: "Go to Finish" moves
// the current frequency to the stop frequency (the walk ends there); a feed report started from the
// spectrum clears the frequency of the carrier found last (0), so that the walk's next lock is not
// taken for that carrier again. kHz.
struct HrWalkPosition {
    int64_t CurrentKhz = 0;
    int64_t LastFoundKhz = 0;
};

class HrWalkHost {
public:
    virtual ~HrWalkHost() = default;
    virtual HrWalkPosition& position() { return position_; }
    virtual void pumpMessages() = 0;
    virtual bool stopRequested() = 0;                  // StopFlag
    virtual double thresholdDbm() = 0;                 // Edit20, read at every column
    virtual SymbolRateLimits readLimits() = 0;         // CheckBox52Click at every analysed column
    virtual std::span<const float> guideLevels() = 0;  // the guide curve per plot column (SpecLast)
    virtual int32_t& jumpRequestKhz() = 0;             // "Jump to Frequency" / "Go to Finish"
    virtual void progress(int32_t plotColumn) = 0;     // every tenth column
    virtual void repeated(int32_t kj) = 0;             // "  Kj = "
    virtual void traceChanged(int32_t fromColumn, int32_t toColumn) = 0;  // image columns to redraw
    // A new carrier is in the table: its label and count, with what its analysis measured.
    virtual void newCarrier(const NewCarrier& carrier, const HrCarrierShape& shape, const HrCarrierAnalysis& analysis) = 0;

private:
    HrWalkPosition position_;
};

enum class HrWalkEnd { Finished, Stopped, Repeats, TableFull };

struct HrWalkResult {
    HrWalkEnd End = HrWalkEnd::Finished;
    int32_t Found = 0;          // new carriers of this walk
    int32_t Searched = 0;       // columns that went to BLScan
    int32_t Columns = 0;        // columns walked
};

// The walk from RegStartMhz to RegStopMhz. The trace starts as a textured floor. A carrier met again
// pauses the walk 50 ms on `clock`.
HrWalkResult runHrWalk(const HrWalkParams& p, HrWalkHost& host, TunerDevice& tuner, Clock& clock, SignalInfoRec& record,
                       FoundCarrierTable& table, HrTrace& trace);

// Trace columns as a polyline of the given colour (the live picture of the walk).
void drawHrTrace(QImage& image, const HrTrace& trace, int32_t fromColumn, int32_t toColumn, QRgb color);
