/*
 * Runs one blind-scan command against a view interface and reports what changed in a
 * BlindScanResult. run checks whether the scan may start and resets the shared BlindScanState, the
 * found table and the view. It then passes itself as host to either the guided scan (only when
 * every selected polarization has a registered curve) or the plain sweep. Those drivers call back
 * onSweepStart, onPosition, onSearch, onNewCarrier and the guided hooks, which move the band
 * marker, count per-polarization figures and paint carrier marks. Afterwards endScan restores the
 * controls, and a finished guided scan is kept and compared with the previous one.
 */
#include "blindscan/BlindScanSession.h"

#include <cmath>

#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "blindscan/ScanNotes.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
// Sound played when the scan is over.
const QString kScanEndSound = QStringLiteral("Eng/camera-click-1.ogg");
// Offset of the H/L half in the spectrum arrays.
constexpr int kHorizontalOffset = 2500;
}  // namespace

// Measured from scan_.startMs, which run stamps before any sweep starts.
int64_t BlindScanSession::elapsedMs() const { return clock_.nowMs() - scan_.startMs; }

// Only the left edge and the width vary. The marker spans the plot's height starting one pixel
// below plotTop, so plotTop 20 and plotBottom 220 give y 21 and height 200.
QRect BlindScanSession::bandMarker(int width, int left) const {
    const MarkPlot plot = view_.markPlot();
    return QRect(left, plot.plotTop + 1, width, plot.plotBottom - plot.plotTop);
}

BlindScanResult BlindScanSession::run(const BlindScanRequest& request) {
    bool measured[2] = {view_.curveMeasured(0), view_.curveMeasured(1)};
    // A non-empty text means refuse. The empty result returned below has started false, and
    // nothing in the state has been touched yet.
    const QString refusal = blindScanRefusal(view_.mhzPerPixel(), scan_.running, view_.sweepH(), view_.sweepV(), measured);
    if (!refusal.isEmpty()) {
        view_.setStatus(refusal);
        return BlindScanResult{};
    }
    request_ = request;
    // Set before anything else, so a second run while this one is in progress is refused by the
    // check above.
    scan_.running = true;
    view_.setBusy(true);
    scan_.startMs = clock_.nowMs();
    view_.clearRequests();
    // The model fill's write position starts over each run and carries across carriers through
    // onNewCarrier.
    lastModelIndex_ = 0;
    result_ = BlindScanResult{};
    result_.started = true;
    result_.signalInfo = request.signalInfo;
    result_.noiseLevelDbm = request.signal.NoiseLevelDbm;

    if (request.deviceCaps & kCapPlsSel) {
        // Searches start with the default scrambling.
        view_.resetPlsControls();
        result_.plsReset = true;
        tuner_.PLSSel(0, 1);
    }
    // The library gets the LNB's real oscillators, not the virtual plan.
    result_.tuneLofs = request.realLofs;
    view_.setSpecBaseMhz(request.bandMinMhz);
    if (view_.cleanChecked()) {
        // Without "Clean", carriers found now are added to what the table already holds.
        found_.reset();
        view_.setProgressLabel(QStringLiteral(" K=0"));
        view_.tableCleared();
    }

    const ScanModeBoxes boxes = view_.modeBoxes();
    scan_.ScanFactor = boxes.scanFactor;
    markerWidth_ = bandMarkerWidth(boxes.bandBoxMhz, view_.mhzPerPixel(), boxes.scanFactor, 2);
    // Centres the marker on the plot's left edge: a width of 10 with plotLeft 40 gives left 35.
    markerLeft_ = view_.markPlot().plotLeft - markerWidth_ / 2;
    view_.setBandMarker(bandMarker(markerWidth_, markerLeft_), true);
    view_.scanStarted();
    view_.setStopVisible(true);

    const int32_t startMhz = view_.paintStartMhz(), stopMhz = view_.paintStopMhz();
    // When the noise box holds no number, the request's noise level set above is kept.
    result_.noiseLevelDbm = float(decimalOrDefault(view_.noiseText(), double(request.signal.NoiseLevelDbm)));
    range_ = sweepRange(startMhz, stopMhz, boxes.stepBoxMhz, boxes.scanFactor);
    view_.setStatus(sweepStatusText(startMhz, stopMhz, 0));

    // Figures and recorded rows are cleared so that `dump scanstats` and the history comparison
    // cover this run only.
    for (auto& f : scan_.lastFigures) f = BlindScanState::PolarizationFigures{};
    recorded_.clear();
    // Guided only where every polarization to scan has a registered curve at its own resolution (an
    // HR trace is swept as described).
    bool guided = view_.fromSpectrum();
    // Only selected polarizations can cancel guidance. For example, H selected with a curve and V
    // unselected with none still scans guided.
    for (int pol : {0, 1})
        if ((pol == 0 ? view_.sweepH() : view_.sweepV()) && view_.registeredCurve(pol).levelsDbm.empty()) guided = false;
    guided_ = guided;
    if (guided) {
        GuidedScanPlan plan;
        plan.scanH = view_.sweepH();
        plan.scanV = view_.sweepV();
        plan.bandSwitchMhz = request.bandSwitchMhz;
        const GuidedScanSummary g = runGuidedScan(plan, *this, tuner_, clock_, result_.signalInfo, found_);
        result_.summary.end = g.end;
        result_.summary.found = g.found;
        // The guided driver's own search counts replace whatever onSearch counted.
        for (int pol : {0, 1}) scan_.lastFigures[pol].searches = g.stats[pol].searches;
    } else {
        result_.summary = runBlindScan({view_.sweepH(), view_.sweepV(), range_}, *this, tuner_, clock_, result_.signalInfo, found_);
    }
    // onSweepStart closes a sweep's duration only when the next one starts, so the last sweep is
    // closed here.
    scan_.lastFigures[sweepPol_].durationMs = clock_.nowMs() - sweepStartMs_;
    endScan(result_.summary.end);
    // History is kept only for a guided scan that ended as Finished; a stopped scan or a full
    // table keeps nothing.
    if (guided && result_.summary.end == SweepEnd::Finished) {
        const bool scanned[2] = {scan_.lastFigures[0].scanned, scan_.lastFigures[1].scanned};
        keepAndCompare(scanned);
    }
    // Cleared only after endScan and the history step, so the whole ending counts as part of the
    // scan.
    scan_.running = false;
    return result_;
}

// Also copies the factor into the shared state, so a change of the box between sweeps is followed.
PositionContext BlindScanSession::readContext(int paintPol) {
    PositionContext ctx;
    ctx.paintPol = paintPol;
    ctx.lofs = result_.tuneLofs;
    ctx.standard = view_.standardBox();
    ctx.boxes = view_.modeBoxes();
    ctx.stopMhzText = view_.stopMhzText();
    scan_.ScanFactor = ctx.boxes.scanFactor;
    return ctx;
}

void BlindScanSession::sleepMs(int ms) { clock_.sleep(ms); }

void BlindScanSession::onSweepStart(int paintPol) {
    const int64_t now = clock_.nowMs();
    // The previous sweep's duration is written only if it was marked scanned, so the first sweep
    // records nothing against polarization 0's defaults.
    if (scan_.lastFigures[sweepPol_].scanned) scan_.lastFigures[sweepPol_].durationMs = now - sweepStartMs_;
    sweepPol_ = paintPol;
    sweepStartMs_ = now;
    scan_.lastFigures[paintPol].scanned = true;
    // Only the V sweep updates the status line here; the H text was set by run.
    if (paintPol == 1) view_.setStatus(sweepStatusText(view_.paintStartMhz(), view_.paintStopMhz(), 1));
    view_.beginSweep(paintPol);
    const PositionContext ctx = readContext(paintPol);
    const ScanArguments args = scanArguments(ctx.boxes);
    scan_.ScanBandKhz = args.bandKhz;
    scan_.ScanStepArg = args.stepArg;
    // Recomputed per sweep from the boxes read just now, replacing the width run set.
    markerWidth_ = bandMarkerWidth(ctx.boxes.bandBoxMhz, view_.mhzPerPixel(), ctx.boxes.scanFactor, 3);
    paintSweepHeader(view_.spectrumImage(), view_.markPlot());

    TermsInputs terms = view_.termsInputs();
    terms.tbs6983 = ctx.boxes.tbs6983;
    terms.extra = ctx.boxes.extra;
    terms.scanBandKhz = args.bandKhz;
    terms.stepBoxMhz = ctx.boxes.stepBoxMhz;
    terms.scanFactor = ctx.boxes.scanFactor;
    terms.lnbNoiseFigure = request_.signal.LnbNoiseFigure;
    // The Terms line and caption base are rebuilt for each sweep; endScan builds the final caption
    // from the last captionBase.
    scan_.TermsText = termsLine(terms);
    CaptionInputs caption = view_.captionInputs();
    caption.satPosition = request_.site.SatPosition;
    caption.termsLine = scan_.TermsText;
    scan_.captionBase = scanCaption(caption);
    view_.setCaption(scan_.captionBase);
}

void BlindScanSession::onPosition(int32_t pos, const PositionContext& ctx) {
    scan_.ScanPos = pos;
    scan_.ScanBandKhz = ctx.args.bandKhz;
    scan_.ScanStepArg = ctx.args.stepArg;
    // The polarization is kept in the result so that onNewCarrier marks carriers of the position
    // being searched.
    result_.polarization = ctx.paintPol;
    view_.setBandMarker(bandMarker(markerWidth_, markerLeft_), true);
}

void BlindScanSession::onSearch(int32_t pos) {
    ++scan_.lastFigures[sweepPol_].searches;
    // The frequency box reads a level whenever it changes: the guided scan shows its progress on
    // the status line instead, and spends no reading per search.
    if (!guided_) view_.showFrequency(pos * 100);
    // Moves the marker to the searched position; onPosition and endScan reuse this left edge.
    markerLeft_ = bandMarkerLeft(pos, view_.paintStartMhz(), view_.mhzPerPixel(), view_.markPlot().plotLeft, markerWidth_);
    view_.setBandMarker(bandMarker(markerWidth_, markerLeft_), true);
    view_.setProgressLabel(scanPositionLabel(elapsedMs(), found_.TransponderCount));
}

// The mark's polarization comes from result_.polarization, while the found count goes to the
// sweep's polarization.
void BlindScanSession::onNewCarrier(const NewCarrier& c, int32_t nextPos) {
    const int pol = result_.polarization;
    ++scan_.lastFigures[sweepPol_].found;
    ScannedCarrier kept;
    kept.pol = pol;
    kept.freqKhz = c.record.FreqKhz;
    kept.symbolRateKs = c.symbolRateKs;
    kept.occupiedKhz = c.occupiedKhz;
    kept.standard = c.record.Standard;
    kept.modulation = c.record.Modulation;
    kept.fec = c.record.Fec;
    // Pairs the table row with the carrier so that keepAndCompare can tag the row NEW.
    recorded_.push_back({c.row, kept});
    view_.setProgressLabel(scanProgressLabel(elapsedMs(), c.row));
    const double noise = result_.noiseLevelDbm;
    const bool hr = view_.hrPresent();
    if (hr) {
        ModelFillInputs in;
        in.freq100Khz = c.record.FreqKhz / 100;
        in.specBaseMhz = view_.specBaseMhz();
        in.symbolRateSps = c.librarySymbolRateSps;
        in.carrierWidthKhz = c.libraryWidthKhz;
        in.snr = c.snr;
        in.noiseFigure = request_.signal.LnbNoiseFigure;
        in.noiseLevelDbm = noise;
        // The model arrays hold both halves: H/L is written from kHorizontalOffset and V/R from 0.
        in.polOffset = pol == 0 ? kHorizontalOffset : 0;
        // The jitter generator has a fixed seed, so each session produces the same 0..29 sequence;
        // lastModelIndex_ is updated by the fill.
        modelFill(view_.modelSpecLast(), view_.modelSpecPol(), in, lastModelIndex_, [this] { return int(jitter_() % 30); });
    }

    const MarkPlot plot = view_.markPlot();
    MarkCarrier mark;
    mark.freq100Khz = c.record.FreqKhz / 100;
    mark.paintPol = pol;
    mark.snr = c.snr;
    mark.required = c.required;
    mark.margin = c.margin;
    mark.rollOff = c.rollOff;
    mark.symbolRateSps = c.record.SymbolRate;
    mark.carrierWidthKhz = c.occupiedKhz;
    mark.label = c.label;
    // The carrier's top: the painted curve under it, or noise + SNR over an HR spectrum.
    mark.topLevelDbm = c.snr + noise;
    const std::span<const float> curve = view_.specLast();
    const int column = carrierOutline(plot, mark).x0 - plot.plotLeft;
    // Without HR, the painted level at the outline's left column replaces it, but only when that
    // column lies inside the curve.
    if (!hr && column >= 0 && size_t(column) < curve.size()) mark.topLevelDbm = curve[size_t(column)];
    paintCarrierMark(view_.spectrumImage(), plot, mark, view_.markColors(pol, c.silverEllipse));
    view_.repaint();

    view_.setStatus(c.statusLine);
    // Shows the position the sweep moves to next, not the carrier just found.
    if (!guided_) view_.showFrequency(nextPos * 100);
}

void BlindScanSession::endScan(SweepEnd end) {
    view_.setBusy(false);
    view_.setStopVisible(false);
    const bool add = view_.addChecked();
    // The final caption carries the V and H counts separately, and the label below shows their
    // sum.
    view_.setCaption(scanEndCaption(scan_.captionBase, found_.FoundCountV, found_.FoundCountH, add));
    view_.setProgressLabel(scanProgressLabel(elapsedMs(), found_.FoundCountV + found_.FoundCountH));
    view_.setBandMarker(bandMarker(markerWidth_, markerLeft_), false);
    view_.finish(add);
    view_.playSound(kScanEndSound);
    // A full table gets its own status text; every other end shares one text.
    view_.setStatus(end == SweepEnd::TableFull ? tableFullStatusText() : scanEndStatusText());
    view_.repaint();
}

void BlindScanSession::onGuidedProgress(int paintPol, int done, int total, int64_t leftMs) {
    // Keeps the polarization current for onNewCarrier during guided scans.
    result_.polarization = paintPol;
    view_.setStatus(guidedProgressText(paintPol, done, total, leftMs));
}

void BlindScanSession::onUnlockedCandidate(int paintPol, const CarrierCandidate& c) {
    // Candidates that did not lock get only a grey note at their centre, with no table row or
    // mark.
    paintScanNote(view_.spectrumImage(), view_.markPlot(), c.centreMhz, unlockedNoteText(c.centreMhz, paintPol, c.widthMhz),
                  QColor(160, 160, 160));
    view_.repaint();
}

void BlindScanSession::keepAndCompare(const bool scanned[2]) {
    scan_.lastChanges.clear();
    // Old changes are dropped first, so a scan that cannot be kept leaves no stale comparison.
    if (request_.programDir.isEmpty() || request_.site.SatFolder.isEmpty()) return;
    ScanRecord record;
    record.scanned[0] = scanned[0];
    record.scanned[1] = scanned[1];
    for (const auto& [row, carrier] : recorded_) record.carriers.push_back(carrier);
    const QString folder = scanHistoryFolder(request_.programDir, request_.site.SatFolder);
    QString error;
    // A failed write shows the error text and skips the comparison.
    const std::optional<QString> path = writeScanRecord(folder, request_.now, record, &error);
    if (!path) {
        view_.setStatus(QStringLiteral(" Scan not kept: ") + error);
        return;
    }
    bool compared = false;
    // Only scanned polarizations are compared, each with its own earlier record found through the
    // new record's path.
    for (int pol : {0, 1}) {
        if (!scanned[pol]) continue;
        const std::optional<ScanRecord> before = previousScan(folder, pol, *path);
        if (!before) continue;
        compared = true;
        for (const ScanChange& ch : compareScans(before->carriers, record.carriers, pol)) scan_.lastChanges.push_back(ch);
    }
    // When no polarization had an earlier record, nothing is painted.
    if (!compared) {
        view_.setStatus(QStringLiteral(" Scan kept; no earlier scan of this satellite to compare with "));
        return;
    }
    const MarkPlot plot = view_.markPlot();
    for (const ScanChange& ch : scan_.lastChanges) {
        const double mhz = ch.carrier.freqKhz / 1000.0;
        if (ch.kind == ScanChange::Kind::New) {
            paintNewTag(view_.spectrumImage(), plot, mhz, QColor(0, 160, 0));
            // NEW is appended to each recorded row matching polarization and frequency, provided
            // the row lies within 1..kRows.
            for (const auto& [row, carrier] : recorded_)
                if (carrier.pol == ch.carrier.pol && carrier.freqKhz == ch.carrier.freqKhz && row > 0 &&
                    row <= FoundCarrierTable::kRows)
                    found_.FoundLabel[size_t(row)] += QStringLiteral("NEW ");
        } else if (ch.kind == ScanChange::Kind::Gone) {
            if (ch.carrier.pol == sweepPol_)  // the picture shows the polarization scanned last
                paintScanNote(view_.spectrumImage(), plot, mhz,
                              goneNoteText(ch.carrier.freqKhz, ch.carrier.pol, ch.carrier.symbolRateKs), QColor(160, 160, 160));
        }
    }
    view_.repaint();
    // The summary of all changes from both polarizations goes on the status line.
    view_.setStatus(QStringLiteral(" ") + changeSummary(scan_.lastChanges) + QStringLiteral(" since the last scan "));
}
