// Main window handlers of tuning and lock ("Set Channel", "Get Lock", the frequency edits) and of the
// LO correction. Thin: read the controls, call the tuning core, write the controls and shared state.
#include <QComboBox>
#include <QSignalBlocker>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/FrequencyPlan.h"
#include "config/FrequencyPlanController.h"
#include "common/NumberText.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumContext.h"
#include "common/ShortestText.h"
#include "tuner/TuningCore.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningRuns.h"
#include "ui/BusyCursor.h"
#include "ui/TForm1.h"

namespace {

// Turns the core's colour choice into a QColor; for Unchanged it falls through and returns
// `current`, which is why the caller passes the shape's present brush colour.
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

void TForm1::setTuningLinks(const TuningLinks& links) { tuningLinks_ = links; }

// Falls back to Form3 when the links set through setTuningLinks carry no board.
TForm3* TForm1::snrBoard() const { return tuningLinks_.board ? tuningLinks_.board : Form3; }

void TForm1::connectTuningHandlers() {
    // Each connect adds another slot, so without this guard a second call would run every handler
    // twice per signal.
    if (tuningConnected_) return;
    tuningConnected_ = true;
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(Button62, &QPushButton::clicked, this, [this] { Button62Click(); });
    connect(Button63, &QPushButton::clicked, this, [this] { Button63Click(); });
    // A frequency typed into either edit is checked once, on Enter or when the field is left; the
    // change handlers run for texts written by the program.
    connect(Edit23, &QLineEdit::textChanged, this, [this] { Edit23Change(); });
    // editingFinished fires on Enter or when focus leaves the edit, so a typed frequency is
    // checked once rather than on every keystroke.
    connect(Edit23, &QLineEdit::editingFinished, this, [this] { Edit23Exit(); });
    connect(Edit24, &QLineEdit::textChanged, this, [this] { Edit24Change(); });
    connect(Edit24, &QLineEdit::editingFinished, this, [this] { Edit24Exit(); });
    connect(Edit27, &QLineEdit::textChanged, this, [this] { Edit27Change(); });
    // activated fires only on a user's choice, not on setCurrentIndex, so the program can move
    // these combo boxes without running their handlers.
    connect(ComboBox8, &QComboBox::activated, this, [this] { ComboBox8Change(); });
    connect(ComboBox9, &QComboBox::activated, this, [this] { ComboBox9Change(); });
    connect(ComboBox10, &QComboBox::activated, this, [this] { ComboBox10Change(); });
    connect(ComboBox13, &QComboBox::activated, this, [this] { ComboBox13Click(); });
    connect(SpinEdit9, &QSpinBox::valueChanged, this, [this] { SpinEdit9Change(); });
    connect(CheckBox29, &QCheckBox::toggled, this, [this] { CheckBox29Click(); });
    connect(CheckBox49, &QCheckBox::toggled, this, [this] { CheckBox49Click(); });
    connect(CheckBox54, &QCheckBox::toggled, this, [this] { CheckBox54Click(); });
    // Both labels start the same LO search.
    connect(Label10, &ui::Label::clicked, this, [this] { Label10Click(); });
    connect(Label29, &ui::Label::clicked, this, [this] { Label10Click(); });

    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(CheckBox50, &QCheckBox::toggled, this, [this] { CheckBox50Click(); });
    connect(Shape23, &ui::Shape::clicked, this, [this] { Shape23MouseDown(); });
    connect(Shape25, &ui::Shape::clicked, this, [this] { Shape25MouseDown(); });
    connect(Shape26, &ui::Shape::clicked, this, [this] { Shape26MouseDown(); });
    connect(Button36, &QPushButton::clicked, this, [this] { Button36Click(); });
    connect(Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
    connect(Edit19, &QLineEdit::textChanged, this, [this] { Edit19Change(); });
    connectBoardWindow();
}

// ---- Set Channel ------------------------------------------------------------------------------------

void TForm1::Button13Click() {
    SharedState& s = state();
    // Both timers are stopped while tuning; Timer3 is restarted at 500 ms at the end of the
    // handler.
    Timer2->stop();
    Timer3->stop();
    Timer3->setInterval(500);
    // Edit6's value becomes the noise floor, with the stored value passed as the fallback.
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));

    // The meters are reset: peak RF -100 dBm and peak SNR -10 dB, so the first readings become the
    // new maxima, and both bars shrink to 2 px.
    s.RfLevelDbm = -32.0;
    s.MaxRfDbm = -100;
    s.MaxSnr = -10;
    Shape23->resize(2, Shape23->height());
    Shape24->resize(2, Shape24->height());
    Label4->setText(QStringLiteral(" "));
    Label5->setText(QStringLiteral(" "));
    repaint();

    SetChannelRequest rq;
    rq.transponderFreqKhz = s.TransponderFreqKhz;
    // The tuner is given the virtual frequency derived from the RF one through the plan's shift
    // and mirroring; the RF frequency stays in the request for the status text.
    rq.tuneFreqKhz = virtualFromRfKhz(s.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    // Integer division gives MHz here: 11034000 kHz becomes 11034.
    s.TunedFreq = s.TransponderFreqKhz / 1000;
    s.TuneFreqKhz = rq.tuneFreqKhz;
    s.setTuneLofs(s.Plan.libraryLofs());
    s.SignalInfo.FreqKhz = s.TuneFreqKhz;
    // SpinEdit9 holds kS/s: 27500 becomes 27500000 S/s.
    s.SymbolRateSps = SpinEdit9->value() * 1000;
    s.Polarization = ComboBox1->currentIndex();
    rq.symbolRateSps = s.SymbolRateSps;
    rq.polarization = s.Polarization;
    rq.lofs = s.tuneLofs();
    rq.noiseLevelDbm = s.NoiseLevelDbm;
    rq.rfScale = s.RfScale;
    rq.virtualShiftMhz = s.Plan.VirtualShiftMhz;
    rq.mirrored = s.Plan.Mirrored;
    rq.decimalSeparator = textDecimalPoint();

    // A frequency outside the band (a stored one from an old plan, say) is not sent: the tuner would
    // refuse it or tune something else, and the status line would go on showing the last channel.
    const bool inBand = inReceiveBand(s.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz);
    const SetChannelResult r = inBand ? runSetChannel(Tuner, appClock(), rq) : SetChannelResult{};
    if (!inBand)
        setStatus(notSentOutsideBandStatus(QStringLiteral("Set Channel"), s.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz));
    else if (!r.tuned)
        setStatus(tunerAnswerStatus(QStringLiteral("Set Channel"), QStringLiteral("the tuner refused the channel"),
                                    s.TransponderFreqKhz, s.Polarization));
    // Shared state is overwritten only after a successful tune; otherwise the reset values above
    // (RF -32 dBm, peak -100 dBm) stay in place.
    if (r.tuned) {
        if (r.signal) {
            s.SignalSnr = r.SignalSnr;
            s.SignalBer = r.SignalBer;
        }
        // Writing Edit6 runs its change handler, and NoiseLevelDbm is then assigned from the
        // result anyway.
        if (r.noiseEditText) Edit6->setText(*r.noiseEditText);  // its handler stores the noise floor
        s.NoiseLevelDbm = r.NoiseLevelDbm;
        s.RfLevelDbm = r.RfLevelDbm;
        s.MaxRfDbm = r.MaxRfDbm;
        s.TunedFreq = r.TunedFreq;
        if (r.statusLine) setStatus(*r.statusLine);
    }
    repaint();
    // Called once straight away so the meters show a reading before the first 500 ms tick.
    Timer3Timer();
    Timer3->start();
    Button38->setEnabled(true);
}

// ---- Get Lock ---------------------------------------------------------------------------------------

void TForm1::showCarrierLevel(double levelDbm) {
    Label45->setText(rfLabelText(levelDbm, textDecimalPoint()));
    Shape15->setBrushColor(indicatorColor(carrierIndicatorColor(levelDbm), Shape15->brushColor()));
}

void TForm1::Button62Click() {
    BusyCursor busy;
    SharedState& s = state();
    // Button63Click sets this flag to 1 to stop a running search; the failure check after the
    // search reads it as well.
    s.StopFlag = 0;
    for (ui::Shape* shape : {Shape15, Shape16, Shape17, Shape18}) shape->setBrushColor(Qt::white);
    Timer2->stop();
    Timer3->stop();
    Timer5->stop();
    Timer6->stop();
    ComboBox13->clear();
    ComboBox13->setEditText(QStringLiteral(" "));

    // If Edit24 holds no integer, the last valid frequency is used and the status line says so.
    const std::optional<int32_t> f = editInteger(Edit24->text());
    if (f) lastEdit24Khz_ = *f;
    else setStatus(keptValueStatus(QStringLiteral("F"), lastEdit24Khz_, QStringLiteral("kHz")));
    // Unlike Set Channel, TunedFreq holds kHz here and goes straight to RFScan and BLScan.
    s.TunedFreq = lastEdit24Khz_;
    // An out-of-band frequency turns the lock indicator red and returns before any tuner call is
    // made.
    if (!inReceiveBand(s.TunedFreq, s.Plan.BandMinMhz, s.Plan.BandMaxMhz)) {
        setStatus(notSentOutsideBandStatus(QStringLiteral("Get Lock"), s.TunedFreq, s.Plan.BandMinMhz, s.Plan.BandMaxMhz));
        Shape16->setBrushColor(QColor(255, 0, 0));
        return;
    }
    // Get Lock uses the plan's real LOFs, whereas Set Channel and the LO search use the library
    // LOFs.
    s.setTuneLofs(s.Plan.realLofs());
    s.Polarization = ComboBox8->currentIndex();
    s.SignalInfo.FreqKhz = s.TunedFreq;
    TunerDevice& device = Tuner;

    // `level` starts as the last known level and is copied back only when RFScan returns non-zero,
    // so a failed scan shows the previous reading.
    double level = s.RfLevelDbm;
    const LofArgs lofs = s.tuneLofs();
    if (device.RFScan(s.TunedFreq, s.Polarization, lofs.lof1Khz, lofs.lof2Khz, lofs.lofSwKhz, &level) != 0)
        s.RfLevelDbm = level;
    showCarrierLevel(s.RfLevelDbm);
    Shape15->show();
    Shape16->show();

    // For example, with "Extra" checked and "TBS-6983" off, the search uses ±100 kHz and rate
    // argument 100000, whatever Edit27 holds.
    const LockSearchArguments scan =
        getLockScanArguments(CheckBox33->isChecked(), CheckBox29->isChecked(), lastEdit27Khz_, SpinEdit22->value());
    s.ScanBandKhz = scan.bandKhz;
    s.ScanStepArg = scan.rateArg;

    // MIS selection runs only when the device reports the capability and CheckBox43 is checked. A
    // zero result only shows a message; the search still runs.
    if ((s.DeviceCaps & kCapMisSel) != 0 && CheckBox43->isChecked()) {
        ComboBox13->setEnabled(true);
        if (device.MISSel(0, 0, 0) == 0)
            appDialogs().message(this, QString(), QStringLiteral("MISSel  failed !"), Dialogs::Buttons::Ok);
    } else {
        ComboBox13->setEnabled(false);
    }

    GetLockRequest rq;
    rq.freqKhz = s.TunedFreq;
    rq.polarization = s.Polarization;
    rq.lofs = s.tuneLofs();
    rq.scan = scan;
    // The PLS controls are enabled when the device supports PLS, but they are not disabled here
    // when it does not.
    rq.plsAvailable = (s.DeviceCaps & kCapPlsSel) != 0;
    if (rq.plsAvailable) {
        ComboBox9->setEnabled(true);
        SpinEdit23->setEnabled(true);
    }
    rq.plsModeItem = ComboBox9->currentIndex();
    rq.plsCode = SpinEdit23->value();
    rq.plsSearch = CheckBox42->isChecked();
    // When CheckBox44 is unchecked, modulation selection 0 is sent.
    rq.modulationSel = CheckBox44->isChecked() ? ComboBox10->currentIndex() : 0;
    s.PlsMode = rq.plsModeItem;
    s.PlsCode = rq.plsCode;
    s.ModulationSel = rq.modulationSel;

    // The hooks let the search loop report to the window: messages, a red indicator on failure,
    // one status line per failed PLS code, and the spin box following the current code.
    GetLockHooks hooks;
    hooks.message = [this](const QString& text) { appDialogs().message(this, QString(), text, Dialogs::Buttons::Ok); };
    hooks.lockFailed = [this] { Shape16->setBrushColor(QColor(255, 0, 0)); };
    hooks.plsStepFailed = [this](int32_t code) { setStatus(plsWrongStatus(code)); };
    hooks.plsCodeChanged = [this](int32_t code) { SpinEdit23->setValue(code); };
    const GetLockResult r = runGetLockSearch(device, appClock(), s.StopFlag, rq, s.SignalInfo, hooks);
    // The code is always taken from the result, because a PLS search may have moved it. The mode
    // item is written back only when the search changed it.
    s.PlsCode = r.plsCode;
    if (r.plsModeItem != rq.plsModeItem) {
        ComboBox9->setCurrentIndex(r.plsModeItem);  // no handler: the code is written as it is
        s.PlsMode = r.plsModeItem;
    }
    if (r.signalSnr) s.SignalSnr = *r.signalSnr;
    if (r.signalBer) s.SignalBer = *r.signalBer;
    if (r.outcome != GetLockOutcome::Locked) {
        // The PLS search has said which code failed; otherwise the status line says what the tuner answered.
        if (!rq.plsSearch || !rq.plsAvailable || rq.plsModeItem == 3 || s.StopFlag != 0)
            setStatus(tunerAnswerStatus(QStringLiteral("Get Lock"),
                                        r.outcome == GetLockOutcome::SearchFailed ? QStringLiteral("no carrier found")
                                                                                  : QStringLiteral("no lock"),
                                        s.TunedFreq, s.Polarization));
        return;
    }

    // Lock steps
    appClock().sleepWithMessages(250);
    // lockReport updates this copy when the record has a non-zero Fec or Modulation; it is then
    // written back so the next lock can fall back on it.
    LockMemory memory{s.LastFec, s.LastModulation};
    LockInputs in;
    in.SatFolder = s.SatFolder;
    in.FreqTag = s.FreqTag;
    in.TransponderFreqKhz = s.TransponderFreqKhz;
    in.polarizationItem = ComboBox8->currentIndex();
    in.tbs6983 = CheckBox29->isChecked();
    in.signalBer = s.SignalBer;
    in.decimalSeparator = textDecimalPoint();
    // The record goes in non-const: on a false lock, lockReport replaces the SNR in s.SignalInfo
    // itself.
    const LockReport x = lockReport(s.SignalInfo, memory, in);
    Label46->setText(x.Label46);
    Label48->setText(x.Label48);
    Label47->setText(x.Label47);
    Shape16->setBrushColor(QColor(0, 255, 0));
    s.LastFec = memory.LastFec;
    s.LastModulation = memory.LastModulation;
    s.RequiredEsNo = x.RequiredEsNo;
    s.SignalSnr = x.SignalSnr;
    Label36->setText(x.Label36);
    setStatus(x.lockedStatus);
    s.FreqTag = x.FreqTag;
    {
        // The H/V boxes show the tag's polarization; their handlers do not run for it.
        const QSignalBlocker blockV(CheckBox4), blockH(CheckBox5);
        CheckBox4->setChecked(in.polarizationItem == 1);
        // Any item other than 1 checks H: item 0 checks H and unchecks V.
        CheckBox5->setChecked(in.polarizationItem != 1);
    }
    s.RoundedSrKs = x.RoundedSrKs;
    if (x.streamsEnabled) {
        ComboBox13->clear();
        ComboBox13->setEnabled(true);
        ComboBox13->addItems(x.streamItems);
        // Index -1 leaves no stream selected, so the edit text can show the count ("3 streams ")
        // rather than the first identifier.
        ComboBox13->setCurrentIndex(-1);
        ComboBox13->setEditText(x.streamListText);
    } else {
        ComboBox13->setEnabled(false);
    }
    s.LockText = x.LockText;
    setStatus(x.statusLine);
    repaint();
    appClock().sleep(1000);
}

void TForm1::Button63Click() {
    BusyCursor busy;
    // Raising the flag, then waiting 250 ms, gives a running search a moment to see it before the
    // labels and indicators are cleared.
    state().StopFlag = 1;
    appClock().sleep(250);
    for (ui::Label* label : {Label36, Label38, Label39, Label45, Label46, Label47, Label48})
        label->setText(QStringLiteral(" "));
    for (ui::Shape* shape : {Shape15, Shape16, Shape17, Shape18}) shape->setBrushColor(Qt::white);
}

// ---- The frequency edits ------------------------------------------------------------------------------

void TForm1::Edit23Exit() {
    SharedState& s = state();
    // isModified is set only by typing; setText clears it, so frequencies written by the program
    // are not checked again here.
    if (!Edit23->isModified()) return;  // nothing typed since the last check
    const FrequencyEntry e = frequencyEntry(QStringLiteral("Transponder frequency"), Edit23->text(),
                                            s.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz);
    if (!e.accepted) setStatus(e.status);
    // e.freqKhz is either the typed frequency or the kept one, so this always leaves a frequency
    // within the band in use.
    s.TransponderFreqKhz = e.freqKhz;
    // A refused entry puts the frequency in use back; writing the text also ends the typing.
    Edit23->setText(QString::number(s.TransponderFreqKhz));
    Edit23->setModified(false);
    // Called directly because setText emits no textChanged when the text was already the shown
    // number, and Edit24 must still follow.
    Edit23Change();
    if (FrequencyPlanArea) FrequencyPlanArea->rebuildFreqTag();  // the tag and the H/V boxes follow ComboBox1
}

void TForm1::Edit23Change() {
    // While the user is typing, nothing is copied to Edit24; Edit23Exit passes the checked value
    // on.
    if (Edit23->isModified()) return;  // being typed: checked and passed on when the field is left
    // This write runs Edit24Change as a program write, which reads the RF level at the new
    // frequency.
    Edit24->setText(Edit23->text());
    // The optional is compared with its value: "0" gives " No Lock ! ", while a text that is not a
    // number gives nothing here.
    if (editInteger(Edit23->text()) == 0) setStatus(QStringLiteral(" No Lock ! "));
}

void TForm1::Edit24Exit() {
    SharedState& s = state();
    if (!Edit24->isModified()) return;
    const FrequencyEntry e = frequencyEntry(QStringLiteral("F"), Edit24->text(), lastEdit24Khz_, s.Plan.BandMinMhz, s.Plan.BandMaxMhz);
    if (!e.accepted) setStatus(e.status);
    // Cleared before either branch so that Edit24Change, which returns early on a modified edit,
    // goes on to read the level.
    Edit24->setModified(false);
    const QString shown = QString::number(e.freqKhz);
    // When the text already equals the number, setText would emit no textChanged, so the handler
    // is called directly.
    if (Edit24->text() != shown) Edit24->setText(shown);  // its change handler reads the level there
    else Edit24Change();
}

void TForm1::Edit24Change() {
    SharedState& s = state();
    if (Edit24->isModified()) return;  // being typed: checked when the field is left
    const std::optional<int32_t> f = editInteger(Edit24->text());
    if (!f) {
        setStatus(keptValueStatus(QStringLiteral("F"), lastEdit24Khz_, QStringLiteral("kHz")));
        return;
    }
    // Out-of-band input only gives a status line: lastEdit24Khz_ and the tuning state keep their
    // previous values.
    if (!inReceiveBand(*f, s.Plan.BandMinMhz, s.Plan.BandMaxMhz)) {
        setStatus(outsideBandStatus(QStringLiteral("F"), *f, s.Plan.BandMinMhz, s.Plan.BandMaxMhz, lastEdit24Khz_));
        return;
    }
    // Only an in-band integer becomes the kept value and the tuning frequency.
    lastEdit24Khz_ = *f;
    s.TunedFreq = *f;
    s.setTuneLofs(s.Plan.realLofs());
    s.Polarization = ComboBox8->currentIndex();
    s.SignalInfo.FreqKhz = *f;
    // With the HR spectrum set up ("dF") the level is not read: every list pick and scan position
    // would cost a tuner call.
    if (Spectrum && Spectrum->HrPresent != 0) return;
    double level = s.RfLevelDbm;
    const LofArgs lofs = s.tuneLofs();
    if (Tuner.RFScan(*f, s.Polarization, lofs.lof1Khz, lofs.lof2Khz, lofs.lofSwKhz, &level) != 0)
        s.RfLevelDbm = level;
    showCarrierLevel(s.RfLevelDbm);
}

void TForm1::Edit27Change() {
    SharedState& s = state();
    const std::optional<int32_t> band = editInteger(Edit27->text());
    if (!band) {
        setStatus(keptValueStatus(QStringLiteral("Search band"), lastEdit27Khz_, QStringLiteral("kHz")));
        return;
    }
    lastEdit27Khz_ = *band;
    // searchBandKhz applies the lower limit: a typed 50 becomes 100 kHz, or 500 kHz with
    // "TBS-6983".
    s.ScanBandKhz = searchBandKhz(*band, CheckBox29->isChecked());
    appClock().sleep(300);
    // Writing the limited value runs this handler once more. With 50 typed, the second pass reads
    // "100", computes 100 again and writes the same text, which emits no textChanged, so the
    // handler runs twice in all and lastEdit27Khz_ ends up as 100.
    Edit27->setText(QString::number(s.ScanBandKhz));
}

void TForm1::ComboBox8Change() {
    if (FrequencyPlanArea) FrequencyPlanArea->applyPolarization();  // puts ComboBox8 back on ComboBox1's item
    Edit24Change();
}

void TForm1::ComboBox9Change() {
    state().PlsMode = ComboBox9->currentIndex();
    // Item 3 ("None") forces code 1, the code plsArguments sends for that mode, and locks the spin
    // box.
    if (ComboBox9->currentIndex() == 3) {
        SpinEdit23->setValue(1);
        SpinEdit23->setEnabled(false);
    } else {
        SpinEdit23->setEnabled(true);
    }
}

void TForm1::ComboBox10Change() { state().ModulationSel = ComboBox10->currentIndex(); }

void TForm1::ComboBox13Click() {}  // the chosen stream is read when the stream is captured

// The Set Channel symbol rate is copied to the Get Lock rate, both in kS/s.
void TForm1::SpinEdit9Change() { SpinEdit22->setValue(SpinEdit9->value()); }

void TForm1::CheckBox29Click() {
    // CheckBox29 and CheckBox49 exclude each other. Unchecking the other box runs its handler,
    // which then does nothing because that box is unchecked.
    if (CheckBox29->isChecked()) CheckBox49->setChecked(false);
}

void TForm1::CheckBox49Click() {
    if (CheckBox49->isChecked()) CheckBox29->setChecked(false);
}

void TForm1::CheckBox54Click() {
    state().ExpandRxBand = CheckBox54->isChecked();
    QPalette pal = CheckBox54->palette();
    // Yellow only while the box is both checked and enabled; otherwise the background is the grey
    // 240,240,240.
    pal.setColor(QPalette::Window, CheckBox54->isChecked() && CheckBox54->isEnabled() ? QColor(255, 255, 0)
                                                                                       : QColor(240, 240, 240));
    CheckBox54->setAutoFillBackground(true);
    CheckBox54->setPalette(pal);
}

// ---- LO correction ----------------------------------------------------------------------------------

void TForm1::Label10Click() {
    SharedState& s = state();
    // The LO search takes its polarization from ComboBox1 (Set Channel), not from ComboBox8.
    s.Polarization = ComboBox1->currentIndex();
    LoSearchRequest rq;
    rq.transponderFreqKhz = s.TransponderFreqKhz;
    rq.edit23Text = Edit23->text();
    rq.polarization = s.Polarization;
    rq.Lo1Khz = s.Plan.Lo1Khz;
    rq.Lo2Khz = s.Plan.Lo2Khz;
    rq.lofs = s.Plan.libraryLofs();
    rq.VirtualShiftMhz = s.Plan.VirtualShiftMhz;
    rq.mirrored = s.Plan.Mirrored;
    // The SpinEdit10 value is scaled by 0.1 when CheckBox31 is checked and by 1.0 otherwise.
    rq.rateArg = loSearchRateArg(SpinEdit10->value(), CheckBox31->isChecked() ? 0.1 : 1.0);  // "MHz x0.1"
    rq.decimalSeparator = textDecimalPoint();
    s.setTuneLofs(s.Plan.libraryLofs());
    s.TuneFreqKhz = loSearchFreqKhz(s.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    s.ScanStepArg = rq.rateArg;

    const LoSearchResult r = runLoSearch(Tuner, rq);
    // The record is stored even when the search fails, and that outcome leaves the status line as
    // it was.
    s.SignalInfo = r.record;
    if (r.outcome == LoSearchOutcome::SearchFailed) return;
    setStatus(r.statusLine);
    if (r.outcome != LoSearchOutcome::Found) return;
    s.TunedFreq = r.correction.captured;
    // The error is recorded before the question is asked, so answering No keeps the measurement
    // but leaves the oscillator edits unchanged.
    s.LoErrorKhz = r.correction.trueLo - r.correction.oscillator;
    s.LoErrorMeasured = true;
    if (appDialogs().message(this, QString(), r.correction.question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    (r.correction.correctsLo2 ? Edit10 : Edit9)->setText(r.correction.editText);
    Button45->click();  // "Apply": the frequency plan takes the new oscillator
}
