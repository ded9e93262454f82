/*
 * Connects the blind scan to the spectrum window and the main window, and runs the
 * transponder-list steps of "Save". The anonymous helpers turn the spectrum context into the plot,
 * curve and carrier-mark values that the scan and the painter read. ScanHost adapts the two forms,
 * the shared state and the callbacks in scan_.spectrum to the BlindScanView a BlindScanSession
 * drives. useSpectrumWindow must fill those callbacks before any scan runs; each ScanHost and
 * controller read falls back to an empty or zero value when a callback is unset.
 * saveTransponderListSteps sets the base name that saveTransponderListPicture later reuses, so it
 * has to run first.
 */
#include "blindscan/BlindScanController.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

#include "app/SharedState.h"
#include "blindscan/BlindScanSession.h"
#include "blindscan/ListSaveSteps.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumPainter.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "tables/ListPicture.h"
#include "ui/MeasurementGuard.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
// The painted plot as the marks see it; `moveMaximumDb`: the top of the level scale.
MarkPlot markPlotOf(SpectrumContext& sp, int32_t moveMaximumDb) {
    // The values are copied, but labels points into sp.plot, so the returned plot must not outlive
    // the spectrum context.
    MarkPlot p;
    p.plotLeft = sp.plot.PlotLeft;
    p.plotTop = sp.plot.PlotTop;
    p.plotRight = sp.plot.PlotRight;
    p.plotBottom = sp.plot.PlotBottom;
    p.mhzPerPixel = sp.plot.MhzPerPixel;
    p.dbPerPixel = sp.plot.DbPerPixel;
    p.paintStartMhz = sp.arrays.PaintStartMhz;
    p.moveMaximum = moveMaximumDb;
    p.colorBack = QColor::fromRgb(sp.plot.ColorBack);
    p.colorNet = QColor::fromRgb(sp.plot.ColorNet);
    p.colorGridMinor = QColor::fromRgb(sp.plot.ColorGridMinor);
    p.labels = &sp.plot.CarrierLabels;
    return p;
}

// The registered curve of a polarization over the painted range, one level per MHz; empty when an HR
// trace holds the arrays or the polarization was not measured.
LevelCurve registeredCurveOf(const SpectrumContext& sp, int pol) {
    LevelCurve curve;
    // Any pol other than 0 selects the second slot, so pol 1 and any other value both read V/R.
    if (sp.HrTraceValid || !sp.arrays.CurveMeasured[pol == 0 ? 0 : 1]) return curve;
    // Both ends are offsets from SpecBaseMhz, clamped to the arrays. For example, base 10700,
    // painted 10650..12750 gives first 0 and last min(kPolHalfPoints, 2050), so the curve starts
    // at 10700 MHz.
    const int32_t first = std::max(0, sp.arrays.PaintStartMhz - sp.arrays.SpecBaseMhz);
    const int32_t last = std::min(kPolHalfPoints, sp.arrays.PaintStopMhz - sp.arrays.SpecBaseMhz);
    curve.startMhz = sp.arrays.SpecBaseMhz + first;
    // Each polarization's levels sit at polOffsetOf(pol) inside SpecPol. When last < first, no
    // level is pushed, but startMhz is still set.
    for (int32_t i = first; i <= last; ++i) curve.levelsDbm.push_back(sp.arrays.SpecPol[size_t(polOffsetOf(pol) + i)]);
    return curve;
}

// The marks of the found carriers of a polarization, in pixel columns of the plot.
std::vector<CarrierMark> carrierMarksOf(const FoundCarrierTable& t, const SpectrumContext& sp, int32_t pol) {
    std::vector<CarrierMark> marks;
    // Rows are 1-based, and the count is capped at the table size, so a count above kRows reads no
    // past the end.
    for (int n = 1; n <= std::min(t.TransponderCount, FoundCarrierTable::kRows); ++n) {
        // A nonzero PolCode belongs to pol 1, and a zero one to every other pol. Without a
        // positive scale there is no pixel mapping, so no row yields a mark.
        if ((t.FoundInfo[n].PolCode != 0) != (pol == 1) || sp.plot.MhzPerPixel <= 0) continue;
        CarrierMark m;
        // FoundFreq is in 100 kHz units, so 117270 becomes 11727.0 MHz. The x value is made
        // relative to the plot's left edge.
        m.PixelX = frequencyToX(sp.plot, sp.arrays.PaintStartMhz, float(t.FoundFreq[n]) / 10) - float(sp.plot.PlotLeft);
        // A carrier outside the visible span (a zoomed view) has no mark on the plot.
        if (m.PixelX < 0 || m.PixelX > float(sp.plot.plotWidth())) continue;
        m.Label = t.FoundLabel[n];
        m.SnrDb = float(t.FoundInfo[n].Snr);
        marks.push_back(m);
    }
    return marks;
}
}  // namespace

// The spectrum window and the main window as the scan sees them.
class BlindScanController::ScanHost final : public BlindScanView {
public:
    // The forms and the spectrum source are taken from the controller, so a host is only valid
    // while that controller lives.
    explicit ScanHost(BlindScanController& c) : c_(c), f0_(c.f0_), f1_(c.f1_), src_(c.scan_.spectrum) {}

    ScanModeBoxes modeBoxes() override {
        // In order: band, step, a factor of 0.1 when "MHz x0.1" is ticked (otherwise 1), then two
        // further check states.
        return {f1_.SpinEdit11->value(), f1_.SpinEdit10->value(), f1_.CheckBox31->isChecked() ? 0.1f : 1.0f,
                f1_.CheckBox33->isChecked(), f1_.CheckBox29->isChecked()};
    }
    int32_t standardBox() override { return f1_.SpinEdit19->value(); }
    double thresholdDb() override { return c_.s_.Signal.ThresholdDb; }  // read at every position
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

    // An unset callback gives an empty span, so the session sees no painted columns instead of
    // calling an empty std::function.
    std::span<const float> specLast() override { return src_.specLast ? src_.specLast() : std::span<const float>(); }
    double mhzPerPixel() override { return src_.mhzPerPixel ? src_.mhzPerPixel() : 0.0; }
    bool curveMeasured(int pol) override { return src_.curveMeasured && src_.curveMeasured(pol); }
    bool fromSpectrum() override { return f0_.FromSpectrum->isChecked(); }
    LevelCurve registeredCurve(int pol) override { return src_.registeredCurve ? src_.registeredCurve(pol) : LevelCurve{}; }
    MarkPlot markPlot() override { return src_.plot ? src_.plot() : MarkPlot{}; }
    QImage& spectrumImage() override { return f0_.Image1->canvas(); }
    MarkColors markColors(int pol, bool silver) override {
        MarkColors c = c_.markColorsOf(pol);
        // The silver case overrides only the ellipse colour; the RF and SNR colours stay the main
        // window's.
        if (silver) c.ellipse = QColor(192, 192, 192);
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
        // Qt keeps override cursors on a stack, so each busy(true) needs a matching busy(false) to
        // bring the normal cursor back.
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }
    void setStopVisible(bool visible) override { f0_.Button7->setVisible(visible); }
    void scanStarted() override {
        // The band marker takes the plot's lighter grid colour. mainCheckBox31Click then re-reads
        // the scan factor and resizes the marker to the current boxes.
        f0_.Shape3->setBrushColor(markPlot().colorGridMinor);
        c_.mainCheckBox31Click();
    }
    void resetPlsControls() override {
        f1_.ComboBox9->setCurrentIndex(0);
        f1_.SpinEdit23->setValue(1);
    }
    void setBandMarker(const QRect& geometry, bool visible) override {
        f0_.Shape3->setGeometry(geometry);
        f0_.Shape3->setVisible(visible);
    }
    void setProgressLabel(const QString& text) override {
        f0_.Label2->setText(text);
        // The label is repainted at once because the scan loop runs without returning to the event
        // loop between positions.
        f0_.Label2->repaint();
    }
    void setCaption(const QString& text) override { f0_.Edit1->setText(text); }
    void tableCleared() override { c_.painting_.repaintWithoutMarks(); }
    void setStatus(const QString& text) override { c_.announce(text, false); }
    void showFrequency(int32_t khz) override {
        c_.s_.Tuning.TransponderFreqKhz = khz;
        f1_.Edit23->setText(QString::number(khz));
    }
    // Button7Click and FormClose set this flag to 1; clearRequests sets it back to 0.
    bool stopRequested() override { return c_.s_.Stops.ScanStopFlag == 1; }
    // A reference is returned so the session can read a jump set by Image1Click and zero it after
    // acting on it.
    int32_t& jumpRequestKhz() override { return c_.s_.Stops.ScanJumpKhz; }
    void clearRequests() override {
        c_.s_.Stops.ScanStopFlag = 0;
        c_.s_.Stops.ScanJumpKhz = 0;
    }
    void beginSweep(int pol) override {
        // The main window's polarization box is switched first, so the painted curve and the box
        // agree for the sweep.
        f1_.ComboBox1->setCurrentIndex(pol);
        if (src_.beginSweep) src_.beginSweep(pol);
    }
    void repaint() override { f0_.Image1->update(); }
    void finish(bool add) override {
        if (src_.finish) src_.finish(add);
        // Image2 is hidden once the scan ends.
        f0_.Image2->hide();
    }
    void playSound(const QString& name) override {
        if (c_.scan_.playSound) c_.scan_.playSound(name);
    }
    void pumpMessages() override { ::pumpMessages(); }

private:
    BlindScanController& c_;
    TForm0& f0_;
    TForm1& f1_;
    ScanSpectrumSource& src_;
};

BlindScanController::BlindScanController(TForm0& window, TForm1& mainWindow, SharedState& state,
                                         SpectrumContext& spectrum, SpectrumWindowOperations& painting,
                                         StreamOperations& stream, TunerDevice& tuner, Clock& clock, Links links)
    : f0_(window), f1_(mainWindow), s_(state), sp_(spectrum), painting_(painting), stream_(stream),
      clock_(clock), links_(std::move(links)) {
    // The tuner is stored as a pointer; Button5Click refuses to start when it is null.
    scan_.tuner = &tuner;
    // The spectrum callbacks are installed before any control is connected, so the first change
    // handler already finds a plot scale.
    useSpectrumWindow();
    connect(f0_.Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(f0_.Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    // FormClose: the place is kept by the window itself; the blind scan stops.
    connect(&f0_, &ui::AuxForm::closing, this, [this] { FormClose(); });
    connect(f1_.CheckBox31, &QCheckBox::toggled, this, [this] { mainCheckBox31Click(); });
    connect(f1_.SpinEdit10, &QSpinBox::valueChanged, this, [this] { mainSpinEdit10Change(); });
    connect(f1_.SpinEdit11, &QSpinBox::valueChanged, this, [this] { mainSpinEdit11Change(); });
    connectCommands();
}

BlindScanController::~BlindScanController() = default;

// The colours and pens of a carrier's mark of a polarization (0 H/L, 1 V/R): the main window's RF and
// SNR colour shapes, its pen widths, "Potting" and "Sidebar".
MarkColors BlindScanController::markColorsOf(int pol) const {
    MarkColors c;
    c.rf = (pol == 1 ? f1_.Shape1 : f1_.Shape2)->brushColor();
    c.snr = (pol == 1 ? f1_.Shape6 : f1_.Shape7)->brushColor();
    c.ellipse = c.snr;
    c.sidebarPenWidth = (pol == 1 ? f1_.SpinEdit6 : f1_.SpinEdit7)->value();
    c.ellipsePenWidth = f1_.SpinEdit7->value();
    c.potting = f1_.CheckBox6->isChecked();
    c.sidebar = f1_.CheckBox8->isChecked();
    return c;
}

// The scan reads the painted curve, plot and arrays of the spectrum subsystem; the spectrum window
// asks back for the found carriers' marks and the Terms text.
void BlindScanController::useSpectrumWindow() {
    // Every lambda below captures the spectrum context by reference, and some also capture this,
    // so both must outlive scan_ and any copy of its callbacks.
    SpectrumContext& sp = sp_;
    ScanSpectrumSource& src = scan_.spectrum;
    src.specLast = [&sp] {
        // A plot n pixels wide has n + 1 columns, so a width of 800 gives 801 levels, capped at
        // the array size.
        const int columns = std::clamp(sp.plot.plotWidth() + 1, 0, kSpecSize);
        return std::span<const float>(sp.arrays.SpecLast.data(), size_t(columns));
    };
    src.mhzPerPixel = [&sp] { return double(sp.plot.MhzPerPixel); };
    src.curveMeasured = [&sp](int pol) { return sp.arrays.CurveMeasured[pol == 0 ? 0 : 1]; };
    src.plot = [&sp, this] { return markPlotOf(sp, f0_.SpinEdit1->value()); };
    src.hrPresent = [&sp] { return sp.HrPresent != 0; };
    src.specLastArray = [&sp] { return std::span<float>(sp.arrays.SpecLast); };
    src.specPolArray = [&sp] { return std::span<float>(sp.arrays.SpecPol); };
    src.specBaseMhz = [&sp] { return sp.arrays.SpecBaseMhz; };
    src.setSpecBaseMhz = [&sp](int32_t mhz) { sp.arrays.SpecBaseMhz = mhz; };
    src.beginSweep = [&sp, this](int pol) {
        // The sweep reads the painted per-column levels: they must be this polarization's, whichever
        // was painted last (a registration of V, then "H" ticked, left V's curve there).
        painting_.paintSweptPolarization(pol);
        sp.arrays.CleanBeforePaint = 0;  // draw over the curve while the scan runs
        // AddMode -1 during the sweep; finish later keeps -1 for an "Add" scan or sets 0
        // otherwise.
        sp.arrays.AddMode = -1;
        sp.arrays.PaintPol = pol;
        // The offset is stored together with PaintPol, so later reads of SpecPol use the half that
        // belongs to the swept polarization.
        sp.arrays.PolOffset = polOffsetOf(pol);
    };
    src.finish = [&sp](bool add) { sp.arrays.AddMode = add ? -1 : 0; };
    src.registeredCurve = [&sp](int pol) { return registeredCurveOf(sp, pol); };
    scan_.playSound = [&sp](const QString& file) {
        if (sp.PlaySound) sp.PlaySound(file);
    };
    // The spectrum window pulls the Terms text and the marks through these two callbacks each time
    // it asks, so they always reflect the current table and scan state.
    sp.ScanTermsText = [this] { return scan_.TermsText; };
    sp.CarrierMarks = [this](int32_t pol) { return carrierMarksOf(s_.Found, sp_, pol); };
}

namespace {
void setBackground(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
    // Without autofill the widget does not paint its background, and the palette colour would not
    // show.
    w->setAutoFillBackground(true);
}
}  // namespace

void BlindScanController::mainCheckBox31Click() {
    const bool tenth = f1_.CheckBox31->isChecked();
    // The factor is set before the marker is resized below, because bandMarkerWidth reads it.
    scan_.ScanFactor = tenth ? 0.1f : 1.0f;
    const QPalette standard = QApplication::palette();
    // Yellow flags the tenth-MHz mode; when unticked, the boxes and check box get the application
    // palette's standard colours back.
    for (QWidget* box : {static_cast<QWidget*>(f1_.SpinEdit10), static_cast<QWidget*>(f1_.SpinEdit11)})
        setBackground(box, QPalette::Base, tenth ? QColor(Qt::yellow) : standard.color(QPalette::Base));
    setBackground(f1_.CheckBox31, QPalette::Window, tenth ? QColor(Qt::yellow) : standard.color(QPalette::Button));
    // Resizes the band marker to the new factor and refreshes the remembered band.
    mainSpinEdit11Change();
    f1_.update();
}

void BlindScanController::restoreScanBoxes(int32_t bandMhz, int32_t stepMsps) {
    // A negative argument keeps the value already remembered, so restoreScanBoxes() alone just
    // writes the remembered values back.
    if (bandMhz >= 0) scan_.rememberedBand = bandMhz;
    if (stepMsps >= 0) scan_.rememberedStep = stepMsps;
    // Copied before setValue, because each setValue can fire the change handlers, and those
    // rewrite the remembered fields from the boxes.
    const int32_t band = scan_.rememberedBand, step = scan_.rememberedStep;
    f1_.SpinEdit11->setValue(band);
    f1_.SpinEdit10->setValue(step);
}

// Both boxes resize the band marker to the search band; each remembers its own value.
void BlindScanController::mainSpinEdit10Change() {
    mainSpinEdit11Change();
    // The step is remembered only while the plot has a scale, as mainSpinEdit11Change (called
    // first) also needs.
    if (scan_.spectrum.mhzPerPixel && scan_.spectrum.mhzPerPixel() != 0) scan_.rememberedStep = f1_.SpinEdit10->value();
}

void BlindScanController::mainSpinEdit11Change() {
    // The spectrum window is shown even when there is no scale yet and the marker cannot be sized.
    f0_.show();
    const double mpp = scan_.spectrum.mhzPerPixel ? scan_.spectrum.mhzPerPixel() : 0.0;
    if (mpp == 0) return;
    const MarkPlot plot = scan_.spectrum.plot ? scan_.spectrum.plot() : MarkPlot{};
    // The band in MHz, the MHz-per-pixel scale and the scan factor give the marker's pixel width.
    const int width = bandMarkerWidth(f1_.SpinEdit11->value(), mpp, scan_.ScanFactor, 2);
    // The x position is kept. The marker spans from 2 pixels below the plot top down to Shape2,
    // and its height is at least 1.
    f0_.Shape3->setGeometry(f0_.Shape3->x(), plot.plotTop + 2, width,
                            std::max(1, f0_.Shape2->y() - plot.plotTop - 1));
    // Reached only with a nonzero scale, so a band set before the first paint is not remembered
    // here.
    scan_.rememberedBand = f1_.SpinEdit11->value();
}

void BlindScanController::Button5Click() {
    if (!scan_.tuner) {
        announce(QStringLiteral(" No tuner library: blindscan is not possible"), false);
        return;
    }
    // The request is a snapshot of the shared state at the click. The session works from these
    // copies, and its results are written back only after run returns.
    SharedState& s = s_;
    BlindScanRequest request;
    request.deviceCaps = s.Device.DeviceCaps;
    request.realLofs = s.Plan.realLofs();
    request.bandMinMhz = s.Plan.BandMinMhz;
    request.signal = s.Signal;
    request.site = s.Site;
    request.signalInfo = s.Tuning.SignalInfo;
    request.bandSwitchMhz = s.Plan.FswapMhz;
    request.programDir = s.Paths.ProgramDir;
    request.now = clock_.now();
    // The guard lives until the function returns, so it covers the whole run; the handlers that
    // still act meanwhile set the stop and jump flags the host reads.
    const ui::MeasurementGuard input([this] { f1_.noteDroppedInput(); });  // only STOP acts meanwhile
    ScanHost host(*this);
    BlindScanSession session(scan_, s.Found, host, *scan_.tuner, clock_);
    const BlindScanResult result = session.run(request);
    // When the scan never started, no field of the shared state changes.
    if (!result.started) return;
    if (result.plsReset) {
        // A PLS reset leaves mode 0 and code 1 here, matching the boxes that resetPlsControls sets
        // in the main window.
        s.Tuning.PlsMode = 0;
        s.Tuning.PlsCode = 1;
    }
    s.Tuning.Lofs = result.tuneLofs;
    s.Signal.NoiseLevelDbm = result.noiseLevelDbm;
    s.Tuning.Polarization = result.polarization;
    s.Tuning.SignalInfo = result.signalInfo;
}

void BlindScanController::Button7Click() {
    // The session sees the flag at its next stopRequested poll; the cursor is restored here as
    // well.
    s_.Stops.ScanStopFlag = 1;
    QApplication::restoreOverrideCursor();
}

void BlindScanController::FormClose() { s_.Stops.ScanStopFlag = 1; }

bool BlindScanController::saveTransponderListSteps() {
    SharedState& s = s_;
    const QDateTime now = clock_.now();
    // Stored in the scan state because saveTransponderListPicture builds its file name from the
    // same base name.
    scan_.saveBaseName = saveBaseName(s.Site.SatDateTag, now);

    ListSaveInputs in;
    in.programDir = s.Paths.ProgramDir;
    in.satCode = f1_.Edit1->text();
    in.transp = f0_.CheckBox11->isChecked();
    in.list.satPosition = s.Site.SatPosition;
    in.list.satName = f1_.Edit2->text();
    in.list.antennaText = f1_.Edit18->text();
    in.list.latitudeText = f1_.Edit3->text();
    in.list.longitudeText = f1_.Edit7->text();
    in.list.terms = f0_.CheckBox8->isChecked();
    in.list.termsLine = scan_.TermsText;
    in.list.mhzPerPixel = scan_.spectrum.mhzPerPixel ? scan_.spectrum.mhzPerPixel() : 0.0;
    in.list.deviceName = s.Device.DeviceName;
    in.list.versionText = s.Device.VersionText;
    in.list.now = now;
    // The export fields repeat the list's texts so both outputs carry the same identity of
    // satellite and site.
    in.exports.satCode = in.satCode;
    in.exports.satName = in.list.satName;
    in.exports.latitudeText = in.list.latitudeText;
    in.exports.longitudeText = in.list.longitudeText;
    in.exports.antennaText = in.list.antennaText;
    in.exports.versionText = s.Device.VersionText;
    in.exports.noiseText = f1_.Edit6->text();
    in.exports.now = now;

    ListSaveResult out;
    QString error;
    // On failure the error is shown both in the status line and in a dialog, and false ends
    // "Save".
    if (!runListSaveSteps(s.Found, in, out, &error)) {
        f1_.setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
        appDialogs().message(&f0_, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
        return false;
    }
    if (!out.note.isEmpty()) f1_.setStatus(out.note);
    // The list, SNR change and matches are stored only when there are carriers; an empty table
    // leaves the previous list in place.
    if (s.Found.TransponderCount > 0) {
        s.Found.ListCount = out.list.ListCount;
        s.Found.SnrChange = out.snrChange;
        s.Found.listLines = out.list.lines;
        s.Found.listMatches = out.matches;
    }
    // Only with carriers and "Transp." ticked. The folder is created first, so the dialog opens in
    // it.
    if (s.Found.TransponderCount != 0 && in.transp) {
        const QString folder = s.Paths.ProgramDir + QStringLiteral("/Positions/Transponders/");
        QDir().mkpath(folder);
        const std::optional<QString> path =
            appDialogs().saveFile(&f0_, QStringLiteral("    S A V E   T R A N S P O N D E R S   L I S T   "),
                                  folder + scan_.saveBaseName + QStringLiteral(".trs"),
                                  QStringLiteral(" Transponders  list |*.trs| All |*.*"));
        // A cancelled dialog (no path) is not an error: the function still returns true.
        if (path && !writeCp1251TextFile(withDefaultExtension(*path, QStringLiteral("trs")), out.list.lines, &error)) {
            f1_.setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
            appDialogs().message(&f0_, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
            return false;
        }
    }
    return true;
}

ListPictureInputs BlindScanController::listPictureInputs() const {
    const SharedState& s = s_;
    ListPictureInputs in;
    in.satPosition = s.Site.SatPosition;
    in.satName = f1_.Edit2->text();
    in.antennaText = f1_.Edit18->text();
    in.latitudeText = f1_.Edit3->text();
    in.longitudeText = f1_.Edit7->text();
    in.lo1Khz = s.Plan.Lo1Khz;
    in.lo2Khz = s.Plan.Lo2Khz;
    // The list area takes the spectrum's background, frame and lighter grid colours.
    if (scan_.spectrum.plot) {
        const MarkPlot plot = scan_.spectrum.plot();
        in.colorBack = plot.colorBack;
        in.colorNet = plot.colorNet;
        in.colorGridMinor = plot.colorGridMinor;
    }
    in.picture1 = f0_.Image3->canvas();
    in.picture2 = f0_.Image4->canvas();
    return in;
}

bool BlindScanController::saveTransponderListPicture() {
    SharedState& s = s_;
    // The picture needs a list made by saveTransponderListSteps (ListCount > 0) and the base name
    // that step stored.
    if (f0_.CheckBox13->isChecked() && s.Found.ListCount > 0) {
        const ListPictureInputs in = listPictureInputs();
        const QImage picture = paintListPicture(s.Found.listLines, s.Found.SnrChange, s.Found.listMatches, in);
        QString error;
        if (!saveJpeg(picture, listPicturePath(s.Paths.ProgramDir, s.Site.SatFolder, scan_.saveBaseName), &error)) {
            f1_.setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
            appDialogs().message(&f0_, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
            return false;
        }
    }
    // Cleaning follows the picture, so the picture is drawn from the table before it is emptied.
    if (f0_.CheckBox12->isChecked() && f0_.CheckBox11->isChecked()) clearFoundTable();  // "Clean" with "Transp. "
    return true;
}

void BlindScanController::clearFoundTable() {
    // After the reset, the count label and the repaint show the empty table.
    s_.Found.reset();
    f0_.Label2->setText(QStringLiteral(" K=0"));
    painting_.repaintWithoutMarks();
}
