// Start-up of the main window: FormCreate and the deferred Timer4Timer. Closing and the settings
// file are in TForm1_settings.cpp.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

#include "app/SharedState.h"
#include "blindscan/BlindScanState.h"
#include "config/CodeTables.h"
#include "config/Cp1251.h"
#include "config/FrequencyPlan.h"
#include "config/IniFile.h"
#include "config/NumberText.h"
#include "config/Settings.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/FileVersion.h"
#include "platform/SaveFile.h"
#include "platform/WindowPlace.h"
#include "ui/FormBase.h"
#include "ui/TForm0.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"

QString TForm1::programFile(const QString& name) const { return state_.ProgramDir + "/" + name; }

QString TForm1::noDeviceText() const {
    // A real card's back-end says that it found none; the simulated library's text stays.
    return state_.TunerIsHardware ? QStringLiteral(" No DVB-S/S2 device found (Linux DVB) ")
                                  : QStringLiteral(" DVB card not checked ");
}

QString TForm1::noTunerText() const {
    const SharedState& s = state_;
    if (s.TunerIsHardware) return noDeviceText().trimmed();
    if (!Tuner.isLoaded() && !Tuner.lastError().isEmpty())
        return QStringLiteral("No tuner: the tuner library %1 is not loaded (%2)").arg(s.TunerFile, Tuner.lastError());
    return QStringLiteral("No tuner: the tuner library %1 lists no device").arg(s.TunerFile);
}

void TForm1::setStatus(const QString& text) {
    state_.StatusLine = text;
    Edit17->setText(text);
}

void TForm1::FormCreate() {
    SharedState& s = state_;
    // Start values of the analysis tables and of the spectrum and dish steps.
    s.LnbNoiseFigure = 0.35f;
    s.FineTuneStepDeg = 0.02f;
    s.BeamStepDeg = 0.05f;

    // The band list holds the preset names at their rows.
    for (int i = 0; i < kBandPresetCount; ++i) {
        const QString name = QString::fromUtf8(bandPresets()[i].name);
        if (i >= ComboBox7->count() || ComboBox7->itemText(i) != name) ComboBox7->insertItem(i, name);
    }
    ComboBox7->setCurrentIndex(0);

    // Program version from the fixed program file name (a renamed copy shows 0.0.0.0); the noise
    // floor starts at -50 dBm and no device runs yet.
    s.NoiseLevelDbm = -50.0f;
    s.DeviceStarted = 0;
    s.VersionText = " ver." + fileVersionText(programFile("Skalvion_2")) + " ";

    // The tuner library writes its device list into StreamReader.log in the current folder: empty it,
    // let the library list the devices, then read the names into the device box.
    {
        QFile log("StreamReader.log");
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.close();
    }
    s.DeviceCount = Tuner.CheckForDVB();
    if (s.DeviceCount != 0) {
        appClock().sleep(50);
        QFile log("StreamReader.log");
        QStringList lines;
        if (log.open(QIODevice::ReadOnly)) lines = splitTextLines(decodeCp1251(log.readAll()));
        const DeviceLogResult devices = parseDeviceLog(lines, s.VersionText, s.DeviceIndex, s.DeviceName);
        ListBox1->clear();
        ListBox1->addItems(devices.rows);
        for (const auto& [number, name] : devices.devices)
            if (number >= 0 && number < ComboBox5->count()) ComboBox5->setItemText(number, " " + name);
        s.DeviceIndex = devices.DeviceIndex;
        s.DeviceName = devices.DeviceName;
        setStatus(" Choose  device ");
        ListBox1->setCurrentRow(ListBox1->count() - 1);
    } else {
        // No device: the device list offers nothing to pick instead of ten empty rows.
        ComboBox5->clear();
        setStatus(noDeviceText());
    }

    // The device list names the back-end whose devices it shows when that is not the simulated sky.
    if (s.TunerIsHardware) ComboBox5->setToolTip(ComboBox5->toolTip() + "  (" + s.TunerLabel + ")");

    // Tuner library version, after the program's in the version text and the list's first row.
    s.VersionText += " " + s.TunerLabel + " " + fileVersionText(programFile(s.TunerFile)) + " ";
    if (ListBox1->count() == 0) ListBox1->addItem(QString());
    ListBox1->item(0)->setText(s.VersionText);
    Edit17->repaint();
    appClock().sleep(200);

    // The DiSEqC message "Send" sends is 4 bytes long to start with; the recording goes to TS.ts beside
    // the program.
    s.DiseqcLen = 4;
    s.TsFileName = programFile("TS.ts");

    // Settings file, section by section; a missing key takes the control's text as its default.
    // A save killed between writing and renaming leaves its temporary file beside the settings, the
    // lists and exports (Positions/...) or the spectra, pictures and report pages (Satellites/...).
    IniFile::removeStaleSaveTemporaries(settingsPath());
    for (const char* folder : {"Positions", "Satellites"})
        removeStaleSaveTemporaries(programFile(folder), {"INI", "trs", "rfs", "jpg", "htm", "scan"});
    IniFile ini;
    ini.load(settingsPath());
    if (ini.wasCut())
        startupNotes_ << QStringLiteral("the settings file is larger than settings can be (%1 KiB): only its start was read")
                             .arg(kIniFileMaxBytes / 1024);
    SettingsDefaults defaults;
    defaults.Edit1 = Edit1->text();
    defaults.Edit2 = Edit2->text();
    defaults.Edit9 = Edit9->text();
    defaults.Edit10 = Edit10->text();
    defaults.Edit11 = Edit11->text();
    defaults.Edit23 = Edit23->text();
    defaults.Edit20 = Edit20->text();
    defaults.Edit6 = Edit6->text();
    defaults.Edit19 = Edit19->text();
    defaults.ScreenWidth = primaryScreenWidth();
    settings = readSettings(ini, defaults);
    readStoredPlaces(ini);
    applySettings(settings);

    // Spectrum arrays start at the noise level; the reference spectrum comes from the settings.
    resetSpectrumArrays(settings.ReferenceSpectrum);

    // Tool buttons whose program file exists.
    Button52->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::Java)]));
    Button51->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::TSRLite)]));
    Button58->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::TSR)]));
    Button57->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::VLC)]));

    // Noise floor (dBm) and positioner steps per degree from their edits as the settings left them.
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));
    s.StepsPerDegree = float(decimalOrDefault(Edit22->text(), s.StepsPerDegree));
    Edit23->setText(QString::number(s.TransponderFreqKhz));

    // The frequency-plan values as read stay for band row 0 ("Custom ").
    storedPlan = frequencyPlanInput(settings);

    // The satellite's position file; a satellite code that is no number stands for 31.5° E.
    Edit1Change();
    s.SatPosition = strToIntDef(Edit1->text(), 315);

    // Hints.
    Edit6->setToolTip("Enter Noise Level, dBm");
    Edit21->setToolTip("Enter Minimal Level of Signal, dBm");
    Shape23->setToolTip("Level = (RF-Noise)*5, % \r Click to ON/OFF Tablo");
    Shape25->setToolTip("Maximal Level\rClick to reset");
    Shape26->setToolTip("Maximal RF\rClick to reset");
    ComboBox4->setToolTip("Select transponder");

    // Start the stored device.
    SpinEdit8->setValue(s.DeviceIndex);
    Button37Click();

    // The plan from the settings values (50 MHz minimum span, band edges kept).
    ComboBox7->setCurrentIndex(0);
    applyFrequencyPlan(computeStartupFrequencyPlan(storedPlan));

    // The LNB switches for the stored polarization; the rest of start-up runs once the windows are
    // shown (Timer4Timer).
    ComboBox1Change();
    Timer4->start();
    QApplication::restoreOverrideCursor();
}

void TForm1::Timer4Timer() {
    if (!Timer4->isActive()) return;
    SharedState& s = state_;
    // Reference spectrum into the display arrays (the spectrum subsystem's arrays).
    copyReferenceToDisplay();
    // Place the spectrum window (and give the other windows their first places).
    if (Form0) {
        Form0->Image1->hide();
        Form0->setEnabled(false);
    }
    placeWindowsAtStart();
    // The registration range of the plan into the main window's and the spectrum window's boxes.
    Edit13->setText(QString::number(s.RegStartMhz));
    Edit14->setText(QString::number(s.RegStopMhz));
    if (Form0) {
        Form0->SpinEdit4->setValue(s.RegStartMhz);
        Form0->SpinEdit5->setValue(s.RegStopMhz);
        Form0->TrackBar2->setValue(652);
    }
    // Band row 0 restores the stored plan.
    ComboBox7->setCurrentIndex(0);
    ComboBox7Click();
    // The blind scan's band and step boxes and the dish aperture as stored.
    if (Form0) {
        Form0->BlindScan.rememberedBand = settings.Band;
        Form0->BlindScan.rememberedStep = settings.Step;
        Form0->restoreScanBoxes();
        Form0->FromSpectrum->setChecked(settings.FromSpectrum != 0);
    } else {
        SpinEdit11->setValue(settings.Band);
        SpinEdit10->setValue(settings.Step);
    }
    SpinEdit20->setValue(settings.Apertura);
    // Show the spectrum window.
    if (Form0) {
        Form0->show();
        Form0->Image1->show();
        // At the default places the spectrum window (top 0, 450 high) reaches 50 pixels over the main
        // window (top 400): the main window comes to the front, so its title bar stays in reach.
        if (Form0->frameGeometry().intersects(frameGeometry())) {
            raise();
        }
    }
    // The blind scan threshold starts at -65 dB whatever the settings held.
    Edit20->setText("-65.0");
    // File-name tags of the frequency and the satellite, and the satellite's folder; a satellite code
    // that is no number stands for 13.0° E here.
    rebuildFreqTag();
    s.SatPosition = strToIntDef(Edit1->text(), 130);
    s.SatFolder = satFolderName(s.SatPosition);
    QDir().mkpath(programFile("Satellites/" + s.SatFolder));
    // Frequency step "dF".
    RadioGroup1->setItemIndex(3);
    RadioGroup1Click();
    // Start-up is over: from now on a settled change of the settings is written.
    Timer4->stop();
    startSettingsAutosave();
    // Without any device the last word of start-up says so (and why), after what start-up fitted.
    if (s.DeviceCount == 0) startupNotes_ << noTunerText();
    if (!startupNotes_.isEmpty()) setStatus(QStringLiteral(" ") + startupNotes_.join(QStringLiteral("; ")) + QStringLiteral(" "));
    startupNotes_.clear();
    Q_EMIT startupFinished();
}

void TForm1::connectStartupHandlers() {
    // Closing the main window ends the program: FormClose first, then every window goes.
    connect(this, &TForm1::closing, this, [this] {
        FormClose();
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    SettingsTimer = new QTimer(this);
    SettingsTimer->setObjectName(QStringLiteral("SettingsTimer"));
    SettingsTimer->setInterval(1000);
    connect(SettingsTimer, &QTimer::timeout, this, [this] { SettingsTimerTimer(); });
    Timer4->setSingleShot(true);
    connect(Timer4, &QTimer::timeout, this, [this] {
        Timer4->start();   // the body runs only while the timer counts as enabled
        Timer4Timer();
    });
}
