/*
 * Runs the library search at one sweep position and classifies the answer as failed, not locked,
 * repeat, table full or new. A new carrier goes through recordNewCarrier. That function rewrites
 * the shared record (rounded symbol rate, occupied width, a quality code in LevelDbm), stores it
 * in the table and updates the run state. It also builds the carrier's label and status line.
 * Positions and `freq` values count in 100 kHz, while the record's FreqKhz is in kHz.
 */
#include "blindscan/CandidateScan.h"

#include <cmath>

#include "common/DecimalText.h"
#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
// nearbyint follows the default rounding mode, which rounds halves to even: 2.5 gives 2, 3.5 gives
// 4.
int32_t roundEven(double x) { return int32_t(std::nearbyint(x)); }


// SNR still at the preset value: the search did not report one.
constexpr double kSnrMissingBelow = -9.5;
}  // namespace

// Example: 27500 kS/s at roll-off 0.35 gives 1.35 × 27500 = 37125 kHz.
int32_t occupiedBandwidthKhz(int32_t symbolRateKs, double rollOff) { return roundEven((1 + rollOff) * symbolRateKs); }

bool isRepeatLock(int prevPol, int32_t prevFreq, int pol, int32_t freq) {
    // Both frequencies are in 100 kHz units, so only differences of 0, 1 or 2 count: 117274
    // against 117276 is a repeat, 117277 is not.
    return pol == prevPol && std::abs(double(prevFreq) - double(freq)) < 2.5;
}

QString carrierModeText(const SignalInfoRec& r) {
    QString mode = QStringLiteral("ACM");
    // Standard 1 wins over the VCM test and never gets the "c" suffix.
    if (r.Standard == 1) mode = QStringLiteral("CCM");
    else if (r.StreamType == 0 && r.Npd == 0 && r.StreamCount > 0) mode = QStringLiteral("VCM");
    if (r.ModeFlag == 0 && r.Standard != 1) mode += QLatin1Char('c');
    return mode;
}

int32_t positionPastCarrier(int32_t stepBoxMhz, float scanFactor, int32_t freqKhz, int32_t occupiedKhz) {
    // Every term is in 100 kHz: step × 10 × factor, the centre, and half the occupied width. For
    // example, 2 MHz, factor 1, 11727490 kHz and 37125 kHz give 20 + 117274.9 + 185.625 =
    // 117480.525, rounded to 117481.
    return roundEven(stepBoxMhz * 10 * double(scanFactor) + freqKhz / 100.0 + occupiedKhz / 200.0);
}

QString carrierLabel(int32_t freqKhz, int paintPol, int32_t k, int32_t fec, int32_t modulation, const QString& mode,
                     bool blankAfterNonCcm) {
    // The MHz text is padded with three spaces and cut to 8 characters so the following columns
    // line up.
    QString label = QStringLiteral(" ") + firstChars(shortestDecimalText(freqKhz / 1000.0) + QStringLiteral("   "), 8);
    label += paintPol == 1 ? QStringLiteral("  V  ") : QStringLiteral("  H  ");
    // These two steps right-align the symbol rate: 900 gets two leading spaces, 7200 one, and
    // 27500 none.
    if (k < 1000) label += QLatin1Char(' ');
    if (k < 10000) label += QLatin1Char(' ');
    label += QString::number(k) + QLatin1Char(' ') + fecName(fec);
    // Modulation codes 0 and 1 print no name, only the separator.
    label += modulation == 0 || modulation == 1 ? QStringLiteral(" ") : QStringLiteral(" ") + modulationName(modulation) + QStringLiteral(" ");
    if (blankAfterNonCcm && mode != QStringLiteral("CCM")) label += QLatin1Char(' ');
    return label;
}

QString carrierStatusLine(int j, const QString& stopMhzText, int32_t freqKhz, int paintPol, int32_t k, int32_t fec,
                          int32_t modulation, const QString& mode, double snr, float required) {
    // Right-aligns j in three columns.
    QString text = j <= 9 ? QStringLiteral("  ") : j <= 99 ? QStringLiteral(" ") : QString();
    // Integer division first truncates to 10 kHz: 11727495 kHz becomes 1172749, shown as 11727.49.
    text += QStringLiteral(" ") + firstChars(shortestDecimalText((freqKhz / 10) / 100.0), 8);
    text += paintPol == 1 ? QStringLiteral(" V ") : QStringLiteral(" H ");
    text += QString::number(k) + QStringLiteral(" ") + fecNameBlindScan(fec);
    text += modulation == 0 || modulation == 1 ? QStringLiteral(" ")
                                               : QStringLiteral(" ") + modulationName(modulation) + QString(12, QLatin1Char(' '));
    text += mode == QStringLiteral("CCM") ? QString(8, QLatin1Char(' ')) : QStringLiteral(" ");
    QString status = QStringLiteral(" Scaning to ") + stopMhzText + QStringLiteral(" MHz Current F=") + firstChars(text, 34);
    status += formatFixed(snr, 4, 1) + QStringLiteral("dB ");
    // The margin over the required Es/N0 appears only when a requirement is known, i.e. nonzero.
    if (required != 0) status += QStringLiteral("+") + formatFixed(snr - required, 4, 1) + QStringLiteral("dB ");
    return status;
}

QString tableFullStatusText() {
    return QStringLiteral(" The table of found transponders is full (%1 rows): scan stopped").arg(FoundCarrierTable::kRows);
}

NewCarrier recordNewCarrier(SignalInfoRec& rec, const PositionContext& ctx, TunerDevice& tuner, ScanRunState& run,
                            FoundCarrierTable& table) {
    const int32_t freq = rec.FreqKhz / 100;
    NewCarrier c;
    // Judged on the SNR as the search left it, before the tuner is asked below.
    c.silverEllipse = rec.Snr < kSnrMissingBelow;
    float required = requiredEsNo(rec.Modulation, rec.Fec, rec.Standard, rec.StreamCount, rec.Frame, 0.0f);
    int32_t quality = 100;
    if (rec.Snr < kSnrMissingBelow) {
        rec.Snr = tuner.signalSnr().value_or(3.0f);
        // Quality 99 instead of 100 marks an SNR taken from the tuner (3.0 dB when that fails
        // too); it is stored in LevelDbm further down.
        quality = 99;
    }
    // Capping R at the SNR keeps the margin from going negative.
    if (rec.Snr < required) required = float(rec.Snr);
    c.mode = carrierModeText(rec);
    c.snr = rec.Snr;
    c.required = required;
    // The cut above leaves a rounding residue of the 32-bit R: the margin is never below 0.
    c.margin = std::max(0.0f, float(rec.Snr - required));

    // Updated before the table write, so the next lock within 200 kHz on this polarization is
    // classified as a Repeat.
    run.prevPol = ctx.paintPol;
    run.prevFreq = freq;
    ++run.foundThisRun;

    c.libraryWidthKhz = rec.CarrierWidthKhz;
    c.librarySymbolRateSps = rec.SymbolRate;
    c.rollOff = rollOffFactor(rec.RollOff);
    c.symbolRateKs = roundedSymbolRateKs(rec.SymbolRate, ctx.boxes.tbs6983);
    c.occupiedKhz = occupiedBandwidthKhz(c.symbolRateKs, c.rollOff);
    // The record is overwritten with the rounded rate (S/s) and the occupied width before storing,
    // while libraryWidthKhz and librarySymbolRateSps keep the library's own values.
    rec.SymbolRate = c.symbolRateKs * 1000;
    rec.CarrierWidthKhz = c.occupiedKhz;
    rec.LevelDbm = quality;
    c.record = rec;
    c.row = table.record(ctx.paintPol, freq, c.margin, c.mode, rec);  // a carrier seen before keeps its row
    c.label = carrierLabel(rec.FreqKhz, ctx.paintPol, c.symbolRateKs, rec.Fec, rec.Modulation, c.mode);
    table.FoundLabel[c.row] = c.label;
    // foundThisRun has already been incremented, so the first carrier of a run shows j = 1.
    c.statusLine = carrierStatusLine(run.foundThisRun, ctx.stopMhzText, rec.FreqKhz, ctx.paintPol, c.symbolRateKs,
                                     rec.Fec, rec.Modulation, c.mode, c.snr, c.required);

    return c;
}

bool librarySearch(int32_t freqKhz, int32_t bandKhz, int32_t rateArg, const PositionContext& ctx, TunerDevice& tuner,
                   SignalInfoRec& rec) {
    // The preset makes any field the library leaves untouched read as unlocked with a missing SNR,
    // since -10 is below the -9.5 cut.
    rec.Locked = 0;
    rec.Snr = -10.0;
    rec.PolCode = ctx.paintPol;
    rec.SymbolRate = 0;
    return tuner.BLScanEx(freqKhz, bandKhz, ctx.paintPol, ctx.lofs.lof1Khz, ctx.lofs.lof2Khz, ctx.lofs.lofSwKhz,
                          rateArg, ctx.standard, &rec) != 0;
}

void fillMissingSnr(TunerDevice& tuner, SignalInfoRec& rec) {
    if (rec.Snr < kSnrMissingBelow) rec.Snr = tuner.signalSnr().value_or(1.0f);
}

PositionResult searchAtPosition(int32_t pos, const PositionContext& ctx, TunerDevice& tuner, Clock& clock,
                                SignalInfoRec& rec, ScanRunState& run, FoundCarrierTable& table) {
    PositionResult result;
    // pos × 100 turns the 100 kHz position into kHz.
    if (!librarySearch(pos * 100, ctx.args.bandKhz, ctx.args.stepArg, ctx, tuner, rec)) {
        result.outcome = SearchOutcome::Failed;
        result.nextPos = pos;
        return result;
    }
    // The wait runs before fillMissingSnr asks the tuner for an SNR.
    clock.sleep(120);
    fillMissingSnr(tuner, rec);

    if (rec.Locked == 0) {
        result.outcome = SearchOutcome::NotLocked;
        // This advance may be 0; the sweep clamps it to at least one position.
        result.nextPos = pos + sweepAdvance(ctx.boxes.stepBoxMhz, ctx.boxes.scanFactor);
        return result;
    }
    const int32_t freq = rec.FreqKhz / 100;
    if (isRepeatLock(run.prevPol, run.prevFreq, ctx.paintPol, freq)) {
        result.outcome = SearchOutcome::Repeat;
        // 10 positions of 100 kHz make the 1 MHz step past a repeat.
        result.nextPos = pos + 10;
        return result;
    }
    // Tested only once a genuinely new carrier is at hand, so unlocked positions and repeats never
    // stop the scan.
    if (table.isFull()) {
        // No row is written past the table: the scan stops here with a message.
        result.outcome = SearchOutcome::TableFull;
        result.nextPos = pos;
        return result;
    }

    NewCarrier c = recordNewCarrier(rec, ctx, tuner, run, table);
    result.outcome = SearchOutcome::NewCarrier;
    result.nextPos = positionPastCarrier(ctx.boxes.stepBoxMhz, ctx.boxes.scanFactor, rec.FreqKhz, c.occupiedKhz);
    result.carrier = std::move(c);
    return result;
}

QString scanEndStatusText() { return QStringLiteral("If you want, dublclick on top unlocked transponder and save spectrum"); }
