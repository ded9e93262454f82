// The device row of the main window: the device list, the device number and "Start".
#include "app/SharedState.h"
#include "common/NumberText.h"
#include "config/CodeTables.h"
#include "config/StartupText.h"
#include "tuner/TuningController.h"
#include "tuner/TuningRuns.h"
#include "ui/TForm1.h"

void TuningController::connectDeviceControls() {
    TForm1& f = form_;
    connect(f.ComboBox5, &QComboBox::activated, this, [this](int) { ComboBox5Change(); });
    connect(f.SpinEdit8, &QSpinBox::valueChanged, this, [this](int) { SpinEdit8Change(); });
    connect(f.Button37, &QPushButton::clicked, this, [this] { Button37Click(); });
}

void TuningController::ComboBox5Change() {
    state_.Device.DeviceIndex = form_.ComboBox5->currentIndex();
    state_.Device.DeviceName = form_.ComboBox5->currentText().mid(3, 60);  // characters 4 to 63
    form_.SpinEdit8->setValue(state_.Device.DeviceIndex);                  // its handler runs when the number changes
}

void TuningController::SpinEdit8Change() {
    state_.Device.DeviceIndex = form_.SpinEdit8->value();
    if (state_.Device.DeviceIndex >= 0 && state_.Device.DeviceIndex < form_.ComboBox5->count()) {
        form_.ComboBox5->setCurrentIndex(state_.Device.DeviceIndex);
        state_.Device.DeviceName = form_.ComboBox5->itemText(state_.Device.DeviceIndex).left(60);  // characters 1 to 60
    }
}

void TuningController::Button37Click() {
    SharedState& s = state_;
    TForm1& f = form_;
    const DeviceStart d = runDeviceStart(tuner_, clock_, s.Device.DeviceIndex, s.Device.DeviceStarted != 0);
    s.Device.DeviceStarted = 0;
    if (d.started) {
        s.Device.DeviceStarted = -1;
        s.Device.DeviceCaps = d.caps;
        // Level and SNR on the driver's own scale (a Linux DVB driver with the v3 readings only).
        const QString relative = s.Device.DeviceCaps & kCapRelativeMeters ? QStringLiteral("   SNR, RF relative") : QString();
        f.setStatus(" Starting  " + s.Device.DeviceName + "        " + capabilityBitString(s.Device.DeviceCaps) + relative);
        f.setWindowTitle("    S K A L V I O N   " + s.Device.VersionText);
        f.Button5->setEnabled(true);
        f.ListBox1->clear();
        f.ListBox1->show();
        f.ComboBox6->clear();
        f.Edit17->repaint();
        f.ListBox1->addItems(capabilityTableLines(s.Device.DeviceCaps, d.capsAgain));
        const bool mis = s.Device.DeviceCaps & kCapMisSel;
        const bool pls = s.Device.DeviceCaps & kCapPlsSel;
        f.ComboBox13->setEnabled(mis);
        for (QWidget* w : std::initializer_list<QWidget*>{f.ComboBox9, f.Label42, f.SpinEdit23, f.CheckBox42})
            w->setEnabled(pls);
        f.ComboBox12->setEnabled(false);  // MODSEL and MODINV both leave the MODCOD list disabled
    } else if (s.Device.TunerIsHardware && s.Device.DeviceCount == 0) {
        f.setStatus(noDeviceText(s.Device.TunerIsHardware));  // nothing to start: say why rather than "Not start"
    } else {
        f.setStatus(s.Device.VersionText + "  Not start " + s.Device.DeviceName);
    }
    s.Signal.RfScale = float(decimalOrDefault(f.Edit19->text(), s.Signal.RfScale));
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(f.Edit6->text(), s.Signal.NoiseLevelDbm));
    s.Found.reset();
}
