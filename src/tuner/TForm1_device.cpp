// Device handlers of the main window: the device list, the device number and "Start".
#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm1.h"

void TForm1::ComboBox5Change() {
    state_.DeviceIndex = ComboBox5->currentIndex();
    state_.DeviceName = ComboBox5->currentText().mid(3, 60);   // characters 4 to 63
    SpinEdit8->setValue(state_.DeviceIndex);                    // its handler runs when the number changes
}

void TForm1::SpinEdit8Change() {
    state_.DeviceIndex = SpinEdit8->value();
    if (state_.DeviceIndex >= 0 && state_.DeviceIndex < ComboBox5->count()) {
        ComboBox5->setCurrentIndex(state_.DeviceIndex);
        state_.DeviceName = ComboBox5->itemText(state_.DeviceIndex).left(60);   // characters 1 to 60
    }
}

void TForm1::Button37Click() {
    if (state_.DeviceStarted != 0) Tuner.StopDVB();
    appClock().sleep(50);
    state_.DeviceStarted = 0;
    if (Tuner.StartDVBEx(state_.DeviceIndex) != 0) {
        state_.DeviceStarted = -1;
        state_.DeviceCaps = Tuner.GetCaps();
        // Level and SNR on the driver's own scale (a Linux DVB driver with the v3 readings only).
        const QString relative = state_.DeviceCaps & kCapRelativeMeters ? QStringLiteral("   SNR, RF relative") : QString();
        setStatus(" Starting  " + state_.DeviceName + "        " + capabilityBitString(state_.DeviceCaps) + relative);
        setWindowTitle("    S K A L V I O N   " + state_.VersionText);
        Button5->setEnabled(true);
        ListBox1->clear();
        ListBox1->show();
        ComboBox6->clear();
        Edit17->repaint();
        ListBox1->addItems(capabilityTableLines(state_.DeviceCaps, Tuner.GetCaps()));
        const bool mis = state_.DeviceCaps & kCapMisSel;
        const bool pls = state_.DeviceCaps & kCapPlsSel;
        ComboBox13->setEnabled(mis);
        for (QWidget* w : std::initializer_list<QWidget*>{ComboBox9, Label42, SpinEdit23, CheckBox42})
            w->setEnabled(pls);
        ComboBox12->setEnabled(false);   // MODSEL and MODINV both leave the MODCOD list disabled
    } else if (state_.TunerIsHardware && state_.DeviceCount == 0) {
        setStatus(noDeviceText(state_.TunerIsHardware));  // nothing to start: say why rather than "Not start"
    } else {
        setStatus(state_.VersionText + "  Not start " + state_.DeviceName);
    }
    state_.RfScale = float(decimalOrDefault(Edit19->text(), state_.RfScale));
    state_.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), state_.NoiseLevelDbm));
    state_.Found.reset();
}

void TForm1::connectDeviceHandlers() {
    connect(ComboBox5, &QComboBox::activated, this, [this](int) { ComboBox5Change(); });
    connect(SpinEdit8, &QSpinBox::valueChanged, this, [this](int) { SpinEdit8Change(); });
    connect(Button37, &QPushButton::clicked, this, [this] { Button37Click(); });
}
