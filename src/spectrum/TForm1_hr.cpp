// Main window handlers of the HR spectrum: the two stages of "dF" inside "  Spectrum   ", the
// symbol-rate limits box, "Paint HR", "Clean HR" and `dump hr`. Thin: the walk, the carrier model
// and the trace arithmetic are in spectrum/HrSpectrum.
#include <QApplication>
#include <QPainter>
#include <QTextStream>

#include "app/SharedState.h"
#include "blindscan/CandidateScan.h"
#include "blindscan/FoundTable.h"
#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "feedreport/FeedReportData.h"
#include "platform/Clock.h"
#include "spectrum/HrSpectrum.h"
#include "spectrum/Registration.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumPainter.h"
#include "common/TextDrawing.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm4.h"

namespace {
// Raised range end of the guide registration: the points past the view's end that the last
// columns' curve needs.
constexpr int32_t kGuideRangeExtraMhz = 18;
const QString kThresholdHint = QStringLiteral(" Set the analysis threshold on the RF spectrum ");

QRgb curveColorOf(const PlotState& plot, int32_t polarization) {
    return polarization == 0 ? plot.ColorRfH : plot.ColorRfV;
}

// The walk's window: the controls it reads at every column and the picture it draws on.
class HrWalkWindow final : public HrWalkHost {
public:
    HrWalkWindow(TForm1& f1, const HrGeometry& g, QRgb color, bool potting)
        : f1_(f1), sp_(*f1.Spectrum), g_(g), color_(color), potting_(potting),
          background_(f1.Form0->Image1->canvas().copy()), startMs_(appClock().nowMs()) {}

    void pumpMessages() override { ::pumpMessages(); }
    bool stopRequested() override { return f1_.state().StopFlag == 1; }
    double thresholdDbm() override {
        return decimalOrDefault(f1_.Edit20->text(), -double(f1_.state().ThresholdDb));
    }
    SymbolRateLimits readLimits() override {
        f1_.CheckBox52Click();
        return symbolRateLimits(f1_.CheckBox52->isChecked(), f1_.CheckBox29->isChecked(), f1_.Form0->SpinEdit6->value(),
                                f1_.Edit28->text(), f1_.Edit29->text());
    }
    std::span<const float> guideLevels() override {
        return std::span<const float>(sp_.arrays.SpecLast.data(), size_t(std::max(0, g_.Columns + 2)));
    }
    int32_t& jumpRequestKhz() override { return f1_.state().ScanJumpKhz; }
    HrWalkPosition& position() override { return sp_.HrWalk; }
    void sleepMs(int ms) override { appClock().sleep(ms); }
    void progress(int32_t k) override {
        f1_.Shape9->resize(roundHalfEven(418.0 / std::max(1, g_.Columns) * k), f1_.Shape9->height());
        const int64_t t = appClock().nowMs() - startMs_;
        if (t > 30000) f1_.Label55->setText(progressTimeText(t, k, g_.Columns - k));
    }
    void repeated(int32_t kj) override { f1_.Form0->Label2->setText(QStringLiteral("  Kj = ") + QString::number(kj)); }
    void traceChanged(int32_t from, int32_t to) override {
        QImage& image = f1_.Form0->Image1->canvas();
        from = std::max(from - 1, g_.PlotLeft);
        to = std::min(to + 1, g_.PlotLeft + g_.Columns);
        if (to < from) return;
        // The guide picture under the columns first, then the trace over it.
        QPainter p(&image);
        p.drawImage(QRect(from, 0, to - from + 1, image.height()), background_,
                    QRect(from, 0, to - from + 1, image.height()));
        if (potting_) {
            // "Potting": the inside of the shapes in a quarter of the curve colour.
            const int32_t noiseRow = g_.rowOf(g_.NoiseLevelDbm);
            const QColor fill = QColor::fromRgba(qRgba(qRed(color_), qGreen(color_), qBlue(color_), 64));
            for (int32_t x = from; x <= to; ++x)
                if (sp_.Hr.Y[size_t(x)] < noiseRow - g_.JitterRows) p.fillRect(x, sp_.Hr.Y[size_t(x)], 1, noiseRow - sp_.Hr.Y[size_t(x)], fill);
        }
        p.end();
        drawHrTrace(image, sp_.Hr, from, to, color_);
        f1_.Form0->Image1->update();
    }
    void newCarrier(const NewCarrier& c, const HrCarrierShape& shape, const HrCarrierAnalysis& analysis) override {
        shapes.push_back(shape);
        carriers.push_back({c.row, analysis});
        f1_.Form0->Label2->setText(QStringLiteral(" K=") + QString::number(f1_.state().Found.TransponderCount));
        f1_.Edit17->setText(c.statusLine);
        QPainter p(&background_);
        p.setFont(tahomaFont(7));
        p.setPen(QColor(0xFFFFFF ^ (sp_.plot.ColorBack & 0xFFFFFF)));
        const int labelY = sp_.plot.CarrierLabels.place(p, shape.Centre - 6, sp_.plot.PlotBottom - 3, sp_.plot.PlotTop + 30, c.label);
        DrawVertText(p, shape.Centre - 6, labelY, c.label);
        p.end();
        traceChanged(shape.Centre - 8, shape.Centre + 8);
    }

    std::vector<HrCarrierShape> shapes;
    std::vector<SpectrumContext::HrCarrierRow> carriers;

private:
    TForm1& f1_;
    SpectrumContext& sp_;
    HrGeometry g_;
    QRgb color_;
    bool potting_;
    QImage background_;
    int64_t startMs_;
};
// The trace geometry on the spectrum window's plot as it stands, its scale from the range edits.
HrGeometry hrGeometryOf(PlotState& plot, int32_t spinEdit1, int32_t spinEdit3, float noiseDbm, float lnbNoiseFigure) {
    plot.TopLevelDbm = -float(spinEdit1);
    plot.DbPerPixel = std::max(0.0001f, float(spinEdit3 - spinEdit1) / float(std::max(1, plot.plotHeight())));
    HrGeometry g;
    g.PlotLeft = plot.PlotLeft;
    g.PlotTop = plot.PlotTop;
    g.Columns = std::min(plot.plotWidth(), kHrTraceSize - plot.PlotLeft - 2);
    g.TopLevelDbm = plot.TopLevelDbm;
    g.DbPerPixel = plot.DbPerPixel;
    g.NoiseLevelDbm = noiseDbm;
    g.JitterRows = hrJitterRows(lnbNoiseFigure, g.DbPerPixel);
    return g;
}

// The HR scale: its top at most 25 dB above the noise, its bottom 10 dB below it.
void setHrScale(TForm0& f0, float noiseDbm) {
    const QSignalBlocker b1(f0.SpinEdit1), b3(f0.SpinEdit3);
    if (-f0.SpinEdit1->value() > noiseDbm + 25) f0.SpinEdit1->setValue(-roundHalfEven(noiseDbm + 25));
    f0.SpinEdit3->setValue(-roundHalfEven(noiseDbm - 10));
}
}  // namespace

void TForm1::connectHrHandlers() {
    if (property("hrConnected").toBool()) return;
    setProperty("hrConnected", true);
    connect(CheckBox52, &QCheckBox::toggled, this, [this] { CheckBox52Click(); });
    connect(Button67, &QPushButton::clicked, this, [this] { Button67Click(); });
    connect(Button68, &QPushButton::clicked, this, [this] { Button68Click(); });
    connect(Button34, &QPushButton::clicked, this, [this] { Button34Click(); });
    if (Form4) {
        Form4->Form1 = this;
        Form4->Spectrum = Spectrum;
        Form4->connectDynamicHandlers();
    }
}

void TForm1::CheckBox52Click() {
    const SymbolRateLimits l = symbolRateLimits(CheckBox52->isChecked(), CheckBox29->isChecked(),
                                                Form0 ? Form0->SpinEdit6->value() : 1000, Edit28->text(), Edit29->text());
    Edit28->setEnabled(l.EditsEnabled);
    Edit29->setEnabled(l.EditsEnabled);
    Edit28->setText(l.Edit28Text);
    Edit29->setText(l.Edit29Text);
}

void TForm1::hrFirstStage(RegistrationParams& p) {
    SharedState& s = state();
    SpectrumContext& sp = *Spectrum;
    const float noise = s.NoiseLevelDbm;
    if (!p.Add) {
        Form0->CheckBox1->setChecked(false);
        setHrScale(*Form0, noise);
    }
    sp.HrPresent = -1;
    sp.HrRunning = -1;
    sp.HrTraceValid = false;
    // The guide is calibrated against the standard spectrum when one has been taken; a standard of
    // 0 dBm everywhere (none in the settings yet) would shift the guide 50 dB below the sky and no
    // column would reach the threshold.
    const SpecArray& std0 = sp.arrays.SpecStd;
    const int32_t offset = polOffsetOf(p.Polarization);
    bool haveStandard = false;
    for (int32_t i = std::max(0, p.RegStartOffsetMhz); i <= std::min(p.RegStopOffsetMhz, kPolHalfPoints); ++i)
        haveStandard = haveStandard || std0[size_t(offset + i)] != 0.0f;
    CheckBox10->setChecked(haveStandard);
    p.Calibr = haveStandard;
    // The noise is a 32-bit value read from a text of at most two decimals: the texts keep those two
    // (-52.09 - 3 reads "-55.09", not the widened "-55.0900001525879").
    const auto hundredths = [](double v) { return shortestDecimalText(roundHalfEven(v * 100) / 100.0); };
    Edit20->setText(hundredths(double(noise) - 10));
    Edit21->setText(hundredths(double(noise) - 3));
    SpectrumWindow->cleanFrame();
    p.RegStopOffsetMhz = std::min(p.RegStopOffsetMhz + kGuideRangeExtraMhz, kPolHalfPoints);
}

void TForm1::hrSecondStage() {
    SharedState& s = state();
    SpectrumContext& sp = *Spectrum;
    const int64_t startMs = appClock().nowMs();
    // End of the guide: its pale curve, and the threshold half way between display floor and noise.
    Label55->setText(kThresholdHint);
    CheckBox10->setChecked(false);
    CheckBox19Click();
    const float floorDbm = float(decimalOrDefault(Edit21->text(), double(s.NoiseLevelDbm) - 3));
    s.ThresholdDb = -(floorDbm + s.NoiseLevelDbm) / 2;
    Edit20->setText(thresholdEditText(s.ThresholdDb));
    sp.HrRunning = 0;

    Form0->Shape2->show();
    s.setTuneLofs(s.realLofs());
    const int32_t pol = s.Polarization;
    const int32_t polOffset = polOffsetOf(pol);
    sp.arrays.PolOffset = polOffset;
    CheckBox52Click();
    const int32_t df = std::max(1, Form0->SpinEdit6->value());
    CheckBox2->setChecked(true);  // "Add": the walk draws over the guide
    PlotState& plot = sp.plot;
    for (int32_t x = plot.PlotLeft - 5; x <= plot.PlotRight + 5; ++x) {
        const int32_t i = x + sp.arrays.PaintStartMhz - plot.PlotLeft - sp.arrays.SpecBaseMhz + 5;
        if (i >= 0 && i <= kPolHalfPoints) sp.arrays.SpecWork[size_t(polOffset + i)] = s.NoiseLevelDbm;
    }
    if (s.DeviceCaps & kCapPlsSel) {
        // Searches with the default scrambling.
        ComboBox9->setCurrentIndex(0);
        SpinEdit23->setValue(1);
        s.PlsMode = 0;
        s.PlsCode = 1;
        Tuner.PLSSel(0, 1);
    }

    const HrGeometry g = hrGeometryOf(sp.plot, Form0->SpinEdit1->value(), Form0->SpinEdit3->value(), s.NoiseLevelDbm,
                                      s.LnbNoiseFigure);
    HrWalkParams p;
    p.RegStartMhz = s.RegStartMhz;
    p.RegStopMhz = s.RegStopMhz;
    p.DfKhz = df;
    p.MhzPerPixel = plot.MhzPerPixel;
    p.Polarization = pol;
    p.Lofs = s.tuneLofs();
    p.Geometry = g;
    p.ClearLoop = CheckBox53->isChecked();
    p.Tbs6983 = CheckBox29->isChecked();
    // Every new carrier gets the feed report's constellation capture on the program's IQ buffer.
    FeedReportData& iq = feed();
    if (iq.geometry.entries.empty()) buildIqGeometryTable();  // made at first use, not at start-up
    p.Analysis.Geometry = &iq.geometry;
    p.Analysis.Samples = &iq.samples;
    p.Analysis.Points = SpinEdit3->value();
    p.Analysis.InputPoint = SpinEdit18->value();
    p.Analysis.Mapping.s2x = CheckBox49->isChecked();
    p.Analysis.Mapping.scale = double(s.S2XScale);
    p.Analysis.Mapping.shift = s.S2XShift;
    p.Analysis.Mapping.hq = CheckBox20->isChecked();

    const QRgb color = curveColorOf(plot, pol);
    HrWalkWindow window(*this, g, color, CheckBox6->isChecked());
    const HrWalkResult r = runHrWalk(p, window, Tuner, s.SignalInfo, s.Found, sp.Hr);
    sp.HrLast = r;
    sp.HrShapes = window.shapes;
    sp.HrCarriers = window.carriers;
    sp.HrPlot = g;
    sp.HrColumns = HrSpan{double(p.RegStartMhz), double(df) / 1000.0, g.Columns};
    sp.HrPolarization = pol;

    // The trace becomes one level per column, drawn as the curve over the erased live trace.
    hrTraceToLevels(sp.Hr, g, CheckBox19->isChecked(), sp.arrays, polOffset);
    sp.HrTraceValid = true;
    QImage& image = Form0->Image1->canvas();
    drawHrTrace(image, sp.Hr, g.PlotLeft, g.PlotLeft + g.Columns, plot.ColorBack);
    LinFromTo2(image, plot, sp.arrays.SpecLast, color, pol == 0 ? plot.WidthRfH : plot.WidthRfV);
    Form0->Image1->update();

    sp.HrElapsedMs = appClock().nowMs() - startMs;
    Edit17->setText(r.End == HrWalkEnd::TableFull ? tableFullStatusText() : scanEndStatusText());
    {
        // The end text in red on yellow for a moment, then in the status line's own colours.
        const QPalette normal = Edit17->palette();
        QPalette flash = normal;
        flash.setColor(QPalette::Text, Qt::red);
        flash.setColor(QPalette::Base, Qt::yellow);
        Edit17->setPalette(flash);
        appClock().sleepWithMessages(700);
        Edit17->setPalette(normal);
    }
    Form0->Label2->setText(QString::number(sp.HrElapsedMs / 1000) + QStringLiteral("s  K=") +
                           QString::number(s.Found.TransponderCount));
    Label55->setText(QStringLiteral(" "));
}

void TForm1::Button67Click() {
    SpectrumContext& sp = *Spectrum;
    PlotState& plot = sp.plot;
    const int32_t pol = sp.HrTraceValid ? sp.HrPolarization : sp.arrays.PaintPol;
    const int32_t w = std::max(1, plot.plotWidth());
    // A view other than the walked one (zoomed, panned, another width) gets the walked columns
    // resampled to its own; the walked view its columns as they are.
    const int32_t viewStart = Form0->SpinEdit4->value();
    const double viewMpp =
        std::max(1, roundHalfEven(1000.0 * double(float(std::max(Form0->SpinEdit5->value(), viewStart + 1) - viewStart) / float(w)))) /
        1000.0;
    const HrPixels px = !sp.HrTraceValid || sp.HrColumns.Columns <= 0 || sp.HrColumns.sameView(viewStart, viewMpp, w)
                            ? hrPixelsOf(sp.arrays, polOffsetOf(pol), w)
                            : hrPixelsForView(sp.arrays, polOffsetOf(pol), sp.HrColumns, viewStart, viewMpp, w);
    if (Form0->CheckBox1->isChecked()) {
        const QSignalBlocker b1(Form0->SpinEdit1), b3(Form0->SpinEdit3);
        Form0->SpinEdit1->setValue(-roundHalfEven(px.MaxDbm + 4));
        Form0->SpinEdit3->setValue(-roundHalfEven(px.MinDbm - 7));
    }
    hrGeometryOf(plot, Form0->SpinEdit1->value(), Form0->SpinEdit3->value(), state().NoiseLevelDbm,
                 state().LnbNoiseFigure);
    smoothHrInto(px.P, w, std::max(0, RadioGroup2->itemIndex()), sp.arrays.SpecLast);
    sp.arrays.CleanBeforePaint = -1;
    SpectrumWindow->cleanFrame();
    QImage& image = Form0->Image1->canvas();
    LinFromTo2(image, plot, sp.arrays.SpecLast, curveColorOf(plot, pol), pol == 0 ? plot.WidthRfH : plot.WidthRfV);
    QPainter p(&image);
    p.setFont(tahomaFont(7));
    p.setPen(Qt::red);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    drawTextAt(p, plot.PlotRight + 4, plot.PlotBottom - 8, CheckBox30->isChecked() ? QStringLiteral("22kHz") : QString(7, ' '));
    p.end();
    Form0->Image1->update();
    Form0->show();
    CheckBox20->setChecked(false);
    Edit20->setText(formatFixed(-double(state().ThresholdDb), 1, 1));
}

void TForm1::Button68Click() {
    SharedState& s = state();
    SpectrumContext& sp = *Spectrum;
    PlotState& plot = sp.plot;
    CheckBox2->setChecked(false);
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), double(s.NoiseLevelDbm)));
    const float noise = s.NoiseLevelDbm;
    sp.arrays.CleanBeforePaint = -1;
    const int32_t polOffset = polOffsetOf(sp.HrTraceValid ? sp.HrPolarization : sp.arrays.PaintPol);
    for (int32_t i = 0; i <= kPolHalfPoints; ++i) {
        sp.arrays.SpecPol[size_t(polOffset + i)] = noise;
        sp.arrays.SpecView[size_t(polOffset + i)] = noise;
        sp.arrays.SpecWork[size_t(polOffset + i)] = noise;
        sp.arrays.SpecHr[size_t(polOffset + i)] = noise;
    }
    if (Form0->CheckBox1->isChecked()) {
        setHrScale(*Form0, noise);
        Form0->CheckBox1->setChecked(false);
    }
    const HrGeometry g = hrGeometryOf(plot, Form0->SpinEdit1->value(), Form0->SpinEdit3->value(), noise, s.LnbNoiseFigure);
    plot.MhzPerPixel = std::max(0.002f, plot.MhzPerPixel);
    for (int32_t k = 0; k <= plot.plotWidth() + 1 && k < kSpecSize; ++k) sp.arrays.SpecLast[size_t(k)] = noise;
    sp.Hr.fillFloor(g, 0, kHrTraceSize - 1);
    sp.HrPlot = g;
    sp.HrShapes.clear();
    sp.HrCarriers.clear();
    SpectrumWindow->cleanFrame();
    drawHrTrace(Form0->Image1->canvas(), sp.Hr, g.PlotLeft, g.PlotLeft + g.Columns,
                curveColorOf(plot, sp.HrTraceValid ? sp.HrPolarization : sp.arrays.PaintPol));
    Form0->Image1->update();
}

QString TForm1::dumpHr(const QStringList&, QTextStream& out) {
    const SpectrumContext& sp = *Spectrum;
    if (!sp.HrTraceValid) return QStringLiteral("no HR spectrum");
    const HrGeometry& g = sp.HrPlot;
    out << "HrColumns=" << sp.HrLast.Columns << '\n' << "HrSearched=" << sp.HrLast.Searched << '\n'
        << "HrFound=" << sp.HrLast.Found << '\n';
    // "HR <plot column> <MHz .001> <dBm .1>" for the columns under each modelled carrier.
    for (const HrCarrierShape& shape : sp.HrShapes)
        for (int32_t x = shape.Centre - shape.HalfFloor; x <= shape.Centre + shape.HalfFloor; ++x) {
            const int32_t k = x - g.PlotLeft;
            if (k < 1 || k > g.Columns + 1) continue;
            const double mhz = sp.arrays.PaintStartMhz + double(k) * double(sp.plot.MhzPerPixel);
            out << "HR " << k << ' ' << formatFixed(mhz, 1, 3) << ' ' << formatFixed(sp.Hr.Level[size_t(k - 1)], 1, 1)
                << '\n';
        }
    // "HRIQ <row> MERr=<dB> Quality=<%> Presence=<n> Modulation=<index> SNR=<dB>" per carrier of the walk:
    // its constellation capture, the modulation the row holds and GetSignalExEx's SNR.
    for (const SpectrumContext::HrCarrierRow& c : sp.HrCarriers) {
        const HrCarrierAnalysis& a = c.Analysis;
        out << "HRIQ " << c.Row << " MERr=" << formatFixed(a.Figures.MERr, 1, 2) << " Quality=" << a.Figures.Quality
            << " Presence=" << a.Presence << " Modulation=" << state_.Found.FoundInfo[size_t(c.Row)].Modulation
            << " SNR=" << (a.SignalSnr ? formatFixed(*a.SignalSnr, 1, 1) : QStringLiteral("-")) << '\n';
    }
    for (const QString& line : foundTableDump(state_.Found)) out << line << '\n';
    return QString();
}
