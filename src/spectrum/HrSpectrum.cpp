/*
 * Turns symbol-rate settings, frequencies and SNR records into pixel geometry, and runs the HR
 * column walk. HrWalk steps the frequency by dF from the registration start and blind-scans each
 * column whose guide level reaches the host's threshold. On a lock it either skips past a carrier
 * met before, or analyses, tables and draws a new one. Drawing goes through HrTrace, whose pixel
 * rows start as a jittered floor and take modelled shapes; hrTraceToLevels turns the rows into
 * levels in SpectrumArrays. The "Paint HR" helpers read SpecHr back, resampling to other views
 * with SpecPol as fallback.
 */
#include "spectrum/HrSpectrum.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "blindscan/CandidateScan.h"
#include "blindscan/CarrierDetection.h"
#include "blindscan/FoundTable.h"
#include "common/NumberText.h"
#include "feedreport/Forecast.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
constexpr int32_t kMaxSymbolRateKs = 60000;
constexpr int32_t kTbsMinKs = 100, kTbsMaxFloorKs = 1000, kTbsMinBandKhz = 500;
// No SNR reported: the record still holds the preset -10 dB.
constexpr double kSnrMissingBelow = -9.5;
// Depth of the knee below the top: 1 - 1/sqrt(2) of the SNR, the half-power point.
constexpr double kKneeFraction = 0.293;
}  // namespace

SymbolRateLimits symbolRateLimits(bool autoByDf, bool tbs6983, int32_t dfKhz, const QString& minKsText,
                                  const QString& maxKsText) {
    SymbolRateLimits l;
    l.EditsEnabled = !autoByDf;
    if (autoByDf) {
        l.MinKs = dfKhz;
        l.MaxKs = 10 * dfKhz;
    } else {
        l.MinKs = strToIntDef(minKsText.trimmed(), 100);
        l.MaxKs = strToIntDef(maxKsText.trimmed(), 10000);
    }
    // Example: ticked with dF 50 kHz gives 50 .. 500 kS/s, and "TBS-6983" raises this to 100 ..
    // 1000.
    if (tbs6983) {
        l.MinKs = std::max(l.MinKs, kTbsMinKs);
        l.MaxKs = std::max(l.MaxKs, kTbsMaxFloorKs);
    }
    // The cap comes last, so it also limits a large 10 dF. The texts are rebuilt from the final
    // numbers, so the edits show what was taken.
    l.MaxKs = std::min(l.MaxKs, kMaxSymbolRateKs);
    l.MinKsText = QString::number(l.MinKs);
    l.MaxKsText = QString::number(l.MaxKs);
    return l;
}

int32_t hrSearchBandKhz(const SymbolRateLimits& limits, bool tbs6983) {
    // Example: a maximum of 10000 kS/s gives a 5000 kHz search band.
    const int32_t band = limits.MaxKs / 2;
    return tbs6983 ? std::max(band, kTbsMinBandKhz) : band;
}

int32_t hrColumn(int64_t freqKhz, int32_t regStartMhz, int32_t dfKhz, int32_t plotLeft) {
    // Integer division truncates toward zero, and a dF below 1 counts as 1. Example: 10 702 500
    // kHz with start 10700 MHz, dF 1000 and PlotLeft 40 gives 2500 / 1000 = 2, so column 42.
    return int32_t((freqKhz - int64_t(regStartMhz) * 1000) / std::max(1, dfKhz)) + plotLeft;
}

bool hrSameCarrier(int64_t lockedKhz, int64_t foundKhz, float mhzPerPixel, int32_t foundHalfBandKhz) {
    const int64_t d = std::llabs(lockedKhz - foundKhz);
    if (foundHalfBandKhz > 0 && d > foundHalfBandKhz) return false;
    // Example: at 1.5 MHz per pixel the window is 4500 kHz. A found carrier with a 2000 kHz half
    // band still rejects a lock 3000 kHz away, although that lock lies inside the window.
    return d <= std::llround(3.0 * double(mhzPerPixel) * 1000.0);
}

double hrColumnSnr(double recordSnr, const std::function<std::optional<float>()>& signalSnr, double fallback) {
    // Exactly 0 is tested first, so it becomes -1 before the missing-SNR test can see it.
    if (recordSnr == 0.0) return -1.0;
    if (recordSnr < kSnrMissingBelow) {
        // An empty callback is treated like a failed call, so the fallback is returned.
        const std::optional<float> snr = signalSnr ? signalSnr() : std::nullopt;
        return snr ? double(*snr) : fallback;
    }
    return recordSnr;
}

HrCarrierShape hrCarrierShape(int32_t centreColumn, int32_t symbolRateSps, int32_t widthKhz, double snrDb,
                              float noiseLevelDbm, int32_t dfKhz) {
    const double df = std::max(1, dfKhz);
    HrCarrierShape s;
    s.Centre = centreColumn;
    // Example: 27 500 000 S/s, width 36 000 kHz and dF 1000 give HalfTop 13 (13.75 truncated) and
    // HalfFloor 18. SNR 10 dB over a -50 dBm noise level gives top -40, knee -42.93 and floor -50.
    s.HalfTop = int32_t(double(symbolRateSps) / 2000.0 / df);
    s.HalfFloor = std::max(1, int32_t(double(widthKhz) * 0.5 / df));
    // Keeps at least one skirt column, so hrShapeLevel never divides by HalfFloor - HalfTop = 0.
    if (s.HalfFloor <= s.HalfTop) s.HalfFloor = s.HalfTop + 1;
    s.TopDbm = float(double(noiseLevelDbm) + snrDb);
    s.KneeDbm = float(double(s.TopDbm) - kKneeFraction * snrDb);
    s.FloorDbm = noiseLevelDbm;
    return s;
}

float hrShapeLevel(const HrCarrierShape& s, int32_t column) {
    const int32_t d = std::abs(column - s.Centre);
    // Example with the shape above centred on column 100: column 100 gives -40, 113 the knee
    // -42.93, 115 gives t = 0.4 and about -45.76, and 118 or beyond gives -50.
    if (d >= s.HalfFloor) return s.FloorDbm;
    if (d > s.HalfTop) {
        // Straight skirt from the knee to the floor.
        const double t = double(d - s.HalfTop) / double(s.HalfFloor - s.HalfTop);
        return float(double(s.KneeDbm) + (double(s.FloorDbm) - double(s.KneeDbm)) * t);
    }
    // A zero-width top would divide by zero below; its single column is the top itself.
    if (s.HalfTop == 0) return s.TopDbm;
    // Rounded top: level falls with the square of the distance to the knee at the top's edge.
    const double t = double(d) / double(s.HalfTop);
    return float(double(s.TopDbm) - (double(s.TopDbm) - double(s.KneeDbm)) * t * t);
}

int32_t HrGeometry::rowOf(float levelDbm) const {
    // Rows grow downward from PlotTop as the level falls, and DbPerPixel is floored at 1e-4
    // against division by zero. Example: top -25 dBm at 0.1 dB per pixel with PlotTop 30 puts -50
    // dBm on row 280.
    return PlotTop + int32_t(std::lround((double(TopLevelDbm) - double(levelDbm)) / double(std::max(DbPerPixel, 1e-4f))));
}

// The inverse of rowOf, without rounding and without the DbPerPixel floor.
float HrGeometry::levelOf(int32_t row) const { return TopLevelDbm - float(row - PlotTop) * DbPerPixel; }

int32_t hrJitterRows(float lnbNoiseFigure, float dbPerPixel) {
    // Example: 0.5 dB at 0.1 dB per pixel gives 5 rows. Anything that rounds to 0 still gives 1,
    // so floorRow's modulo never divides by zero.
    return std::max(1, int32_t(std::lround(double(lnbNoiseFigure) / double(std::max(dbPerPixel, 1e-4f)))));
}

int32_t HrTrace::floorRow(const HrGeometry& g) {
    const int32_t j = std::max(1, g.JitterRows);
    // Example: JitterRows 4 around noise row 280 gives rows 278 .. 281, chosen by the trace's own
    // generator.
    return g.rowOf(g.NoiseLevelDbm) - j / 2 + int32_t(rng() % uint32_t(j));
}

void HrTrace::fillFloor(const HrGeometry& g, int32_t from, int32_t to) {
    // The range is clamped to the trace, so a span reaching past either end is filled only in
    // part.
    for (int32_t x = std::max(0, from); x <= std::min(to, kHrTraceSize - 1); ++x) Y[size_t(x)] = floorRow(g);
}

void HrTrace::drawShape(const HrGeometry& g, const HrCarrierShape& s) {
    const int32_t noiseRow = g.rowOf(g.NoiseLevelDbm);
    for (int32_t x = std::max(0, s.Centre - s.HalfFloor); x <= std::min(s.Centre + s.HalfFloor, kHrTraceSize - 1); ++x) {
        // Every value carries the floor's jitter: the row offset of a floor pixel.
        const int32_t jitter = floorRow(g) - noiseRow;
        Y[size_t(x)] = g.rowOf(hrShapeLevel(s, x)) + jitter;
    }
}

void hrTraceToLevels(HrTrace& trace, const HrGeometry& g, bool minLevelRf, SpectrumArrays& arrays, int32_t polOffset) {
    // Only with "Min level RF" does a level below noise - 1 dB get raised to it.
    const float floorDbm = g.NoiseLevelDbm - 1.0f;
    for (int32_t k = 0; k <= g.Columns + 1; ++k) {
        const int32_t x = g.PlotLeft + k;
        // Column k = 0 is PlotLeft itself and reaches only SpecLast. Level and SpecHr start at k =
        // 1, so Level[k - 1] and SpecHr[polOffset + k] hold the same column.
        if (x >= kHrTraceSize) break;
        float level = g.levelOf(trace.Y[size_t(x)]);
        if (minLevelRf && level < floorDbm) level = floorDbm;
        if (size_t(k) < arrays.SpecLast.size()) arrays.SpecLast[size_t(k)] = level;
        if (k >= 1) trace.Level[size_t(k - 1)] = level;
        // "Paint HR" reads column k from SpecHr[PolOffset + k], k = 1 .. Columns + 1; SpecPol keeps the
        // per-MHz guide registration.
        if (k >= 1 && k <= kPolHalfPoints) arrays.SpecHr[size_t(polOffset + k)] = level;
    }
}

HrPixels hrPixelsOf(const SpectrumArrays& arrays, int32_t polOffset, int32_t columns) {
    HrPixels px;
    // Columns are clamped so that polOffset + w + 1 stays within this polarization's half of
    // SpecHr.
    const int32_t w = std::clamp(columns, 1, kPolHalfPoints - 1);
    px.P.assign(size_t(w) + 2, 0.0f);
    for (int32_t k = 1; k <= w + 1; ++k) px.P[size_t(k)] = arrays.SpecHr[size_t(polOffset + k)];
    // Element 0 copies element 1, and the extremes skip it.
    px.P[0] = px.P[1];
    const auto [mn, mx] = std::minmax_element(px.P.begin() + 1, px.P.end());
    px.MinDbm = *mn;
    px.MaxDbm = *mx;
    return px;
}

HrPixels hrPixelsForView(const SpectrumArrays& arrays, int32_t polOffset, const HrSpan& walked, double viewStartMhz,
                         double viewMhzPerColumn, int32_t columns) {
    HrPixels px;
    const int32_t w = std::clamp(columns, 1, kPolHalfPoints - 1);
    px.P.assign(size_t(w) + 2, 0.0f);
    const auto hr = [&](int32_t k) { return arrays.SpecHr[size_t(polOffset + std::clamp(k, 1, kPolHalfPoints))]; };
    const auto guide = [&](double mhz) {
        // The fractional SpecPol index is clamped to the half. a stops at kPolHalfPoints - 1 so
        // that a + 1 exists; at the upper end t becomes 1.
        const double i = std::clamp(mhz - arrays.SpecBaseMhz, 0.0, double(kPolHalfPoints));
        const int32_t a = std::min(int32_t(i), kPolHalfPoints - 1);
        const double t = i - a;
        return float(arrays.SpecPol[size_t(polOffset + a)] * (1 - t) + arrays.SpecPol[size_t(polOffset + a + 1)] * t);
    };
    for (int32_t k = 1; k <= w + 1; ++k) {
        const double f = viewStartMhz + (k - 1) * viewMhzPerColumn;
        // j is the fractional SpecHr index of the view frequency f, and a walked span without
        // width gives -1, sending every column to the guide. Example: walked start 11000 at 0.5
        // MHz per column, f = 11001.25 gives j = 3.5, the mean of SpecHr[3] and SpecHr[4].
        const double j = walked.MhzPerColumn > 0 ? (f - walked.StartMhz) / walked.MhzPerColumn + 1 : -1;
        if (j < 1 || j > walked.Columns + 1) {
            px.P[size_t(k)] = guide(f);
            continue;
        }
        // a stops at Columns, so a + 1 is at most the last walked index; at j = Columns + 1 this
        // gives t = 1.
        const int32_t a = std::min(int32_t(j), walked.Columns);
        const double t = j - a;
        px.P[size_t(k)] = float(hr(a) * (1 - t) + hr(a + 1) * t);
    }
    px.P[0] = px.P[1];
    const auto [mn, mx] = std::minmax_element(px.P.begin() + 1, px.P.end());
    px.MinDbm = *mn;
    px.MaxDbm = *mx;
    return px;
}

void smoothHrInto(const std::vector<float>& P, int32_t columns, int32_t item, SpecArray& out) {
    // w is limited to P.size() - 2, so every at(x ± n) stays inside P. P is copied first, so the
    // ends a kernel cannot reach keep their raw values. Each kernel divides by the sum of its
    // weights (4, 9, 25), so a flat line stays flat.
    const int32_t w = std::min<int32_t>(columns, int32_t(P.size()) - 2);
    for (int32_t x = 0; x <= w + 1 && size_t(x) < out.size(); ++x) out[size_t(x)] = P[size_t(x)];
    auto at = [&](int32_t i) { return P[size_t(i)]; };
    switch (item) {
    case 1:
        for (int32_t x = 1; x <= w - 1; ++x) out[size_t(x)] = (at(x - 1) + 2 * at(x) + at(x + 1)) / 4;
        break;
    case 2:
        for (int32_t x = 2; x <= w - 3; ++x)
            out[size_t(x)] = (at(x - 2) + 2 * at(x - 1) + 3 * at(x) + 2 * at(x + 1) + at(x + 2)) / 9;
        break;
    case 3:
        for (int32_t x = 4; x <= w - 3; ++x)
            out[size_t(x)] = (at(x - 4) + 2 * at(x - 3) + 3 * at(x - 2) + 4 * at(x - 1) + 5 * at(x) + 4 * at(x + 1) +
                              3 * at(x + 2) + 2 * at(x + 3) + at(x + 4)) /
                             25;
        break;
    default: break;
    }
}

HrCarrierAnalysis analyseHrCarrier(TunerDevice& tuner, const HrAnalysisParams& a, SignalInfoRec& rec) {
    HrCarrierAnalysis out;
    // The demodulator's input for the MODCOD tokens (as the feed report's forecast reads them).
    constexpr int32_t kTokenInputPoint = 24;
    if (a.Geometry && !a.Geometry->entries.empty() && a.Samples) {
        // A sample takes two bytes, so no more than half the buffer's bytes are asked for, and at
        // least 1 sample.
        const int points = std::clamp(a.Points, 1, int(a.Samples->size() / 2));
        IqDensities densities;
        if (tuner.IQScan(a.InputPoint, a.Samples->data(), points) != 0) {
            accumulateCapture(densities, a.Samples->data(), points, a.Mapping, *a.Geometry);
            out.Captured = true;
        }
        // The figures are computed even when the capture failed, from empty densities; presence is
        // then 0, so no token estimate follows.
        out.Figures = stepFigures(densities.iq, rec.Modulation, points, 1);
        out.Presence = out.Captured ? presenceValue(outsideFraction(out.Figures.outside, points, 1)) : 0;
        // The token capture uses the same sample buffer once the first capture has been
        // accumulated, and only when the search reported no modulation.
        if (out.Presence >= 1 && rec.Modulation == 0 && tuner.IQScan(kTokenInputPoint, a.Samples->data(), points) != 0) {
            DensityGrid tokens;
            accumulateTokens(tokens, a.Samples->data(), points, a.Mapping);
            ModcodTokenTable table = buildModcodTokenTable();
            countTokens(table, tokens);
            // The forecast's family rule on a copy of the record that, like the feed report's, asks for
            // the leading family's modulation.
            SignalInfoRec estimate = rec;
            estimate.Locked = 0;
            forecastSummary(table, summarizeTokens(table, 0), float(out.Figures.MERr), estimate);
            out.EstimatedModulation = estimate.Modulation;
            // Only a nonzero estimate touches the record, and FEC and standard only where the
            // record has none, so the search's own values win.
            if (estimate.Modulation != 0) {
                rec.Modulation = estimate.Modulation;
                if (rec.Fec == 0) rec.Fec = estimate.Fec;
                if (rec.Standard == 0) rec.Standard = estimate.Standard;
            }
        }
    }
    uint8_t locked = 0, quality = 0;
    int32_t level = 0;
    float snr = 0, ber = 0;
    // When the call fails, SignalSnr stays empty and the quality stays 0.
    if (tuner.GetSignalExEx(&locked, &quality, &level, &snr, &ber) != 0) {
        out.SignalSnr = snr;
        out.QualityPercent = quality;
    }
    return out;
}

namespace {
// The walk's state between columns: the frequency, the carriers it found, the repeats and how far the
// last shape reaches; one method per kind of column.
class HrWalk {
public:
    HrWalk(const HrWalkParams& p, HrWalkHost& host, TunerDevice& tuner, Clock& clock, SignalInfoRec& rec,
           FoundCarrierTable& table, HrTrace& trace)
        : p_(p), g_(p.Geometry), host_(host), tuner_(tuner), clock_(clock), rec_(rec), table_(table), trace_(trace),
          df_(std::max(1, p.DfKhz)), stopKhz_(int64_t(p.RegStopMhz) * 1000), position_(host.position()) {
        ctx_.paintPol = p.Polarization;
        ctx_.lofs = p.Lofs;
        ctx_.boxes.tbs6983 = p.Tbs6983;
    }

    HrWalkResult run() {
        trace_.fillFloor(g_, 0, kHrTraceSize - 1);
        host_.traceChanged(g_.PlotLeft, g_.PlotLeft + g_.Columns + 1);
        int64_t& f = position_.CurrentKhz;
        // The walk starts one dF early so the first step lands exactly on RegStartMhz. A jump is
        // multiplied by 100 and also set one dF back.
        f = int64_t(p_.RegStartMhz) * 1000 - df_;
        position_.LastFoundKhz = 0;
        while (true) {
            // Messages are pumped before the stop test so a click handled in this pump ends the
            // walk before another search.
            host_.pumpMessages();
            if (host_.stopRequested()) {
                r_.End = HrWalkEnd::Stopped;
                break;
            }
            if (position_.LastFoundKhz == 0 && !found_.empty()) {
                // The carriers behind were forgotten (a feed report tuned elsewhere meanwhile).
                found_.clear();
                kj_ = 0;
            }
            if (const std::optional<int32_t> jump = takeJumpRequest(host_.jumpRequestKhz())) f = int64_t(*jump) * 100 - df_;
            f += df_;
            // The stop test follows the step, so the last column walked is the last one at or
            // below RegStopMhz.
            if (f > stopKhz_) break;
            ++r_.Columns;
            if (!column(f)) break;
        }
        return r_;
    }

private:
    struct Found {
        int64_t khz;
        int32_t halfBandKhz;
    };

    int32_t columnOf(int64_t f) const { return hrColumn(f, p_.RegStartMhz, df_, g_.PlotLeft); }

    // One column: searched when its guide level reaches the threshold. False: the walk ends.
    bool column(int64_t& f) {
        const int32_t x = columnOf(f);
        const std::span<const float> guide = host_.guideLevels();
        const int32_t k = x - g_.PlotLeft;
        // Columns outside the guide or the trace, and those below the threshold, are counted in
        // Columns but not searched; the frequency then moves on by one dF.
        if (k < 0 || size_t(k) >= guide.size() || x >= kHrTraceSize) return true;
        if (double(guide[size_t(k)]) < host_.thresholdDbm()) return true;
        if (x % 10 == 0) host_.progress(k);

        const SymbolRateLimits limits = host_.readLimits();
        rec_.Locked = 0;
        // The preset -10 dB is what hrColumnSnr reads as "no SNR reported" when the search leaves
        // it unchanged.
        rec_.Snr = -10.0;
        rec_.PolCode = p_.Polarization;
        rec_.SymbolRate = 0;
        ++r_.Searched;
        // The minimum symbol rate goes in as S/s (kS/s × 1000); the search fills rec_.
        const int32_t ok = tuner_.BLScan(int32_t(f), hrSearchBandKhz(limits, p_.Tbs6983), p_.Polarization, p_.Lofs.lof1Khz,
                                         p_.Lofs.lof2Khz, p_.Lofs.lofSwKhz, limits.MinKs * 1000, &rec_);
        if (ok == 0 || rec_.Locked == 0) return true;
        rec_.Snr = hrColumnSnr(rec_.Snr, [&] { return tuner_.signalSnr(); }, p_.SnrFallbackDb);

        const int64_t locked = rec_.FreqKhz;
        const bool repeat = std::any_of(found_.begin(), found_.end(), [&](const Found& c) {
            return hrSameCarrier(locked, c.khz, p_.MhzPerPixel, c.halfBandKhz);
        });
        if (repeat) return repeated(f, x, locked);
        // A full table is checked only before adding a new carrier, so repeats of known carriers
        // still advance the walk.
        if (table_.isFull()) {
            r_.End = HrWalkEnd::TableFull;
            return false;
        }
        newCarrier(locked, limits);
        return true;
    }

    // A lock on a carrier found before: on past it, unless it came too often.
    bool repeated(int64_t& f, int32_t x, int64_t locked) {
        // kj_ counts repeats since the last new carrier; newCarrier and the forgetting in run
        // reset it.
        ++kj_;
        host_.repeated(kj_);
        if (kj_ > p_.MaxRepeats) {
            r_.End = HrWalkEnd::Repeats;
            return false;
        }
        clock_.sleep(50);
        // Past the carrier: never backwards, so a lock on an earlier carrier cannot loop the walk.
        const int64_t target = std::max(f, locked + rec_.CarrierWidthKhz / 2 + int64_t(kj_) * df_);
        const int32_t from = x + 1, to = std::min(columnOf(target), g_.PlotLeft + g_.Columns + 1);
        // Floor is laid over the skipped columns only when the first one lies past the last
        // shape's end; otherwise nothing is filled, so a drawn shape stays.
        if (to >= from && from > lastShapeEnd_) {
            trace_.fillFloor(g_, from, to);
            host_.traceChanged(from, to);
        }
        f = target;
        return true;
    }

    // A new carrier: analysed, entered in the table and drawn as its modelled shape.
    void newCarrier(int64_t locked, const SymbolRateLimits& limits) {
        kj_ = 0;
        // The analysis runs before recordNewCarrier and may fill the record's modulation, FEC and
        // standard, which the table row then receives.
        const HrCarrierAnalysis analysis = analyseHrCarrier(tuner_, p_.Analysis, rec_);
        // Copied first, so the shape is built from the width and symbol rate the search reported.
        const int32_t libraryWidthKhz = rec_.CarrierWidthKhz, librarySps = rec_.SymbolRate;
        const NewCarrier carrier = recordNewCarrier(rec_, ctx_, tuner_, run_, table_);
        // Half the table's occupied width becomes the band that hrSameCarrier uses to tell a
        // neighbour from a repeat.
        found_.push_back({locked, carrier.occupiedKhz / 2});
        position_.LastFoundKhz = locked;
        ++r_.Found;
        const HrCarrierShape shape = hrCarrierShape(columnOf(locked), librarySps, libraryWidthKhz, carrier.snr,
                                                    g_.NoiseLevelDbm, df_);
        // The floor between the last carrier and this one is laid again before the shape is drawn:
        // from the top's edge less half the widest symbol rate, else one column.
        const int32_t clear = p_.ClearLoop ? int32_t(limits.MaxKs / 2 / df_) : 1;
        // clearFrom never reaches back into the previous shape. Example: MaxKs 30000 and dF 1000
        // give clear 15; a shape centred on 200 with HalfTop 13 and HalfFloor 18 gets floor over
        // 172 .. 181 when the last shape ended before 171.
        const int32_t clearFrom = std::max(lastShapeEnd_ + 1, shape.Centre - shape.HalfTop - clear);
        if (clearFrom < shape.Centre - shape.HalfFloor) trace_.fillFloor(g_, clearFrom, shape.Centre - shape.HalfFloor - 1);
        trace_.drawShape(g_, shape);
        lastShapeEnd_ = shape.Centre + shape.HalfFloor;
        host_.traceChanged(std::min(clearFrom, shape.Centre - shape.HalfFloor), lastShapeEnd_);
        host_.newCarrier(carrier, shape, analysis);
    }

    const HrWalkParams& p_;
    const HrGeometry& g_;
    HrWalkHost& host_;
    TunerDevice& tuner_;
    Clock& clock_;
    SignalInfoRec& rec_;
    FoundCarrierTable& table_;
    HrTrace& trace_;
    const int32_t df_;
    const int64_t stopKhz_;
    HrWalkPosition& position_;
    PositionContext ctx_;
    ScanRunState run_;
    HrWalkResult r_;
    std::vector<Found> found_;  // carriers of this walk
    // Starting one column left of the plot lets the first repeat lay floor from any plot column.
    int32_t lastShapeEnd_ = p_.Geometry.PlotLeft - 1;
    int32_t kj_ = 0;
};
}  // namespace

HrWalkResult runHrWalk(const HrWalkParams& p, HrWalkHost& host, TunerDevice& tuner, Clock& clock, SignalInfoRec& rec,
                       FoundCarrierTable& table, HrTrace& trace) {
    // Each call builds a fresh walk, so the found carriers and the repeat count start empty while
    // the table and position persist.
    return HrWalk(p, host, tuner, clock, rec, table, trace).run();
}

void drawHrTrace(QImage& image, const HrTrace& trace, int32_t from, int32_t to, QRgb color) {
    QPainter painter(&image);
    painter.setPen(QColor(color));
    // Each column is drawn as a segment from the previous column's row, so drawing starts at 1 and
    // also redraws the join to from - 1.
    from = std::max(from, 1);
    to = std::min(to, kHrTraceSize - 1);
    for (int32_t x = from; x <= to; ++x) painter.drawLine(x - 1, trace.Y[size_t(x - 1)], x, trace.Y[size_t(x)]);
}
