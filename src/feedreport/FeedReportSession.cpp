/*
 * Runs one feed report against the tuner and paints it into the host's two pictures. A FeedRun is
 * built per call and goes through fixed stages. prepare draws the frames and empties the tables.
 * lock tunes the carrier and keeps its record. captureSteps accumulates IQ captures and decides
 * whether a signal is present. analysis runs two radial passes. forecastStage refreshes the
 * record, adds and closes a row in the host's table, and optionally counts MODCOD tokens. finish
 * always runs. The stages hand their results to each other through member fields, so their order
 * matters.
 */
#include "feedreport/FeedReportSession.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "blindscan/CandidateScan.h"
#include "common/DecimalText.h"
#include "common/PlaceText.h"
#include "common/Rounding.h"
#include "common/RollOff.h"
#include "common/ShortestText.h"
#include "config/CodeTables.h"
#include "feedreport/Forecast.h"
#include "platform/Clock.h"
#include "tuner/SymbolRate.h"
#include "tuner/TunerDevice.h"

namespace {

QString num(double v) { return shortestText(v); }
// round(x * 10^d) / 10^d as its shortest text.
QString rounded(double v, int decimals) {
    // The value is scaled, rounded and scaled back. For example, 12.347 with 2 decimals becomes
    // 1234.7, then 1235, then "12.35".
    const double k = std::pow(10.0, decimals);
    return num(roundHalfEven(v * k) / k);
}

TextStyle style(int size, bool bold = false, QRgb color = qRgb(0, 0, 0), bool opaque = true,
                QRgb background = qRgb(255, 255, 255)) {
    TextStyle s;
    s.size = size, s.bold = bold, s.color = color, s.opaque = opaque, s.background = background;
    return s;
}

// A text of the token table and forecast box: size 7, black on a clear background.
const TextStyle kTableText = style(7, false, qRgb(0, 0, 0), false);

// One feed report run.
class FeedRun {
public:
    // The tuner, clock, request and host are held by reference and must outlive the run. The
    // signal is copied into sig_, and every change the run makes goes to that copy.
    FeedRun(TunerDevice& tuner, Clock& clock, const FeedReportRequest& request, FeedReportHost& host)
        : tuner_(tuner), clock_(clock), rq_(request), host_(host), sig_(request.signal) {}
    FeedReportResult run();

private:
    QImage& report() { return host_.reportPicture(); }
    QImage& feed() { return host_.feedPicture(); }
    // Captures write straight into the shared workspace buffer, so rq_.iq.samples must not be
    // null.
    uint8_t* samples() { return rq_.iq.samples->data(); }
    void prepare();
    void lock();
    void lockBookkeeping(SignalInfoRec& rec);
    void noLockTexts();
    bool captureSteps();
    void stepTexts(const StepFigures& fig);
    void analysis();
    bool forecastStage();
    bool refreshRecord();
    void fillMissingSnr(SignalInfoRec& rec);
    void appendRow(SignalInfoRec& rec, const QString& mode);
    void parameterBlock(const SignalInfoRec& rec, double rollOff, int validity, double f);
    void parameterBlockS2(const SignalInfoRec& rec, double rollOff, double f, const TextStyle& grey);
    void tokenCapture(SignalInfoRec& rec);
    TokenSummary drawTokenTable(const TokenSummary& previous);
    void forecastBox(SignalInfoRec& rec, const TokenSummary& summary);
    void closeRow(SignalInfoRec& rec, int validity, double f, const QString& mode);
    QString titleLine();
    void finish();
    double frequencyMhzForTexts() const;

    TunerDevice& tuner_;
    Clock& clock_;
    const FeedReportRequest& rq_;
    FeedReportHost& host_;
    FeedSignal sig_;
    IqDensities densities_;
    ModcodTokenTable tokens_;
    DensityPalette palette_{};
    int32_t freqKhz_ = 0;
    int polarization_ = 0;
    int rememberedFec_ = 0, rememberedModulation_ = 0;
    int presetModulation_ = 0;
    int streamsAfterLock_ = 0;
    // Stays at 0.35 unless a locked or refreshed record gives a roll-off.
    double rollOff_ = 0.35;
    float required_ = 0;
    // Replaced in lock() by the request's values after clamping.
    int points_ = 60, steps_ = 5;
    int captured_ = 0;  // captures that delivered samples
    uint64_t outside_ = 0;
    // A negative value means there is no estimate; fillMissingSnr uses it only when it is above 0.
    double peakEstimate_ = -2;
    float sf_ = 0;
    int row_ = 0;
    float rowMargin_ = 0;  // the margin the row holds (dB)
    QString rowLabel_;
    FeedFigures figures_;
    // Set only in closeRow, so a run that finds no signal returns no required Es/N0.
    std::optional<float> requiredEsNo_;
};

double FeedRun::frequencyMhzForTexts() const {
    if (rq_.fromSpectrum) return double(rq_.clickFreqMhz);
    // A run from the spectrum shows the clicked frequency. Otherwise the kHz value is cut to 100
    // kHz and shown in MHz: 11034567 becomes 110345, then 11034.5.
    return double(freqKhz_ / 100) / 10.0;
}

// Keeps the last good values across records. A positive SNR updates the run's reading, and a
// non-positive one is replaced by it. A zero FEC takes the remembered one, and a nonzero FEC is
// remembered. A nonzero frequency moves the run to that carrier.
void FeedRun::lockBookkeeping(SignalInfoRec& rec) {
    if (rec.Snr > 0) {
        sig_.snrDb = float(rec.Snr);
    } else {
        rec.Snr = sig_.snrDb;
    }
    if (rec.Fec == 0) rec.Fec = rememberedFec_;
    else rememberedFec_ = rec.Fec;
    if (rec.Modulation != 0) rememberedModulation_ = rec.Modulation;
    if (rec.FreqKhz != 0) {
        freqKhz_ = rec.FreqKhz;
        sig_.transponderFreqKhz = rec.FreqKhz;
    }
}

// Only these texts mark the missing lock. The run still goes on to the captures, with the preset
// modulation at 0.
void FeedRun::noLockTexts() {
    const QString freq = "Frequency  " + QString::number(frequencyMhzForTexts(), 'f', 1) + " MHz  ";
    const QString pol = "Polarization   " + polarizationName(polarization_) + " ";
    const QString power = "Power   " + QString::number(rq_.topLevelDbm, 'f', 1) + " dBm ";
    drawReportText(feed(), 280, 29, freq, style(8));
    drawReportText(feed(), 280, 42, pol, style(8));
    drawReportText(feed(), 280, 55, power, style(8));
    host_.setStatus(freq + polarizationName(polarization_) + "   " + power);
    drawReportText(report(), 532, 43, "Results of Blindscan:", style(9, true));
    drawReportText(report(), 536, 61, "Frequency  " + QString::number(frequencyMhzForTexts(), 'f', 1) + " MHz ", style(8));
    drawReportText(report(), 536, 74, pol, style(8));
    drawReportText(report(), 536, 87, "NO LOCK ! ", style(8));
    host_.showReport();
}

// The figures of a capture step on the report, and the readings in the tuning group's labels.
void FeedRun::stepTexts(const StepFigures& fig) {
    SignalInfoRec& rec = sig_.rec;
    QImage& img = report();
    drawReportText(img, 16, 538, "MERr=" + num(fig.MERr) + " dB   ", style(7));
    drawReportText(img, 16, 526, "MERa=" + num(fig.MERa) + " dB   ", style(7));
    drawReportText(img, 248, 538, "N = " + QString::number(fig.N) + "   ", style(7));
    drawReportText(img, 16, 285, "Input = " + QString::number(rq_.inputPoint) + "  ", style(7));
    if (fig.FER) drawReportText(img, 236, 526, "FER=" + num(*fig.FER) + "         ", style(7));
    drawReportText(img, 456, 514, "ErrAm=" + firstChars(num(fig.ErrAm), 4) + "  ", style(7));
    drawReportText(img, 456, 526, "ErrPh=" + firstChars(num(fig.ErrPh), 4) + "  ", style(7));
    drawReportText(img, 456, 538, "Quality=" + QString::number(fig.Quality) + "% ", style(7));
    // A record without SNR (below 0.1 dB) takes the step's MERr, so the SNR line has a value from
    // the first step on.
    if (rec.Snr < 0.1) rec.Snr = fig.MERr;
    drawReportText(img, 16, 44, "SNR=" + rounded(rec.Snr, 2) + " dB    ", style(7));
    if (rec.PreBer > 0)
        drawReportText(img, 456, 44, "BER=" + num(roundHalfEven(rec.PreBer * 100000 + 0.5) / 100000.0) + "  ", style(7));
    drawReportText(img, 16, 515, "Only for QPSK:   ", style(7));
    roundRect(img, 10, 41, 522, 553, 5, Qt::black, nullptr);

    // A non-positive SNR is shown with a warning label, then set to 6.0 dB so the later margins
    // start from a fixed value.
    if (rec.Snr > 0) {
        host_.showSignalText(FeedLabel::Snr, "SNR     " + firstChars(num(rec.Snr), 4) + " dB");
    } else {
        host_.showSignalText(FeedLabel::Snr, QString::fromUtf8("Fakе Lock ") + firstChars(num(rec.Snr), 4));
        rec.Snr = 6.0;
    }
    host_.showSignalText(FeedLabel::PreBer, rec.Ber != 0 ? "Pre BER " + firstChars(num(rec.PreBer), 8) : QString());
    host_.showSignalText(FeedLabel::Ber, sig_.ber != 0 ? "BER     " + firstChars(num(rec.Ber), 8) : QString());
    figures_.step = fig;
    // Two decimals for the figures: 6.127 becomes 612.7, then 613, then 6.13. The BER adds 0.5
    // before rounding to five decimals: 0.000123 becomes 12.8, then 13, then 0.00013.
    figures_.SNR = roundHalfEven(rec.Snr * 100) / 100.0;
    figures_.BER = rec.PreBer > 0 ? roundHalfEven(rec.PreBer * 100000 + 0.5) / 100000.0 : 0.0;
}

// The capture steps; false when the constellation shows no signal.
bool FeedRun::captureSteps() {
    // The preset comes from the modulation lock() took from the record, and is 0 without a lock.
    const ModulationPreset& preset = modulationPreset(presetModulation_);
    for (int step = 1; step <= steps_; ++step) {
        const QString stepText = " of " + QString::number(steps_);
        host_.setStatus("  Constellation  Step " + QString::number(step) + stepText);
        drawReportText(report(), 710, 280, "Constellation Step " + QString::number(step) + stepText, style(9, true));
        // A nonzero return from IQScan means samples were delivered; only then does the run wait,
        // accumulate and count the capture. A failed capture still redraws the densities and
        // figures from what has been accumulated so far.
        if (tuner_.IQScan(rq_.inputPoint, samples(), points_) != 0) {
            clock_.sleepWithMessages(250);
            clock_.sleep(250);
            accumulateCapture(densities_, samples(), points_, rq_.mapping, *rq_.iq.geometry);
            ++captured_;
        }
        const StepFigures fig = stepFigures(densities_.iq, presetModulation_, points_, step);
        // Colour scale of the density plots: a densityMax of 90 gives a factor of 0.5.
        const double v = 45.0 / double(fig.densityMax);
        drawOutsideMarks(feed(), densities_.iq, preset);
        drawIqDensity(report(), feed(), densities_.iq, palette_, v, rq_.colors);
        drawPolarDensity(report(), densities_.polar, palette_, v, rq_.colors);
        drawPolarOverlay(report());
        // Overwritten each step with the count on the accumulated grid, so the last step's count
        // decides presence.
        outside_ = fig.outside;
        stepTexts(fig);
        host_.showReport();
        host_.pumpMessages();
    }
    // The outside share counts the captures that delivered samples: failed ones hold no evidence of a
    // signal, and a run without any capture has none at all.
    const double f = outsideFraction(outside_, points_, captured_);
    figures_.Presence = captured_ > 0 ? presenceValue(f) : 0;
    // A presence of 1 or more lets analysis and forecast run. Otherwise the report says there is
    // no signal and run() goes straight to finish.
    if (figures_.Presence >= 1) return true;
    drawReportText(report(), 710, 280, "  No Signal on Constellation               ", style(9, true));
    host_.showReport();
    return false;
}

// Pass A's signal SNR goes into pass B through sig_.snrDb, so the passes must run in this order.
// Pass B's HR peak is kept as the SNR fallback for fillMissingSnr.
void FeedRun::analysis() {
    const FeedColors& colors = rq_.colors;
    // Pass A on the small feed picture.
    RadialPass a = radialPassA(densities_.iq, sig_.snrDb);
    sig_.snrDb = float(a.signalSnr);
    drawRadialPlots(feed(), a, RadialTarget::PassA, colors);
    // Both SNRa texts add 0.5 before rounding to tenths: 7.26 becomes 77.6, then 78, then 7.8. The
    // small picture shows the pass's signal SNR, while the report shows snrByRule.
    drawReportText(feed(), 14, 23, "SNRa=" + num(roundHalfEven((sig_.snrDb + 0.5) * 10) * 0.1) + " dB ",
                   style(7, false, qRgb(0, 0, 0), false));
    drawReportText(feed(), 14, 35, "SNRr=" + num(roundHalfEven(a.snrByRatio * 10) * 0.1) + " dB ", style(7, false, qRgb(0, 0, 0), false));
    drawReportText(report(), 16, 56, "SNRa=" + num(roundHalfEven((a.snrByRule + 0.5) * 10) * 0.1) + " dB ", style(7));
    drawReportText(report(), 16, 68, "SNRr=" + num(roundHalfEven(a.snrByRatio * 10) * 0.1) + " dB ", style(7));
    drawReportText(feed(), 14, 226, "Only for QPSK:", style(7, false, qRgb(192, 192, 192), false));
    const TextStyle green = style(7, false, qRgb(0, 128, 0), false), fuchsia = style(7, false, qRgb(255, 0, 255), false),
                    blue = style(7, false, qRgb(0, 0, 255), false);
    drawReportText(feed(), 636, 39, firstChars(num(a.peakHd), 4), green);
    drawReportText(feed(), 636, 27, firstChars(num(a.peakHr), 4), fuchsia);
    drawReportText(feed(), 636, 51, firstChars(num(a.peakHa), 4), blue);

    // Pass B on the report.
    const RadialPass b = radialPassB(densities_.iq, densities_.polar, samples(), points_, rq_.mapping, *rq_.iq.geometry,
                                     sig_.snrDb);
    sig_.snrDb = float(b.signalSnr);
    drawReportText(report(), 16, 80, "SNR1=" + num(roundHalfEven((sig_.snrDb + 0.5) * 10) * 0.1) + " dB ", style(7));
    drawReportText(report(), 16, 92, "SNR2=" + num(roundHalfEven(b.snrByRatio * 10) * 0.1) + " dB ", style(7));
    drawRadialPlots(report(), b, RadialTarget::PassB, colors);
    drawReportText(report(), 892, 71, firstChars(num(b.peakHd), 4), green);
    drawReportText(report(), 892, 59, firstChars(num(b.peakHr), 4), fuchsia);
    drawReportText(report(), 892, 83, firstChars(num(b.peakHa), 4), blue);
    peakEstimate_ = b.peakHr;
    figures_.SNRa = a.snrByRule, figures_.SNRr = a.snrByRatio;
    figures_.SNR1 = b.snrByRule, figures_.SNR2 = b.snrByRatio;
    figures_.PeakHd = b.peakHd, figures_.PeakHr = b.peakHr, figures_.PeakHa = b.peakHa;
    host_.showReport();
}

// The DVB-S2 lines of the parameter block: frame, ISSYI, NPD, streams, roll-off, inversion, pilot.
void FeedRun::parameterBlockS2(const SignalInfoRec& rec, double rollOff, double f, const TextStyle& grey) {
    QImage& img = report();
    drawReportText(img, 536, 165, frameSizeName(rec.Frame) + "  Frame ", grey);
    drawReportText(img, 536, 178, "ISSYI  " + offOnName(rec.Issyi), grey);
    drawReportText(img, 536, 191, "NPD   " + offOnName(rec.Npd), grey);
    const int n = rec.StreamCount;
    drawReportText(img, 536, 204,
                   streamTypeName(rec.StreamType) + " " +
                       (n > 0 ? "Multy Stream[" + QString::number(n) + "]:" : QString("Single Stream    ")),
                   grey);
    if (n > 0) {
        QString ids = "  " + QString::number(rec.StreamIds[0]);
        // The first id is always written, and at most 16 ids are listed, however many streams are
        // counted.
        for (int k = 1; k < std::min(n, 16); ++k) ids += ", " + QString::number(rec.StreamIds[k]);
        drawReportText(img, 536, 217, ids, grey);
    }
    drawReportText(img, 536, 256, "Roll Off   " + num(roundHalfEven(rollOff * 100) / 100.0) + " ", grey);
    drawReportText(img, 536, 269, "I/Q Inversion   " + switchStateName(rec.Inversion) + " ", grey);
    drawReportText(img, 536, 282, "Pilot   " + switchStateName(rec.Pilot) + "        FER=" + num(roundHalfEven(f * 1000) / 1000.0), grey);
    // The SNR line is grey when the record is not locked.
    const QRgb snrColour = rec.Locked == 0 ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
    drawReportText(img, 16, 44, "SNR=" + num(roundHalfEven(rec.Snr * 10) * 0.1) + " dB     ", style(7, false, snrColour));
}

void FeedRun::parameterBlock(const SignalInfoRec& rec, double rollOff, int validity, double f) {
    QImage& img = report();
    const TextStyle black = style(8);
    // The signal's parameter lines take a grey shade from the validity. Frequency, polarization,
    // margin and validity stay black.
    const int g = validityGrey(validity);
    const TextStyle grey = style(8, false, qRgb(g, g, g));
    drawReportText(img, 532, 43, "Parametrs of Signal :", style(9, true));
    drawReportText(img, 536, 61, "Frequency  " + QString::number(rec.FreqKhz) + " kHz", black);
    drawReportText(img, 536, 74, "Polarization   " + polarizationName(polarization_) + " ", black);
    // The margin is shown as its first three characters after adding 0.05: SNR 9.0 and required
    // 5.4 give about 3.65, shown as "3.6". The forecast box may later overwrite this line.
    drawReportText(img, 536, 139, "SNR regarding LM  " + firstChars(num(rec.Snr - required_ + 0.05), 3) + " dB   ", black);
    drawReportText(img, 536, 152, "Validity of Forecast  " + QString::number(validity) + " %  ", black);
    drawReportText(img, 536, 87, "Symbol Rate  " + QString::number(rec.SymbolRate / 1000) + " kS/s ", grey);
    // FEC codes of 16 and above are shown as a questioned DVB-S2X standard instead of the record's
    // standard.
    if (rec.Fec != 0)
        drawReportText(img, 536, 100,
                       rec.Fec >= 16 ? QString("Standart  DVB S2X ?  ") : "Standart  " + standardName(rec.Standard) + "  ",
                       grey);
    if (rec.Modulation != 0) drawReportText(img, 536, 113, "Modulation  " + modulationName(rec.Modulation) + "  ", grey);
    if (rec.Fec != 0) {
        // PLS codes 0 and 1 write nine blanks over any earlier text; from 2 upward the mode and
        // code are shown.
        const int pls = sig_.plsCode;
        drawReportText(img, 536, 126,
                       "FEC  " + fecName(rec.Fec) + "  " +
                           (pls < 2 ? QString(9, ' ') : "PLS " + sig_.plsModeText + " " + QString::number(pls) + " "),
                       grey);
    }
    int widthKhz = rec.CarrierWidthKhz;
    QString widthText = "Carrier Width   ";
    // appendRow fills in the width first, so this branch runs only when that gave 0. The width is
    // then estimated from the symbol rate and marked with "~": 27500000 gives 37125 kHz, shown as
    // "37.125 MHz".
    if (widthKhz == 0) {
        widthKhz = roundHalfEven(rec.SymbolRate * 0.00135);
        widthText = "Carrier Width ~ ";
    }
    drawReportText(img, 536, 230, widthText + num(widthKhz / 1000.0) + " MHz ", grey);
    // Scaled by 10, rounded, then scaled by 100: 12346 becomes 1234.6, then 1235, then "12.35".
    if (rec.BitRate > 10) drawReportText(img, 536, 243, "Bit Rate   " + num(roundHalfEven(rec.BitRate / 10.0) / 100.0) + " kb/s ", grey);
    // Records with a Standard above 1 get the extra frame, stream, roll-off, inversion and pilot
    // lines.
    if (rec.Standard > 1) parameterBlockS2(rec, rollOff, f, grey);
    if (rec.StreamCount > 0) host_.showStreamCount(rec.StreamCount);
    host_.showReport();
    // Drawn after the picture is shown, so the overlay appears with the next showReport.
    drawPolarOverlay(report());
}

// The token table of the captures so far, with the tokens per row and the share of each modulation.
TokenSummary FeedRun::drawTokenTable(const TokenSummary& previous) {
    QImage& img = report();
    const ModcodTokenTable& table = tokens_;
    int y = 307;
    // Walks the 32 token columns and skips any with no count in any row. Each used column moves y
    // down by 12 and takes its name from row 0, or from row 1 when row 0 has no count there.
    for (int j = 0; j < 32; ++j) {
        bool any = false;
        for (int r = 0; r < kTokenRows; ++r) any = any || table[size_t(r)][size_t(j)].N > 0;
        if (!any) continue;
        y += 12;
        const QString name = table[0][size_t(j)].N > 0 ? table[0][size_t(j)].Str : table[1][size_t(j)].Str;
        drawReportText(img, 525, y, name + QString(30, ' '), kTableText);
        for (int r = 0; r < kTokenRows; ++r)
            if (const uint32_t n = table[size_t(r)][size_t(j)].N; n > 0)
                drawReportText(img, 20 * r + 584, y, QString::number(n), kTableText);
    }
    // The run's modulation is carried forward from the previous call's summary.
    const TokenSummary summary = summarizeTokens(table, previous.runModulation);
    y += 12;
    drawReportText(img, 525, y, "Tokens:", kTableText);
    for (int r = 0; r < kTokenRows; ++r)
        if (summary.rowTotal[size_t(r)] > 0)
            drawReportText(img, 20 * r + 584, y, QString::number(summary.rowTotal[size_t(r)]), kTableText);
    y += 12;
    drawReportText(img, 525, y, "% Modul", kTableText);
    for (int r = 0; r < kTokenRows; ++r)
        if (summary.rowTotal[size_t(r)] > 0)
            drawReportText(img, 20 * r + 584, y, QString::number(rowPercent(summary, r)), kTableText);
    return summary;
}

// The forecast box: the families in use with their code rates and link margins.
void FeedRun::forecastBox(SignalInfoRec& rec, const TokenSummary& summary) {
    QImage& img = report();
    const FeedColors& colors = rq_.colors;
    drawReportText(img, 528, 300, " Forecast of ModCode  ", style(9, true));
    // The box starts 62 pixels above the report's bottom edge.
    int y = kReportHeight - 62;
    const QColor white(Qt::white), back(colors.background);
    roundRect(img, 524, y - 1, 670, y + 59, 3, Qt::black, &white);
    roundRect(img, 524, y - 1, 670, y + 12, 3, QColor(192, 192, 192), &back);
    rowLabel_ = QString::number(roundHalfEven(rec.SymbolRate / 1000.0)) + " ";
    // Each channel of the background is inverted, so a background of (0, 0, 128) gives header text
    // in (255, 255, 127).
    const QRgb inverse = qRgb(255 - qRed(colors.background), 255 - qGreen(colors.background), 255 - qBlue(colors.background));
    drawReportText(img, 528, y, " Modul    %  FEC %  Linc Margin", style(7, false, inverse, false));
    const ForecastResult fr = forecastSummary(tokens_, summary, sf_, rec);
    for (const ForecastLine& line : fr.lines) {
        // A single-text line goes into the first slot below the header and does not move y down.
        if (line.single) {
            drawReportText(img, 528, y + 12, line.singleText, kTableText);
            continue;
        }
        y += 12;
        if (line.highlighted) {
            const QColor yellow(255, 255, 180);
            roundRect(img, 524, y - 1, 670, y + 12, 3, Qt::black, &yellow);
        }
        drawReportText(img, 528, y, line.name, kTableText);
        drawReportText(img, 568, y, QString::number(line.percentOfTokens), kTableText);
        drawReportText(img, 587, y, line.fec, kTableText);
        drawReportText(img, 606, y, QString::number(line.percentInFamily), kTableText);
        drawReportText(img, 633, y, rounded(double(line.lm), 2), kTableText);  // a 32-bit value, shown to 0.01
    }
    // The highlighted family's margin overwrites the margin line the parameter block wrote.
    if (fr.highlightedMargin)
        drawReportText(img, 536, 139, "SNR regarding LM  " + rounded(double(*fr.highlightedMargin), 2) + " dB   ", style(8));
    // The forecast's margin replaces the row's only when the host gave a row; closeRow then uses
    // it.
    if (fr.rowMargin && row_ > 0) rowMargin_ = *fr.rowMargin;
    rowLabel_ += fr.labelAppend;
    figures_.forecast = fr.lines;
}

// Each step clears the table area and captures at the fixed input point 24, not the request's.
// Only successful captures add tokens and redraw the table.
void FeedRun::tokenCapture(SignalInfoRec& rec) {
    DensityGrid density;
    TokenSummary summary;
    summary.runModulation = presetModulation_;
    for (int step = 1; step <= steps_; ++step) {
        const QColor white(Qt::white);
        roundRect(report(), 524, 315, 670, kReportHeight - 3, 3, Qt::white, &white);
        if (tuner_.IQScan(24, samples(), points_) != 0) {
            host_.pumpMessages();
            accumulateTokens(density, samples(), points_, rq_.mapping);
            drawReportText(report(), 528, 300, "Forecast Step " + QString::number(step) + " of " + QString::number(steps_),
                           style(9, true));
            countTokens(tokens_, density);
            summary = drawTokenTable(summary);
        }
        host_.showReport();
    }
    // The modulation the token summary settled on becomes the run's preset.
    presetModulation_ = summary.runModulation;
    forecastBox(rec, summary);
}

// The title line: orbital position, satellite, frequency and polarization, with the satellite picture;
// the transponder's tag ("11034_H") is returned.
QString FeedRun::titleLine() {
    // The title shows MHz rounded to 100 kHz: 11034567 becomes 110345.67, then 110346, then
    // 11034.6. The tag rounds to whole MHz: "11035_H".
    const double mhz = double(roundHalfEven(freqKhz_ / 100.0)) / 10.0;
    const int item = rq_.polarizationItem;
    // Item 1 gives "_V"; any other item, including values other than 0, gives "_H".
    const QString tag = QString::number(roundHalfEven(freqKhz_ / 100.0 / 10.0)) + (item == 1 ? "_V" : "_H");
    const QString title = titlePositionText(rq_.satPosition) + QString(7, ' ') + rq_.satelliteName + QString(9, ' ') +
                          num(mhz) + "  " + rq_.polarizationText.left(1);
    // A grey copy drawn one pixel up and left of the black one gives the title its shadow.
    drawReportText(report(), 10, 10, title, style(11, true, qRgb(192, 192, 192), false));
    drawReportText(report(), 11, 11, title, style(11, true, qRgb(0, 0, 0), false));
    if (!rq_.titleIcon.isNull()) {
        QPainter p(&report());
        p.drawImage(73, 3, rq_.titleIcon);
    }
    return tag;
}

// The record refreshed from the tuner and merged with the lock's; false when the tuner has none.
bool FeedRun::refreshRecord() {
    SignalInfoRec& rec = sig_.rec;
    // The record is backed up first. If SignalInfo returns 0, the lock's record is restored
    // unchanged and the forecast stage ends there.
    const SignalInfoRec copy = rec;
    if (tuner_.SignalInfo(&rec) == 0) {
        rec = copy;
        return false;
    }
    host_.pumpMessages();
    clock_.sleep(10);
    // A refreshed record that mergeRefreshedRecord refuses also ends the stage. The record then
    // keeps whatever the merge left in it.
    if (!mergeRefreshedRecord(copy, rec, rememberedModulation_, sig_.snrDb)) return false;

    // Lock bookkeeping
    rec.PolCode = polarization_;
    rollOff_ = rollOffFactor(rec.RollOff);
    // The same remembering as lockBookkeeping, now for modulation too: zeros are filled from the
    // last known values.
    if (rec.Fec == 0) rec.Fec = rememberedFec_;
    else rememberedFec_ = rec.Fec;
    if (rec.Modulation == 0) rec.Modulation = rememberedModulation_;
    else rememberedModulation_ = rec.Modulation;
    required_ = feedRequiredEsNo(rec, sig_.snrDb);
    presetModulation_ = rec.Modulation;
    return true;
}

// A record without SNR takes the tuner's reading, else the peak estimate of the radial histogram; its
// level field says where the SNR came from (100 the record, 98 the reading, 97 none).
void FeedRun::fillMissingSnr(SignalInfoRec& rec) {
    if (rec.Snr < 0.1) {
        // Starts at 97 and is raised to 98 only when GetSignalEx reports more than 0.1 dB.
        rec.LevelDbm = 97;
        float snr = sig_.snrDb, ber = sig_.ber;
        if (tuner_.GetSignalEx(&snr, &ber) != 0) {
            sig_.snrDb = snr, sig_.ber = ber;
            host_.pumpMessages();
            clock_.sleep(10);
            host_.showSignalText(FeedLabel::Snr, "SNR     " + firstChars(num(snr), 4) + " dB");
            host_.showSignalText(FeedLabel::Ber, "BER     " + firstChars(num(ber), 8));
            if (snr > 0.1) {
                rec.Snr = snr;
                drawReportText(report(), 16, 44, "SNR=" + rounded(rec.Snr, 2) + " dB    ",
                               style(7, false, qRgb(0, 0, 0), true, rq_.colors.background));
                rec.LevelDbm = 98;
            }
        }
    } else {
        rec.LevelDbm = 100;
    }
    if (rec.Snr < 0.1 && peakEstimate_ > 0) {
        // No SNR from the tuner at all: the peak estimate of the radial histogram stands in.
        rec.Snr = peakEstimate_;
        drawReportText(report(), 16, 44, "SNR =" + num(roundHalfEven(peakEstimate_ * 10) * 0.1) + " dB ", style(7));
        host_.showSignalText(FeedLabel::Snr, "SNR     " + firstChars(num(peakEstimate_), 4) + " dB");
    }
}

// The row of the found table, appended now and completed at the end; the symbol rate rounded and the
// carrier's occupied width into the record.
void FeedRun::appendRow(SignalInfoRec& rec, const QString& mode) {
    const int32_t rawRate = rec.SymbolRate;
    // The margin at append time is SNR minus required: 9.0 and 5.4 give 3.6.
    rowMargin_ = float(rec.Snr) - required_;
    // Polarization 1 goes to column 1, anything else to column 0. The frequency is passed in 100
    // kHz units: 11034567 gives 110346.
    row_ = host_.appendRow(polarization_ == 1 ? 1 : 0, roundHalfEven(rec.FreqKhz / 100.0), rowMargin_, mode, rec);
    // The host receives the raw rate. Afterwards the record holds the rounded rate in S/s and the
    // occupied width derived from it with rollOff_.
    const int32_t ks = roundedSymbolRateKs(rawRate, rq_.modcodForecast);
    rec.SymbolRate = ks * 1000;
    rec.CarrierWidthKhz = occupiedBandwidthKhz(ks, rollOff_);
    rowLabel_ = QString::number(ks) + " ";
}

void FeedRun::closeRow(SignalInfoRec& rec, int validity, double f, const QString& mode) {
    // The label gains the stream count in brackets and the PLS mode and code above 1.
    if (rec.StreamCount != 0) rowLabel_ += "[" + QString::number(rec.StreamCount) + "] ";
    if (sig_.plsCode > 1) rowLabel_ += sig_.plsModeText + " " + QString::number(sig_.plsCode) + " ";
    // The row keeps the margin it got when appended, or the forecast's; the required Es/N0 is the one
    // that margin was taken against, so that SNR - required = margin in every row.
    const float margin = row_ > 0 ? rowMargin_ : float(rec.Snr) - required_;
    // For example, a row margin of 3.2 with SNR 9.0 gives a required Es/N0 of 5.8.
    required_ = float(rec.Snr) - margin;
    // The record handed to the host carries -1 in Locked, the validity in LevelDbm and the outside
    // fraction in Ber.
    rec.Locked = -1;
    rec.LevelDbm = validity;
    rec.Ber = f;
    if (row_ > 0) host_.completeRow(row_, rec, margin, rowLabel_);
    requiredEsNo_ = required_;
    figures_.Validity = validity;
    figures_.RequiredEsNo = required_;
    figures_.Margin = margin;
    figures_.Mode = mode;
    figures_.Label = rowLabel_;
}

// Returns false when the record cannot be refreshed, before anything is drawn; run() goes on to
// finish either way.
bool FeedRun::forecastStage() {
    if (!refreshRecord()) return false;
    SignalInfoRec& rec = sig_.rec;
    const QString mode = carrierModeText(rec);
    fillMissingSnr(rec);
    appendRow(rec, mode);

    // The same outside fraction as in captureSteps: it is taken over the captures that delivered
    // samples.
    const double f = outsideFraction(outside_, points_, captured_);
    const int v = validityPercent(f);
    host_.setStatus("Validity of Forecast  " + QString::number(v) + " %  " + "   Validity of Forecast  " +
                    QString::number(v) + " %  ");
    parameterBlock(rec, rollOff_, v, f);

    // The forecast's margins and the row go from the SNR the row holds: the one measured (the tuner's
    // record or GetSignalEx), or the radial histogram's peak estimate only when neither gave one. The
    // peak estimate itself stays where the report shows it (the pass B figures), so that a row never
    // shows the estimate beside a margin taken from the measured SNR.
    sf_ = float(rec.Snr);
    if (rq_.modcodForecast) tokenCapture(rec);
    closeRow(rec, v, f, mode);

    const QString tag = titleLine();
    host_.showReport();
    const int item = rq_.polarizationItem;
    // The tag is reported only for polarization items 0 and 1.
    host_.reportComplete(item == 0 || item == 1 ? std::optional<QString>(tag) : std::nullopt);
    host_.setStatus(" Forecast of MODCOD complited " + rounded(double(required_), 2));
    return true;
}

// Runs on every path, so the figures are marked present even after a run that found no signal. The
// frequency is the last one a record gave.
void FeedRun::finish() {
    const double mhz = frequencyMhzForTexts();
    host_.setStatus(" Last searching at " + QString::number(mhz, 'f', 1) + "MHz  " + rq_.polarizationText +
                    "   Find  F = " + QString::number(freqKhz_) + " kHz ");
    figures_.present = true;
    figures_.freqKhz = freqKhz_;
    figures_.polarization = polarization_;
}

// The opening: status, the report's frames and the small picture's, the tables emptied.
void FeedRun::prepare() {
    // Resets the run state: the SNR starts at -3 dB and there is no peak estimate.
    sig_.snrDb = -3;
    peakEstimate_ = -2;
    rememberedFec_ = rememberedModulation_ = 0;
    freqKhz_ = rq_.freqKhz;
    host_.setStatus(" Blind searching at " + rq_.freqText + "kHz  " + rq_.polarizationText);
    clock_.sleep(200);

    // Items above 1 count as 1 and negative items as 0. titleLine and reportComplete read the
    // unclamped item.
    polarization_ = std::clamp(rq_.polarizationItem, 0, 1);
    palette_ = buildDensityPalette(rq_.colors.background, rq_.colors.polarization);
    prepareReportImage(report());
    drawHeaderLine(report(), rq_.latitudeText, rq_.longitudeText, rq_.antennaText, rq_.headerIcon);
    drawIqFrame(report(), palette_, rq_.colors);
    fillPolarBox(report(), rq_.colors);
    drawPolarOverlay(report());
    drawFeedFrame(feed(), palette_, rq_.colors);
    host_.feedPictureChanged();
    densities_.clear();
    // The token table is rebuilt each run, so counts never carry over between runs.
    tokens_ = buildModcodTokenTable();
}

// The lock on the carrier, its record kept; then Get Lock once more before the captures.
void FeedRun::lock() {
    host_.getLock(sig_, true, freqKhz_);
    host_.pumpMessages();
    clock_.sleep(10);
    SignalInfoRec& rec = sig_.rec;
    lockBookkeeping(rec);
    // The stream count seen right after the first Get Lock. When locked, the record's count is
    // never left below it.
    streamsAfterLock_ = rec.StreamCount;
    host_.setStatus(" F = " + QString::number(freqKhz_) + " kHz  ");
    clock_.sleep(1000);

    // When locked, the bookkeeping runs again, then roll-off, required Es/N0 and the preset
    // modulation are taken from the record.
    if (rec.Locked != 0) {
        lockBookkeeping(rec);
        rollOff_ = rollOffFactor(rec.RollOff);
        required_ = feedRequiredEsNo(rec, sig_.snrDb);
        presetModulation_ = rec.Modulation;
        if (rec.StreamCount < streamsAfterLock_) rec.StreamCount = streamsAfterLock_;
    } else {
        presetModulation_ = 0;
        noLockTexts();
    }

    // At most 5500 points, so a capture fits the 5502-sample buffer; there is at least one step.
    points_ = std::clamp(rq_.points, 2, 5500);
    steps_ = std::max(1, rq_.steps);
    host_.getLock(sig_, false, freqKhz_);
    clock_.sleepWithMessages(250);
}

// The stages run in this order because each one reads state the previous one left in the members.
FeedReportResult FeedRun::run() {
    prepare();
    lock();
    if (captureSteps()) {
        analysis();
        forecastStage();
    }
    finish();
    return FeedReportResult{sig_, requiredEsNo_, figures_};
}

}  // namespace

// A fresh FeedRun per call, so no run state survives between runs except the host's pictures and
// the shared workspace.
FeedReportResult runFeedReport(TunerDevice& tuner, Clock& clock, const FeedReportRequest& request,
                               FeedReportHost& host) {
    FeedRun run(tuner, clock, request, host);
    return run.run();
}
