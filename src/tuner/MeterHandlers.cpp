// Main window meters (Timer3), the SNR board (Timer2, TForm3) and its voice.
#include <QScreen>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/Meters.h"
#include "common/ShortestText.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningCore.h"
#include "tuner/TuningRuns.h"
#include "tuner/VoicePlayer.h"
#include "ui/FormBase.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"

namespace {

// Negative widths are clamped to 0 before resizing.
void setWidth(QWidget* w, int width) { w->resize(std::max(width, 0), w->height()); }
void setLeft(QWidget* w, int left) { w->move(left, w->y()); }

// The board's start colours (the display colour set's board entries).

void setTextColour(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

}  // namespace

// ---- Main window meters -------------------------------------------------------------------------------

void TForm1::Timer3Timer() {
    SharedState& s = state();
    MeterReadRequest rq;
    // The request carries the tuning point, the noise and scale settings, and the previous SNR,
    // BER and level.
    rq.signalEx = (s.DeviceCaps & kCapSignalEx) != 0;
    rq.tuneFreqKhz = s.TuneFreqKhz;
    rq.polarization = s.Polarization;
    rq.lofs = s.tuneLofs();
    rq.noiseLevelDbm = s.NoiseLevelDbm;
    rq.rfScale = s.RfScale;
    rq.lastSnr = s.SignalSnr;
    rq.lastBer = s.SignalBer;
    rq.lastRfLevelDbm = s.RfLevelDbm;
    const MeterReading reading = readMeters(Tuner, rq);
    // A real card that went away (unplugged, driver unloaded) answers no call any more, its
    // capabilities included: the meters stop and the status line says so.
    if (s.TunerIsHardware && s.DeviceStarted != 0 && Tuner.GetCaps() == 0) {
        Timer3->stop();
        s.DeviceStarted = 0;
        setStatus(QStringLiteral(" Tuner is gone: reconnect it and press Start "));
        return;
    }
    // The raw values are stored first. meterTick then gets them together with the previous maxima,
    // and its RF level replaces the raw one.
    s.SignalSnr = reading.SignalSnr;
    s.SignalBer = reading.SignalBer;
    s.RfLevelDbm = reading.RfLevelDbm;
    MeterInput in;
    in.SignalSnr = s.SignalSnr;
    in.RfLevelDbm = s.RfLevelDbm;
    in.MaxSnr = s.MaxSnr;
    in.MaxRfDbm = s.MaxRfDbm;
    in.frameWidth = Shape21->width();
    const MeterState m = meterTick(in);
    s.LevelPercent = m.LevelPercent;
    s.MaxSnr = m.MaxSnr;
    s.MaxRfDbm = m.MaxRfDbm;
    s.RfLevelDbm = m.RfLevelDbm;
    Label4->setText(m.levelText);
    setWidth(Shape23, m.levelBarWidth);
    Label5->setText(m.rfText);
    setLeft(Shape25, m.maxLevelLeft);
    setWidth(Shape24, m.rfBarWidth);
    setLeft(Shape26, m.maxRfLeft);
    Panel1->repaint();
    // The signal carries the raw reading.
    Q_EMIT metersRead(reading.RfLevelDbm, reading.SignalSnr, reading.SignalBer);
}

void TForm1::CheckBox50Click() {
    if (CheckBox50->isChecked()) Timer3->start();
    else Timer3->stop();
}

// MetersPause records which ticks are running and stops both. Its destructor restarts them, so a
// measurement runs inside its scope with no meter ticks in between.
TForm1::MetersPause::MetersPause(TForm1& form) : form_(form) {
    meters_ = form.Timer3->isActive();
    board_ = form.Timer2->isActive();
    form.Timer3->stop();
    form.Timer2->stop();
}

TForm1::MetersPause::~MetersPause() {
    // The measurement may have stopped them itself (Get Lock does): what ran before, or what the
    // user asks for, runs again.
    if (meters_ || form_.CheckBox50->isChecked()) form_.Timer3->start();
    // snrBoard may return null; then the board timer restarts only if it ran before.
    const TForm3* board = form_.snrBoard();
    if (board_ || (board && board->isVisible())) form_.Timer2->start();
}

void TForm1::Shape23MouseDown() { Button36Click(); }
// Clicking a maximum marker resets it: the SNR maximum to 0 and the RF maximum to -100 dBm.
void TForm1::Shape25MouseDown() { state().MaxSnr = 0; }
void TForm1::Shape26MouseDown() { state().MaxRfDbm = -100; }

void TForm1::Edit6Change() {
    // An unparsable edit leaves the stored value as it was.
    if (const std::optional<double> v = parseDecimal(Edit6->text())) state().NoiseLevelDbm = float(*v);
}

void TForm1::Edit19Change() {
    if (const std::optional<double> v = parseDecimal(Edit19->text())) state().RfScale = float(*v);
}

// ---- SNR board ----------------------------------------------------------------------------------------

void TForm1::connectBoardWindow() {
    // With no board window there is nothing to connect.
    TForm3* board = snrBoard();
    if (!board) return;
    // The board's FormClose stops its timer; its FormResize lays it out again.
    connect(board, &ui::AuxForm::closing, this, [this] { Timer2->stop(); });
    connect(board, &ui::AuxForm::resized, this, [this] { layoutBoard(); });
}

void TForm1::Button36Click() {
    SharedState& s = state();
    TForm3* board = snrBoard();
    // Timer3 stops on every toggle, whether the board opens or closes.
    Timer3->stop();
    if (!board) return;
    // A stored width of 0 stands for the screen's width.
    const int width = s.WidthTablo > 0 ? s.WidthTablo : (board->screen() ? board->screen()->availableGeometry().width() : board->width());
    ui::placeFrame(board, s.LeftTablo, s.TopTablo, width, -1, this);
    QPalette pal = board->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(Spectrum->plot.ColorBoardBack));
    board->setPalette(pal);
    // A running Timer2 means the board is shown, so this click closes it after it has been placed
    // and coloured.
    if (Timer2->isActive()) {
        Timer2->stop();
        board->hide();
        return;
    }
    Timer2->setInterval(1000);
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));
    s.TunedFreq = s.TransponderFreqKhz;
    // The board measures at the transponder frequency converted into the library plan, with the
    // polarization from ComboBox1 and the plan's library oscillators.
    s.TuneFreqKhz = virtualFromRfKhz(s.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    s.Polarization = ComboBox1->currentIndex();
    s.setTuneLofs(s.Plan.libraryLofs());
    Timer2->start();
    // One tick at once fills the board before it is shown.
    Timer2Timer();
    board->show();
}

void TForm1::layoutBoard() {
    TForm3* b = snrBoard();
    if (!b) return;
    BoardLayoutInput in;
    in.width = b->width();
    in.Label2Text = b->Label2->text();
    in.Label3Chars = int(b->Label3->text().size());
    in.Label4Chars = int(b->Label4->text().size());
    in.levelPercent = state().LevelPercent;
    in.Shape3Width = b->Shape3->width();
    // The layout differs when Label1 reads ZERO.
    in.zero = b->Label1->text() == QStringLiteral("ZERO");
    const BoardLayout l = boardLayout(in);
    QFont f1 = b->Label1->font();
    // The layout's font heights are negated to give the pixel size.
    f1.setPixelSize(-l.Label1FontHeight);
    b->Label1->setFont(f1);
    b->Label1->move(l.Label1Left, l.Label1Top);
    b->Label1->adjustSize();
    QFont f2 = b->Label2->font();
    f2.setPixelSize(-l.Label2FontHeight);
    b->Label2->setFont(f2);
    b->Label2->move(l.Label2Left, l.Label2Top);
    b->Label2->adjustSize();
    b->Shape1->setGeometry(l.Shape1Left, l.Shape1Top, l.Shape1Width, b->Shape1->height());
    b->Shape2->setGeometry(l.Shape2Left, l.Shape2Top, l.Shape2Width, b->Shape2->height());
    b->Shape3->move(l.Shape3Left, l.Shape3Top);
    b->Label3->move(l.Label3Left, l.Label3Top);
    b->Label4->move(l.Label4Left, l.Label4Top);
    // The height is set only when it differs, because a resize raises resized, which is connected
    // back to this function.
    if (b->height() != l.formHeight) b->resize(b->width(), l.formHeight);
}

void TForm1::Timer2Timer() {
    SharedState& s = state();
    // The board is looked up once per tick, and all board output below is skipped when it is null.
    TForm3* b = snrBoard();
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));
    s.RfScale = float(decimalOrDefault(Edit19->text(), s.RfScale));
    double a = takeBoardReadings(Tuner, boardWindow_, s.TuneFreqKhz, s.Polarization,
                                 s.tuneLofs());
    // The level from the reading window is scaled with the noise level and RF scale just read from
    // the edits; the SNR is its distance from the noise level.
    a = scaledRfLevel(a, s.NoiseLevelDbm, s.RfScale);
    s.SignalSnr = float(a - double(s.NoiseLevelDbm));
    const float snr = s.SignalSnr;
    s.LevelPercent = boardLevelPercent(snr);
    if (b) {
        // Example: 10 758 499 kHz plus 500 gives 10 758 999, which divides to 10758 MHz, while 10
        // 758 500 gives 10759.
        b->Label2->setText(QString::number((int64_t(s.TransponderFreqKhz) + 500) / 1000) +
                           (s.Polarization == 1 ? QStringLiteral("  V ") : QStringLiteral("  H ")));
        // Both labels in the board's text colour (grey below 0 dB).
        const QColor text = snr < 0 ? QColor(128, 128, 128) : QColor::fromRgb(Spectrum->plot.ColorBoardText);
        setTextColour(b->Label1, text);
        setTextColour(b->Label2, text);
        b->Label1->setText(boardSnrText(snr));
        // A level of 0 percent or less shows a blank.
        b->Label3->setText(s.LevelPercent > 0 ? QString::number(s.LevelPercent) : QStringLiteral(" "));
        b->Shape2->setBrushColor(boardBarColor(s.LevelPercent));
        b->Shape2->setPenColor(boardBarColor(s.LevelPercent));
        b->Label4->setText(boardAverageText(a, textDecimalPoint()));
        setTextColour(b->Label4, QColor(255, 0, 0));
        b->Label4->setVisible(b->Label4->text() != QStringLiteral("0"));
        b->Shape3->hide();
        // The layout runs after the texts are set, because it reads their lengths.
        layoutBoard();
        b->show();
    }
    speakBoardValue(snr);
    if (b) b->repaint();
}

void TForm1::speakBoardValue(float snrDb) {
    // The wait for each sound lets timers run: a board tick that comes while the value is still being
    // spoken shows its value but does not start a second voice inside the first.
    static bool speaking = false;
    if (speaking) return;
    const QStringList files = voiceFiles(snrDb, CheckBox27->isChecked(), CheckBox28->isChecked());
    if (files.isEmpty()) return;
    speaking = true;
    // The fallback player is created on first use and deleted when the form's destroyed signal
    // fires; the lambda captures the pointer by value.
    if (!tuningLinks_.voice && !ownVoice_) {
        ownVoice_ = new SoundFilePlayer(appClock());
        connect(this, &QObject::destroyed, [player = ownVoice_] { delete player; });
    }
    speakFiles(tuningLinks_.voice ? *tuningLinks_.voice : *ownVoice_, state().ProgramDir, files);
    // The flag is cleared only after speakFiles returns, so ticks that arrive during playback skip
    // speaking.
    speaking = false;
}
