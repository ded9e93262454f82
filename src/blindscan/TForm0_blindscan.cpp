// Handlers of the spectrum window for the blind scan and the transponder lists. They read the
// controls, run the core (BlindScanSession, runListSaveSteps, the list picture) and show the results.
#include <QApplication>
#include <algorithm>
#include <QDir>

#include "app/SharedState.h"
#include "blindscan/BlindScanSession.h"
#include "blindscan/ListSaveSteps.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumPainter.h"
#include "tables/ListPicture.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
// The main window: the one the program entry gave this window, else the open one.
TForm1* mainWindow(TForm0* f0) {
    // The window the program entry set wins; otherwise the first top-level TForm1 is used. A null
    // result makes every handler return early.
    if (f0->Form1) return f0->Form1;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<TForm1*>(w)) return main;
    return nullptr;
}

void showStatus(TForm1& f1, const QString& text) {
    f1.setStatus(text);
    // repaint() paints at once rather than waiting for the event loop, so the status shows even
    // while a scan holds the thread.
    f1.Edit17->repaint();
}

// The spectrum window and the main window as the scan sees them.
class SpectrumWindowScanView final : public BlindScanView {
public:
    // src_ refers to this window's BlindScan.spectrum, whose callbacks wireSpectrum fills. Each
    // spectrum accessor below checks its callback and returns an empty or zero value when it is
    // unset.
    SpectrumWindowScanView(TForm0& f0, TForm1& f1) : f0_(f0), f1_(f1), src_(f0.BlindScan.spectrum) {}

    ScanModeBoxes modeBoxes() override {
        // Band box, step box, then the factor (0.1 when CheckBox31 is ticked, else 1) and two
        // flags, in ScanModeBoxes' field order.
        return {f1_.SpinEdit11->value(), f1_.SpinEdit10->value(), f1_.CheckBox31->isChecked() ? 0.1f : 1.0f,
                f1_.CheckBox33->isChecked(), f1_.CheckBox29->isChecked()};
    }
    int32_t standardBox() override { return f1_.SpinEdit19->value(); }
    double thresholdDb() override { return f0_.state().ThresholdDb; }  // read at every position
    bool sweepH() override { return f1_.CheckBox5->isChecked(); }
    bool sweepV() override { return f1_.CheckBox4->isChecked(); }
    bool cleanChecked() override { return f0_.CheckBox12->isChecked(); }
    bool addChecked() override { return f1_.CheckBox2->isChecked(); }
    int32_t paintStartMhz() override { return f0_.SpinEdit4->value(); }
    int32_t paintStopMhz() override { return f0_.SpinEdit5->value(); }
    QString noiseText() override { return f1_.Edit6->text(); }
    QString stopMhzText() override { return f1_.Edit14->text(); }
    TermsInputs termsInputs() override {
        TermsInputs t;
        t.sm3 = f1_.CheckBox12->isChecked();
        t.sm9 = f1_.CheckBox15->isChecked();
        t.minLevel = f1_.CheckBox19->isChecked();
        t.minLevelText = f1_.Edit21->text();
        t.noise = f1_.CheckBox18->isChecked();
        return t;
    }
    CaptionInputs captionInputs() override {
        CaptionInputs c;
        c.latitudeText = f1_.Edit3->text();
        c.longitudeText = f1_.Edit7->text();
        c.antennaTitle = f1_.CheckBox34->isChecked();
        c.antennaText = f1_.Edit18->text();
        c.satTitle = f1_.CheckBox35->isChecked();
        c.satName = f1_.Edit2->text();
        c.terms = f0_.CheckBox8->isChecked();
        return c;
    }

    std::span<const float> specLast() override { return src_.specLast ? src_.specLast() : std::span<const float>(); }
    double mhzPerPixel() override { return src_.mhzPerPixel ? src_.mhzPerPixel() : 0.0; }
    bool curveMeasured(int pol) override { return src_.curveMeasured && src_.curveMeasured(pol); }
    bool fromSpectrum() override { return f0_.FromSpectrum->isChecked(); }
    LevelCurve registeredCurve(int pol) override { return src_.registeredCurve ? src_.registeredCurve(pol) : LevelCurve{}; }
    MarkPlot markPlot() override { return src_.plot ? src_.plot() : MarkPlot{}; }
    QImage& spectrumImage() override { return f0_.Image1->canvas(); }
    MarkColors markColors(int pol, bool silver) override {
        MarkColors c;
        // Pol 1 takes Shape1, Shape6 and SpinEdit6, any other pol takes Shape2, Shape7 and
        // SpinEdit7. The ellipse pen width always comes from SpinEdit7.
        c.rf = (pol == 1 ? f1_.Shape1 : f1_.Shape2)->brushColor();
        c.snr = (pol == 1 ? f1_.Shape6 : f1_.Shape7)->brushColor();
        c.ellipse = silver ? QColor(192, 192, 192) : c.snr;
        c.sidebarPenWidth = (pol == 1 ? f1_.SpinEdit6 : f1_.SpinEdit7)->value();
        c.ellipsePenWidth = f1_.SpinEdit7->value();
        c.potting = f1_.CheckBox6->isChecked();
        c.sidebar = f1_.CheckBox8->isChecked();
        return c;
    }
    bool hrPresent() override { return src_.hrPresent && src_.hrPresent(); }
    std::span<float> modelSpecLast() override { return src_.specLastArray ? src_.specLastArray() : std::span<float>(); }
    std::span<float> modelSpecPol() override { return src_.specPolArray ? src_.specPolArray() : std::span<float>(); }
    int32_t specBaseMhz() override { return src_.specBaseMhz ? src_.specBaseMhz() : 0; }
    void setSpecBaseMhz(int32_t mhz) override {
        if (src_.setSpecBaseMhz) src_.setSpecBaseMhz(mhz);
    }

    void setBusy(bool busy) override {
        // Qt stacks override cursors, so every setBusy(true) needs its own setBusy(false) to bring
        // the cursor back.
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }
    void setStopVisible(bool visible) override { f0_.Button7->setVisible(visible); }
    void scanStarted() override {
        // Colours the band marker in the minor grid colour, then reapplies the step factor to the
        // boxes and the marker through mainCheckBox31Click.
        f0_.Shape3->setBrushColor(markPlot().colorGridMinor);
        f0_.mainCheckBox31Click();
    }
    void resetPlsControls() override {
        f1_.ComboBox9->setCurrentIndex(0);
        f1_.SpinEdit23->setValue(1);
    }
    void setBandMarker(const QRect& geometry, bool visible) override {
        f0_.Shape3->setGeometry(geometry);
        f0_.Shape3->setVisible(visible);
    }
    void setLabel2(const QString& text) override {
        f0_.Label2->setText(text);
        f0_.Label2->repaint();
    }
    void setCaption(const QString& text) override { f0_.Edit1->setText(text); }
    void tableCleared() override { f0_.repaintWithoutMarks(); }
    void setStatus(const QString& text) override { showStatus(f1_, text); }
    void showFrequency(int32_t khz) override {
        f0_.state().TransponderFreqKhz = khz;
        f1_.Edit23->setText(QString::number(khz));
    }
    // Only the value 1 counts as a stop. The flag and the jump request live in shared state, set
    // while the scan pumps messages, and clearRequests zeroes both.
    bool stopRequested() override { return f0_.state().ScanStopFlag == 1; }
    // Returned by reference so the session can read and reset the jump request directly.
    int32_t& jumpRequestKhz() override { return f0_.state().ScanJumpKhz; }
    void clearRequests() override {
        f0_.state().ScanStopFlag = 0;
        f0_.state().ScanJumpKhz = 0;
    }
    void beginSweep(int pol) override {
        // pol is used as ComboBox1's index.
        f1_.ComboBox1->setCurrentIndex(pol);
        if (src_.beginSweep) src_.beginSweep(pol);
    }
    void repaint() override { f0_.Image1->update(); }
    void finish(bool add) override {
        if (src_.finish) src_.finish(add);
        f0_.Image2->hide();
    }
    void playSound(const QString& name) override {
        if (f0_.BlindScan.playSound) f0_.BlindScan.playSound(name);
    }
    // The qualifier calls the free function rather than this member.
    void pumpMessages() override { ::pumpMessages(); }

private:
    TForm0& f0_;
    TForm1& f1_;
    ScanSpectrumSource& src_;
};
}  // namespace

namespace {
// The scan reads the painted curve, plot and arrays of the spectrum subsystem; the spectrum window
// asks back for the found carriers' marks, the Terms text and "CleanTransp".
void wireSpectrum(TForm0& f0, SpectrumContext& sp) {
    // The callbacks hold sp and f0 by reference, so both must outlive every use of
    // BlindScan.spectrum.
    ScanSpectrumSource& src = f0.BlindScan.spectrum;
    src.specLast = [&sp] {
        // Only the painted columns are exposed: plotWidth + 1 values, clamped to 0..kSpecSize so
        // the span never passes the array.
        const int columns = std::clamp(sp.plot.plotWidth() + 1, 0, kSpecSize);
        return std::span<const float>(sp.arrays.SpecLast.data(), size_t(columns));
    };
    src.mhzPerPixel = [&sp] { return double(sp.plot.MhzPerPixel); };
    // Any pol other than 0 reads V's flag.
    src.curveMeasured = [&sp](int pol) { return sp.arrays.CurveMeasured[pol == 0 ? 0 : 1]; };
    src.plot = [&sp, &f0] {
        MarkPlot p;
        p.plotLeft = sp.plot.PlotLeft;
        p.plotTop = sp.plot.PlotTop;
        p.plotRight = sp.plot.PlotRight;
        p.plotBottom = sp.plot.PlotBottom;
        p.mhzPerPixel = sp.plot.MhzPerPixel;
        p.dbPerPixel = sp.plot.DbPerPixel;
        p.paintStartMhz = sp.arrays.PaintStartMhz;
        // moveMaximum is read from SpinEdit1 on each call, so changes apply to the next mark.
        p.moveMaximum = f0.SpinEdit1->value();
        p.colorBack = QColor::fromRgb(sp.plot.ColorBack);
        p.colorNet = QColor::fromRgb(sp.plot.ColorNet);
        p.colorGridMinor = QColor::fromRgb(sp.plot.ColorGridMinor);
        p.labels = &sp.plot.CarrierLabels;
        return p;
    };
    src.hrPresent = [&sp] { return sp.HrPresent != 0; };
    src.specLastArray = [&sp] { return std::span<float>(sp.arrays.SpecLast); };
    src.specPolArray = [&sp] { return std::span<float>(sp.arrays.SpecPol); };
    src.specBaseMhz = [&sp] { return sp.arrays.SpecBaseMhz; };
    src.setSpecBaseMhz = [&sp](int32_t mhz) { sp.arrays.SpecBaseMhz = mhz; };
    src.beginSweep = [&sp, &f0](int pol) {
        // The sweep reads the painted per-column levels: they must be this polarization's, whichever
        // was painted last (a registration of V, then "H" ticked, left V's curve there).
        f0.paintSweptPolarization(pol);
        sp.arrays.CleanBeforePaint = 0;  // draw over the curve while the scan runs
        // AddMode is −1 while the scan runs; finish leaves it at −1 when adding and sets 0
        // otherwise.
        sp.arrays.AddMode = -1;
        sp.arrays.PaintPol = pol;
        sp.arrays.PolOffset = polOffsetOf(pol);
    };
    src.finish = [&sp](bool add) { sp.arrays.AddMode = add ? -1 : 0; };
    src.registeredCurve = [&sp](int pol) {
        LevelCurve curve;
        // With a valid HR trace, or no measured curve for this polarization, the curve comes back
        // empty.
        if (sp.HrTraceValid || !sp.arrays.CurveMeasured[pol == 0 ? 0 : 1]) return curve;
        // Indices are clamped to the stored half, both ends inclusive. Example: base 10700 with
        // paint 10800–11200 gives i from 100 to 500, startMhz 10800 and 401 levels.
        const int32_t first = std::max(0, sp.arrays.PaintStartMhz - sp.arrays.SpecBaseMhz);
        const int32_t last = std::min(kPolHalfPoints, sp.arrays.PaintStopMhz - sp.arrays.SpecBaseMhz);
        curve.startMhz = sp.arrays.SpecBaseMhz + first;
        // polOffsetOf(pol) + i selects this polarization's half of SpecPol.
        for (int32_t i = first; i <= last; ++i) curve.levelsDbm.push_back(sp.arrays.SpecPol[size_t(polOffsetOf(pol) + i)]);
        return curve;
    };
    // The spectrum's sound callback is taken only when the window has none of its own.
    if (!f0.BlindScan.playSound && sp.PlaySound) f0.BlindScan.playSound = sp.PlaySound;

    SharedState& state = f0.state();
    BlindScanState& scan = f0.BlindScan;
    // The two callbacks are installed only when unset, so a later wiring keeps the first ones.
    // They hold scan and state by reference.
    if (!sp.ScanTermsText) sp.ScanTermsText = [&scan] { return scan.TermsText; };
    if (!sp.CarrierMarks)
        sp.CarrierMarks = [&state, &sp](int32_t pol) {
            std::vector<CarrierMark> marks;
            const FoundCarrierTable& t = state.Found;
            for (int n = 1; n <= std::min(t.TransponderCount, FoundCarrierTable::kRows); ++n) {
                // A non-zero PolCode counts as V, and any request other than 1 gets the H rows. A
                // zero or negative scale gives no marks at all.
                if ((t.FoundInfo[n].PolCode != 0) != (pol == 1) || sp.plot.MhzPerPixel <= 0) continue;
                CarrierMark m;
                // FoundFreq / 10 gives MHz. The mark's position is measured from the plot's left
                // edge.
                m.PixelX = frequencyToX(sp.plot, sp.arrays.PaintStartMhz, float(t.FoundFreq[n]) / 10) - float(sp.plot.PlotLeft);
                // A carrier outside the visible span (a zoomed view) has no mark on the plot.
                if (m.PixelX < 0 || m.PixelX > float(sp.plot.plotWidth())) continue;
                m.Label = t.FoundLabel[n];
                m.SnrDb = float(t.FoundInfo[n].Snr);
                marks.push_back(m);
            }
            return marks;
        };
}
}  // namespace

void TForm0::connectBlindscanHandlers() {
    // The spectrum callbacks are reassigned on every call, but the signal connections below are
    // made only once.
    if (Spectrum) wireSpectrum(*this, *Spectrum);
    TForm1* f1 = mainWindow(this);
    // The main window's tuner is taken only when none is set yet.
    if (f1 && !BlindScan.tuner) BlindScan.tuner = &f1->Tuner;
    // The window property keeps repeated calls from connecting the signals twice.
    if (property("blindscanConnected").toBool()) return;  // the controls are connected once
    setProperty("blindscanConnected", true);
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    if (f1) {
        connect(f1->CheckBox31, &QCheckBox::toggled, this, [this] { mainCheckBox31Click(); });
        connect(f1->SpinEdit10, &QSpinBox::valueChanged, this, [this] { mainSpinEdit10Change(); });
        connect(f1->SpinEdit11, &QSpinBox::valueChanged, this, [this] { mainSpinEdit11Change(); });
    }
}

namespace {
void setBackground(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
    // Without autoFillBackground the palette's background colour would not be painted.
    w->setAutoFillBackground(true);
}
}  // namespace

void TForm0::mainCheckBox31Click() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return;
    const bool tenth = f1->CheckBox31->isChecked();
    BlindScan.ScanFactor = tenth ? 0.1f : 1.0f;
    const QPalette standard = QApplication::palette();
    for (QWidget* box : {static_cast<QWidget*>(f1->SpinEdit10), static_cast<QWidget*>(f1->SpinEdit11)})
        setBackground(box, QPalette::Base, tenth ? QColor(Qt::yellow) : standard.color(QPalette::Base));
    setBackground(f1->CheckBox31, QPalette::Window, tenth ? QColor(Qt::yellow) : standard.color(QPalette::Button));
    // The band marker's width depends on ScanFactor, so it is recomputed here.
    mainSpinEdit11Change();
    f1->update();
}

void TForm0::restoreScanBoxes() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return;
    const int32_t band = BlindScan.rememberedBand, step = BlindScan.rememberedStep;
    // Setting the values fires valueChanged, which runs the change handlers again with the
    // restored numbers.
    f1->SpinEdit11->setValue(band);
    f1->SpinEdit10->setValue(step);
}

// Both boxes resize the band marker to the search band; each remembers its own value.
void TForm0::mainSpinEdit10Change() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return;
    // The marker is sized by the band handler. The step is remembered only while the plot has a
    // non-zero scale.
    mainSpinEdit11Change();
    if (BlindScan.spectrum.mhzPerPixel && BlindScan.spectrum.mhzPerPixel() != 0) BlindScan.rememberedStep = f1->SpinEdit10->value();
}

void TForm0::mainSpinEdit11Change() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return;
    // The window is shown even when the zero-scale check below returns early.
    show();
    const double mpp = BlindScan.spectrum.mhzPerPixel ? BlindScan.spectrum.mhzPerPixel() : 0.0;
    if (mpp == 0) return;
    const MarkPlot plot = BlindScan.spectrum.plot ? BlindScan.spectrum.plot() : MarkPlot{};
    const int width = bandMarkerWidth(f1->SpinEdit11->value(), mpp, BlindScan.ScanFactor, 2);
    // The height runs from 2 px below the plot top down to Shape2's top, and is at least 1 px.
    Shape3->setGeometry(Shape3->x(), plot.plotTop + 2, width, std::max(1, Shape2->y() - plot.plotTop - 1));
    BlindScan.rememberedBand = f1->SpinEdit11->value();
}

void TForm0::Button5Click() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return;
    if (!BlindScan.tuner) {
        showStatus(*f1, QStringLiteral(" No tuner library: blindscan is not possible"));
        return;
    }
    SharedState& s = state();
    BlindScanRequest request;
    request.deviceCaps = s.DeviceCaps;
    request.realLofs = s.Plan.realLofs();
    request.bandMinMhz = s.Plan.BandMinMhz;
    request.noiseLevelDbm = s.NoiseLevelDbm;
    request.lnbNoiseFigure = s.LnbNoiseFigure;
    request.satPosition = s.SatPosition;
    request.signalInfo = s.SignalInfo;
    request.bandSwitchMhz = s.Plan.FswapMhz;
    request.programDir = s.ProgramDir;
    request.satFolder = s.SatFolder;
    request.now = appClock().now();
    // The guard lasts through session.run; input dropped meanwhile is reported through
    // noteDroppedInput.
    const ui::MeasurementGuard input([f1] { f1->noteDroppedInput(); });  // only STOP acts meanwhile
    SpectrumWindowScanView view(*this, *f1);
    BlindScanSession session(BlindScan, s.Found, view, *BlindScan.tuner, appClock());
    const BlindScanResult result = session.run(request);
    // A scan that did not start leaves the shared state untouched.
    if (!result.started) return;
    if (result.plsReset) {
        // Matches the control values that resetPlsControls sets: mode index 0, code 1.
        s.PlsMode = 0;
        s.PlsCode = 1;
    }
    s.setTuneLofs(result.tuneLofs);
    s.NoiseLevelDbm = result.noiseLevelDbm;
    s.Polarization = result.polarization;
    s.SignalInfo = result.signalInfo;
}

bool TForm0::saveTransponderListSteps() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return false;
    SharedState& s = state();
    const QDateTime now = appClock().now();
    // The same base name is used later by the .trs dialog and by saveTransponderListPicture's
    // path, so these steps must run before the picture.
    BlindScan.saveBaseName = saveBaseName(s.SatDateTag, now);

    ListSaveInputs in;
    in.programDir = s.ProgramDir;
    in.satCode = f1->Edit1->text();
    in.transp = CheckBox11->isChecked();
    in.list.satPosition = s.SatPosition;
    in.list.satName = f1->Edit2->text();
    in.list.antennaText = f1->Edit18->text();
    in.list.latitudeText = f1->Edit3->text();
    in.list.longitudeText = f1->Edit7->text();
    in.list.terms = CheckBox8->isChecked();
    in.list.termsLine = BlindScan.TermsText;
    in.list.mhzPerPixel = BlindScan.spectrum.mhzPerPixel ? BlindScan.spectrum.mhzPerPixel() : 0.0;
    in.list.deviceName = s.DeviceName;
    in.list.versionText = s.VersionText;
    in.list.now = now;
    in.exports.satCode = in.satCode;
    in.exports.satName = in.list.satName;
    in.exports.latitudeText = in.list.latitudeText;
    in.exports.longitudeText = in.list.longitudeText;
    in.exports.antennaText = in.list.antennaText;
    in.exports.versionText = s.VersionText;
    in.exports.noiseText = f1->Edit6->text();
    in.exports.now = now;

    ListSaveResult out;
    QString error;
    // On failure the error goes to both the status line and a dialog; files written before the
    // failure stay.
    if (!runListSaveSteps(s.Found, in, out, &error)) {
        f1->setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
        appDialogs().message(this, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
        return false;
    }
    if (!out.note.isEmpty()) f1->setStatus(out.note);
    // The stored list fields change only when the table had rows; otherwise the earlier list stays
    // for the picture.
    if (s.Found.TransponderCount > 0) {
        s.Found.ListCount = out.list.ListCount;
        s.Found.SnrChange = out.snrChange;
        s.Found.listLines = out.list.lines;
        s.Found.listMatches = out.matches;
    }
    // The dialog appears only with rows and "Transp. " ticked. Cancelling it returns no path and
    // still counts as success.
    if (s.Found.TransponderCount != 0 && in.transp) {
        const QString folder = s.ProgramDir + QStringLiteral("/Positions/Transponders/");
        QDir().mkpath(folder);
        const std::optional<QString> path =
            appDialogs().saveFile(this, QStringLiteral("    S A V E   T R A N S P O N D E R S   L I S T   "),
                                  folder + BlindScan.saveBaseName + QStringLiteral(".trs"),
                                  QStringLiteral(" Transponders  list |*.trs| All |*.*"));
        // The chosen path goes through withDefaultExtension with "trs", then the same lines are
        // written there.
        if (path && !writeCp1251TextFile(withDefaultExtension(*path, QStringLiteral("trs")), out.list.lines, &error)) {
            f1->setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
            appDialogs().message(this, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
            return false;
        }
    }
    return true;
}

ListPictureInputs TForm0::listPictureInputs(TForm1& f1) {
    const SharedState& s = state();
    ListPictureInputs in;
    in.satPosition = s.SatPosition;
    in.satName = f1.Edit2->text();
    in.antennaText = f1.Edit18->text();
    in.latitudeText = f1.Edit3->text();
    in.longitudeText = f1.Edit7->text();
    in.lo1Khz = s.Plan.Lo1Khz;
    in.lo2Khz = s.Plan.Lo2Khz;
    // The list area takes the spectrum's background, frame and lighter grid colours.
    if (BlindScan.spectrum.plot) {
        const MarkPlot plot = BlindScan.spectrum.plot();
        in.colorBack = plot.colorBack;
        in.colorNet = plot.colorNet;
        in.colorGridMinor = plot.colorGridMinor;
    }
    in.picture1 = Image3->canvas();
    in.picture2 = Image4->canvas();
    return in;
}

bool TForm0::saveTransponderListPicture() {
    TForm1* f1 = mainWindow(this);
    if (!f1) return false;
    SharedState& s = state();
    // The picture uses the list, SNR changes and matches stored by saveTransponderListSteps, and
    // only when CheckBox13 is ticked and that list has rows.
    if (CheckBox13->isChecked() && s.Found.ListCount > 0) {
        const ListPictureInputs in = listPictureInputs(*f1);
        const QImage picture = paintListPicture(s.Found.listLines, s.Found.SnrChange, s.Found.listMatches, in);
        QString error;
        if (!saveJpeg(picture, listPicturePath(s.ProgramDir, s.SatFolder, BlindScan.saveBaseName), &error)) {
            f1->setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
            appDialogs().message(this, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
            return false;
        }
    }
    if (CheckBox12->isChecked() && CheckBox11->isChecked()) {  // "Clean" with "Transp. "
        // Emptying the table, setting K=0 and repainting clears the marks from the spectrum as
        // well.
        s.Found.reset();
        Label2->setText(QStringLiteral(" K=0"));
        repaintWithoutMarks();
    }
    return true;
}
