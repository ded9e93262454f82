// The settings file and the program's start-up and close (see SettingsController.h).
#include "app/SettingsController.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/SharedState.h"
#include "blindscan/BlindScanState.h"
#include "common/NumberText.h"
#include "config/CodeTables.h"
#include "config/Cp1251.h"
#include "config/FrequencyPlan.h"
#include "config/FrequencyPlanController.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileVersion.h"
#include "platform/SaveFile.h"
#include "platform/WindowPlace.h"
#include "spectrum/RegistrationController.h"
#include "stream/StreamController.h"
#include "tables/TablesController.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningOperations.h"
#include "ui/FormBase.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

SettingsController::SettingsController(TForm1& form, SharedState& state, TablesController& tables,
                                       StreamController& stream, RegistrationController& registration,
                                       FrequencyPlanController& plan, TuningOperations& tuning,
                                       SpectrumWindowOperations& spectrumWindow)
    : f_(form), s_(state), tables_(tables), stream_(stream), registration_(registration), plan_(plan), tuning_(tuning),
      spectrumWindow_(spectrumWindow) {
    // Closing the main window ends the program: FormClose first, then every window goes.
    connect(&f_, &TForm1::closing, this, [this] {
        FormClose();
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    SettingsTimer = new QTimer(this);
    SettingsTimer->setObjectName(QStringLiteral("SettingsTimer"));
    SettingsTimer->setInterval(1000);
    connect(SettingsTimer, &QTimer::timeout, this, [this] { SettingsTimerTimer(); });
    f_.Timer4->setSingleShot(true);
    connect(f_.Timer4, &QTimer::timeout, this, [this] {
        f_.Timer4->start();   // the body runs only while the timer counts as enabled
        Timer4Timer();
    });
}

QString SettingsController::noTunerText() const {
    const SharedState& s = s_;
    if (s.Device.TunerIsHardware) return noDeviceText(true).trimmed();
    if (!f_.Tuner.isLoaded() && !f_.Tuner.lastError().isEmpty())
        return QStringLiteral("No tuner: the tuner library %1 is not loaded (%2)").arg(s.Device.TunerFile, f_.Tuner.lastError());
    return QStringLiteral("No tuner: the tuner library %1 lists no device").arg(s.Device.TunerFile);
}

void SettingsController::FormCreate() {
    SharedState& s = s_;
    // Start value of the analysis tables.
    s.Signal.LnbNoiseFigure = 0.35f;

    // The band list holds the preset names at their rows.
    for (int i = 0; i < kBandPresetCount; ++i) {
        const QString name = QString::fromUtf8(bandPresets()[i].name);
        if (i >= f_.ComboBox7->count() || f_.ComboBox7->itemText(i) != name) f_.ComboBox7->insertItem(i, name);
    }
    f_.ComboBox7->setCurrentIndex(0);

    // Program version from the fixed program file name (a renamed copy shows 0.0.0.0); the noise
    // floor starts at -50 dBm and no device runs yet.
    s.Signal.NoiseLevelDbm = -50.0f;
    s.Device.DeviceStarted = 0;
    s.Device.VersionText = " ver." + fileVersionText(f_.programFile("Skalvion_2")) + " ";

    // The tuner library writes its device list into StreamReader.log in the current folder: empty it,
    // let the library list the devices, then read the names into the device box.
    {
        QFile log("StreamReader.log");
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.close();
    }
    s.Device.DeviceCount = f_.Tuner.CheckForDVB();
    if (s.Device.DeviceCount != 0) {
        appClock().sleep(50);
        QFile log("StreamReader.log");
        QStringList lines;
        if (log.open(QIODevice::ReadOnly)) lines = splitTextLines(decodeCp1251(log.readAll()));
        const DeviceLogResult devices = parseDeviceLog(lines, s.Device.VersionText, s.Device.DeviceIndex, s.Device.DeviceName);
        f_.ListBox1->clear();
        f_.ListBox1->addItems(devices.rows);
        for (const auto& [number, name] : devices.devices)
            if (number >= 0 && number < f_.ComboBox5->count()) f_.ComboBox5->setItemText(number, " " + name);
        s.Device.DeviceIndex = devices.DeviceIndex;
        s.Device.DeviceName = devices.DeviceName;
        f_.setStatus(" Choose  device ");
        f_.ListBox1->setCurrentRow(f_.ListBox1->count() - 1);
    } else {
        // No device: the device list offers nothing to pick instead of ten empty rows.
        f_.ComboBox5->clear();
        f_.setStatus(noDeviceText(s.Device.TunerIsHardware));
    }

    // The device list names the back-end whose devices it shows when that is not the simulated sky.
    if (s.Device.TunerIsHardware) f_.ComboBox5->setToolTip(f_.ComboBox5->toolTip() + "  (" + s.Device.TunerLabel + ")");

    // Tuner library version, after the program's in the version text and the list's first row.
    s.Device.VersionText += " " + s.Device.TunerLabel + " " + fileVersionText(f_.programFile(s.Device.TunerFile)) + " ";
    if (f_.ListBox1->count() == 0) f_.ListBox1->addItem(QString());
    f_.ListBox1->item(0)->setText(s.Device.VersionText);
    f_.Edit17->repaint();
    appClock().sleep(200);

    // The DiSEqC message "Send" sends is 4 bytes long to start with; the recording goes to TS.ts beside
    // the program.
    s.Dish.DiseqcLen = 4;
    s.Paths.TsFileName = f_.programFile("TS.ts");

    // Settings file, section by section; a missing key takes the control's text as its default.
    // A save killed between writing and renaming leaves its temporary file beside the settings, the
    // lists and exports (Positions/...) or the spectra, pictures and report pages (Satellites/...).
    IniFile::removeStaleSaveTemporaries(settingsPath());
    for (const char* folder : {"Positions", "Satellites"})
        removeStaleSaveTemporaries(f_.programFile(folder), {"INI", "trs", "rfs", "jpg", "htm", "scan"});
    IniFile ini;
    ini.load(settingsPath());
    if (ini.wasCut())
        startupNotes_ << QStringLiteral("the settings file is larger than settings can be (%1 KiB): only its start was read")
                             .arg(kIniFileMaxBytes / 1024);
    SettingsDefaults defaults;
    defaults.SatCode = f_.Edit1->text();
    defaults.SatName = f_.Edit2->text();
    defaults.Lo1 = f_.Edit9->text();
    defaults.Lo2 = f_.Edit10->text();
    defaults.FswapMhz = f_.Edit11->text();
    defaults.TransponderKhz = f_.Edit23->text();
    defaults.ThresholdDbm = f_.Edit20->text();
    defaults.NoiseDbm = f_.Edit6->text();
    defaults.Scale = f_.Edit19->text();
    defaults.ScreenWidth = primaryScreenWidth();
    f_.settings = readSettings(ini, defaults);
    f_.readStoredPlaces(ini);
    applySettings(f_.settings);

    // Spectrum arrays start at the noise level; the reference spectrum comes from the settings.
    registration_.resetSpectrumArrays(f_.settings.ReferenceSpectrum);

    // Tool buttons whose program file exists.
    f_.Button52->setEnabled(QFileInfo::exists(f_.settings.ToolPaths[int(ParserTool::Java)]));
    f_.Button51->setEnabled(QFileInfo::exists(f_.settings.ToolPaths[int(ParserTool::TSRLite)]));
    f_.Button58->setEnabled(QFileInfo::exists(f_.settings.ToolPaths[int(ParserTool::TSR)]));
    f_.Button57->setEnabled(QFileInfo::exists(f_.settings.ToolPaths[int(ParserTool::VLC)]));

    // Noise floor (dBm) and positioner steps per degree from their edits as the settings left them.
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(f_.Edit6->text(), s.Signal.NoiseLevelDbm));
    s.Dish.StepsPerDegree = float(decimalOrDefault(f_.Edit22->text(), s.Dish.StepsPerDegree));
    f_.Edit23->setText(QString::number(s.Tuning.TransponderFreqKhz));

    // The frequency-plan values as read stay for band row 0 ("Custom ").
    plan_.setStoredPlan(frequencyPlanInput(f_.settings));

    // The satellite's position file; a satellite code that is no number stands for 31.5° E.
    tables_.Edit1Change();
    s.Site.SatPosition = strToIntDef(f_.Edit1->text(), 315);

    // Hints.
    f_.Edit6->setToolTip("Enter Noise Level, dBm");
    f_.Edit21->setToolTip("Enter Minimal Level of Signal, dBm");
    f_.Shape23->setToolTip("Level = (RF-Noise)*5, % \r Click to ON/OFF Tablo");
    f_.Shape25->setToolTip("Maximal Level\rClick to reset");
    f_.Shape26->setToolTip("Maximal RF\rClick to reset");
    f_.ComboBox4->setToolTip("Select transponder");

    // Start the stored device.
    f_.SpinEdit8->setValue(s.Device.DeviceIndex);
    tuning_.startDevice();

    // The plan from the settings values (50 MHz minimum span, band edges kept).
    f_.ComboBox7->setCurrentIndex(0);
    plan_.applyPlan(computeStartupFrequencyPlan(plan_.storedPlan()));

    // The LNB switches for the stored polarization; the rest of start-up runs once the windows are
    // shown (Timer4Timer).
    plan_.applyPolarization();
    f_.Timer4->start();
    QApplication::restoreOverrideCursor();
}

void SettingsController::Timer4Timer() {
    if (!f_.Timer4->isActive()) return;
    SharedState& s = s_;
    // Reference spectrum into the display arrays (the spectrum subsystem's arrays).
    registration_.copyReferenceToDisplay();
    // Place the spectrum window (and give the other windows their first places).
    if (f_.Form0) {
        f_.Form0->Image1->hide();
        f_.Form0->setEnabled(false);
    }
    f_.placeWindowsAtStart();
    // The registration range of the plan into the main window's and the spectrum window's boxes.
    f_.Edit13->setText(QString::number(s.Plan.RegStartMhz));
    f_.Edit14->setText(QString::number(s.Plan.RegStopMhz));
    if (f_.Form0) {
        f_.Form0->SpinEdit4->setValue(s.Plan.RegStartMhz);
        f_.Form0->SpinEdit5->setValue(s.Plan.RegStopMhz);
        f_.Form0->TrackBar2->setValue(652);
    }
    // Band row 0 restores the stored plan.
    f_.ComboBox7->setCurrentIndex(0);
    plan_.ComboBox7Click();
    // The blind scan's band and step boxes and the dish aperture as stored.
    if (f_.Form0) {
        spectrumWindow_.restoreScanBoxes(f_.settings.Band, f_.settings.Step);
        f_.Form0->FromSpectrum->setChecked(f_.settings.FromSpectrum != 0);
    } else {
        f_.SpinEdit11->setValue(f_.settings.Band);
        f_.SpinEdit10->setValue(f_.settings.Step);
    }
    f_.SpinEdit20->setValue(f_.settings.Apertura);
    // Show the spectrum window.
    if (f_.Form0) {
        f_.Form0->show();
        f_.Form0->Image1->show();
        // At the default places the spectrum window (top 0, 450 high) reaches 50 pixels over the main
        // window (top 400): the main window comes to the front, so its title bar stays in reach.
        if (f_.Form0->frameGeometry().intersects(f_.frameGeometry())) {
            f_.raise();
        }
    }
    // The blind scan threshold starts at -65 dB whatever the settings held.
    f_.Edit20->setText("-65.0");
    // File-name tags of the frequency and the satellite, and the satellite's folder; a satellite code
    // that is no number stands for 13.0° E here.
    plan_.rebuildFreqTag();
    s.Site.SatPosition = strToIntDef(f_.Edit1->text(), 130);
    s.Site.SatFolder = satFolderName(s.Site.SatPosition);
    QDir().mkpath(f_.programFile("Satellites/" + s.Site.SatFolder));
    // Outside tools.
    toolsPresent_ = stream_.checkOutsideTools(f_.settings.ToolPaths);
    // Frequency step "dF".
    registration_.selectFrequencyStep(3);
    // Start-up is over: from now on a settled change of the settings is written.
    f_.Timer4->stop();
    startSettingsAutosave();
    // Without any device the last word of start-up says so (and why), after what start-up fitted.
    if (s.Device.DeviceCount == 0) startupNotes_ << noTunerText();
    if (!startupNotes_.isEmpty()) f_.setStatus(QStringLiteral(" ") + startupNotes_.join(QStringLiteral("; ")) + QStringLiteral(" "));
    startupNotes_.clear();
    Q_EMIT f_.startupFinished();
}

QString SettingsController::settingsPath() const { return settingsFileFor(s_.Paths.ExeFullName); }

void SettingsController::applySettings(const Settings& st) {
    SharedState& s = s_;
    // FORM: the main window's place now, the others' kept for them.
    // The stored place is the frame's; huge or negative values are fitted to the screen.
    f_.placeMainWindow(st.Left, st.Top);
    stream_.setRelayPort(uint16_t(st.RelayPort));
    s.Places.TopSpectr = st.TopSpectr;
    s.Places.LeftSpectr = st.LeftSpectr;
    s.Places.HeightSpectr = st.HeightSpectr;
    s.Places.WidthSpectr = st.WidthSpectr;
    s.Places.TopFeedReport = st.TopFeedReport;
    s.Places.LeftFeedReport = st.LeftFeedReport;
    s.Places.TopTransponder = st.TopTransponder;
    s.Places.LeftTransponder = st.LeftTransponder;
    s.Places.HeightTransponder = st.HeightTransponder;
    s.Places.TopTablo = st.TopTablo;
    s.Places.LeftTablo = st.LeftTablo;
    s.Places.WidthTablo = st.WidthTablo;
    f_.setWindowTitle(st.Caption + "   ver. " + fileVersionText(f_.programFile("Skalvion_2")) + " ");
    // DEVICE
    f_.ComboBox5->setEditText(st.Device);
    s.Device.DeviceIndex = st.IndDevice;
    s.Signal.S2XScale = st.S2X_scale;
    s.Signal.S2XShift = st.S2X_shift;
    // SAT (writing Edit1 runs its change handler, which loads the position file)
    f_.Edit1->setText(st.SatCode);
    f_.Edit2->setText(st.SatName);
    s.Site.SatPosition = strToIntDef(f_.Edit1->text(), 0);
    s.Site.SatTag = satFolderName(s.Site.SatPosition) + "_";
    s.Site.SatDateTag = satDateTag(s.Site.SatPosition, appClock().now().date());
    // USALS
    f_.Edit3->setText(st.Lattitude);
    f_.Edit7->setText(st.Longitude);
    f_.Edit18->setText(st.Antenna);
    f_.Edit22->setText(st.StepsPerDegree);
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
    pickStored(f_.ComboBox2, st.ItemIndex10, "ItemIndex10");
    pickStored(f_.ComboBox3, st.ItemIndex11, "ItemIndex11");
    s.Dish.Nmemory = st.Nmemory;
    // FREQUENCY
    s.Tuning.TransponderFreqKhz = st.Ftransponder;
    f_.ComboBox1->setCurrentIndex(st.ItemIndexPol == 0 ? 0 : 1);
    // BLINDSCAN
    s.Signal.ThresholdDb = st.Threshold;
    // CALIBRATION
    s.Signal.LnbNoiseFigure = st.LNB_NF;
    f_.Edit6->setText(st.Noise);
    f_.Edit19->setText(st.Scale);
}

void SettingsController::FormClose() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The outside tools end and the stream stops (its filter removed) before the tuner stops.
    stream_.closeDown();
    f_.Tuner.StopDVB();
    if (SettingsTimer) SettingsTimer->stop();
    QString error;
    if (!saveSettings(&error)) {
        // The status line goes with the window: the message says it where it can still be read.
        const QString text = QStringLiteral(" Settings not saved: ") + error + QStringLiteral(" ");
        f_.setStatus(text);
        std::fprintf(stderr, "%s\n", qPrintable(text.trimmed()));
        appDialogs().message(&f_, QStringLiteral("Error"), text, Dialogs::Buttons::Ok);
    }
    QApplication::restoreOverrideCursor();
}

bool SettingsController::saveSettings(QString* error) {
    IniFile ini;
    ini.load(settingsPath());
    writeSettings(currentSettings(), toolsPresent_, ini);
    if (!ini.save(settingsPath(), error)) return false;
    settingsAutosave_.saved(ini.toBytes());
    return true;
}

void SettingsController::startSettingsAutosave() {
    IniFile ini;
    ini.load(settingsPath());
    settingsAutosave_.saved(ini.toBytes());
    if (SettingsTimer) SettingsTimer->start();
}

void SettingsController::SettingsTimerTimer() {
    // What the file would hold now: the file as it stands with every key the program writes.
    IniFile ini;
    ini.parse(settingsAutosave_.savedContent());
    writeSettings(currentSettings(), toolsPresent_, ini);
    const QByteArray content = ini.toBytes();
    if (!settingsAutosave_.tick(content)) return;
    QString error;
    if (ini.save(settingsPath(), &error)) {
        settingsAutosave_.saved(content);
    } else {
        settingsAutosave_.failed(content);
        f_.setStatus(QStringLiteral(" Settings not saved: ") + error + QStringLiteral(" "));
    }
}

Settings SettingsController::currentSettings() const {
    const SharedState& s = s_;
    Settings st = f_.settings;
    st.Top = ui::storedFrame(&f_).y();
    st.Left = ui::storedFrame(&f_).x();
    st.TopSpectr = s.Places.TopSpectr;
    st.LeftSpectr = s.Places.LeftSpectr;
    st.HeightSpectr = s.Places.HeightSpectr;
    st.WidthSpectr = s.Places.WidthSpectr > 0 ? s.Places.WidthSpectr : primaryScreenWidth();
    st.TopFeedReport = s.Places.TopFeedReport;
    st.LeftFeedReport = s.Places.LeftFeedReport;
    st.TopTransponder = s.Places.TopTransponder;
    st.LeftTransponder = s.Places.LeftTransponder;
    st.HeightTransponder = s.Places.HeightTransponder;
    st.TopTablo = s.Places.TopTablo;
    st.LeftTablo = s.Places.LeftTablo;
    st.WidthTablo = s.Places.WidthTablo > 0 ? s.Places.WidthTablo : primaryScreenWidth();
    st.Device = f_.ComboBox5->currentText();
    st.IndDevice = s.Device.DeviceIndex;
    st.SatCode = f_.Edit1->text();
    st.SatName = f_.Edit2->text();
    st.Lattitude = f_.Edit3->text();
    st.Longitude = f_.Edit7->text();
    st.Antenna = f_.Edit18->text();
    st.Apertura = f_.SpinEdit20->value();
    st.StepsPerDegree = f_.Edit22->text();
    st.DiSEqC10 = f_.ComboBox2->currentText();
    st.ItemIndex10 = f_.ComboBox2->currentIndex();
    st.DiSEqC11 = f_.ComboBox3->currentText();
    st.ItemIndex11 = f_.ComboBox3->currentIndex();
    st.Nmemory = s.Dish.Nmemory;
    setFrequencyKeys(st, parseFrequencyEdits({f_.Edit9->text(), f_.Edit10->text(), f_.Edit11->text(), f_.Edit25->text(),
                                              f_.Edit26->text(), f_.Edit13->text(), f_.Edit14->text()}));
    st.Ftransponder = s.Tuning.TransponderFreqKhz;
    st.Polarity = f_.ComboBox1->currentText();
    st.ItemIndexPol = f_.ComboBox1->currentIndex();
    st.Threshold = s.Signal.ThresholdDb;
    st.Band = f_.SpinEdit11->value();
    st.Step = f_.SpinEdit10->value();
    if (f_.Form0) st.FromSpectrum = f_.Form0->FromSpectrum->isChecked() ? 1 : 0;
    st.LNB_NF = s.Signal.LnbNoiseFigure;
    st.Noise = f_.Edit6->text();
    st.Scale = f_.Edit19->text();
    st.ReferenceSpectrum = registration_.referenceSpectrum();
    return st;
}
