// The spectrum window's mouse commands and its popup menu: a click jumps to the frequency under the
// mouse (and steers a running blind scan), a double click runs the feed report there and marks the
// result on the spectrum; "Dynamic Spectrum", "Tune to Frequency", "Set Options" and "Go to Finish".
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <memory>

#include "app/SharedState.h"
#include "blindscan/BlindScanController.h"
#include "blindscan/CandidateScan.h"
#include "blindscan/SpectrumCommands.h"
#include "common/NumberText.h"
#include "common/RollOff.h"
#include "common/Rounding.h"
#include "common/TextDrawing.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumArrays.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumPainter.h"
#include "stream/StreamOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {

// A level far below any plot: columns outside the spectrum arrays draw nothing.
constexpr float s_noLevel = -1.0e6f;

// What a found-table row looked like before a run appended over it, to put back on rejection.
struct SavedRow {
    int32_t freq = 0;
    int16_t mark = 0;
    float margin = 0;
    QString mode, label;
    SignalInfoRec info{};
};
SavedRow saveRow(const FoundCarrierTable& t, int row) {
    if (row < 1 || row > FoundCarrierTable::kRows) return {};
    const size_t r = size_t(row);
    return {t.FoundFreq[r], t.FoundMark[r], t.FoundMargin[r], t.FoundMode[r], t.FoundLabel[r], t.FoundInfo[r]};
}
void restoreRow(FoundCarrierTable& t, int row, const SavedRow& s) {
    if (row < 1 || row > FoundCarrierTable::kRows) return;
    const size_t r = size_t(row);
    t.FoundFreq[r] = s.freq, t.FoundMark[r] = s.mark, t.FoundMargin[r] = s.margin;
    t.FoundMode[r] = s.mode, t.FoundLabel[r] = s.label, t.FoundInfo[r] = s.info;
}

}  // namespace

void BlindScanController::announce(const QString& text, bool wait) {
    f1_.setStatus(text);
    f1_.Edit17->repaint();
    if (wait) clock_.sleepWithMessages(500);
}

void BlindScanController::connectCommands() {
    // Only a click on the plot has a frequency: the cursor readout is not updated over the scales and
    // captions around it, so a click there would jump to wherever the mouse last was on the plot (or to
    // 0 kHz when it never was), and with the HR spectrum shown the tuning box would not even show it.
    for (ui::ImageView* image : {f0_.Image1, f0_.Image2}) {
        // Ctrl + click puts a marker and Shift + drag selects a span (the analyser): no jump then.
        connect(image, &ui::ImageView::clicked, this, [this, image](int x, int y) {
            if (image->pressModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
            if (onPlot(x, y)) Image1Click();
        });
        connect(image, &ui::ImageView::doubleClicked, this, [this](int x, int y) {
            if (onPlot(x, y)) Image1DblClick();
        });
    }
    connect(f0_.Image1, &ui::ImageView::rightClicked, this, [this](int x, int y) {
        popupOnPlot_ = onPlot(x, y);
        f0_.PopupMenu1->popup(QCursor::pos());
    });
    connect(f0_.JumptoFrequency1, &QAction::triggered, this,
            [this] { runAtMouseFrequency(&BlindScanController::Image1Click); });
    connect(f0_.FeedReport1, &QAction::triggered, this,
            [this] { runAtMouseFrequency(&BlindScanController::Image1DblClick); });
    connect(f0_.DynamicSpectrum1, &QAction::triggered, this,
            [this] { runAtMouseFrequency(&BlindScanController::DynamicSpectrum1Click); });
    connect(f0_.TunetoFrequency1, &QAction::triggered, this,
            [this] { runAtMouseFrequency(&BlindScanController::TunetoFrequency1Click); });
    connect(f0_.SetOptions1, &QAction::triggered, this, [this] { SetOptions1Click(); });
    connect(f0_.StopProces1, &QAction::triggered, this, [this] { StopProces1Click(); });
}

bool BlindScanController::onPlot(int x, int y) const { return insidePlot(sp_.plot, x, y); }

void BlindScanController::runAtMouseFrequency(void (BlindScanController::*command)()) {
    if (!popupOnPlot_) {
        f1_.setStatus(QStringLiteral(" Open the menu over the spectrum plot: there is no frequency under the mouse "));
        return;
    }
    (this->*command)();
}

void BlindScanController::Image1Click() {
    SharedState& s = s_;
    s.Tuning.TransponderFreqKhz = roundHalfEven(double(sp_.MouseFreqMhz) * 1000.0);
    if (sp_.HrPresent == 0) f1_.Edit23->setText(QString::number(s.Tuning.TransponderFreqKhz));
    s.Stops.ScanJumpKhz = s.Tuning.TransponderFreqKhz;
}

void BlindScanController::Image1DblClick() {
    SharedState& s = s_;
    SpectrumContext& sp = sp_;
    s.Stops.FeedFromSpectrum = 1;
    sp.HrWalk.LastFoundKhz = 0;
    s.Stops.ScanJumpKhz = 0;
    s.Tuning.TransponderFreqKhz = roundHalfEven(double(sp.MouseFreqMhz) * 1000.0);
    f1_.Edit23->setText(QString::number(s.Tuning.TransponderFreqKhz));
    s.Stops.ClickFreqMhz = sp.MouseFreqMhz;

    const MarkPlot plot = scan_.spectrum.plot ? scan_.spectrum.plot() : MarkPlot{};
    const QPoint marker = clickMarkerPoint(plot, s.Tuning.TransponderFreqKhz, double(sp.MouseLevelDbm));
    paintClickMarker(f0_.Image1->canvas(), marker, plot.colorBack);
    paintClickMarker(f0_.Image2->canvas(), marker, plot.colorBack);
    f0_.Image1->update();

    const int countBefore = s.Found.TransponderCount;
    const SavedRow before = saveRow(s.Found, countBefore + 1);
    if (links_.feedReport) links_.feedReport();
    const bool appended = s.Found.TransponderCount == countBefore + 1;
    const int row = appended ? s.Found.TransponderCount : 0;
    const SignalInfoRec rec = appended ? s.Found.FoundInfo[size_t(row)] : SignalInfoRec{};
    const int paintPol = f1_.ComboBox1->currentIndex() == 1 ? 1 : 0;
    const int32_t freqKhz = appended ? rec.FreqKhz : s.Tuning.TransponderFreqKhz;
    const int validity = appended ? rec.LevelDbm : 0;
    const QString resultText = appended ? s.Found.FoundLabel[size_t(row)] : QString(" ");
    const QString text = feedMarkText(freqKhz, paintPol, resultText);
    const int x0 = roundHalfEven((freqKhz / 1000.0 - plot.paintStartMhz) / plot.mhzPerPixel) + plot.plotLeft;

    if (!appended || feedResultRejected(rec.SymbolRate, validity)) {
        QPainter p(&f0_.Image1->canvas());
        p.setFont(tahomaFont(7));
        p.setPen(QColor(192, 192, 192));
        DrawVertText(p, x0 - 6, plot.plotBottom - 6, text + " Del ");
        p.end();
        if (appended) {
            // The row this report appended is withdrawn: the table is as it was before the click.
            s.Found.countOff(row);
            s.Found.TransponderCount -= 1;
            restoreRow(s.Found, row, before);
            f0_.Label2->setText(" K=" + QString::number(s.Found.TransponderCount));
        }
    } else {
        markFeedCarrier(row, paintPol, plot);
    }
    f0_.Image1->update();
    s.Stops.FeedFromSpectrum = 0;
}

void BlindScanController::markFeedCarrier(int row, int paintPol, const MarkPlot& plot) {
    SharedState& s = s_;
    const SpectrumContext& sp = sp_;
    const SignalInfoRec rec = s.Found.FoundInfo[size_t(row)];
    MarkCarrier c;
    c.freq100Khz = s.Found.FoundFreq[size_t(row)];
    c.paintPol = paintPol;
    c.snr = rec.Snr;
    c.required = s.Tuning.RequiredEsNo;
    c.margin = s.Found.FoundMargin[size_t(row)];
    c.rollOff = rollOffFactor(rec.RollOff);
    c.symbolRateSps = rec.SymbolRate;
    c.carrierWidthKhz = rec.CarrierWidthKhz;
    c.topLevelDbm = sp.HrPresent != 0 ? rec.Snr + s.Signal.NoiseLevelDbm : double(sp.MouseLevelDbm);
    // The symbol rate as measured (not rounded to the scan's steps), no blank after a non-CCM mode.
    c.label = carrierLabel(rec.FreqKhz, paintPol, rec.SymbolRate / 1000, rec.Fec, rec.Modulation,
                           s.Found.FoundMode[size_t(row)], false);
    const MarkColors colors = markColorsOf(paintPol);
    FeedMarkStyle style;
    style.locked = rec.Locked != 0;
    style.text = QColor::fromRgb(sp.plot.ColorText);
    const QRgb lineColor = paintPol == 1 ? sp.plot.ColorRfV : sp.plot.ColorRfH;
    const int lineWidth = paintPol == 1 ? sp.plot.WidthRfV : sp.plot.WidthRfH;
    const int32_t topDbm = plot.moveMaximum;
    style.redrawSpectrumLine = [&sp, lineColor, lineWidth, topDbm](QImage& image, int xo, int xe) {
        // The painted curve of the columns xo .. xe (SpecLast holds one level per plot column).
        PlotState window = sp.plot;
        window.TopLevelDbm = -float(topDbm);
        window.PlotLeft = xo - 1;
        window.PlotRight = xe + 1;
        auto line = std::make_unique<SpecArray>();
        line->fill(s_noLevel);
        for (int i = 0; i <= window.plotWidth() && i < kSpecSize; ++i) {
            const int k = window.PlotLeft + i - sp.plot.PlotLeft;
            if (k >= 0 && k < kSpecSize) (*line)[size_t(i)] = sp.arrays.SpecLast[size_t(k)];
        }
        LinFromTo2(image, window, *line, lineColor, lineWidth);
    };
    paintFeedCarrierMark(f0_.Image1->canvas(), plot, c, colors, style);
    if (c.snr > -3) s.Found.FoundLabel[size_t(row)] = c.label;
}

void BlindScanController::DynamicSpectrum1Click() {
    Image1Click();
    announce(" Dinamical Spectrum at the center Frequency  " + QString::number(s_.Tuning.TransponderFreqKhz) + " kHz ", false);
    if (links_.dynamicSpectrum) links_.dynamicSpectrum();
}

void BlindScanController::TunetoFrequency1Click() {
    SharedState& s = s_;
    Image1Click();
    const QString khz = QString::number(s.Tuning.TransponderFreqKhz);
    f1_.Edit23->setText(khz);
    f1_.Edit24->setText(khz);
    // Whatever was streamed stops before the tuner moves.
    f1_.Panel2->hide();
    stream_.stopStreamAndRelay();
    links_.stopSearch();
    announce(" Trying to tune to the frequency  " + khz + " kHz     Please wait ", true);
    links_.getLock();
    clock_.sleepWithMessages(500);
    if (links_.locked()) {
        // Locked: record the stream, read its tables and offer its programmes.
        announce(" Trying to set filter.    Please wait  ", true);
        stream_.recordStream();
        clock_.sleepWithMessages(500);
        if (!stream_.recording() && QFile::exists(s.Paths.TsFileName)) {
            announce(" Trying to get PSI Table.    Please wait  ", true);
            stream_.makeReport();
            announce(" Trying to get SID Table.    Please wait  ", true);
            stream_.listProgrammes();
            clock_.sleepWithMessages(500);
            stream_.showContent();
            f1_.setStatus(" Select a program from the list to view  ");
        }
    } else {
        f1_.setStatus(" Set Options for tuning to the frequency  " + khz + " kHz ");
    }
    f1_.repaint();
}

void BlindScanController::SetOptions1Click() {
    f1_.Panel2->show();
    f1_.Panel2->raise();
    announce(" Set Options for Blind Scan and Spectrum ", false);
}

void BlindScanController::StopProces1Click() {
    const int32_t mhz = strToIntDef(f1_.Edit14->text(), INT32_MIN);
    if (mhz == INT32_MIN) {
        appDialogs().message(&f0_, QString(), "'" + f1_.Edit14->text() + "' is not a valid integer value",
                             Dialogs::Buttons::Ok);
        return;
    }
    f1_.Button66->hide();
    f0_.Button7->hide();
    s_.Tuning.TransponderFreqKhz = mhz * 1000;
    s_.Stops.ScanJumpKhz = mhz * 1000;
    sp_.HrWalk.CurrentKhz = int64_t(mhz) * 1000;
    announce(" Go to Frequency " + f1_.Edit14->text() + " MHz ", false);
}
