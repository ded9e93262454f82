// The main window's feed report: "Feed Report" (Button32) runs Constelation1Click, which locks the
// carrier through Get Lock, accumulates IQ captures, draws the report and the small feed picture,
// appends the carrier to the found table with its link margin and, with "TBS-6983", forecasts the
// MODCODs in use. The computations are the feedreport core's; this file reads the controls, calls
// the tuner and writes the pictures, labels and the status line.
#include <QDateTime>
#include <QDir>
#include <QSignalBlocker>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cmath>

#include "app/SharedState.h"
#include "blindscan/CandidateScan.h"
#include "common/DecimalText.h"
#include "config/CodeTables.h"
#include "config/StartupText.h"
#include "feedreport/FeedPainter.h"
#include "feedreport/FeedReportData.h"
#include "feedreport/FeedReportSave.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "tables/ListPicture.h"
#include "spectrum/SpectrumArrays.h"
#include "common/ShortestText.h"
#include "tuner/SymbolRate.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningOperations.h"
#include "ui/BusyCursor.h"
#include "ui/TForm0.h"
#include "stream/StreamOperations.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"

namespace {

// Shortest decimal text of v, shared by every figure on the pictures.
QString num(double v) { return shortestText(v); }
// round(x * 10^d) / 10^d as its shortest text.
QString rounded(double v, int decimals) {
    const double k = std::pow(10.0, decimals);
    return num(roundHalfEven(v * k) / k);
}

// Defaults give black, opaque text on white; callers pass opaque = false to draw over the plots.
TextStyle style(int size, bool bold = false, QRgb color = qRgb(0, 0, 0), bool opaque = true,
                QRgb background = qRgb(255, 255, 255)) {
    TextStyle s;
    s.size = size, s.bold = bold, s.color = color, s.opaque = opaque, s.background = background;
    return s;
}

// One feed report run on the main window's controls.
class FeedRun {
public:
    // Holds references to the form, its shared state and its feed data; the run is built and
    // finished inside Constelation1Click, so they outlive it.
    explicit FeedRun(TForm1& form) : f_(form), s_(form.state()), d_(form.feed()) {}
    void run();

private:
    // The full report is drawn on Image3 and the small feed picture on Image1.
    QImage& report() { return f_.Image3->canvas(); }
    QImage& feed() { return f_.Image1->canvas(); }
    void publish();
    void wait(int ms) { appClock().sleep(ms); }
    void waitPumping(int ms) { appClock().sleepWithMessages(ms); }
    void lockBookkeeping(SignalInfoRec& rec);
    void noLockTexts();
    bool captureSteps();
    void analysis();
    bool forecastStage();
    void parameterBlock(const SignalInfoRec& rec, double rollOff, int validity, double f);
    void tokenCapture(SignalInfoRec& rec);
    void titleLine();
    void finish();
    double frequencyMhzForTexts() const;

    TForm1& f_;
    SharedState& s_;
    FeedReportData& d_;
    FeedColors colors_;
    DensityPalette palette_{};
    IqMapping mapping_;
    int32_t freqKhz_ = 0;
    int polarization_ = 0;
    int rememberedFec_ = 0, rememberedModulation_ = 0;
    int presetModulation_ = 0;
    int streamsAfterLock_ = 0;
    double rollOff_ = 0.35;
    float required_ = 0;
    int points_ = 60, steps_ = 5;
    int captured_ = 0;  // captures that delivered samples
    uint64_t outside_ = 0;
    double peakEstimate_ = -2;
    float sf_ = 0;
    int row_ = 0;
    QString rowLabel_;
    FeedFigures figures_;
};

// Copies the report into the second window and shows it; without that window nothing happens, and
// drawing continues on Image3 alone.
void FeedRun::publish() {
    TForm2* w = f_.Form2;
    if (!w) return;
    w->Image1->canvas() = report();
    w->Image1->show();
    w->Image1->update();
    w->show();
}

// Started from the spectrum, the clicked MHz is used; otherwise kHz is truncated to 100 kHz:
// 11726543 / 100 = 117265, then 11726.5 MHz.
double FeedRun::frequencyMhzForTexts() const {
    if (s_.FeedFromSpectrum != 0) return double(s_.ClickFreqMhz);
    return double(freqKhz_ / 100) / 10.0;
}

// A positive SNR updates the shared SignalSnr; otherwise the record takes the shared value.
// Non-zero FEC and modulation are remembered so that later records with zero fields can be filled.
// The frequency changes only when the record carries one. run calls this twice, once right after
// Get Lock and once after a one-second wait.
void FeedRun::lockBookkeeping(SignalInfoRec& rec) {
    if (rec.Snr > 0) {
        s_.SignalSnr = float(rec.Snr);
    } else {
        rec.Snr = s_.SignalSnr;
    }
    if (rec.Fec == 0) rec.Fec = rememberedFec_;
    else rememberedFec_ = rec.Fec;
    if (rec.Modulation != 0) rememberedModulation_ = rec.Modulation;
    if (rec.FreqKhz != 0) {
        freqKhz_ = rec.FreqKhz;
        s_.TransponderFreqKhz = rec.FreqKhz;
    }
}

void FeedRun::noLockTexts() {
    const QString freq = "Frequency  " + QString::number(frequencyMhzForTexts(), 'f', 1) + " MHz  ";
    const QString pol = "Polarization   " + polarizationName(polarization_) + " ";
    const QString power = "Power   " + QString::number(double(f_.Spectrum->plot.TopLevelDbm), 'f', 1) + " dBm ";
    drawReportText(feed(), 280, 29, freq, style(8));
    drawReportText(feed(), 280, 42, pol, style(8));
    drawReportText(feed(), 280, 55, power, style(8));
    f_.setStatus(freq + polarizationName(polarization_) + "   " + power);
    drawReportText(report(), 532, 43, "Results of Blindscan:", style(9, true));
    drawReportText(report(), 536, 61, "Frequency  " + QString::number(frequencyMhzForTexts(), 'f', 1) + " MHz ", style(8));
    drawReportText(report(), 536, 74, pol, style(8));
    drawReportText(report(), 536, 87, "NO LOCK ! ", style(8));
    publish();
}

// The capture steps; false when the constellation shows no signal.
bool FeedRun::captureSteps() {
    const int inputPoint = f_.SpinEdit18->value();
    const ModulationPreset& preset = modulationPreset(presetModulation_);
    SignalInfoRec& rec = s_.SignalInfo;
    for (int step = 1; step <= steps_; ++step) {
        const QString stepText = " of " + QString::number(steps_);
        f_.setStatus("  Constellation  Step " + QString::number(step) + stepText);
        drawReportText(report(), 710, 280, "Constellation Step " + QString::number(step) + stepText, style(9, true));
        // A non-zero IQScan means samples arrived; only then are they counted and captured_
        // incremented. After a failed capture the figures are still recomputed and redrawn from
        // the grid as it stands.
        if (f_.Tuner.IQScan(inputPoint, d_.samples.data(), points_) != 0) {
            waitPumping(250);
            wait(250);
            accumulateCapture(d_.densities, d_.samples.data(), points_, mapping_, d_.geometry);
            ++captured_;
        }
        const StepFigures fig = stepFigures(d_.densities.iq, presetModulation_, points_, step);
        // Scales the densest cell to 45 for the painters: a maximum of 90 gives 0.5.
        const double v = 45.0 / double(fig.densityMax);
        drawOutsideMarks(feed(), d_.densities.iq, preset);
        drawIqDensity(report(), feed(), d_.densities.iq, palette_, v, colors_);
        drawPolarDensity(report(), d_.densities.polar, palette_, v, colors_);
        drawPolarOverlay(report());
        // The grid is cumulative, so the last step's outside count is the total over all counted
        // captures.
        outside_ = fig.outside;

        QImage& img = report();
        drawReportText(img, 16, 538, "MERr=" + num(fig.MERr) + " dB   ", style(7));
        drawReportText(img, 16, 526, "MERa=" + num(fig.MERa) + " dB   ", style(7));
        drawReportText(img, 248, 538, "N = " + QString::number(fig.N) + "   ", style(7));
        drawReportText(img, 16, 285, "Input = " + QString::number(inputPoint) + "  ", style(7));
        if (fig.FER) drawReportText(img, 236, 526, "FER=" + num(*fig.FER) + "         ", style(7));
        drawReportText(img, 456, 514, "ErrAm=" + firstChars(num(fig.ErrAm), 4) + "  ", style(7));
        drawReportText(img, 456, 526, "ErrPh=" + firstChars(num(fig.ErrPh), 4) + "  ", style(7));
        drawReportText(img, 456, 538, "Quality=" + QString::number(fig.Quality) + "% ", style(7));
        // A record without SNR (below 0.1) takes the step's MERr.
        if (rec.Snr < 0.1) rec.Snr = fig.MERr;
        drawReportText(img, 16, 44, "SNR=" + rounded(rec.Snr, 2) + " dB    ", style(7));
        if (rec.PreBer > 0)
            drawReportText(img, 456, 44, "BER=" + num(roundHalfEven(rec.PreBer * 100000 + 0.5) / 100000.0) + "  ", style(7));
        drawReportText(img, 16, 515, "Only for QPSK:   ", style(7));
        roundRect(img, 10, 41, 522, 553, 5, Qt::black, nullptr);

        // A non-positive SNR is shown on Label46 and then set to 6.0 dB, so the later steps and
        // the forecast see that value.
        if (rec.Snr > 0) {
            f_.Label46->setText("SNR     " + firstChars(num(rec.Snr), 4) + " dB");
        } else {
            f_.Label46->setText(QString::fromUtf8("Fakе Lock ") + firstChars(num(rec.Snr), 4));
            rec.Snr = 6.0;
        }
        f_.Label48->setText(rec.Ber != 0 ? "Pre BER " + firstChars(num(rec.PreBer), 8) : QString());
        f_.Label47->setText(s_.SignalBer != 0 ? "BER     " + firstChars(num(rec.Ber), 8) : QString());
        // Only the last step's figures are kept for the saved figures.
        figures_.step = fig;
        figures_.SNR = roundHalfEven(rec.Snr * 100) / 100.0;
        figures_.BER = rec.PreBer > 0 ? roundHalfEven(rec.PreBer * 100000 + 0.5) / 100000.0 : 0.0;
        publish();
        pumpMessages();
    }
    // The outside share counts the captures that delivered samples: failed ones hold no evidence of a
    // signal, and a run without any capture has none at all.
    const double f = outsideFraction(outside_, points_, captured_);
    // With no delivered capture, Presence is 0 and fails the test below.
    figures_.Presence = captured_ > 0 ? presenceValue(f) : 0;
    // Presence 1 or more needs f below about 0.1495: f = 0.1 gives 50, and the run goes on to
    // analysis and forecast.
    if (figures_.Presence >= 1) return true;
    drawReportText(report(), 710, 280, "  No Signal on Constellation               ", style(9, true));
    publish();
    return false;
}

void FeedRun::analysis() {
    // Pass A on the small feed picture.
    RadialPass a = radialPassA(d_.densities.iq, s_.SignalSnr);
    s_.SignalSnr = float(a.signalSnr);
    drawRadialPlots(feed(), a, RadialTarget::PassA, colors_);
    // 0.5 is added before rounding to 0.1: 9.17 becomes 9.67, which shows as 9.7. The feed shows
    // the shared SNR, the report pass A's rule value.
    drawReportText(feed(), 14, 23, "SNRa=" + num(roundHalfEven((s_.SignalSnr + 0.5) * 10) * 0.1) + " dB ",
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
    const RadialPass b = radialPassB(d_.densities.iq, d_.densities.polar, d_.samples.data(), points_, mapping_,
                                     d_.geometry, s_.SignalSnr);
    s_.SignalSnr = float(b.signalSnr);
    drawReportText(report(), 16, 80, "SNR1=" + num(roundHalfEven((s_.SignalSnr + 0.5) * 10) * 0.1) + " dB ", style(7));
    drawReportText(report(), 16, 92, "SNR2=" + num(roundHalfEven(b.snrByRatio * 10) * 0.1) + " dB ", style(7));
    drawRadialPlots(report(), b, RadialTarget::PassB, colors_);
    drawReportText(report(), 892, 71, firstChars(num(b.peakHd), 4), green);
    drawReportText(report(), 892, 59, firstChars(num(b.peakHr), 4), fuchsia);
    drawReportText(report(), 892, 83, firstChars(num(b.peakHa), 4), blue);
    // The smoothed radial peak of pass B is kept for forecastStage, which uses it only when
    // neither the tuner nor GetSignalEx gave an SNR.
    peakEstimate_ = b.peakHr;
    figures_.SNRa = a.snrByRule, figures_.SNRr = a.snrByRatio;
    figures_.SNR1 = b.snrByRule, figures_.SNR2 = b.snrByRatio;
    figures_.PeakHd = b.peakHd, figures_.PeakHr = b.peakHr, figures_.PeakHa = b.peakHa;
    publish();
}

// Texts whose trust follows the forecast are drawn in a grey that fades as validity drops;
// frequency, polarization, margin and validity stay black.
void FeedRun::parameterBlock(const SignalInfoRec& rec, double rollOff, int validity, double f) {
    QImage& img = report();
    const TextStyle black = style(8);
    const int g = validityGrey(validity);
    const TextStyle grey = style(8, false, qRgb(g, g, g));
    drawReportText(img, 532, 43, "Parametrs of Signal :", style(9, true));
    drawReportText(img, 536, 61, "Frequency  " + QString::number(rec.FreqKhz) + " kHz", black);
    drawReportText(img, 536, 74, "Polarization   " + polarizationName(polarization_) + " ", black);
    // Margin against the required Es/N0 known at this point. The + 0.05 and the 3-character cut
    // round one-digit margins to a tenth: 8.37 - 5.5 + 0.05 = 2.92 shows as "2.9".
    drawReportText(img, 536, 139, "SNR regarding LM  " + firstChars(num(rec.Snr - required_ + 0.05), 3) + " dB   ", black);
    drawReportText(img, 536, 152, "Validity of Forecast  " + QString::number(validity) + " %  ", black);
    drawReportText(img, 536, 87, "Symbol Rate  " + QString::number(rec.SymbolRate / 1000) + " kS/s ", grey);
    // FEC codes from 16 up are labelled as DVB-S2X instead of by the record's standard.
    if (rec.Fec != 0)
        drawReportText(img, 536, 100,
                       rec.Fec >= 16 ? QString("Standart  DVB S2X ?  ") : "Standart  " + standardName(rec.Standard) + "  ",
                       grey);
    if (rec.Modulation != 0) drawReportText(img, 536, 113, "Modulation  " + modulationName(rec.Modulation) + "  ", grey);
    if (rec.Fec != 0) {
        // The PLS text appears only when SpinEdit23 is 2 or more; otherwise nine spaces blank the
        // old text.
        const int pls = f_.SpinEdit23->value();
        drawReportText(img, 536, 126,
                       "FEC  " + fecName(rec.Fec) + "  " +
                           (pls < 2 ? QString(9, ' ') : "PLS " + f_.ComboBox9->currentText() + " " + QString::number(pls) + " "),
                       grey);
    }
    // Without a measured width it is estimated as SymbolRate * 0.00135 kHz and marked with "~":
    // 27500000 S/s gives 37125 kHz, shown as 37.125 MHz.
    int widthKhz = rec.CarrierWidthKhz;
    QString widthText = "Carrier Width   ";
    if (widthKhz == 0) {
        widthKhz = roundHalfEven(rec.SymbolRate * 0.00135);
        widthText = "Carrier Width ~ ";
    }
    drawReportText(img, 536, 230, widthText + num(widthKhz / 1000.0) + " MHz ", grey);
    // round(BitRate / 10) / 100 is BitRate / 1000 to 0.01: 38123456 gives 38123.46.
    if (rec.BitRate > 10) drawReportText(img, 536, 243, "Bit Rate   " + num(roundHalfEven(rec.BitRate / 10.0) / 100.0) + " kb/s ", grey);
    // The frame, stream, roll-off, inversion and pilot lines, and the recoloured SNR, appear only
    // when Standard is above 1.
    if (rec.Standard > 1) {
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
            // At most 16 stream ids are listed, whatever the count.
            for (int k = 1; k < std::min(n, 16); ++k) ids += ", " + QString::number(rec.StreamIds[k]);
            drawReportText(img, 536, 217, ids, grey);
        }
        drawReportText(img, 536, 256, "Roll Off   " + num(roundHalfEven(rollOff * 100) / 100.0) + " ", grey);
        drawReportText(img, 536, 269, "I/Q Inversion   " + switchStateName(rec.Inversion) + " ", grey);
        drawReportText(img, 536, 282, "Pilot   " + switchStateName(rec.Pilot) + "        FER=" + num(roundHalfEven(f * 1000) / 1000.0), grey);
        // The SNR is redrawn in grey when the record is not locked.
        const QRgb snrColour = rec.Locked == 0 ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
        drawReportText(img, 16, 44, "SNR=" + num(roundHalfEven(rec.Snr * 10) * 0.1) + " dB     ", style(7, false, snrColour));
    }
    // The stream count goes to the combo box's edit text after its list is cleared.
    if (rec.StreamCount > 0) {
        f_.ComboBox13->clear();
        f_.ComboBox13->setEditText(QString::number(rec.StreamCount) + " streams ");
    }
    publish();
    // The overlay is drawn after publish, so the second window gets it at the next publish.
    drawPolarOverlay(report());
}

// Builds its own density from input point 24. Each successful step adds to it, recounts the whole
// table from the cumulative grid and redraws the token lines; a failed step only clears the panel
// and republishes. The run's modulation index passes from one summary to the next.
void FeedRun::tokenCapture(SignalInfoRec& rec) {
    DensityGrid density;
    ModcodTokenTable& table = d_.tokens;
    QImage& img = report();
    TokenSummary summary;
    summary.runModulation = presetModulation_;
    for (int step = 1; step <= steps_; ++step) {
        const QColor white(Qt::white);
        // Clears the token panel before each step's redraw.
        roundRect(img, 524, 315, 670, kReportHeight - 3, 3, Qt::white, &white);
        if (f_.Tuner.IQScan(24, d_.samples.data(), points_) != 0) {
            pumpMessages();
            accumulateTokens(density, d_.samples.data(), points_, mapping_);
            drawReportText(img, 528, 300, "Forecast Step " + QString::number(step) + " of " + QString::number(steps_),
                           style(9, true));
            countTokens(table, density);
            int y = 307;
            // Columns 0..31 are listed only when some row has tokens; column 32 holds the row
            // totals.
            for (int j = 0; j < 32; ++j) {
                bool any = false;
                for (int r = 0; r < kTokenRows; ++r) any = any || table[size_t(r)][size_t(j)].N > 0;
                if (!any) continue;
                y += 12;
                // The name comes from row 0 when it has tokens there, otherwise from row 1.
                const QString name = table[0][size_t(j)].N > 0 ? table[0][size_t(j)].Str : table[1][size_t(j)].Str;
                drawReportText(img, 525, y, name + QString(30, ' '), style(7, false, qRgb(0, 0, 0), false));
                for (int r = 0; r < kTokenRows; ++r)
                    if (const uint32_t n = table[size_t(r)][size_t(j)].N; n > 0)
                        drawReportText(img, 20 * r + 584, y, QString::number(n), style(7, false, qRgb(0, 0, 0), false));
            }
            summary = summarizeTokens(table, summary.runModulation);
            y += 12;
            drawReportText(img, 525, y, "Tokens:", style(7, false, qRgb(0, 0, 0), false));
            for (int r = 0; r < kTokenRows; ++r)
                if (summary.rowTotal[size_t(r)] > 0)
                    drawReportText(img, 20 * r + 584, y, QString::number(summary.rowTotal[size_t(r)]),
                                   style(7, false, qRgb(0, 0, 0), false));
            y += 12;
            drawReportText(img, 525, y, "% Modul", style(7, false, qRgb(0, 0, 0), false));
            for (int r = 0; r < kTokenRows; ++r)
                if (summary.rowTotal[size_t(r)] > 0)
                    drawReportText(img, 20 * r + 584, y, QString::number(rowPercent(summary, r)),
                                   style(7, false, qRgb(0, 0, 0), false));
        }
        publish();
    }
    // Takes the modulation left by the token rules; when no step delivered samples, it keeps the
    // value it had before.
    presetModulation_ = summary.runModulation;

    // Summary
    drawReportText(img, 528, 300, " Forecast of ModCode  ", style(9, true));
    // The summary box is 60 pixels tall at the foot of the report, with a 13-pixel header band in
    // the plot background.
    int y = kReportHeight - 62;
    const QColor white(Qt::white), back(colors_.background);
    roundRect(img, 524, y - 1, 670, y + 59, 3, Qt::black, &white);
    roundRect(img, 524, y - 1, 670, y + 12, 3, QColor(192, 192, 192), &back);
    rowLabel_ = QString::number(roundHalfEven(rec.SymbolRate / 1000.0)) + " ";
    // The header text uses the inverse of the background colour, so it stays readable on that
    // band.
    const QRgb inverse = qRgb(255 - qRed(colors_.background), 255 - qGreen(colors_.background), 255 - qBlue(colors_.background));
    drawReportText(img, 528, y, " Modul    %  FEC %  Linc Margin", style(7, false, inverse, false));
    // Also updates the record's modulation, FEC and standard, which are stored in the found table
    // afterwards.
    const ForecastResult fr = forecastSummary(table, summary, sf_, rec);
    const TextStyle plain = style(7, false, qRgb(0, 0, 0), false);
    for (const ForecastLine& line : fr.lines) {
        // The single QPSK line goes just below the header without moving y, so following lines
        // start there too.
        if (line.single) {
            drawReportText(img, 528, y + 12, line.singleText, plain);
            continue;
        }
        y += 12;
        if (line.highlighted) {
            const QColor yellow(255, 255, 180);
            roundRect(img, 524, y - 1, 670, y + 12, 3, Qt::black, &yellow);
        }
        drawReportText(img, 528, y, line.name, plain);
        drawReportText(img, 568, y, QString::number(line.percentOfTokens), plain);
        drawReportText(img, 587, y, line.fec, plain);
        drawReportText(img, 606, y, QString::number(line.percentInFamily), plain);
        drawReportText(img, 633, y, rounded(double(line.lm), 2), plain);  // a 32-bit value, shown to 0.01
    }
    if (fr.highlightedMargin)
        drawReportText(img, 536, 139, "SNR regarding LM  " + rounded(double(*fr.highlightedMargin), 2) + " dB   ", style(8));
    // The forecast margin replaces the appended row's margin only when a row exists; forecastStage
    // then reads it back as the row's margin.
    if (fr.rowMargin && row_ > 0) s_.Found.FoundMargin[size_t(row_)] = *fr.rowMargin;
    rowLabel_ += fr.labelAppend;
    figures_.forecast = fr.lines;
}

void FeedRun::titleLine() {
    const int P = s_.SatPosition;
    // 11726543 kHz gives 117265.43, rounded to 117265, shown as 11726.5 MHz.
    const double mhz = double(roundHalfEven(freqKhz_ / 100.0)) / 10.0;
    const int item = f_.ComboBox1->currentIndex();
    // The tag is the whole MHz with _V for item 1 and _H otherwise (11726543 kHz gives "11727_H");
    // it is stored only for items 0 and 1.
    const QString tag = QString::number(roundHalfEven(freqKhz_ / 100.0 / 10.0)) + (item == 1 ? "_V" : "_H");
    if (item == 0 || item == 1) s_.FreqTag = tag;
    const QString title = titlePositionText(P) + QString(7, ' ') + f_.Edit2->text() + QString(9, ' ') + num(mhz) +
                          "  " + f_.ComboBox1->currentText().left(1);
    // Grey text one pixel up and left of the black text gives a shadow.
    drawReportText(report(), 10, 10, title, style(11, true, qRgb(192, 192, 192), false));
    drawReportText(report(), 11, 11, title, style(11, true, qRgb(0, 0, 0), false));
    if (f_.Form0) {
        QPainter p(&report());
        p.drawImage(73, 3, f_.Form0->Image3->canvas());
    }
}

// Refreshes the record, completes the found-table row and runs the token forecast. If SignalInfo
// fails, the earlier record is restored; if the refreshed symbol rate is 0, false comes back
// without a row.
bool FeedRun::forecastStage() {
    SignalInfoRec& rec = s_.SignalInfo;
    const SignalInfoRec copy = rec;
    if (f_.Tuner.SignalInfo(&rec) == 0) {
        rec = copy;
        return false;
    }
    pumpMessages();
    wait(10);
    if (!mergeRefreshedRecord(copy, rec, rememberedModulation_, s_.SignalSnr)) return false;

    // Lock bookkeeping
    rec.PolCode = polarization_;
    // The same remembering as lockBookkeeping, but a zero modulation is also filled from the
    // remembered one here.
    rollOff_ = rollOffFactor(rec.RollOff);
    if (rec.Fec == 0) rec.Fec = rememberedFec_;
    else rememberedFec_ = rec.Fec;
    if (rec.Modulation == 0) rec.Modulation = rememberedModulation_;
    else rememberedModulation_ = rec.Modulation;
    required_ = feedRequiredEsNo(rec, s_.SignalSnr);
    presetModulation_ = rec.Modulation;
    const QString mode = carrierModeText(rec);

    // The row of the found table: appended now, completed at the end.
    if (rec.Snr < 0.1) {
        rec.LevelDbm = 97;
        float snr = s_.SignalSnr, ber = s_.SignalBer;
        if (f_.Tuner.GetSignalEx(&snr, &ber) != 0) {
            s_.SignalSnr = snr, s_.SignalBer = ber;
            pumpMessages();
            wait(10);
            f_.Label46->setText("SNR     " + firstChars(num(snr), 4) + " dB");
            f_.Label47->setText("BER     " + firstChars(num(ber), 8));
            if (snr > 0.1) {
                rec.Snr = snr;
                drawReportText(report(), 16, 44, "SNR=" + rounded(rec.Snr, 2) + " dB    ",
                               style(7, false, qRgb(0, 0, 0), true, colors_.background));
                rec.LevelDbm = 98;
            }
        }
    } else {
        rec.LevelDbm = 100;
    }
    // The peak estimate is used only when positive; pass B's plots still show it separately.
    if (rec.Snr < 0.1 && peakEstimate_ > 0) {
        // No SNR from the tuner at all: the peak estimate of the radial histogram stands in.
        rec.Snr = peakEstimate_;
        drawReportText(report(), 16, 44, "SNR =" + num(roundHalfEven(peakEstimate_ * 10) * 0.1) + " dB ", style(7));
        f_.Label46->setText("SNR     " + firstChars(num(peakEstimate_), 4) + " dB");
    }
    // The unrounded rate is kept, since the record's rate is replaced by the rounded kS/s value
    // below.
    const int32_t rawRate = rec.SymbolRate;
    // The frequency goes in 100-kHz units (11726543 gives 117265) with margin SNR minus required;
    // row_ is tested for > 0 before later writes to the row.
    row_ = s_.Found.append(polarization_ == 1 ? 1 : 0, roundHalfEven(rec.FreqKhz / 100.0), float(rec.Snr) - required_,
                           mode, rec);
    if (f_.Form0) f_.Form0->Label2->setText(" K=" + QString::number(s_.TransponderCount));

    // Symbol rate and carrier width
    const int32_t ks = roundedSymbolRateKs(rawRate, f_.CheckBox29->isChecked());
    rec.SymbolRate = ks * 1000;
    rec.CarrierWidthKhz = occupiedBandwidthKhz(ks, rollOff_);

    // The same fraction as captureSteps, counting delivered captures only.
    const double f = outsideFraction(outside_, points_, captured_);
    const int v = validityPercent(f);
    f_.setStatus("Validity of Forecast  " + QString::number(v) + " %  " + "   Validity of Forecast  " +
                 QString::number(v) + " %  ");
    parameterBlock(rec, rollOff_, v, f);
    // tokenCapture rewrites this label from SymbolRate / 1000, which is ks again after the line
    // above.
    rowLabel_ = QString::number(ks) + " ";

    // The forecast's margins and the row go from the SNR the row holds: the one measured (the tuner's
    // record or GetSignalEx), or the radial histogram's peak estimate only when neither gave one. The
    // peak estimate itself stays where the report shows it (the pass B figures), so that a row never
    // shows the estimate beside a margin taken from the measured SNR.
    sf_ = float(rec.Snr);
    if (f_.CheckBox29->isChecked()) tokenCapture(rec);

    // Closing of the row
    if (rec.StreamCount != 0) rowLabel_ += "[" + QString::number(rec.StreamCount) + "] ";
    if (f_.SpinEdit23->value() > 1)
        rowLabel_ += f_.ComboBox9->currentText() + " " + QString::number(f_.SpinEdit23->value()) + " ";
    // The row keeps the margin it got when appended, or the forecast's; the required Es/N0 is the one
    // that margin was taken against, so that SNR - required = margin in every row.
    const float margin = row_ > 0 ? s_.Found.FoundMargin[size_t(row_)] : float(rec.Snr) - required_;
    // Keeps SNR - required = margin: SNR 9.0 with margin 3.2 gives required 5.8.
    required_ = float(rec.Snr) - margin;
    // The stored row reuses Locked, LevelDbm and Ber to hold the marker -1, the validity and the
    // outside fraction.
    rec.Locked = -1;
    rec.LevelDbm = v;
    rec.Ber = f;
    if (row_ > 0) {
        s_.Found.FoundInfo[size_t(row_)] = rec;
        s_.Found.FoundMargin[size_t(row_)] = margin;
        s_.Found.FoundLabel[size_t(row_)] = rowLabel_;
    }
    s_.RequiredEsNo = required_;
    figures_.Validity = v;
    figures_.RequiredEsNo = required_;
    figures_.Margin = margin;
    figures_.Mode = mode;
    figures_.Label = rowLabel_;

    titleLine();
    publish();
    // With the second window's CheckBox1 checked, its click handler runs after each completed
    // forecast.
    if (f_.Form2 && f_.Form2->CheckBox1->isChecked()) f_.Form2->Image1Click();
    f_.setStatus(" Forecast of MODCOD complited " + rounded(double(required_), 2));
    return true;
}

// Runs after every run, with or without a signal. It clears FeedFromSpectrum so the next run takes
// its frequency from the controls, and keeps the figures for dumpFeed.
void FeedRun::finish() {
    const double mhz = frequencyMhzForTexts();
    f_.setStatus(" Last searching at " + QString::number(mhz, 'f', 1) + "MHz  " + f_.ComboBox1->currentText() +
                 "   Find  F = " + QString::number(freqKhz_) + " kHz ");
    s_.FeedFromSpectrum = 0;
    figures_.present = true;
    figures_.freqKhz = freqKhz_;
    figures_.polarization = polarization_;
    d_.last = figures_;
}

// The stream and the search are stopped, each followed by waits that process messages, before Get
// Lock tunes. MetersPause lasts for the whole run.
void FeedRun::run() {
    BusyCursor cursor;
    const ui::MeasurementGuard input([this] { f_.noteDroppedInput(); });  // only STOP acts meanwhile
    if (f_.Form2) f_.Form2->hide();
    if (f_.Stream) f_.Stream->stopStream();
    wait(250);
    pumpMessages();
    f_.Tuning->stopSearch();
    wait(250);
    pumpMessages();
    if (f_.Form2) f_.Form2->move(s_.LeftFeedReport, s_.TopFeedReport);
    const MetersPause meters(*f_.Meters);

    // Per-run values are reset so that figures from the previous carrier do not fill gaps in this
    // record.
    s_.SignalSnr = -3;
    peakEstimate_ = -2;
    rememberedFec_ = rememberedModulation_ = 0;
    // A box that does not hold an integer falls back to the shared transponder frequency.
    freqKhz_ = strToIntDef(f_.Edit23->text(), s_.TransponderFreqKhz);
    f_.setStatus(" Blind searching at " + f_.Edit23->text() + "kHz  " + f_.ComboBox1->currentText());
    wait(200);

    // Any index above 1 is treated as V for colour and row polarization.
    polarization_ = std::clamp(f_.ComboBox1->currentIndex(), 0, 1);
    const PlotState& plot = f_.Spectrum->plot;
    colors_.background = plot.ColorBack;
    colors_.grid = plot.ColorNet;
    colors_.polarization = polarization_ == 0 ? plot.ColorRfH : plot.ColorRfV;
    palette_ = buildDensityPalette(colors_.background, colors_.polarization);
    mapping_.s2x = f_.CheckBox49->isChecked();
    mapping_.scale = double(s_.S2XScale);
    mapping_.shift = s_.S2XShift;
    mapping_.hq = f_.CheckBox20->isChecked();

    prepareReportImage(report());
    QDir().mkpath(s_.ProgramDir + "/Satellites/" + s_.SatFolder + "/Transponders");
    drawHeaderLine(report(), f_.Edit3->text(), f_.Edit7->text(), f_.Edit18->text(),
                   f_.Form0 ? f_.Form0->Image4->canvas() : QImage());
    drawIqFrame(report(), palette_, colors_);
    fillPolarBox(report(), colors_);
    drawPolarOverlay(report());
    drawFeedFrame(feed(), palette_, colors_);
    f_.Image1->update();
    // The densities and token table are reset each run; the geometry table is kept.
    d_.densities.clear();
    d_.tokens = buildModcodTokenTable();

    // Search parameters of Get Lock: the oscillators of the band and this frequency.
    s_.TuneLof1Khz = s_.Lo1Khz;
    s_.TuneLof2Khz = s_.Lo2Khz;
    s_.TuneLofSwKhz = s_.FswapMhz * 1000;
    s_.TunedFreq = freqKhz_;
    s_.TuneFreqKhz = freqKhz_;
    s_.ModulationSel = f_.SpinEdit19->value();
    // Get Lock searches at the report's frequency; a different one the user typed into its box stays
    // there for the next Get Lock.
    const QString typedGetLockText = f_.Edit24->text();
    f_.Edit24->setText(f_.Edit23->text());

    f_.Tuning->getLock();
    if (typedGetLockText != f_.Edit23->text()) {
        const QSignalBlocker keepLevel(f_.Edit24);
        f_.Edit24->setText(typedGetLockText);
    }
    pumpMessages();
    wait(10);
    SignalInfoRec& rec = s_.SignalInfo;
    lockBookkeeping(rec);
    // A later record reporting fewer streams is raised back to this count.
    streamsAfterLock_ = rec.StreamCount;
    f_.setStatus(" F = " + QString::number(freqKhz_) + " kHz  ");
    wait(1000);

    const bool locked = rec.Locked != 0;
    if (locked) {
        // The second call, after the one-second wait, takes up fields the record filled in
        // meanwhile.
        lockBookkeeping(rec);
        rollOff_ = rollOffFactor(rec.RollOff);
        required_ = feedRequiredEsNo(rec, s_.SignalSnr);
        presetModulation_ = rec.Modulation;
        if (rec.StreamCount < streamsAfterLock_) rec.StreamCount = streamsAfterLock_;
    } else {
        presetModulation_ = 0;
        noLockTexts();
    }

    // Points are held to 2..5500 and steps to at least 1.
    points_ = std::clamp(f_.SpinEdit3->value(), 2, 5500);
    steps_ = std::max(1, f_.SpinEdit17->value());
    // Get Lock runs again at the same parameters right before the captures.
    f_.Tuning->getLock();
    waitPumping(250);

    // Analysis and forecast run only when the constellation showed a signal; finish runs in every
    // case.
    if (captureSteps()) {
        analysis();
        forecastStage();
    }
    finish();
}

}  // namespace

// Created on first use and shared, so the geometry table built here survives between runs.
FeedReportData& TForm1::feed() {
    if (!feedData_) feedData_ = std::make_shared<FeedReportData>();
    return *feedData_;
}

void TForm1::buildIqGeometryTable() { feed().geometry = ::buildIqGeometryTable(); }

void TForm1::Constelation1Click() {
    // The run processes messages at its waits; a second start there would reuse the tables the
    // first one is still filling.
    FeedReportData& data = feed();
    // The flag guards against a second start while the waits process messages; it is set only
    // around the run.
    if (data.running) {
        setStatus(" Feed Report is running: wait for its end ");
        return;
    }
    // The geometry table is built on the first run if start-up has not built it.
    if (data.geometry.entries.empty()) buildIqGeometryTable();
    data.running = true;
    FeedRun run(*this);
    run.run();
    data.running = false;
}

// Saves the annotated small feed picture to a generated path without asking; a failed save shows
// the error.
void TForm1::Image1Click() {
    SharedState& s = state();
    const QString path = smallFeedPicturePath(s.ProgramDir, s.SatDateTag, QDateTime::currentDateTime(),
                                              s.TransponderFreqKhz, CheckBox4->isChecked(), CheckBox5->isChecked());
    QImage picture = Image1->canvas();
    annotateSmallFeed(picture, ComboBox5->currentText(), QString(), Edit18->text(), QDateTime::currentDateTime());
    QString error;
    if (!saveJpeg(picture, path, &error)) {
        appDialogs().message(this, QString(), error, Dialogs::Buttons::Ok);
        return;
    }
    setStatus(path + " save");
}

// Panel4 is hidden whether the dialog was cancelled, the save failed or it worked.
void TForm1::Image1DblClick() {
    SharedState& s = state();
    const QString suggested = smallFeedPicturePath(s.ProgramDir, s.SatDateTag, QDateTime::currentDateTime(),
                                                   s.TransponderFreqKhz, CheckBox4->isChecked(), CheckBox5->isChecked());
    QDir().mkpath(s.ProgramDir + "/Spectrums");
    const std::optional<QString> chosen =
        appDialogs().saveFile(this, kFeedSaveTitle, suggested, kFeedSaveFilter);
    if (chosen) {
        const QString path = feedJpegName(*chosen);
        QImage picture = Image1->canvas();
        annotateSmallFeed(picture, ComboBox5->currentText(), s.VersionText, Edit18->text(), QDateTime::currentDateTime());
        QString error;
        if (saveJpeg(picture, path, &error)) setStatus(path + " save");
        else appDialogs().message(this, QString(), error, Dialogs::Buttons::Ok);
    }
    Panel4->hide();
}

// Returns an error text when no run has stored figures; otherwise writes one line per figure and
// returns an empty text.
QString TForm1::dumpFeed(const QStringList&, QTextStream& out) {
    if (!feed().last.present) return QStringLiteral("no feed report has run");
    for (const QString& line : feedDumpLines(feed().last)) out << line << "\n";
    return QString();
}

// A click on Image1 or Image4 saves the small feed picture; a double click on Image1 asks for the
// path.
void TForm1::connectFeedReportHandlers() {
    connect(Button32, &QPushButton::clicked, this, [this] { Constelation1Click(); });
    connect(Image1, &ui::ImageView::clicked, this, [this](int, int) { Image1Click(); });
    connect(Image4, &ui::ImageView::clicked, this, [this](int, int) { Image1Click(); });
    connect(Image1, &ui::ImageView::doubleClicked, this, [this](int, int) { Image1DblClick(); });
    if (Form2) Form2->connectFeedReportHandlers(this);
}
