/*
 * Drives two meter displays from the shared SharedState: the main window's level and RF bars,
 * ticked by Timer3, and the SNR board window, ticked by Timer2. Timer3Timer reads the tuner
 * through readMeters, lets meterTick turn the values into bar widths and maxima, and writes them
 * back to the state. Timer2Timer feeds boardWindow_ through takeBoardReadings, derives the SNR
 * against the noise level from Edit6, then shows and speaks it. Other areas stop the ticks with
 * pauseMeters and restore them with resumeMeters, and a tuning calls resetForTuning before it and
 * startAfterTuning after it.
 */
#include "tuner/MeterController.h"

#include <QScreen>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "common/ShortestText.h"
#include "platform/Clock.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/TuningCore.h"
#include "tuner/TuningRuns.h"
#include "tuner/VoicePlayer.h"
#include "ui/FormBase.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"

namespace {

// A negative width from the layout becomes 0.
void setWidth(QWidget* w, int width) { w->resize(std::max(width, 0), w->height()); }
void setLeft(QWidget* w, int left) { w->move(left, w->y()); }

// Labels draw their text with the WindowText role, so this palette entry sets the text colour.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------

MeterController::MeterController(TForm1& form, TForm3* board, SharedState& state, TunerDevice& tuner, Clock& clock,
                                 VoicePlayer* voice)
    : form_(form), board_(board), state_(state), tuner_(tuner), clock_(clock), voice_(voice) {
    connectControls();
}

MeterController::~MeterController() = default;

void MeterController::connectControls() {
    TForm1& f = form_;
    // Each lambda drops the signal's arguments, so CheckBox50Click reads the box's state itself.
    connect(f.Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    connect(f.Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(f.CheckBox50, &QCheckBox::toggled, this, [this] { CheckBox50Click(); });
    connect(f.Shape23, &ui::Shape::clicked, this, [this] { Shape23MouseDown(); });
    connect(f.Shape25, &ui::Shape::clicked, this, [this] { Shape25MouseDown(); });
    connect(f.Shape26, &ui::Shape::clicked, this, [this] { Shape26MouseDown(); });
    connect(f.Button36, &QPushButton::clicked, this, [this] { Button36Click(); });
    connect(f.Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
    connect(f.Edit19, &QLineEdit::textChanged, this, [this] { Edit19Change(); });
    connect(&f, &TForm1::snrBoardAsked, this, &MeterController::showSnrBoard);
    // Without a board no board signals are connected, and the board handlers also check board_
    // before using it.
    if (!board_) return;
    // The board's FormClose stops its tick; its FormResize lays it out again.
    connect(board_, &ui::AuxForm::closing, this, [this] { form_.Timer2->stop(); });
    connect(board_, &ui::AuxForm::resized, this, [this] { layoutBoard(); });
}

// ---- Main window meters -------------------------------------------------------------------------------

void MeterController::Timer3Timer() {
    SharedState& s = state_;
    MeterReadRequest rq;
    rq.signalEx = (s.Device.DeviceCaps & kCapSignalEx) != 0;
    rq.tuning = s.Tuning;
    rq.signal = s.Signal;
    // The gone-device check is asked for only on a started real card.
    rq.checkDevice = s.Device.TunerIsHardware && s.Device.DeviceStarted != 0;
    const MeterReading reading = readMeters(tuner_, rq);
    // A real card that went away answers no call any more: the meters stop and the status line says so.
    if (reading.deviceGone) {
        form_.Timer3->stop();
        s.Device.DeviceStarted = 0;
        form_.setStatus(QStringLiteral(" Tuner is gone: reconnect it and press Start "));
        return;
    }
    // The raw reading is stored before meterTick runs, and meterTick's RF level replaces it below.
    s.Signal.SignalSnr = reading.SignalSnr;
    s.Signal.SignalBer = reading.SignalBer;
    s.Signal.RfLevelDbm = reading.RfLevelDbm;
    MeterInput in;
    in.signal = s.Signal;
    // Bar widths are computed against the width of the Shape21 frame.
    in.frameWidth = form_.Shape21->width();
    const MeterState m = meterTick(in);
    s.Signal.LevelPercent = m.LevelPercent;
    s.Signal.MaxSnr = m.MaxSnr;
    s.Signal.MaxRfDbm = m.MaxRfDbm;
    s.Signal.RfLevelDbm = m.RfLevelDbm;
    form_.Label4->setText(m.levelText);
    setWidth(form_.Shape23, m.levelBarWidth);
    form_.Label5->setText(m.rfText);
    setLeft(form_.Shape25, m.maxLevelLeft);
    setWidth(form_.Shape24, m.rfBarWidth);
    setLeft(form_.Shape26, m.maxRfLeft);
    form_.Panel1->repaint();
    // Listeners get the reading as it was read, not the values meterTick returned.
    Q_EMIT metersRead(reading.RfLevelDbm, reading.SignalSnr, reading.SignalBer);
}

void MeterController::CheckBox50Click() {
    if (form_.CheckBox50->isChecked()) form_.Timer3->start();
    else form_.Timer3->stop();
}

void MeterController::Shape23MouseDown() { Button36Click(); }
// Resets the stored maximum; Shape26 resets the RF maximum to -100 dBm.
void MeterController::Shape25MouseDown() { state_.Signal.MaxSnr = 0; }
void MeterController::Shape26MouseDown() { state_.Signal.MaxRfDbm = -100; }

void MeterController::Edit6Change() {
    // Text that does not parse leaves the noise level unchanged.
    if (const std::optional<double> v = parseDecimal(form_.Edit6->text())) state_.Signal.NoiseLevelDbm = float(*v);
}

void MeterController::Edit19Change() {
    if (const std::optional<double> v = parseDecimal(form_.Edit19->text())) state_.Signal.RfScale = float(*v);
}

// ---- Named operations ---------------------------------------------------------------------------------

MeterOperations::Running MeterController::pauseMeters() {
    // The previous running state is returned so resumeMeters can restore it, and the caller keeps
    // it between the two calls.
    const Running before{form_.Timer3->isActive(), form_.Timer2->isActive()};
    form_.Timer3->stop();
    form_.Timer2->stop();
    return before;
}

void MeterController::resumeMeters(const Running& before) {
    // A meter also restarts when it did not run before but its switch asks for it: CheckBox50
    // ticked, or the board visible.
    if (before.meters || form_.CheckBox50->isChecked()) form_.Timer3->start();
    if (before.board || (board_ && board_->isVisible())) form_.Timer2->start();
}

void MeterController::stopMeters() {
    form_.Timer2->stop();
    form_.Timer3->stop();
}

void MeterController::runMeters() {
    // QTimer::start on a running timer restarts its interval, so this check keeps the current
    // phase.
    if (!form_.Timer3->isActive()) form_.Timer3->start();
}

void MeterController::stopMeterTick() { form_.Timer3->stop(); }

void MeterController::resetForTuning() {
    SharedState& s = state_;
    // Both ticks stop first, so no tick reads the state while it is being reset.
    stopMeters();
    form_.Timer3->setInterval(500);
    // The current noise level is passed as the fallback for when Edit6 does not parse.
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(form_.Edit6->text(), s.Signal.NoiseLevelDbm));
    s.Signal.RfLevelDbm = -32.0;
    s.Signal.MaxRfDbm = -100;
    s.Signal.MaxSnr = -10;
    // The bars go back to a 2-pixel stub and the texts to a single space until the first tick
    // after tuning.
    form_.Shape23->resize(2, form_.Shape23->height());
    form_.Shape24->resize(2, form_.Shape24->height());
    form_.Label4->setText(QStringLiteral(" "));
    form_.Label5->setText(QStringLiteral(" "));
}

void MeterController::startAfterTuning() {
    // One read happens at once, so the meters show a value without waiting for the 500 ms
    // interval.
    Timer3Timer();
    form_.Timer3->start();
}

void MeterController::showSnrBoard() {
    // Only a hidden board is opened, because Button36Click closes a board whose tick is running.
    if (board_ && !board_->isVisible()) Button36Click();
}

// ---- SNR board ----------------------------------------------------------------------------------------

void MeterController::Button36Click() {
    SharedState& s = state_;
    TForm3* board = board_;
    // The main meters' tick stops whenever the board is toggled and is not restarted here.
    form_.Timer3->stop();
    if (!board) return;
    // A stored width of 0 stands for the screen's width.
    const int width = s.Places.WidthTablo > 0 ? s.Places.WidthTablo : (board->screen() ? board->screen()->availableGeometry().width() : board->width());
    // The board is placed at its stored position and width before either branch, so a closing
    // board also takes the current colour.
    ui::placeFrame(board, s.Places.LeftTablo, s.Places.TopTablo, width, -1, &form_);
    QPalette pal = board->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(form_.Spectrum->plot.ColorBoardBack));
    board->setPalette(pal);
    // A running Timer2 means the board is open, so this click closes it.
    if (form_.Timer2->isActive()) {
        form_.Timer2->stop();
        board->hide();
        return;
    }
    form_.Timer2->setInterval(1000);
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(form_.Edit6->text(), s.Signal.NoiseLevelDbm));
    // Opening points the readings at the transponder: its RF frequency is mapped into the library
    // plan, and the polarization and oscillators come from the combo box and the plan.
    s.Tuning.TunedFreq = s.Tuning.TransponderFreqKhz;
    s.Tuning.TuneFreqKhz = virtualFromRfKhz(s.Tuning.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    s.Tuning.Polarization = form_.ComboBox1->currentIndex();
    s.Tuning.Lofs = s.Plan.libraryLofs();
    form_.Timer2->start();
    // The first reading is taken at once rather than after one second.
    Timer2Timer();
    board->show();
}

void MeterController::layoutBoard() {
    TForm3* b = board_;
    if (!b) return;
    BoardLayoutInput in;
    in.width = b->width();
    in.tagText = b->Label2->text();
    in.valueChars = int(b->Label3->text().size());
    in.averageChars = int(b->Label4->text().size());
    in.levelPercent = state_.Signal.LevelPercent;
    in.markerWidth = b->Shape3->width();
    // Tells boardLayout whether the SNR label currently shows ZERO.
    in.zero = b->Label1->text() == QStringLiteral("ZERO");
    const BoardLayout l = boardLayout(in);
    QFont f1 = b->Label1->font();
    f1.setPixelSize(-l.snrFontHeight);
    b->Label1->setFont(f1);
    b->Label1->move(l.snrLeft, l.snrTop);
    b->Label1->adjustSize();
    QFont f2 = b->Label2->font();
    f2.setPixelSize(-l.tagFontHeight);
    b->Label2->setFont(f2);
    b->Label2->move(l.tagLeft, l.tagTop);
    b->Label2->adjustSize();
    b->Shape1->setGeometry(l.frameLeft, l.frameTop, l.frameWidth, b->Shape1->height());
    b->Shape2->setGeometry(l.barLeft, l.barTop, l.barWidth, b->Shape2->height());
    b->Shape3->move(l.markerLeft, l.markerTop);
    b->Label3->move(l.valueLeft, l.valueTop);
    b->Label4->move(l.averageLeft, l.averageTop);
    // The board's resized signal leads back here, so the board is resized only when its height
    // changes, which ends the second pass.
    if (b->height() != l.formHeight) b->resize(b->width(), l.formHeight);
}

void MeterController::Timer2Timer() {
    SharedState& s = state_;
    // Both edits are read again on each tick, each keeping its stored value when its text does not
    // parse.
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(form_.Edit6->text(), s.Signal.NoiseLevelDbm));
    s.Signal.RfScale = float(decimalOrDefault(form_.Edit19->text(), s.Signal.RfScale));
    double a = takeBoardReadings(tuner_, boardWindow_, s.Tuning.TuneFreqKhz, s.Tuning.Polarization, s.Tuning.Lofs);
    a = scaledRfLevel(a, s.Signal.NoiseLevelDbm, s.Signal.RfScale);
    // Example: a scaled level of -40 dBm with a noise level of -52 dBm gives an SNR of 12 dB.
    s.Signal.SignalSnr = float(a - double(s.Signal.NoiseLevelDbm));
    const float snr = s.Signal.SignalSnr;
    s.Signal.LevelPercent = boardLevelPercent(snr);
    // With no board the value is still computed and spoken.
    if (board_) showBoardReading(snr, a);
    speakBoardValue(snr);
    if (board_) board_->repaint();
}

void MeterController::showBoardReading(float snr, double averageDbm) {
    const SharedState& s = state_;
    TForm3* b = board_;
    // The frequency is rounded to MHz: 11 719 600 kHz plus 500 is 11 720 100, which divided by
    // 1000 gives 11720. Polarization 1 reads V, and any other value reads H.
    b->Label2->setText(QString::number((int64_t(s.Tuning.TransponderFreqKhz) + 500) / 1000) +
                       (s.Tuning.Polarization == 1 ? QStringLiteral("  V ") : QStringLiteral("  H ")));
    // Both labels in the board's text colour (grey below 0 dB).
    const QColor text = snr < 0 ? QColor(128, 128, 128) : QColor::fromRgb(form_.Spectrum->plot.ColorBoardText);
    setTextColour(b->Label1, text);
    setTextColour(b->Label2, text);
    b->Label1->setText(boardSnrText(snr));
    b->Label3->setText(s.Signal.LevelPercent > 0 ? QString::number(s.Signal.LevelPercent) : QStringLiteral(" "));
    b->Shape2->setBrushColor(boardBarColor(s.Signal.LevelPercent));
    b->Shape2->setPenColor(boardBarColor(s.Signal.LevelPercent));
    b->Label4->setText(boardAverageText(averageDbm, textDecimalPoint()));
    setTextColour(b->Label4, QColor(255, 0, 0));
    // A text of exactly 0 hides the average label.
    b->Label4->setVisible(b->Label4->text() != QStringLiteral("0"));
    b->Shape3->hide();
    // The layout runs after the texts change, because it measures the label lengths.
    layoutBoard();
    b->show();
}

void MeterController::speakBoardValue(float snrDb) {
    // The wait for each sound lets timers run: a board tick that comes while the value is still being
    // spoken shows its value but does not start a second voice inside the first.
    if (speaking_) return;
    const QStringList files = voiceFiles(snrDb, form_.CheckBox27->isChecked(), form_.CheckBox28->isChecked());
    // An empty file list returns before speaking_ is set, so nothing stays blocked.
    if (files.isEmpty()) return;
    speaking_ = true;
    // The own player is made only when no voice was passed in, and it is kept for later values.
    if (!voice_ && !ownVoice_) ownVoice_ = std::make_unique<SoundFilePlayer>(clock_);
    speakFiles(voice_ ? *voice_ : *ownVoice_, state_.Paths.ProgramDir, files);
    speaking_ = false;
}
