/*
 * Connects the main window's tuning controls to the tuner: Set Channel, Get Lock and its stop
 * button, the two frequency edits, the search band, the PLS and modulation choices, and the LO
 * search. Each handler collects its arguments from the widgets and the shared state into a
 * request, hands it with the tuner and clock to a run function, then writes the result back into
 * the shared state and the widgets. The frequency edits use paired handlers: the change handler
 * acts only on text the program wrote, and the exit handler checks typed text once and then
 * rewrites it, which brings the change handler in. The last accepted Edit24 and Edit27 values are
 * kept here so a bad entry can fall back to them, and Get Lock and Stop Search share
 * Stops.StopFlag.
 */
#include "tuner/TuningController.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "common/ShortestText.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumContext.h"
#include "stream/StreamOperations.h"
#include "tuner/GetLockSession.h"
#include "tuner/MeterController.h"
#include "tuner/TuningCore.h"
#include "tuner/TuningRuns.h"
#include "ui/BusyCursor.h"
#include "ui/TForm1.h"

namespace {

// Unchanged hands back the shape's current brush, so the indicator keeps whatever colour it had.
QColor indicatorColor(IndicatorColor c, const QColor& current) {
    switch (c) {
    case IndicatorColor::White: return Qt::white;
    case IndicatorColor::Lime: return QColor(0, 255, 0);
    case IndicatorColor::Yellow: return QColor(255, 255, 0);
    case IndicatorColor::Red: return QColor(255, 0, 0);
    case IndicatorColor::Unchanged: break;
    }
    return current;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------

TuningController::TuningController(TForm1& form, MeterController& meters, SharedState& state, TunerDevice& tuner,
                                   Clock& clock, Links links)
    : form_(form), meters_(meters), state_(state), tuner_(tuner), clock_(clock), links_(std::move(links)) {
    connectControls();
    connectDeviceControls();
}

TuningController::~TuningController() = default;

void TuningController::connectControls() {
    TForm1& f = form_;
    connect(f.Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(f.Button62, &QPushButton::clicked, this, [this] { Button62Click(); });
    connect(f.Button63, &QPushButton::clicked, this, [this] { Button63Click(); });
    // A frequency typed into either edit is checked once, on Enter or when the field is left; the
    // change handlers run for texts written by the program.
    connect(f.Edit23, &QLineEdit::textChanged, this, [this] { Edit23Change(); });
    connect(f.Edit23, &QLineEdit::editingFinished, this, [this] { Edit23Exit(); });
    connect(f.Edit24, &QLineEdit::textChanged, this, [this] { Edit24Change(); });
    connect(f.Edit24, &QLineEdit::editingFinished, this, [this] { Edit24Exit(); });
    connect(f.Edit27, &QLineEdit::textChanged, this, [this] { Edit27Change(); });
    connect(f.ComboBox8, &QComboBox::activated, this, [this] { ComboBox8Change(); });
    connect(f.ComboBox9, &QComboBox::activated, this, [this] { ComboBox9Change(); });
    connect(f.ComboBox10, &QComboBox::activated, this, [this] { ComboBox10Change(); });
    connect(f.ComboBox13, &QComboBox::activated, this, [this] { ComboBox13Click(); });
    connect(f.SpinEdit9, &QSpinBox::valueChanged, this, [this] { SpinEdit9Change(); });
    connect(f.CheckBox29, &QCheckBox::toggled, this, [this] { CheckBox29Click(); });
    connect(f.CheckBox49, &QCheckBox::toggled, this, [this] { CheckBox49Click(); });
    connect(f.CheckBox54, &QCheckBox::toggled, this, [this] { CheckBox54Click(); });
    // Both labels start the same LO search.
    connect(f.Label10, &ui::Label::clicked, this, [this] { Label10Click(); });
    connect(f.Label29, &ui::Label::clicked, this, [this] { Label10Click(); });
}

// ---- Set Channel ------------------------------------------------------------------------------------

void TuningController::Button13Click() {
    SharedState& s = state_;
    // The meters are reset here and restarted at the end on every path, including an out-of-band
    // or refused channel.
    meters_.resetForTuning();
    form_.repaint();

    // A first value in whole MHz (11034000 kHz gives 11034), replaced by the tuner's answer only
    // when the channel is accepted.
    s.Tuning.TunedFreq = s.Tuning.TransponderFreqKhz / 1000;
    // The tuner is given the virtual frequency from the plan's shift and mirroring, while the band
    // check and the status lines use the transponder frequency.
    s.Tuning.TuneFreqKhz = virtualFromRfKhz(s.Tuning.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    s.Tuning.Lofs = s.Plan.libraryLofs();
    s.Tuning.SignalInfo.FreqKhz = s.Tuning.TuneFreqKhz;
    // SpinEdit9 holds kS/s: 27500 becomes 27,500,000 symbols per second.
    s.Tuning.SymbolRateSps = form_.SpinEdit9->value() * 1000;
    s.Tuning.Polarization = form_.ComboBox1->currentIndex();
    SetChannelRequest rq;
    // The request copies the tuning and signal state after the assignments above, so those must
    // come first.
    rq.tuning = s.Tuning;
    rq.signal = s.Signal;
    rq.virtualShiftMhz = s.Plan.VirtualShiftMhz;
    rq.mirrored = s.Plan.Mirrored;
    rq.decimalSeparator = textDecimalPoint();

    // A frequency outside the band (a stored one from an old plan, say) is not sent: the tuner would
    // refuse it or tune something else, and the status line would go on showing the last channel.
    const bool inBand = inReceiveBand(s.Tuning.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz);
    // Out of band the tuner is not called and the result is the default value.
    const SetChannelResult r = inBand ? runSetChannel(tuner_, clock_, rq) : SetChannelResult{};
    if (!inBand)
        form_.setStatus(notSentOutsideBandStatus(QStringLiteral("Set Channel"), s.Tuning.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz));
    else if (!r.tuned)
        form_.setStatus(tunerAnswerStatus(QStringLiteral("Set Channel"), QStringLiteral("the tuner refused the channel"),
                                          s.Tuning.TransponderFreqKhz, s.Tuning.Polarization));
    // The SNR and BER are taken only when the run read them; the levels, noise floor and tuned
    // frequency are always copied from an accepted channel.
    if (r.tuned) {
        if (r.signal) {
            s.Signal.SignalSnr = r.SignalSnr;
            s.Signal.SignalBer = r.SignalBer;
        }
        if (r.noiseEditText) form_.Edit6->setText(*r.noiseEditText);  // its handler stores the noise floor
        // Assigned after the edit's handler has run, so the run's value is the one that stays.
        s.Signal.NoiseLevelDbm = r.NoiseLevelDbm;
        s.Signal.RfLevelDbm = r.RfLevelDbm;
        s.Signal.MaxRfDbm = r.MaxRfDbm;
        s.Tuning.TunedFreq = r.TunedFreq;
        if (r.statusLine) form_.setStatus(*r.statusLine);
    }
    form_.repaint();
    meters_.startAfterTuning();
    // Enabled after every attempt, whether or not the channel was accepted.
    form_.Button38->setEnabled(true);
}

// ---- Get Lock ---------------------------------------------------------------------------------------

void TuningController::showCarrierLevel(double levelDbm) {
    // The label and the indicator colour both come from the same level.
    form_.Label45->setText(rfLabelText(levelDbm, textDecimalPoint()));
    form_.Shape15->setBrushColor(indicatorColor(carrierIndicatorColor(levelDbm), form_.Shape15->brushColor()));
}

// The Get Lock group shows what the session reports while it runs; "Stop Search" ends its PLS search.
class TuningController::LockHost : public GetLockHost {
public:
    // Holds references to the controller and its form; Button62Click builds it on the stack for a
    // single runGetLock call.
    explicit LockHost(TuningController& c) : c_(c), f_(c.form_) {}
    void levelRead(double levelDbm) override {
        // Stored before it is shown, so the shared state already holds the level when the label
        // changes.
        c_.state_.Signal.RfLevelDbm = levelDbm;
        c_.showCarrierLevel(levelDbm);
        f_.Shape15->show();
        f_.Shape16->show();
    }
    void message(const QString& text) override { appDialogs().message(&f_, QString(), text, Dialogs::Buttons::Ok); }
    // Red on the lock indicator; showLock turns it green.
    void lockFailed() override { f_.Shape16->setBrushColor(QColor(255, 0, 0)); }
    void plsStepFailed(int32_t code) override { f_.setStatus(plsWrongStatus(code)); }
    void plsCodeChanged(int32_t code) override { f_.SpinEdit23->setValue(code); }
    // Stop Search sets the flag to 1 and each Get Lock clears it before running.
    bool stopRequested() override { return c_.state_.Stops.StopFlag != 0; }

private:
    TuningController& c_;
    TForm1& f_;
};

// Besides building the request, writes the real LOFs, polarization, scan band, PLS and modulation
// choices into the shared state and enables widgets to match the device's capabilities. Get Lock
// uses the real LOFs, while Set Channel uses the library's.
GetLockRequest TuningController::getLockRequest() {
    SharedState& s = state_;
    TForm1& f = form_;
    s.Tuning.Lofs = s.Plan.realLofs();
    s.Tuning.Polarization = f.ComboBox8->currentIndex();
    // Set before the record is copied into the request at the end, so the record sent carries this
    // frequency.
    s.Tuning.SignalInfo.FreqKhz = s.Tuning.TunedFreq;
    GetLockRequest rq;
    rq.freqKhz = s.Tuning.TunedFreq;
    rq.polarization = s.Tuning.Polarization;
    rq.lofs = s.Tuning.Lofs;
    rq.lastLevelDbm = s.Signal.RfLevelDbm;
    // Uses the last accepted search band, not the edit's current text.
    rq.scan = getLockScanArguments(f.CheckBox33->isChecked(), f.CheckBox29->isChecked(), lastEdit27Khz_,
                                   f.SpinEdit22->value());
    s.Tuning.ScanBandKhz = rq.scan.bandKhz;
    s.Tuning.ScanStepArg = rq.scan.rateArg;
    // MIS selection needs both the device capability and the box; the stream list is enabled or
    // disabled to match.
    rq.misSelect = (s.Device.DeviceCaps & kCapMisSel) != 0 && f.CheckBox43->isChecked();
    f.ComboBox13->setEnabled(rq.misSelect);
    rq.plsAvailable = (s.Device.DeviceCaps & kCapPlsSel) != 0;
    // The PLS controls are only ever enabled here, never disabled.
    if (rq.plsAvailable) {
        f.ComboBox9->setEnabled(true);
        f.SpinEdit23->setEnabled(true);
    }
    rq.plsModeItem = f.ComboBox9->currentIndex();
    rq.plsCode = f.SpinEdit23->value();
    rq.plsSearch = f.CheckBox42->isChecked();
    // 0 when CheckBox44 is unchecked, whatever ComboBox10 shows.
    rq.modulationSel = f.CheckBox44->isChecked() ? f.ComboBox10->currentIndex() : 0;
    s.Tuning.PlsMode = rq.plsModeItem;
    s.Tuning.PlsCode = rq.plsCode;
    s.Tuning.ModulationSel = rq.modulationSel;
    rq.record = s.Tuning.SignalInfo;
    return rq;
}

void TuningController::Button62Click() {
    BusyCursor busy;
    SharedState& s = state_;
    TForm1& f = form_;
    // Cleared first so that a stop from an earlier search does not end this one.
    s.Stops.StopFlag = 0;
    for (ui::Shape* shape : {f.Shape15, f.Shape16, f.Shape17, f.Shape18}) shape->setBrushColor(Qt::white);
    // The tuner moves: the meters, the relay's supervision and a preview's wait stop.
    meters_.stopMeters();
    if (links_.stream) links_.stream->endSupervision();
    f.ComboBox13->clear();
    f.ComboBox13->setEditText(QStringLiteral(" "));

    // Text that does not parse keeps the last accepted frequency and says so in the status line.
    const std::optional<int32_t> freq = editInteger(f.Edit24->text());
    if (freq) lastEdit24Khz_ = *freq;
    else f.setStatus(keptValueStatus(QStringLiteral("F"), lastEdit24Khz_, QStringLiteral("kHz")));
    s.Tuning.TunedFreq = lastEdit24Khz_;
    // Outside the band nothing is sent to the tuner and the lock indicator turns red.
    if (!inReceiveBand(s.Tuning.TunedFreq, s.Plan.BandMinMhz, s.Plan.BandMaxMhz)) {
        f.setStatus(notSentOutsideBandStatus(QStringLiteral("Get Lock"), s.Tuning.TunedFreq, s.Plan.BandMinMhz, s.Plan.BandMaxMhz));
        f.Shape16->setBrushColor(QColor(255, 0, 0));
        return;
    }

    const GetLockRequest rq = getLockRequest();
    LockHost host(*this);
    const GetLockResult r = runGetLock(tuner_, clock_, rq, host);
    // The record and PLS code are copied whatever the outcome.
    s.Tuning.SignalInfo = r.record;
    s.Tuning.PlsCode = r.plsCode;
    if (r.plsModeItem != rq.plsModeItem) {
        f.ComboBox9->setCurrentIndex(r.plsModeItem);  // no handler: the code is written as it is
        // setCurrentIndex does not emit activated, so ComboBox9Change does not run and the state
        // is updated here instead.
        s.Tuning.PlsMode = r.plsModeItem;
    }
    // Each value is kept only when the session read it.
    if (r.signalSnr) s.Signal.SignalSnr = *r.signalSnr;
    if (r.signalBer) s.Signal.SignalBer = *r.signalBer;
    if (r.outcome == GetLockOutcome::Locked) showLock();
    else showNoLock(rq, r);
}

void TuningController::showNoLock(const GetLockRequest& rq, const GetLockResult& r) {
    const SharedState& s = state_;
    // The PLS search has said which code failed; otherwise the status line says what the tuner answered.
    if (!rq.plsSearch || !rq.plsAvailable || rq.plsModeItem == 3 || s.Stops.StopFlag != 0)
        form_.setStatus(tunerAnswerStatus(QStringLiteral("Get Lock"),
                                          r.outcome == GetLockOutcome::SearchFailed ? QStringLiteral("no carrier found")
                                                                                    : QStringLiteral("no lock"),
                                          s.Tuning.TunedFreq, s.Tuning.Polarization));
}

void TuningController::showLock() {
    SharedState& s = state_;
    TForm1& f = form_;
    clock_.sleepWithMessages(250);
    // lockReport works on this copy of the last FEC and modulation; its fields are written back to
    // the shared state once the report has been shown.
    LockMemory memory{s.Tuning.LastFec, s.Tuning.LastModulation};
    LockInputs in;
    in.SatFolder = s.Site.SatFolder;
    in.FreqTag = s.Tuning.FreqTag;
    in.TransponderFreqKhz = s.Tuning.TransponderFreqKhz;
    in.polarizationItem = f.ComboBox8->currentIndex();
    in.tbs6983 = f.CheckBox29->isChecked();
    in.signalBer = s.Signal.SignalBer;
    in.decimalSeparator = textDecimalPoint();
    const LockReport x = lockReport(s.Tuning.SignalInfo, memory, in);
    f.Label46->setText(x.snrText);
    f.Label48->setText(x.preBerText);
    f.Label47->setText(x.berText);
    // Green on the lock indicator.
    f.Shape16->setBrushColor(QColor(0, 255, 0));
    s.Tuning.LastFec = memory.LastFec;
    s.Tuning.LastModulation = memory.LastModulation;
    s.Tuning.RequiredEsNo = x.RequiredEsNo;
    s.Signal.SignalSnr = x.SignalSnr;
    f.Label36->setText(x.snrSummary);
    f.setStatus(x.lockedStatus);
    s.Tuning.FreqTag = x.FreqTag;
    {
        // The H/V boxes show the tag's polarization; their handlers do not run for it.
        const QSignalBlocker blockV(f.CheckBox4), blockH(f.CheckBox5);
        // Item 1 checks the V box; any other item checks H.
        f.CheckBox4->setChecked(in.polarizationItem == 1);
        f.CheckBox5->setChecked(in.polarizationItem != 1);
    }
    s.Tuning.RoundedSrKs = x.RoundedSrKs;
    showStreams(x.streamsEnabled, x.streamItems, x.streamListText);
    s.Tuning.LockText = x.LockText;
    f.setStatus(x.statusLine);
    f.repaint();
    clock_.sleep(1000);
}

void TuningController::showStreams(bool enabled, const QStringList& items, const QString& text) {
    QComboBox* list = form_.ComboBox13;
    // When disabled the list is only greyed out and keeps its old items.
    if (!enabled) {
        list->setEnabled(false);
        return;
    }
    list->clear();
    list->setEnabled(true);
    list->addItems(items);
    // No item is current, so the edit text shows the summary text rather than an entry.
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

void TuningController::Button63Click() {
    BusyCursor busy;
    // The flag stays at 1 until the next Get Lock clears it; showNoLock and the lock host both
    // read it.
    state_.Stops.StopFlag = 1;
    clock_.sleep(250);
    TForm1& f = form_;
    // Blanks the Get Lock labels and whitens the four indicators, the same four that Get Lock
    // whitens when it starts.
    for (ui::Label* label : {f.Label36, f.Label38, f.Label39, f.Label45, f.Label46, f.Label47, f.Label48})
        label->setText(QStringLiteral(" "));
    for (ui::Shape* shape : {f.Shape15, f.Shape16, f.Shape17, f.Shape18}) shape->setBrushColor(Qt::white);
}

// ---- The frequency edits ------------------------------------------------------------------------------

void TuningController::Edit23Exit() {
    SharedState& s = state_;
    QLineEdit* edit = form_.Edit23;
    // Only typed text is marked as modified, because text written with setText is not.
    if (!edit->isModified()) return;  // nothing typed since the last check
    // The frequency in use is passed as the fallback; the returned frequency is stored whether or
    // not the entry was accepted.
    const FrequencyEntry e = frequencyEntry(QStringLiteral("Transponder frequency"), edit->text(),
                                            s.Tuning.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz);
    if (!e.accepted) form_.setStatus(e.status);
    s.Tuning.TransponderFreqKhz = e.freqKhz;
    // A refused entry puts the frequency in use back; writing the text also ends the typing.
    edit->setText(QString::number(s.Tuning.TransponderFreqKhz));
    edit->setModified(false);
    // Called directly because setText emits no change when the text was already the same, and
    // Edit24 must still get its copy.
    Edit23Change();
    if (links_.rebuildFreqTag) links_.rebuildFreqTag();  // the tag and the H/V boxes follow ComboBox1
}

void TuningController::Edit23Change() {
    if (form_.Edit23->isModified()) return;  // being typed: checked and passed on when the field is left
    // Writing Edit24 lets its change handler take the frequency and read the level there.
    form_.Edit24->setText(form_.Edit23->text());
    // editInteger gives nothing for text that does not parse, so this matches only a parsed 0 and
    // not text that cannot be read.
    if (editInteger(form_.Edit23->text()) == 0) form_.setStatus(QStringLiteral(" No Lock ! "));
}

void TuningController::Edit24Exit() {
    SharedState& s = state_;
    QLineEdit* edit = form_.Edit24;
    if (!edit->isModified()) return;
    const FrequencyEntry e = frequencyEntry(QStringLiteral("F"), edit->text(), lastEdit24Khz_, s.Plan.BandMinMhz, s.Plan.BandMaxMhz);
    if (!e.accepted) form_.setStatus(e.status);
    // Cleared before setText so that the change handler does not treat the new text as typed.
    edit->setModified(false);
    const QString shown = QString::number(e.freqKhz);
    // Exactly one run of the change handler: through textChanged when the text differs, or
    // directly when it does not.
    if (edit->text() != shown) edit->setText(shown);  // its change handler reads the level there
    else Edit24Change();
}

void TuningController::Edit24Change() {
    SharedState& s = state_;
    if (form_.Edit24->isModified()) return;  // being typed: checked when the field is left
    const std::optional<int32_t> f = editInteger(form_.Edit24->text());
    // Text that does not parse leaves all state as it was.
    if (!f) {
        form_.setStatus(keptValueStatus(QStringLiteral("F"), lastEdit24Khz_, QStringLiteral("kHz")));
        return;
    }
    // An out-of-band value is neither stored nor used to read a level.
    if (!inReceiveBand(*f, s.Plan.BandMinMhz, s.Plan.BandMaxMhz)) {
        form_.setStatus(outsideBandStatus(QStringLiteral("F"), *f, s.Plan.BandMinMhz, s.Plan.BandMaxMhz, lastEdit24Khz_));
        return;
    }
    // Accepted: becomes the fallback for later bad entries and the frequency Get Lock will use.
    lastEdit24Khz_ = *f;
    s.Tuning.TunedFreq = *f;
    s.Tuning.Lofs = s.Plan.realLofs();
    s.Tuning.Polarization = form_.ComboBox8->currentIndex();
    s.Tuning.SignalInfo.FreqKhz = *f;
    // With the HR spectrum set up ("dF") the level is not read: every list pick and scan position
    // would cost a tuner call.
    if (form_.Spectrum && form_.Spectrum->HrPresent != 0) return;
    // The current level goes in with the request, and the result replaces it.
    s.Signal.RfLevelDbm = readCarrierLevel(tuner_, *f, s.Tuning.Polarization, s.Tuning.Lofs, s.Signal.RfLevelDbm);
    showCarrierLevel(s.Signal.RfLevelDbm);
}

void TuningController::Edit27Change() {
    SharedState& s = state_;
    const std::optional<int32_t> band = editInteger(form_.Edit27->text());
    if (!band) {
        form_.setStatus(keptValueStatus(QStringLiteral("Search band"), lastEdit27Khz_, QStringLiteral("kHz")));
        return;
    }
    lastEdit27Khz_ = *band;
    // The stored band depends on CheckBox29.
    s.Tuning.ScanBandKhz = searchBandKhz(*band, form_.CheckBox29->isChecked());
    clock_.sleep(300);
    // Writing a different text sends textChanged and runs this handler again with the adjusted
    // value.
    form_.Edit27->setText(QString::number(s.Tuning.ScanBandKhz));
}

void TuningController::ComboBox8Change() {
    if (links_.applyPolarization) links_.applyPolarization();  // puts ComboBox8 back on ComboBox1's item
    // Reads the level again for the polarization now shown, unless Edit24 holds typed text.
    Edit24Change();
}

void TuningController::ComboBox9Change() {
    state_.Tuning.PlsMode = form_.ComboBox9->currentIndex();
    // Item 3 fixes the code at 1 and locks it; showNoLock also treats item 3 as having no PLS
    // search.
    if (form_.ComboBox9->currentIndex() == 3) {
        form_.SpinEdit23->setValue(1);
        form_.SpinEdit23->setEnabled(false);
    } else {
        form_.SpinEdit23->setEnabled(true);
    }
}

void TuningController::ComboBox10Change() { state_.Tuning.ModulationSel = form_.ComboBox10->currentIndex(); }

void TuningController::ComboBox13Click() {}  // the chosen stream is read when the stream is captured

// SpinEdit22 follows the symbol rate on every change.
void TuningController::SpinEdit9Change() { form_.SpinEdit22->setValue(form_.SpinEdit9->value()); }

void TuningController::CheckBox29Click() {
    // The two boxes exclude each other: checking one unchecks the other, and that unchecking runs
    // the other handler, which then does nothing.
    if (form_.CheckBox29->isChecked()) form_.CheckBox49->setChecked(false);
}

void TuningController::CheckBox49Click() {
    if (form_.CheckBox49->isChecked()) form_.CheckBox29->setChecked(false);
}

void TuningController::CheckBox54Click() {
    QCheckBox* box = form_.CheckBox54;
    // Yellow only while the box is checked and enabled, light grey otherwise; autoFillBackground
    // is needed for the Window colour to be painted.
    state_.ExpandRxBand = box->isChecked();
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, box->isChecked() && box->isEnabled() ? QColor(255, 255, 0) : QColor(240, 240, 240));
    box->setAutoFillBackground(true);
    box->setPalette(pal);
}

// ---- LO correction ----------------------------------------------------------------------------------

void TuningController::Label10Click() {
    SharedState& s = state_;
    // The LO search uses the transponder-side polarization from ComboBox1, not Get Lock's
    // ComboBox8.
    s.Tuning.Polarization = form_.ComboBox1->currentIndex();
    LoSearchRequest rq;
    rq.transponderFreqKhz = s.Tuning.TransponderFreqKhz;
    rq.freqKhzText = form_.Edit23->text();
    rq.polarization = s.Tuning.Polarization;
    rq.Lo1Khz = s.Plan.Lo1Khz;
    rq.Lo2Khz = s.Plan.Lo2Khz;
    rq.lofs = s.Plan.libraryLofs();
    rq.VirtualShiftMhz = s.Plan.VirtualShiftMhz;
    rq.mirrored = s.Plan.Mirrored;
    // CheckBox31 scales the SpinEdit10 value by 0.1.
    rq.rateArg = loSearchRateArg(form_.SpinEdit10->value(), form_.CheckBox31->isChecked() ? 0.1 : 1.0);  // "MHz x0.1"
    rq.decimalSeparator = textDecimalPoint();
    s.Tuning.Lofs = s.Plan.libraryLofs();
    s.Tuning.TuneFreqKhz = loSearchFreqKhz(s.Tuning.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    s.Tuning.ScanStepArg = rq.rateArg;

    const LoSearchResult r = runLoSearch(tuner_, rq);
    s.Tuning.SignalInfo = r.record;
    // A failed search returns silently with only the record stored; any other outcome shows its
    // status, and only Found goes on.
    if (r.outcome == LoSearchOutcome::SearchFailed) return;
    form_.setStatus(r.statusLine);
    if (r.outcome != LoSearchOutcome::Found) return;
    s.Tuning.TunedFreq = r.correction.captured;
    // Example: a true LO of 9750120 kHz with an oscillator setting of 9750000 kHz gives an error
    // of 120 kHz.
    s.Tuning.LoErrorKhz = r.correction.trueLo - r.correction.oscillator;
    s.Tuning.LoErrorMeasured = true;
    // The measured error is kept even if the user answers No.
    if (appDialogs().message(&form_, QString(), r.correction.question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    (r.correction.correctsLo2 ? form_.Edit10 : form_.Edit9)->setText(r.correction.editText);
    form_.Button45->click();  // "Apply": the frequency plan takes the new oscillator
}
