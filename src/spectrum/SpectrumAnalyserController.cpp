/*
 * Adds an analyser layer to the spectrum window: markers, drag and wheel zoom, max/min/average
 * hold traces, a live sweep and CSV export of the visible trace, all drawn as an overlay on Image1
 * over the painted frame. The constructor wires the image's mouse signals, the Home key, the
 * window's hold boxes and popup menu, and hooks the spectrum context's Registered callback so
 * every finished registration feeds the hold traces; the destructor unhooks both. Curves are read
 * straight from the spectrum arrays over the plan's registered range, one point a MHz, and the
 * visible span is held in SpinEdit4 and SpinEdit5. The automation commands and dumps reuse the
 * menu's operations, returning error text instead of showing it in the status line.
 */
#include "spectrum/SpectrumAnalyserController.h"

#include <QApplication>
#include <QDir>
#include <QShortcut>
#include <cmath>

#include "app/Automation.h"
#include "app/SharedState.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/SaveFile.h"
#include "spectrum/LiveSweep.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumFile.h"
#include "spectrum/TraceExport.h"
#include "tuner/TunerDevice.h"
#include "ui/MeasurementGuard.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {

constexpr int kMinDragPixels = 3;  // a shorter drag is a click, no span

QString mhzText(double mhz) { return formatFixed(mhz, 0, 3); }

// The live sweep's view of the program: STOP, the "Live" box and the window, and where each sweep goes.
class LiveSweepWindow : public LiveSweepHost {
public:
    // Adapts two callbacks to LiveSweepHost, so LiveClick keeps its stop test and its per-sweep
    // handling as lambdas.
    LiveSweepWindow(const std::function<bool()>& stop, const std::function<void(const LiveSweepDone&)>& done)
        : stop_(stop), done_(done) {}
    // The global function is qualified because this member's name hides it; it lets STOP and
    // "Live" clicks arrive while the sweep runs.
    void pumpMessages() override { ::pumpMessages(); }
    bool stopRequested() override { return stop_(); }
    void sweepDone(const LiveSweepDone& s) override { done_(s); }

private:
    std::function<bool()> stop_;
    std::function<void(const LiveSweepDone&)> done_;
};

}  // namespace

SpectrumAnalyserController::SpectrumAnalyserController(TForm0& form0, TForm1& form1, SharedState& state,
                                                       SpectrumContext& spectrum, SpectrumWindowOperations& painting,
                                                       TunerDevice& tuner, Clock& clock)
    : painting_(painting), f0_(form0), f1_(form1), state_(state), sp_(spectrum), tuner_(tuner), clock_(clock),
      hold_(kPolHalfPoints + 1, form0.AvgSweeps->value()) {
    ui::ImageView* image = f0_.Image1;
    // The overlay is painted over the image's content on every update, so refreshOverlay only has
    // to request one.
    image->setOverlay([this](QPainter& p) { paintOverlay(p); });
    connect(image, &ui::ImageView::mousePressed, this, [this](int x, int, Qt::MouseButton b) {
        // The signal carries only the button, so the modifiers are read from the view: Ctrl with
        // the left button places a marker, the middle button or Shift with the left button starts
        // a zoom drag, and a plain left click does nothing here.
        const Qt::KeyboardModifiers m = f0_.Image1->pressModifiers();
        if (b == Qt::LeftButton && (m & Qt::ControlModifier)) Image1MarkerClick(x);
        else if (b == Qt::MiddleButton || (b == Qt::LeftButton && (m & Qt::ShiftModifier))) Image1DragStart(x);
    });
    connect(image, &ui::ImageView::mouseMoved, this, [this](int x, int y) { Image1DragMove(x, y); });
    connect(image, &ui::ImageView::mouseReleased, this, [this](int x, int, Qt::MouseButton) { Image1DragEnd(x); });
    connect(image, &ui::ImageView::wheeled, this, [this](int x, int, int delta) { Image1Wheel(x, delta); });
    // A right click only remembers where it happened, for the popup menu's "marker here".
    connect(image, &ui::ImageView::rightClicked, this, [this](int x, int y) { popupAt_ = QPoint(x, y); });
    auto* home = new QShortcut(QKeySequence(Qt::Key_Home), &f0_);
    connect(home, &QShortcut::activated, this, [this] { WholeBand1Click(); });
    for (QCheckBox* box : {static_cast<QCheckBox*>(f0_.MaxHold), static_cast<QCheckBox*>(f0_.MinHold),
                           static_cast<QCheckBox*>(f0_.AvgHold)})
        connect(box, &QCheckBox::toggled, this, [this] { HoldClick(); });
    connect(f0_.AvgSweeps, &QSpinBox::valueChanged, this, [this] { AvgSweepsChange(); });
    connect(f0_.Live, &QCheckBox::toggled, this, [this] { LiveClick(); });
    connect(f0_.MarkerHere1, &QAction::triggered, this, [this] { MarkerHere1Click(); });
    connect(f0_.Peak1, &QAction::triggered, this, [this] { Peak1Click(); });
    connect(f0_.NextPeakLeft1, &QAction::triggered, this, [this] { NextPeakClick(-1); });
    connect(f0_.NextPeakRight1, &QAction::triggered, this, [this] { NextPeakClick(+1); });
    connect(f0_.ClearMarkers1, &QAction::triggered, this, [this] { ClearMarkers1Click(); });
    connect(f0_.WholeBand1, &QAction::triggered, this, [this] { WholeBand1Click(); });
    connect(f0_.ClearHold1, &QAction::triggered, this, [this] { ClearHold1Click(); });
    connect(f0_.SaveTrace1, &QAction::triggered, this, [this] { SaveTrace1Click(); });
    // Every completed registration is a sweep of the hold traces.
    sp_.Registered = [this](int32_t pol, int32_t first, int32_t last) {
        // Both ends are clamped into the polarization's half of the arrays, and last is never
        // below first, so at least one point is added: a range of -5 to 2 becomes 0 to 2, giving
        // three points.
        const int32_t offset = polOffsetOf(pol);
        first = std::clamp(first, 0, kPolHalfPoints);
        last = std::clamp(last, first, kPolHalfPoints);
        // The span starts at the polarization's offset plus first in SpecPol, the registered
        // levels.
        hold_.addSweep(pol, first, std::span<const float>(sp_.arrays.SpecPol.data() + offset + first, size_t(last - first + 1)));
        refreshOverlay();
    };
}

SpectrumAnalyserController::~SpectrumAnalyserController() {
    // Both the overlay and the Registered callback capture this, so they are cleared before the
    // controller is gone; a later paint or registration would otherwise call into it.
    f0_.Image1->setOverlay({});
    sp_.Registered = nullptr;
}

// ---- curves and geometry

Trace SpectrumAnalyserController::curve(int polarization) const {
    // The registered range is clamped as in the Registered callback; StartMhz is BandMinMhz plus
    // the first offset, so an offset of 50 on a band from 10700 MHz starts the trace at 10750 MHz.
    Trace t;
    const int32_t first = std::clamp(state_.Plan.RegStartOffsetMhz, 0, kPolHalfPoints);
    const int32_t last = std::clamp(state_.Plan.RegStopOffsetMhz, first, kPolHalfPoints);
    t.StartMhz = state_.Plan.BandMinMhz + first;
    t.StepMhz = 1;
    // A polarization not yet measured gives an empty trace that still carries its start and step;
    // callers test empty().
    if (!sp_.arrays.CurveMeasured[polarization & 1]) return t;
    const size_t offset = size_t(polOffsetOf(polarization));
    t.Dbm.assign(sp_.arrays.SpecPol.begin() + long(offset + size_t(first)), sp_.arrays.SpecPol.begin() + long(offset + size_t(last) + 1));
    return t;
}

// Index 0 holds polarization 0 and index 1 polarization 1.
std::array<Trace, 2> SpectrumAnalyserController::curves() const { return {curve(0), curve(1)}; }

Trace SpectrumAnalyserController::holdTrace(HoldKind kind, int polarization) const {
    // Each point of the range without a hold level becomes NaN, so the trace stays aligned with
    // the curve; with no sweep of this polarization the trace is empty.
    Trace t;
    const int32_t first = std::clamp(state_.Plan.RegStartOffsetMhz, 0, kPolHalfPoints);
    const int32_t last = std::clamp(state_.Plan.RegStopOffsetMhz, first, kPolHalfPoints);
    t.StartMhz = state_.Plan.BandMinMhz + first;
    if (hold_.sweeps(polarization) == 0) return t;
    t.Dbm.reserve(size_t(last - first + 1));
    for (int32_t i = first; i <= last; ++i) t.Dbm.push_back(hold_.level(kind, polarization, i).value_or(std::nanf("")));
    return t;
}

int SpectrumAnalyserController::shownPolarization() const {
    // With both H (CheckBox5) and V (CheckBox4) ticked, the tuned polarization decides; otherwise
    // V is shown if ticked, and H in every other case, including neither ticked.
    const bool h = f1_.CheckBox5->isChecked(), v = f1_.CheckBox4->isChecked();
    if (h && v) return state_.Tuning.Polarization == 1 ? 1 : 0;
    return v ? 1 : 0;
}

// Both plot edges count as inside.
bool SpectrumAnalyserController::plotted(int x) const { return x >= sp_.plot.PlotLeft && x <= sp_.plot.PlotRight; }

double SpectrumAnalyserController::mhzAtColumn(int x) const {
    // The column maps through the current plot geometry and paint start, so the result follows the
    // current zoom.
    return overlayGeometry(sp_.plot, sp_.arrays.PaintStartMhz).mhzAt(x);
}

ViewSpan SpectrumAnalyserController::view() const { return {f0_.SpinEdit4->value(), f0_.SpinEdit5->value()}; }
ViewSpan SpectrumAnalyserController::band() const { return {state_.Plan.RegStartMhz, state_.Plan.RegStopMhz}; }

MarkerReadout SpectrumAnalyserController::readout() const { return markers_.read(curves()); }

AnalyserOverlay SpectrumAnalyserController::overlay() const {
    // Hold traces appear only for ticked boxes with at least one sweep of the shown polarization;
    // the active marker is flagged, and the drag band is present only while a drag runs.
    AnalyserOverlay o;
    const int pol = shownPolarization();
    const std::pair<QCheckBox*, HoldKind> holds[] = {
        {f0_.MaxHold, HoldKind::Max}, {f0_.MinHold, HoldKind::Min}, {f0_.AvgHold, HoldKind::Avg}};
    for (const auto& [box, kind] : holds)
        if (box->isChecked() && hold_.sweeps(pol) > 0) o.Traces.push_back({holdColor(int(kind)), holdTrace(kind, pol)});
    const MarkerReadout r = readout();
    for (const MarkerReadout::Point& m : r.Points) o.Markers.push_back({m.Number, m.FreqMhz, m.LevelDbm, m.Number == markers_.active()});
    o.Readout = markerReadoutLines(r);
    o.Band = dragBand_;
    return o;
}

void SpectrumAnalyserController::paintOverlay(QPainter& p) const {
    // Nothing of the analyser over the browser panel or the report lists.
    if (f0_.Panel1->isVisible()) return;
    paintAnalyserOverlay(p, overlayGeometry(sp_.plot, sp_.arrays.PaintStartMhz), overlay());
}

void SpectrumAnalyserController::refreshOverlay() { f0_.Image1->update(); }

void SpectrumAnalyserController::repaint() {
    // The frame is drawn without the analyser's layer; the update below puts markers, hold traces
    // and readout back on top.
    painting_.repaintWithoutMarks();  // a fresh frame for the span: grid, labels, carrier marks, curves
    refreshOverlay();
}

void SpectrumAnalyserController::status(const QString& text) { f1_.setStatus(text); }

// ---- markers

QString SpectrumAnalyserController::placeMarker(int number, double freqMhz) {
    // An empty curve is reported before a bad marker number; the frequency is clamped into the
    // curve, so a click past its end lands on the last point, and the marker keeps the
    // polarization it was placed on.
    const int pol = shownPolarization();
    const Trace t = curve(pol);
    if (t.empty()) return QStringLiteral(" No registered spectrum to put a marker on: press \"Spectrum\" first ");
    if (number < 1 || number > kMaxMarkers) return QStringLiteral(" Markers are numbered 1 to 4 ");
    markers_.place(number, std::clamp(freqMhz, t.StartMhz, t.stopMhz()), pol);
    refreshOverlay();
    return {};
}

QString SpectrumAnalyserController::markerToPeak(int number) {
    const int pol = shownPolarization();
    const Trace t = curve(pol);
    const ViewSpan v = view();
    // The search covers only the curve's points inside the visible span; no result, from an empty
    // curve or a span off the curve, becomes the error text.
    const std::optional<int> i = highestPeak(t, v.FromMhz, v.ToMhz);
    if (!i) return QStringLiteral(" No registered spectrum in the visible span ");
    return placeMarker(number, t.frequencyOf(*i));
}

QString SpectrumAnalyserController::markerToNextPeak(int number, int direction) {
    const Marker& m = markers_.marker(number);
    if (!m.On) return QStringLiteral(" Marker %1 is not set: place it first ").arg(number);
    // The search runs on the curve of the marker's own polarization, even when another
    // polarization is shown now; direction -1 goes left, +1 right.
    const Trace t = curve(m.Polarization);
    const ViewSpan v = view();
    const std::optional<int> i = nextPeak(t, m.FreqMhz, direction, v.FromMhz, v.ToMhz);
    if (!i)
        return QStringLiteral(" No peak %1 dB clear %2 of marker %3 in the visible span ")
            .arg(int(kNextPeakClearDb))
            .arg(direction < 0 ? QStringLiteral("left") : QStringLiteral("right"))
            .arg(number);
    markers_.place(number, t.frequencyOf(*i), m.Polarization);
    refreshOverlay();
    return {};
}

void SpectrumAnalyserController::Image1MarkerClick(int x) {
    if (!plotted(x)) return;
    // Any error goes to the status line, as in the other menu handlers.
    const QString error = placeMarker(markers_.nextFree(), mhzAtColumn(x));
    if (!error.isEmpty()) status(error);
}

void SpectrumAnalyserController::MarkerHere1Click() {
    // The position comes from the last right click, so the menu must have been opened over the
    // plot.
    if (!insidePlot(sp_.plot, popupAt_.x(), popupAt_.y())) {
        status(QStringLiteral(" Open the menu over the plot to put a marker there "));
        return;
    }
    Image1MarkerClick(popupAt_.x());
}

void SpectrumAnalyserController::Peak1Click() {
    // Acts on the active marker, or on marker 1 while none is set.
    const int n = markers_.any() ? markers_.active() : 1;
    const QString error = markerToPeak(n);
    if (!error.isEmpty()) status(error);
}

void SpectrumAnalyserController::NextPeakClick(int direction) {
    // The next-peak search needs a set marker; n is used only when one exists.
    const int n = markers_.any() ? markers_.active() : 1;
    const QString error = markers_.any() ? markerToNextPeak(n, direction)
                                         : QStringLiteral(" No marker: place one first (Ctrl + click or \"Peak\") ");
    if (!error.isEmpty()) status(error);
}

void SpectrumAnalyserController::ClearMarkers1Click() {
    markers_.clear();
    refreshOverlay();
}

// ---- zoom and pan

QString SpectrumAnalyserController::zoomTo(ViewSpan span) {
    // A blind scan or an HR walk reads its range from the view edits: the span stays while one runs.
    if (ui::MeasurementGuard::active() && !liveRunning_) {
        // The live sweep holds a MeasurementGuard itself, so without the liveRunning_ test zooming
        // would be refused during it; the status gets the padded text, the caller the trimmed one.
        const QString why = QStringLiteral(" The span stays while a measurement runs ");
        status(why);
        return why.trimmed();
    }
    // The requested span is clamped into the registered band before it is written.
    const ViewSpan s = clampedSpan(span, band());
    // The blockers keep the edits' change handlers from running while both values are set; one
    // repaint follows instead.
    const QSignalBlocker b4(f0_.SpinEdit4), b5(f0_.SpinEdit5);
    f0_.SpinEdit4->setValue(s.FromMhz);
    f0_.SpinEdit5->setValue(s.ToMhz);
    repaint();
    return {};
}

void SpectrumAnalyserController::Image1DragStart(int x) {
    // A drag only starts inside the plot; dragFromX_ holding a value marks a drag in progress.
    if (!plotted(x)) return;
    dragFromX_ = x;
}

void SpectrumAnalyserController::Image1DragMove(int x, int) {
    // Moves without a drag are ignored; the band runs between the press and the pointer columns,
    // clamped into the plot, over its full height.
    if (!dragFromX_) return;
    const PlotState& p = sp_.plot;
    const int a = std::clamp(std::min(*dragFromX_, x), p.PlotLeft, p.PlotRight);
    const int b = std::clamp(std::max(*dragFromX_, x), p.PlotLeft, p.PlotRight);
    dragBand_ = QRect(QPoint(a, p.PlotTop), QPoint(b, p.PlotBottom));
    refreshOverlay();
}

void SpectrumAnalyserController::Image1DragEnd(int x) {
    if (!dragFromX_) return;
    const int from = *dragFromX_;
    // Both are reset first, so the band disappears whatever follows.
    dragFromX_.reset();
    dragBand_.reset();
    const PlotState& p = sp_.plot;
    x = std::clamp(x, p.PlotLeft, p.PlotRight);
    // A press at column 100 released at 102 differs by 2 pixels, under kMinDragPixels, so only the
    // band is erased and the span stays.
    if (std::abs(x - from) < kMinDragPixels) {
        refreshOverlay();
        return;
    }
    zoomTo(spanBetween(mhzAtColumn(from), mhzAtColumn(x), band()));
}

void SpectrumAnalyserController::Image1Wheel(int x, int angleDelta) {
    if (!plotted(x) || angleDelta == 0) return;
    // A notch (120) towards the screen narrows the span to 70 %.
    zoomTo(zoomedAround(view(), mhzAtColumn(x), std::pow(0.7, angleDelta / 120.0), band()));
}

void SpectrumAnalyserController::WholeBand1Click() { zoomTo(band()); }

// ---- hold traces

void SpectrumAnalyserController::HoldClick() {
    // Ticking a hold box before any sweep of the shown polarization only shows how the traces
    // fill.
    const bool any = f0_.MaxHold->isChecked() || f0_.MinHold->isChecked() || f0_.AvgHold->isChecked();
    if (any && hold_.sweeps(shownPolarization()) == 0)
        status(QStringLiteral(" Hold traces fill with each registration or live sweep of this polarization "));
    refreshOverlay();
}

void SpectrumAnalyserController::AvgSweepsChange() {
    hold_.setAverageCount(f0_.AvgSweeps->value());
    refreshOverlay();
}

void SpectrumAnalyserController::ClearHold1Click() {
    hold_.clear();
    refreshOverlay();
}

// ---- live sweep

void SpectrumAnalyserController::LiveClick() {
    // Every toggle of "Live" calls this: unticking during a sweep returns here at once and the
    // running loop's stop test sees the box, and the untick by the checks below re-enters and
    // returns at the same test.
    if (liveRunning_ || !f0_.Live->isChecked()) return;  // unchecked: the running sweep sees it and ends
    if (ui::MeasurementGuard::active()) {  // another measurement runs: the tuner is busy
        f0_.Live->setChecked(false);
        status(QStringLiteral(" Live sweep waits for the running measurement to end "));
        return;
    }
    if (state_.Device.DeviceStarted == 0) {
        f0_.Live->setChecked(false);
        status(QStringLiteral(" Live sweep needs a started tuner: press \"Start\" "));
        return;
    }
    // Set before the sweep starts pumping messages, so a nested toggle of "Live" cannot start a
    // second sweep.
    liveRunning_ = true;
    const ui::MeasurementGuard input([this] { f1_.noteDroppedInput(); });  // only STOP and "Live" act
    // A STOP left from an earlier measurement would otherwise end the sweep at once.
    state_.Stops.StopFlag = 0;
    f1_.Button66->show();  // the registration's STOP ends it too
    // ComboBox1's item 1 selects V/R, any other item H/L; the choice is also kept in the shared
    // tuning state.
    state_.Tuning.Polarization = f1_.ComboBox1->currentIndex() == 1 ? 1 : 0;
    // An unreadable Edit6 keeps the previous noise level.
    state_.Signal.NoiseLevelDbm = float(decimalOrDefault(f1_.Edit6->text(), double(state_.Signal.NoiseLevelDbm)));
    LiveSweepRequest q;
    RegistrationParams& p = q.Registration;
    // With no frequency step selected (index -1) the 6 MHz mode is used.
    p.Mode = f1_.RadioGroup1->itemIndex() < 0 ? kMode6Mhz : f1_.RadioGroup1->itemIndex();
    p.Averaging = f1_.CheckBox29->isChecked();
    p.ReadingsPerPoint = f1_.SpinEdit16->value();
    p.NoiseLevelDbm = state_.Signal.NoiseLevelDbm;
    p.Polarization = state_.Tuning.Polarization;
    p.Plan = state_.Plan;  // the live sweep sets the registered range itself
    // The swept range is the visible span clamped into the band, read once here.
    const ViewSpan v = clampedSpan(view(), band());
    q.FromMhz = v.FromMhz;
    q.ToMhz = v.ToMhz;
    q.Sweeps = f0_.LiveSweeps->value();
    q.Standard = sp_.arrays.SpecStd;
    // With zero sweeps requested the status shows no total.
    const QString of = q.Sweeps > 0 ? QStringLiteral(" / %1").arg(q.Sweeps) : QString();
    status(QStringLiteral(" Live sweep %1 - %2 MHz  %3 ").arg(v.FromMhz).arg(v.ToMhz).arg(p.Polarization == 1 ? "V/R" : "H/L"));
    LiveSweepWindow host(
        [this] { return !f0_.Live->isChecked() || state_.Stops.StopFlag == 1 || !f0_.isVisible(); },
        [this, &of](const LiveSweepDone& s) {
            // Each sweep's levels go to both SpecPol and SpecView at its first index in the
            // polarization's half, and the curve is marked measured so curve() returns it; then
            // the hold traces are fed and the window repainted.
            const size_t offset = size_t(polOffsetOf(s.Polarization));
            for (size_t k = 0; k < s.Levels.size(); ++k) {
                sp_.arrays.SpecPol[offset + size_t(s.FirstIndex) + k] = s.Levels[k];
                sp_.arrays.SpecView[offset + size_t(s.FirstIndex) + k] = s.Levels[k];
            }
            sp_.arrays.CurveMeasured[s.Polarization & 1] = true;
            hold_.addSweep(s.Polarization, s.FirstIndex, s.Levels);
            repaint();
            // The rate is the sweep count over the elapsed time: the 5th sweep after 2000 ms gives
            // 2.5 sweeps a second, and no elapsed time gives 0.
            const double perSecond = s.ElapsedMs > 0 ? s.Sweep * 1000.0 / double(s.ElapsedMs) : 0.0;
            status(QStringLiteral(" Live sweep %1%2   %3 sweeps/s   %4 s a sweep ")
                       .arg(s.Sweep)
                       .arg(of)
                       .arg(formatFixed(perSecond, 0, 2))
                       .arg(formatFixed(double(s.SweepMs) / 1000.0, 0, 2)));
        });
    const LiveSweepResult r = runLiveSweep(tuner_, clock_, q, host);
    liveRunning_ = false;
    f1_.Button66->hide();
    {
        // The blocker keeps this untick from calling LiveClick.
        const QSignalBlocker block(f0_.Live);
        f0_.Live->setChecked(false);
    }
    status(QStringLiteral(" Live sweep %1: %2 sweeps in %3 s, %4 sweeps/s ")
               .arg(r.Stopped ? QStringLiteral("stopped") : QStringLiteral("done"))
               .arg(r.Sweeps)
               .arg(formatFixed(double(r.ElapsedMs) / 1000.0, 0, 1))
               .arg(formatFixed(r.sweepsPerSecond(), 0, 2)));
}

// ---- export

void SpectrumAnalyserController::SaveTrace1Click() {
    // Only the shown polarization is saved, and only when its curve was measured.
    const int pol = shownPolarization();
    const Trace all = curve(pol);
    if (all.empty()) {
        status(QStringLiteral(" No registered spectrum to save: press \"Spectrum\" first "));
        return;
    }
    // The visible span of the curve and of every hold trace that is on.
    const ViewSpan v = view();
    // Clips a trace to the visible span and to the curve's stop frequency, both converted to
    // indices of that trace, with the start moved onto the first kept point.
    const auto visible = [&](const Trace& t) {
        Trace s;
        s.StartMhz = std::max(double(v.FromMhz), t.StartMhz);
        const int a = t.indexOf(s.StartMhz), b = t.indexOf(std::min(double(v.ToMhz), all.stopMhz()));
        s.StartMhz = t.frequencyOf(a);
        if (!t.Dbm.empty()) s.Dbm.assign(t.Dbm.begin() + a, t.Dbm.begin() + b + 1);
        return s;
    };
    std::vector<std::pair<QString, Trace>> holds;
    const std::pair<QCheckBox*, std::pair<HoldKind, const char*>> kinds[] = {
        {f0_.MaxHold, {HoldKind::Max, "max dBm"}}, {f0_.MinHold, {HoldKind::Min, "min dBm"}}, {f0_.AvgHold, {HoldKind::Avg, "avg dBm"}}};
    for (const auto& [box, kind] : kinds)
        if (box->isChecked()) {
            Trace h = holdTrace(kind.first, pol);
            // holdTrace starts where the curve does, so a NaN filler of the curve's length clips
            // to the same indices and keeps the CSV columns aligned.
            if (h.Dbm.empty()) h.Dbm.assign(all.Dbm.size(), std::nanf(""));
            holds.emplace_back(QString::fromLatin1(kind.second), visible(h));
        }
    TraceCsvHeader header;
    header.Satellite = f1_.Edit1->text() + QStringLiteral(" ") + f1_.Edit2->text();
    header.Polarization = pol;
    header.Lnb = QStringLiteral("LO1 %1 MHz, LO2 %2 MHz, switch %3 MHz")
                     .arg(shortestDecimalText(state_.Plan.Lo1Khz / 1000.0), shortestDecimalText(state_.Plan.Lo2Khz / 1000.0))
                     .arg(state_.Plan.FswapMhz);
    header.Time = clock_.now();
    // The folder is created when missing; the proposed name adds _H or _V for the polarization.
    const QString folder = spectrumsFolder(state_.Paths.ProgramDir, state_.Site.SatFolder);
    QDir().mkpath(folder);
    const std::optional<QString> chosen = appDialogs().saveFile(
        &f0_, QStringLiteral("   S A V E   T R A C E   "),
        folder + spectrumBaseName(state_.Site.SatDateTag, clock_.now()) + (pol == 1 ? QStringLiteral("_V") : QStringLiteral("_H")) +
            QStringLiteral(".csv"),
        QStringLiteral(" Trace (*.csv);; All (*)"));
    // Cancelling the dialog leaves the status line unchanged.
    if (!chosen) return;
    const QString path = withDefaultExtension(*chosen, QStringLiteral("csv"));
    QString error;
    // A failed save shows its error in a dialog and no status is written.
    if (!saveFileAtomically(path, traceCsvText(header, visible(all), holds).toUtf8(), &error)) {
        appDialogs().message(&f0_, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
        return;
    }
    status(QStringLiteral(" Trace saved: ") + path);
}

// ---- automation

void SpectrumAnalyserController::attach(Automation& a) {
    a.addCommand("marker", 2, [this](const QStringList& w) { return markerCommand(w); });
    a.addCommand("zoom", 1, [this](const QStringList& w) { return zoomCommand(w); });
    a.addDump("markers", [this](const QStringList& args, QTextStream& out) { return dumpMarkers(args, out); });
    a.addDump("trace", [this](const QStringList& args, QTextStream& out) { return dumpTrace(args, out); });
    a.addDump("view", [this](const QStringList& args, QTextStream& out) { return dumpView(args, out); });
}

QString SpectrumAnalyserController::markerCommand(const QStringList& w) {
    bool ok = false;
    // The first argument is the marker number, checked here so automation gets its own message;
    // the second is peak, next or right, left, or a frequency in MHz.
    const int n = w[1].toInt(&ok);
    if (!ok || n < 1 || n > kMaxMarkers) return QStringLiteral("marker takes a number 1 to 4");
    const QString what = w[2].toLower();
    QString error;
    if (what == QLatin1String("peak")) error = markerToPeak(n);
    else if (what == QLatin1String("next") || what == QLatin1String("right")) error = markerToNextPeak(n, +1);
    else if (what == QLatin1String("left")) error = markerToNextPeak(n, -1);
    else if (const std::optional<double> mhz = parseDecimal(w[2])) error = placeMarker(n, *mhz);
    else return QStringLiteral("marker takes MHz, peak, next or left");
    return error.trimmed();
}

QString SpectrumAnalyserController::zoomCommand(const QStringList& w) {
    // "all" zooms to the whole band; otherwise two frequencies are needed, and value() gives an
    // empty string instead of reading past the list when only one follows.
    if (w[1].toLower() == QLatin1String("all")) return zoomTo(band());
    const std::optional<double> from = parseDecimal(w[1]), to = parseDecimal(w.value(2));
    if (!from || !to) return QStringLiteral("zoom takes <fromMHz> <toMHz> or all");
    return zoomTo(spanBetween(*from, *to, band()));
}

QString SpectrumAnalyserController::dumpMarkers(const QStringList&, QTextStream& out) const {
    // One MARKER line per placed marker; DELTA only when both its differences are known, CN and
    // CHPOWER only when the readout computed them.
    const MarkerReadout r = readout();
    for (const MarkerReadout::Point& m : r.Points)
        out << "MARKER " << m.Number << ' ' << mhzText(m.FreqMhz) << ' ' << formatFixed(m.LevelDbm, 0, 2) << '\n';
    if (r.DeltaMhz && r.DeltaDb) out << "DELTA " << mhzText(*r.DeltaMhz) << ' ' << formatFixed(*r.DeltaDb, 0, 2) << '\n';
    if (r.CnDb) out << "CN=" << formatFixed(*r.CnDb, 0, 2) << '\n';
    if (r.ChannelPowerDbm) out << "CHPOWER=" << formatFixed(*r.ChannelPowerDbm, 0, 2) << '\n';
    return {};
}

QString SpectrumAnalyserController::dumpTrace(const QStringList& args, QTextStream& out) const {
    // The first argument picks the hold kind and the second the polarization, with L counting as H
    // and R as V.
    const QString kind = args.value(0).toLower(), pol = args.value(1).toUpper();
    HoldKind k;
    if (kind == QLatin1String("max")) k = HoldKind::Max;
    else if (kind == QLatin1String("min")) k = HoldKind::Min;
    else if (kind == QLatin1String("avg")) k = HoldKind::Avg;
    else return QStringLiteral("dump trace: max, min or avg expected");
    int p = -1;
    if (pol == QLatin1String("H") || pol == QLatin1String("L")) p = 0;
    if (pol == QLatin1String("V") || pol == QLatin1String("R")) p = 1;
    if (p < 0) return QStringLiteral("dump trace: polarization H or V expected");
    const Trace t = holdTrace(k, p);
    // Points without a hold level are skipped; each frequency is printed as whole MHz.
    for (size_t i = 0; i < t.Dbm.size(); ++i)
        if (!std::isnan(t.Dbm[i])) out << int(t.frequencyOf(int(i))) << ' ' << formatFixed(double(t.Dbm[i]), 0, 2) << '\n';
    return {};
}

QString SpectrumAnalyserController::dumpView(const QStringList&, QTextStream& out) const {
    const ViewSpan v = view(), b = band();
    // The visible span and the registered band, then the plot's MHz per pixel.
    out << "VIEW " << v.FromMhz << ' ' << v.ToMhz << '\n';
    out << "BAND " << b.FromMhz << ' ' << b.ToMhz << '\n';
    out << "MHZPERPIXEL=" << formatFixed(sp_.plot.MhzPerPixel, 0, 3) << '\n';
    return {};
}
