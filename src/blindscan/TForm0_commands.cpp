// The spectrum window's mouse commands and its popup menu: a click jumps to the frequency under the
// mouse (and steers a running blind scan), a double click runs the feed report there and marks the
// result on the spectrum; "Dynamic Spectrum", "Tune to Frequency", "Set Options" and "Go to Finish".
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <memory>

#include "app/SharedState.h"
#include "blindscan/BlindScanState.h"
#include "feedreport/FeedReportData.h"
#include "blindscan/CandidateScan.h"
#include "blindscan/SpectrumCommands.h"
#include "common/NumberText.h"
#include "feedreport/FeedPainter.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumArrays.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumPainter.h"
#include "common/TextDrawing.h"
#include "stream/StreamOperations.h"
#include "tuner/TuningOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {

// A level far below any plot: columns outside the spectrum arrays draw nothing.
constexpr float s_noLevel = -1.0e6f;

void announce(TForm1& f1, const QString& text, bool wait) {
    f1.setStatus(text);
    f1.Edit17->repaint();
    if (wait) appClock().sleepWithMessages(500);
}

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

void TForm0::connectCommandHandlers() {
    // The small pictures the feed report draws beside its header and its title.
    paintHeaderIcon(Image4->canvas());
    paintTitleIcon(Image3->canvas());
    // Only a click on the plot has a frequency: the cursor readout is not updated over the scales and
    // captions around it, so a click there would jump to wherever the mouse last was on the plot (or to
    // 0 kHz when it never was), and with the HR spectrum shown the tuning box would not even show it.
    for (ui::ImageView* image : {Image1, Image2}) {
        // Ctrl + click puts a marker and Shift + drag selects a span (the analyser): no jump then.
        connect(image, &ui::ImageView::clicked, this, [this, image](int x, int y) {
            if (image->pressModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
            if (onPlot(x, y)) Image1Click();
        });
        connect(image, &ui::ImageView::doubleClicked, this, [this](int x, int y) {
            if (onPlot(x, y)) Image1DblClick();
        });
    }
    connect(Image1, &ui::ImageView::rightClicked, this, [this](int x, int y) {
        popupOnPlot_ = onPlot(x, y);
        PopupMenu1->popup(QCursor::pos());
    });
    connect(JumptoFrequency1, &QAction::triggered, this, [this] { runAtMouseFrequency(&TForm0::Image1Click); });
    connect(FeedReport1, &QAction::triggered, this, [this] { runAtMouseFrequency(&TForm0::Image1DblClick); });
    connect(DynamicSpectrum1, &QAction::triggered, this, [this] { runAtMouseFrequency(&TForm0::DynamicSpectrum1Click); });
    connect(TunetoFrequency1, &QAction::triggered, this, [this] { runAtMouseFrequency(&TForm0::TunetoFrequency1Click); });
    connect(SetOptions1, &QAction::triggered, this, [this] { SetOptions1Click(); });
    connect(StopProces1, &QAction::triggered, this, [this] { StopProces1Click(); });
}

bool TForm0::onPlot(int x, int y) const { return Spectrum && insidePlot(Spectrum->plot, x, y); }

void TForm0::runAtMouseFrequency(void (TForm0::*command)()) {
    if (!popupOnPlot_) {
        if (Form1) Form1->setStatus(QStringLiteral(" Open the menu over the spectrum plot: there is no frequency under the mouse "));
        return;
    }
    (this->*command)();
}

void TForm0::Image1Click() {
    SharedState& s = state();
    TForm1* f1 = Form1;
    const SpectrumContext* sp = f1 ? f1->Spectrum : nullptr;
    const float mouseMhz = sp ? sp->MouseFreqMhz : 0.0f;
    s.TransponderFreqKhz = roundHalfEven(double(mouseMhz) * 1000.0);
    if (f1 && !(sp && sp->HrPresent != 0)) f1->Edit23->setText(QString::number(s.TransponderFreqKhz));
    s.ScanJumpKhz = s.TransponderFreqKhz;
}

void TForm0::Image1DblClick() {
    SharedState& s = state();
    TForm1* f1 = Form1;
    if (!f1) return;
    SpectrumContext& sp = *f1->Spectrum;
    s.FeedFromSpectrum = 1;
    sp.HrWalk.LastFoundKhz = 0;
    s.ScanJumpKhz = 0;
    s.TransponderFreqKhz = roundHalfEven(double(sp.MouseFreqMhz) * 1000.0);
    f1->Edit23->setText(QString::number(s.TransponderFreqKhz));
    s.ClickFreqMhz = sp.MouseFreqMhz;

    const MarkPlot plot = BlindScan.spectrum.plot ? BlindScan.spectrum.plot() : MarkPlot{};
    const QPoint marker = clickMarkerPoint(plot, s.TransponderFreqKhz, double(sp.MouseLevelDbm));
    paintClickMarker(Image1->canvas(), marker, plot.colorBack);
    paintClickMarker(Image2->canvas(), marker, plot.colorBack);
    Image1->update();

    const int countBefore = s.TransponderCount;
    const SavedRow before = saveRow(s.Found, countBefore + 1);
    if (runFeedReport) runFeedReport();
    const bool appended = s.TransponderCount == countBefore + 1;
    const int row = appended ? s.TransponderCount : 0;
    const SignalInfoRec rec = appended ? s.Found.FoundInfo[size_t(row)] : SignalInfoRec{};
    const int paintPol = f1->ComboBox1->currentIndex() == 1 ? 1 : 0;
    const int32_t freqKhz = appended ? rec.FreqKhz : s.TransponderFreqKhz;
    const int validity = appended ? rec.LevelDbm : 0;
    const QString resultText = appended ? s.Found.FoundLabel[size_t(row)] : QString(" ");
    const QString text = feedMarkText(freqKhz, paintPol, resultText);
    const int x0 = roundHalfEven((freqKhz / 1000.0 - plot.paintStartMhz) / plot.mhzPerPixel) + plot.plotLeft;

    if (!appended || feedResultRejected(rec.SymbolRate, validity)) {
        QPainter p(&Image1->canvas());
        p.setFont(tahomaFont(7));
        p.setPen(QColor(192, 192, 192));
        DrawVertText(p, x0 - 6, plot.plotBottom - 6, text + " Del ");
        p.end();
        if (appended) {
            // The row this report appended is withdrawn: the table is as it was before the click.
            s.Found.countOff(row);
            s.TransponderCount -= 1;
            restoreRow(s.Found, row, before);
            Label2->setText(" K=" + QString::number(s.TransponderCount));
        }
    } else {
        MarkCarrier c;
        c.freq100Khz = s.Found.FoundFreq[size_t(row)];
        c.paintPol = paintPol;
        c.snr = rec.Snr;
        c.required = s.RequiredEsNo;
        c.margin = s.Found.FoundMargin[size_t(row)];
        c.rollOff = rollOffFactor(rec.RollOff);
        c.symbolRateSps = rec.SymbolRate;
        c.carrierWidthKhz = rec.CarrierWidthKhz;
        c.topLevelDbm = sp.HrPresent != 0 ? rec.Snr + s.NoiseLevelDbm : double(sp.MouseLevelDbm);
        // The symbol rate as measured (not rounded to the scan's steps), no blank after a non-CCM mode.
        c.label = carrierLabel(rec.FreqKhz, paintPol, rec.SymbolRate / 1000, rec.Fec, rec.Modulation,
                               s.Found.FoundMode[size_t(row)], false);
        MarkColors colors;
        colors.rf = (paintPol == 1 ? f1->Shape1 : f1->Shape2)->brushColor();
        colors.snr = (paintPol == 1 ? f1->Shape6 : f1->Shape7)->brushColor();
        colors.ellipse = colors.snr;
        colors.sidebarPenWidth = (paintPol == 1 ? f1->SpinEdit6 : f1->SpinEdit7)->value();
        colors.ellipsePenWidth = f1->SpinEdit7->value();
        colors.potting = f1->CheckBox6->isChecked();
        colors.sidebar = f1->CheckBox8->isChecked();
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
        paintFeedCarrierMark(Image1->canvas(), plot, c, colors, style);
        if (c.snr > -3) s.Found.FoundLabel[size_t(row)] = c.label;
    }
    Image1->update();
    s.FeedFromSpectrum = 0;
}

void TForm0::DynamicSpectrum1Click() {
    Image1Click();
    TForm1* f1 = Form1;
    if (!f1) return;
    announce(*f1, " Dinamical Spectrum at the center Frequency  " + QString::number(state().TransponderFreqKhz) + " kHz ",
             false);
    if (Spectrum && Spectrum->StartDynamic) Spectrum->StartDynamic();  // "Dynamical" of the dynamic spectrum
}

void TForm0::TunetoFrequency1Click() {
    SharedState& s = state();
    Image1Click();
    TForm1* f1 = Form1;
    if (!f1) return;
    const QString khz = QString::number(s.TransponderFreqKhz);
    f1->Edit23->setText(khz);
    f1->Edit24->setText(khz);
    // Whatever was streamed stops before the tuner moves.
    f1->Panel2->hide();
    if (Stream) Stream->stopStreamAndRelay();
    f1->Tuning->stopSearch();
    announce(*f1, " Trying to tune to the frequency  " + khz + " kHz     Please wait ", true);
    f1->Tuning->getLock();
    appClock().sleepWithMessages(500);
    if (f1->Shape16->brushColor() == QColor(0, 255, 0)) {
        // Locked: record the stream, read its tables and offer its programmes.
        announce(*f1, " Trying to set filter.    Please wait  ", true);
        if (Stream) Stream->recordStream();
        appClock().sleepWithMessages(500);
        if (Stream && !Stream->recording() && QFile::exists(s.TsFileName)) {
            announce(*f1, " Trying to get PSI Table.    Please wait  ", true);
            Stream->makeReport();
            announce(*f1, " Trying to get SID Table.    Please wait  ", true);
            Stream->listProgrammes();
            appClock().sleepWithMessages(500);
            Stream->showContent();
            f1->setStatus(" Select a program from the list to view  ");
        }
    } else {
        f1->setStatus(" Set Options for tuning to the frequency  " + khz + " kHz ");
    }
    f1->repaint();
}

void TForm0::SetOptions1Click() {
    TForm1* f1 = Form1;
    if (!f1) return;
    f1->Panel2->show();
    f1->Panel2->raise();
    announce(*f1, " Set Options for Blind Scan and Spectrum ", false);
}

void TForm0::StopProces1Click() {
    TForm1* f1 = Form1;
    if (!f1) return;
    const std::optional<int32_t> mhz = [&]() -> std::optional<int32_t> {
        const int32_t v = strToIntDef(f1->Edit14->text(), INT32_MIN);
        if (v == INT32_MIN) return std::nullopt;
        return v;
    }();
    if (!mhz) {
        appDialogs().message(this, QString(), "'" + f1->Edit14->text() + "' is not a valid integer value",
                             Dialogs::Buttons::Ok);
        return;
    }
    f1->Button66->hide();
    Button7->hide();
    SharedState& s = state();
    s.TransponderFreqKhz = *mhz * 1000;
    s.ScanJumpKhz = *mhz * 1000;
    if (f1->Spectrum) f1->Spectrum->HrWalk.CurrentKhz = int64_t(*mhz) * 1000;
    announce(*f1, " Go to Frequency " + f1->Edit14->text() + " MHz ", false);
}
