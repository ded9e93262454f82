// Main window handlers of dish control: the DiSEqC "Send" routine, the positioner buttons, the switch
// commands and USALS.
#include "app/SharedState.h"
#include "dish/Diseqc.h"
#include "dish/Usals.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm1.h"
#include "ui/TForm6.h"

// Each connect() adds another slot, so without the dishConnected_ guard a second call would make
// every click run its handler twice. The beam window's handlers are wired only when Form6 exists.
void TForm1::connectDishHandlers() {
    if (dishConnected_) return;
    dishConnected_ = true;
    connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button35, &QPushButton::clicked, this, [this] { Button35Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button40, &QPushButton::clicked, this, [this] { Button40Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button48, &QPushButton::clicked, this, [this] { Button48Click(); });
    connect(Button49, &QPushButton::clicked, this, [this] { Button49Click(); });
    if (Form6) Form6->connectBeamHandlers(Spectrum->plot, [this](const QString& text) { setStatus(text); });
    // ComboBox2, ComboBox3 and the cascade order run ComboBox1Change, which sends both switches.
}

// On a parse error the status names the current command text, a dialog shows the error, and
// DiseqcCmd keeps its old bytes. Otherwise all five parsed bytes go into DiseqcCmd, but only the
// first DiseqcLen are sent, however the last caller left that length.
void TForm1::Button16Click() {
    SharedState& s = state();
    const std::array<QString, 5> fields{Edit4->text(), Edit5->text(), Edit8->text(), Edit15->text(), Edit16->text()};
    const DiseqcBytes b = parseDiseqcFields(fields);
    if (!b.error.isEmpty()) {
        setStatus(QStringLiteral(" ") + s.DiseqcCmdText + QStringLiteral(" ---> Error ! "));
        appDialogs().message(this, QString(), b.error, Dialogs::Buttons::Ok);
        return;
    }
    std::copy(b.bytes.begin(), b.bytes.end(), s.DiseqcCmd.begin());
    const bool sent = Tuner.SendDiseqCmd(s.DiseqcCmd.data(), s.DiseqcLen) != 0;
    setStatus(diseqcSendStatus(s.DiseqcCmdText, fields, sent));
    // The 10 ms pause comes after each message, so messages sent back to back through this routine
    // are spaced at least that far apart.
    appClock().sleep(10);
}

// keepsLastField leaves whatever the user typed in Edit16. The length is always set to 4, so the
// following "Send" transmits four bytes and ignores the fifth field.
void TForm1::prepareDiseqc(const DiseqcMessage& m) {
    Edit4->setText(m.fields[0]);
    Edit5->setText(m.fields[1]);
    Edit8->setText(m.fields[2]);
    Edit15->setText(m.fields[3]);
    if (!m.keepsLastField) Edit16->setText(m.fields[4]);
    state().DiseqcCmdText = m.text;
    state().DiseqcLen = 4;
}

// StopFlag is set before the message goes out, so a loop that polls it stops even if the send
// fails. Drive buttons repaint first and wait 100 ms. The memory slot always comes from SpinEdit1,
// including for buttons that ignore it.
void TForm1::positionerCommand(int button) {
    const auto which = PositionerButton(button);
    if (which == PositionerButton::Stop) state().StopFlag = 1;  // also ends a running registration
    if (isDriveButton(which)) {
        repaint();
        appClock().sleep(100);
    }
    prepareDiseqc(positionerMessage(which, SpinEdit1->value()));
    Button16Click();
}

// Every positioner button takes this one path: prepareDiseqc fills the fields, then "Send"
// transmits them.
void TForm1::Button4Click() { positionerCommand(int(PositionerButton::GoToPosition)); }
void TForm1::Button1Click() { positionerCommand(int(PositionerButton::StorePosition)); }
void TForm1::Button8Click() { positionerCommand(int(PositionerButton::Stop)); }
void TForm1::Button11Click() { positionerCommand(int(PositionerButton::East25)); }
void TForm1::Button6Click() { positionerCommand(int(PositionerButton::East5)); }
void TForm1::Button35Click() { positionerCommand(int(PositionerButton::East1)); }
void TForm1::Button10Click() { positionerCommand(int(PositionerButton::West25)); }
void TForm1::Button9Click() { positionerCommand(int(PositionerButton::West5)); }
void TForm1::Button40Click() { positionerCommand(int(PositionerButton::West1)); }

// Same route as a positioner button, but without the STOP flag or the pre-move pause.
void TForm1::sendDiseqc(const DiseqcMessage& message) {
    prepareDiseqc(message);
    Button16Click();
}

// A satellite below the horizon sends nothing and leaves the fields as they were. A visible one
// fills all five fields and sends five bytes directly. This bypasses "Send", so neither DiseqcLen
// nor DiseqcCmdText changes, and a later "Send" click transmits only the old length of these
// fields.
void TForm1::Button3Click() {
    SharedState& s = state();
    const UsalsResult u =
        computeUsals(usalsSatellitePosition(Edit1->text()), usalsSiteDegrees(Edit3->text()), usalsSiteDegrees(Edit7->text()));
    if (!u.visible) {
        setStatus(usalsBelowHorizonStatus());
        repaint();
        return;
    }
    setStatus(u.angleStatus);
    Edit4->setText(u.fields[0]);
    Edit5->setText(u.fields[1]);
    Edit8->setText(u.fields[2]);
    Edit15->setText(u.fields[3]);
    Edit16->setText(u.fields[4]);
    std::copy(u.bytes.begin(), u.bytes.end(), s.DiseqcCmd.begin());
    const bool sent = Tuner.SendDiseqCmd(s.DiseqcCmd.data(), 5) != 0;
    setStatus(usalsSendStatus(sent, u.positionText));
    appClock().sleep(20);
    repaint();
}
