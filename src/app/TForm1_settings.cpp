// Closing the main window and its settings file: the settings read at start-up applied to the
// controls (applySettings), FormClose, which stops what runs and writes the settings back, and the
// settings written while the program runs, a short while after a change has settled.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/SharedState.h"
#include "config/FrequencyPlan.h"
#include "config/IniFile.h"
#include "config/NumberText.h"
#include "config/Settings.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileVersion.h"
#include "platform/WindowPlace.h"
#include "tuner/TunerDevice.h"
#include "ui/FormBase.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

QString TForm1::settingsPath() const { return settingsFileFor(state_.ExeFullName); }

void TForm1::applySettings(const Settings& st) {
    SharedState& s = state_;
    // FORM: the main window's place now, the others' kept for them.
    // The stored place is the frame's; huge or negative values are fitted to the screen.
    placeMainWindow(st.Left, st.Top);
    s.TopSpectr = st.TopSpectr;
    s.LeftSpectr = st.LeftSpectr;
    s.HeightSpectr = st.HeightSpectr;
    s.WidthSpectr = st.WidthSpectr;
    s.TopFeedReport = st.TopFeedReport;
    s.LeftFeedReport = st.LeftFeedReport;
    s.TopTransponder = st.TopTransponder;
    s.LeftTransponder = st.LeftTransponder;
    s.HeightTransponder = st.HeightTransponder;
    s.TopTablo = st.TopTablo;
    s.LeftTablo = st.LeftTablo;
    s.WidthTablo = st.WidthTablo;
    setWindowTitle(st.Caption + "   ver. " + fileVersionText(programFile("Skalvion_2")) + " ");
    // DEVICE
    ComboBox5->setEditText(st.Device);
    s.DeviceIndex = st.IndDevice;
    s.S2XScale = st.S2X_scale;
    s.S2XShift = st.S2X_shift;
    // SAT (writing Edit1 runs its change handler, which loads the position file)
    Edit1->setText(st.SatCode);
    Edit2->setText(st.SatName);
    s.SatPosition = strToIntDef(Edit1->text(), 0);
    s.SatTag = satFolderName(s.SatPosition) + "_";
    s.SatDateTag = satDateTag(s.SatPosition, appClock().now().date());
    // USALS
    Edit3->setText(st.Lattitude);
    Edit7->setText(st.Longitude);
    Edit18->setText(st.Antenna);
    Edit22->setText(st.StepsPerDegree);
    // DISEQC: an item the list does not have (a hand-edited file) selects the first, "0 - No", and says so;
    // it would otherwise select nothing and be saved back as -1.
    const auto pickStored = [this](QComboBox* box, int32_t item, const char* key) {
        if (item >= 0 && item < box->count()) {
            box->setCurrentIndex(item);
            return;
        }
        box->setCurrentIndex(0);
        startupNotes_ << QStringLiteral("%1=%2 in the settings is no item of the list: \"%3\" used")
                             .arg(QLatin1String(key), QString::number(item), box->itemText(0));
    };
    pickStored(ComboBox2, st.ItemIndex10, "ItemIndex10");
    pickStored(ComboBox3, st.ItemIndex11, "ItemIndex11");
    s.Nmemory = st.Nmemory;
    // FREQUENCY
    s.TransponderFreqKhz = st.Ftransponder;
    ComboBox1->setCurrentIndex(st.ItemIndexPol == 0 ? 0 : 1);
    // BLINDSCAN
    s.ThresholdDb = st.Threshold;
    // CALIBRATION
    s.LnbNoiseFigure = st.LNB_NF;
    Edit6->setText(st.Noise);
    Edit19->setText(st.Scale);
}

void TForm1::FormClose() {
    // The transport stream has stopped already: the program connects its end to closing first.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Tuner.StopDVB();
    if (SettingsTimer) SettingsTimer->stop();
    QString error;
    if (!saveSettings(&error)) {
        // The status line goes with the window: the message says it where it can still be read.
        const QString text = QStringLiteral(" Settings not saved: ") + error + QStringLiteral(" ");
        setStatus(text);
        std::fprintf(stderr, "%s\n", qPrintable(text.trimmed()));
        appDialogs().message(this, QStringLiteral("Error"), text, Dialogs::Buttons::Ok);
    }
    QApplication::restoreOverrideCursor();
}

bool TForm1::saveSettings(QString* error) {
    IniFile ini;
    ini.load(settingsPath());
    writeSettings(currentSettings(), toolsPresent, ini);
    if (!ini.save(settingsPath(), error)) return false;
    settingsAutosave_.saved(ini.toBytes());
    return true;
}

void TForm1::startSettingsAutosave() {
    IniFile ini;
    ini.load(settingsPath());
    settingsAutosave_.saved(ini.toBytes());
    if (SettingsTimer) SettingsTimer->start();
}

void TForm1::SettingsTimerTimer() {
    // What the file would hold now: the file as it stands with every key the program writes.
    IniFile ini;
    ini.parse(settingsAutosave_.savedContent());
    writeSettings(currentSettings(), toolsPresent, ini);
    const QByteArray content = ini.toBytes();
    if (!settingsAutosave_.tick(content)) return;
    QString error;
    if (ini.save(settingsPath(), &error)) {
        settingsAutosave_.saved(content);
    } else {
        settingsAutosave_.failed(content);
        setStatus(QStringLiteral(" Settings not saved: ") + error + QStringLiteral(" "));
    }
}

Settings TForm1::currentSettings() const {
    const SharedState& s = state_;
    Settings st = settings;
    st.Top = ui::storedFrame(this).y();
    st.Left = ui::storedFrame(this).x();
    st.TopSpectr = s.TopSpectr;
    st.LeftSpectr = s.LeftSpectr;
    st.HeightSpectr = s.HeightSpectr;
    st.WidthSpectr = s.WidthSpectr > 0 ? s.WidthSpectr : primaryScreenWidth();
    st.TopFeedReport = s.TopFeedReport;
    st.LeftFeedReport = s.LeftFeedReport;
    st.TopTransponder = s.TopTransponder;
    st.LeftTransponder = s.LeftTransponder;
    st.HeightTransponder = s.HeightTransponder;
    st.TopTablo = s.TopTablo;
    st.LeftTablo = s.LeftTablo;
    st.WidthTablo = s.WidthTablo > 0 ? s.WidthTablo : primaryScreenWidth();
    st.Device = ComboBox5->currentText();
    st.IndDevice = s.DeviceIndex;
    st.SatCode = Edit1->text();
    st.SatName = Edit2->text();
    st.Lattitude = Edit3->text();
    st.Longitude = Edit7->text();
    st.Antenna = Edit18->text();
    st.Apertura = SpinEdit20->value();
    st.StepsPerDegree = Edit22->text();
    st.DiSEqC10 = ComboBox2->currentText();
    st.ItemIndex10 = ComboBox2->currentIndex();
    st.DiSEqC11 = ComboBox3->currentText();
    st.ItemIndex11 = ComboBox3->currentIndex();
    st.Nmemory = s.Nmemory;
    setFrequencyKeys(st, parseFrequencyEdits({Edit9->text(), Edit10->text(), Edit11->text(), Edit25->text(),
                                              Edit26->text(), Edit13->text(), Edit14->text()}));
    st.Ftransponder = s.TransponderFreqKhz;
    st.Polarity = ComboBox1->currentText();
    st.ItemIndexPol = ComboBox1->currentIndex();
    st.Threshold = s.ThresholdDb;
    st.Band = SpinEdit11->value();
    st.Step = SpinEdit10->value();
    if (Form0) st.FromSpectrum = Form0->FromSpectrum->isChecked() ? 1 : 0;
    st.LNB_NF = s.LnbNoiseFigure;
    st.Noise = Edit6->text();
    st.Scale = Edit19->text();
    st.ReferenceSpectrum = referenceSpectrum();
    return st;
}
