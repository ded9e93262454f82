/*
 * Pure helpers that turn tuner readings and control values into search arguments and status text
 * for Set Channel, Get Lock and the frequency edits. Most are stateless string or number builders.
 * lockReport is the exception: it rewrites fields of the record it is given and reads and updates
 * a LockMemory across calls. frequencyEntry chains editInteger, inReceiveBand and the status
 * builders to accept or reject a typed frequency.
 */
#include "tuner/TuningCore.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "config/StartupText.h"
#include "common/ShortestText.h"

namespace {
// std::nearbyint follows the current rounding mode; in the default round-to-nearest mode ties go
// to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double x) { return std::nearbyint(x); }
}  // namespace

// ---- Set Channel ------------------------------------------------------------------------------------

float noiseFromReading(double rfLevelDbm, float snrDb, float rfScale) {
    // The noise level is the reading minus the SNR shrunk by the scale: rf -50 dBm, SNR 10 dB,
    // scale 2 gives -55 dBm.
    return float(rfLevelDbm - double(snrDb) / double(rfScale));
}

// Stretches the distance above the noise level by rfScale: noise -60, reading -50, scale 2 gives
// -40 dBm.
double scaledRfLevel(double rfLevelDbm, float noiseLevelDbm, float rfScale) {
    return double(noiseLevelDbm) + (rfLevelDbm - double(noiseLevelDbm)) * double(rfScale);
}

// The symbol rate is rounded to the nearest kS/s in 64 bits, so 27500400 S/s shows 27500. RF is
// shown to one decimal and SNR to two, both half-even. Polarization 1 is V and any other value is
// H.
QString setChannelStatus(int32_t tunedMhz, int32_t polarization, int32_t symbolRateSps, double rfLevelDbm,
                         float snrDb, QChar decimalSeparator) {
    return QString::number(tunedMhz) + (polarization == 1 ? QStringLiteral(" MHz  V  ") : QStringLiteral(" MHz  H  ")) +
           QString::number((int64_t(symbolRateSps) + 500) / 1000) + QStringLiteral(" kS/s  RF=") +
           shortestText(roundHalfEven(rfLevelDbm * 10) / 10, decimalSeparator) + QStringLiteral(" dBm  SNR=") +
           shortestText(roundHalfEven(double(snrDb) * 100) / 100, decimalSeparator) + QStringLiteral("dB");
}

// Rounds kHz to the nearest MHz: 11034499 gives 11034 and 11034500 gives 11035.
QString notAdjustedStatus(int32_t transponderFreqKhz, int32_t polarization) {
    return QString::number((int64_t(transponderFreqKhz) + 500) / 1000) +
           (polarization == 1 ? QStringLiteral("MHz  V  not adjusted ") : QStringLiteral(" MHz  H  not adjusted "));
}

// ---- Get Lock ---------------------------------------------------------------------------------------

int32_t searchBandKhz(int32_t bandKhz, bool tbs6983) {
    // The band never goes below 500 kHz with the TBS-6983 or 100 kHz without it.
    return std::max(bandKhz, tbs6983 ? 500 : 100);
}

// The extra search ignores band and rate and uses fixed pairs. Otherwise kS/s becomes S/s in 64
// bits, then is clamped to at least 50000 (TBS) or 100000 and at most INT32_MAX: 40 kS/s without
// TBS gives 100000.
LockSearchArguments getLockScanArguments(bool extra, bool tbs6983, int32_t bandKhz, int32_t symbolRateKs) {
    if (extra) return tbs6983 ? LockSearchArguments{500, 50000} : LockSearchArguments{100, 100000};
    LockSearchArguments a;
    a.bandKhz = searchBandKhz(bandKhz, tbs6983);
    const int64_t rate = int64_t(symbolRateKs) * 1000;
    a.rateArg = int32_t(std::clamp<int64_t>(rate, tbs6983 ? 50000 : 100000, INT32_MAX));
    return a;
}

QString rfLabelText(double levelDbm, QChar decimalSeparator) {
    // left(5) cuts the number text rather than rounding it: -45.678 shows as "-45.6".
    return QStringLiteral("RF     ") + shortestText(levelDbm, decimalSeparator).left(5) + QStringLiteral("dBm");
}

// Above -40 dBm gives lime, below -50 red, and -50 up to just under -40 yellow. Exactly -40, or
// NaN, leaves the indicator unchanged.
IndicatorColor carrierIndicatorColor(double levelDbm) {
    if (levelDbm > -40) return IndicatorColor::Lime;
    if (levelDbm < -50) return IndicatorColor::Red;
    if (levelDbm < -40) return IndicatorColor::Yellow;
    return IndicatorColor::Unchanged;
}

// Snaps near-round rates at the thousands, hundreds and tens in that order, each step seeing the
// previous result. For 27498, the remainder by 100 is 98 > 97, so it becomes 27500. For 29998, the
// remainder by 1000 is 998 > 996, so it becomes 30000.
int32_t snapSymbolRateKs(int32_t rateKs) {
    struct Step {
        int32_t unit, upAbove, downBelow;
    };
    static constexpr Step kSteps[] = {{1000, 996, 4}, {100, 97, 3}, {10, 8, 2}};
    int64_t v = rateKs;
    for (const Step& s : kSteps) {
        const int64_t r = v % s.unit;
        if (r > s.upAbove) v += s.unit - r;
        if (r < s.downBelow) v -= r;
    }
    return int32_t(v);
}

// With the TBS-6983 the rate is raised by 0.02 % and rounded, then truncated to kS/s: 27495000
// gives 27500499, which is 27500. Otherwise 1400 S/s is added first: 27498600 gives 27500.
int32_t roundedSymbolRateKs(int32_t symbolRateSps, bool tbs6983) {
    const int64_t ks = tbs6983 ? int64_t(roundHalfEven(double(symbolRateSps) * 1.0002)) / 1000
                               : (int64_t(symbolRateSps) + 1400) / 1000;
    return snapSymbolRateKs(int32_t(ks));
}

PlsArguments plsArguments(int modeItem, int32_t code) {
    // Item 3 always yields the pair {0, 1} whatever the code. Other items are clamped to 0..2, and
    // the code passes through.
    if (modeItem == 3) return PlsArguments{0, 1};
    return PlsArguments{uint8_t(std::clamp(modeItem, 0, 2)), code};
}

QString plsFailedMessage(int32_t code) {
    return QStringLiteral("PLSSel  ") + QString::number(code) + QStringLiteral("  failed !");
}

QString plsWrongStatus(int32_t code) {
    return QStringLiteral(" Not locked !  PLS = ") + QString::number(code) + QStringLiteral(" is vrong");
}

// Callers step through the search by repeated calls; once the code reaches kPlsSearchLastCode the
// empty result ends it.
std::optional<int32_t> nextPlsSearchCode(int32_t code) {
    if (code < kPlsSearchLastCode) return code + 1;
    return std::nullopt;
}

QString snrSummaryText(double roundedSnr, QChar decimalSeparator) {
    return QStringLiteral("  SNR = ") + shortestText(roundedSnr, decimalSeparator) + QStringLiteral(" dB");
}

// Writes back into record: an SNR of -9 dB or less is flagged as a fake lock and replaced by 6.0.
// A zero Fec or Modulation is filled from memory, and a nonzero one is stored there for the next
// report.
LockReport lockReport(SignalInfoRec& record, LockMemory& memory, const LockInputs& in) {
    LockReport r;
    const QChar sep = in.decimalSeparator;
    // A demodulator may claim a lock on noise; its SNR then is far below any usable MODCOD.
    if (record.Snr > -9.0) {
        r.snrText = QStringLiteral("SNR     ") + shortestText(record.Snr, sep).left(4) + QStringLiteral(" dB");
    } else {
        r.fakeLock = true;
        r.snrText = QStringLiteral("Fak\u0435 Lock ") + shortestText(record.Snr, sep).left(4);
        record.Snr = 6.0;
    }
    r.preBerText = record.Ber != 0 ? QStringLiteral("Pre BER ") + shortestText(record.PreBer, sep).left(8) : QString();
    r.berText = in.signalBer != 0 ? QStringLiteral("BER     ") + shortestText(record.Ber, sep).left(8) : QString();

    if (record.Fec == 0) record.Fec = memory.LastFec;
    else memory.LastFec = record.Fec;
    if (record.Modulation == 0) record.Modulation = memory.LastModulation;
    else memory.LastModulation = record.Modulation;

    r.RequiredEsNo = requiredEsNo(record.Modulation, record.Fec, record.Standard, record.StreamCount, record.Frame, 0.1f);
    // One decimal, half-even: 12.35 gives 123.5, then 124, then 12.4. lockedStatus uses the
    // caller's FreqTag, not the one computed on the next lines.
    const double roundedSnr = roundHalfEven(record.Snr * 10) / 10;
    r.SignalSnr = float(roundedSnr);
    r.snrSummary = snrSummaryText(roundedSnr, sep);
    r.lockedStatus = QStringLiteral(" Locked  ") + in.SatFolder + QStringLiteral("  Transponder  ") + in.FreqTag + r.snrSummary;
    r.FreqTag = freqTag(in.TransponderFreqKhz, in.polarizationItem);
    r.RoundedSrKs = roundedSymbolRateKs(record.SymbolRate, in.tbs6983);

    if (record.StreamCount > 0) {
        r.streamsEnabled = true;
        r.streamListText = QString::number(record.StreamCount) + QStringLiteral(" streams ");
        // The count text shows the full StreamCount, but the item list takes at most sizeof
        // record.StreamIds entries.
        const int n = std::min<int>(record.StreamCount, int(sizeof record.StreamIds));
        for (int i = 0; i < n; ++i) r.streamItems << QString::number(record.StreamIds[i]);
    }
    r.LockText = QString::number(record.FreqKhz) + QStringLiteral("  ") + polarizationName(in.polarizationItem).left(1) +
                 QStringLiteral("  ") + QString::number(r.RoundedSrKs) + QStringLiteral("  ") + fecName(record.Fec) +
                 QStringLiteral(" ") + modulationName(record.Modulation);
    r.statusLine = QStringLiteral(" Transponder   ") + r.LockText;
    return r;
}

// ---- The frequency edits ------------------------------------------------------------------------------

std::optional<int32_t> editInteger(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Parses twice with different defaults: "abc" gives 0 and 1, so no number, while "0" gives 0
    // both times and is kept.
    const int32_t a = strToIntDef(t, 0), b = strToIntDef(t, 1);
    if (a != b) return std::nullopt;  // no number: the two defaults differ
    return a;
}

QString keptValueStatus(const QString& what, int32_t keptValue, const QString& unit) {
    return QStringLiteral(" ") + what + QStringLiteral(" is not a number: ") + QString::number(keptValue) +
           QStringLiteral(" ") + unit + QStringLiteral(" kept ");
}

bool inReceiveBand(int32_t khz, int32_t bandMinMhz, int32_t bandMaxMhz) {
    // Both ends are inclusive, and MHz to kHz is widened to 64 bits: band 10700–12750 accepts
    // 10700000 and 12750000 kHz.
    return int64_t(khz) >= int64_t(bandMinMhz) * 1000 && int64_t(khz) <= int64_t(bandMaxMhz) * 1000;
}

QString outsideBandStatus(const QString& what, int32_t typedKhz, int32_t bandMinMhz, int32_t bandMaxMhz,
                          int32_t keptKhz) {
    return QStringLiteral(" ") + what + QStringLiteral(" ") + QString::number(typedKhz) +
           QStringLiteral(" kHz is outside the band ") + QString::number(bandMinMhz) + QStringLiteral(" - ") +
           QString::number(bandMaxMhz) + QStringLiteral(" MHz: ") + QString::number(keptKhz) + QStringLiteral(" kHz kept ");
}

QString notSentOutsideBandStatus(const QString& command, int32_t khz, int32_t bandMinMhz, int32_t bandMaxMhz) {
    return QStringLiteral(" ") + command + QStringLiteral(": ") + QString::number(khz) +
           QStringLiteral(" kHz is outside the band ") + QString::number(bandMinMhz) + QStringLiteral(" - ") +
           QString::number(bandMaxMhz) + QStringLiteral(" MHz, nothing sent to the tuner ");
}

QString tunerAnswerStatus(const QString& command, const QString& answer, int32_t khz, int polarization) {
    return QStringLiteral(" ") + command + QStringLiteral(": ") + answer + QStringLiteral(" at ") + QString::number(khz) +
           (polarization == 1 ? QStringLiteral(" kHz  V ") : QStringLiteral(" kHz  H "));
}

FrequencyEntry frequencyEntry(const QString& what, const QString& text, int32_t keptKhz, int32_t bandMinMhz,
                              int32_t bandMaxMhz) {
    // Starts as the kept value and not accepted. A non-number gives the kept-value status; an
    // out-of-band number gives the outside-band status naming both the typed and kept values. Only
    // an in-band number replaces freqKhz, with an empty status.
    FrequencyEntry r{keptKhz, false, {}};
    const std::optional<int32_t> v = editInteger(text);
    if (!v) {
        r.status = keptValueStatus(what, keptKhz, QStringLiteral("kHz"));
    } else if (!inReceiveBand(*v, bandMinMhz, bandMaxMhz)) {
        r.status = outsideBandStatus(what, *v, bandMinMhz, bandMaxMhz, keptKhz);
    } else {
        r.freqKhz = *v;
        r.accepted = true;
    }
    return r;
}
