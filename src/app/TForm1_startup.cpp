// Start-up and shutdown of the main window: FormCreate, the deferred Timer4Timer and FormClose.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/Cp1251.h"
#include "config/FrequencyPlan.h"
#include "config/IniFile.h"
#include "config/NumberText.h"
#include "config/Settings.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/FileVersion.h"
#include "ui/FormBase.h"
#include "ui/TForm0.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"

namespace {
QString versionNumbers(const QString& file) {
    int a = 0, b = 0, c = 0, d = 0;
    GetFileVersion(file, a, b, c, d);
    return QString("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

int screenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}
}  // namespace

QString TForm1::settingsPath() const { return settingsFileFor(state_.ExeFullName); }

QString TForm1::programFile(const QString& name) const { return state_.ProgramDir + "/" + name; }

QString TForm1::noDeviceText() const {
    // A real card's back-end says that it found none; the simulated library's text stays.
    return state_.TunerIsHardware ? QStringLiteral(" No DVB-S/S2 device found (Linux DVB) ")
                                  : QStringLiteral(" DVB card not checked ");
}

void TForm1::setStatus(const QString& text) {
    state_.StatusLine = text;
    Edit17->setText(text);
}

void TForm1::FormCreate() {
    SharedState& s = state_;
    // 1. Start values of the analysis tables and of the spectrum and dish steps.
    s.LnbNoiseFigure = 0.35f;
    s.FineTuneStepDeg = 0.02f;
    s.BeamStepDeg = 0.05f;
    buildIqGeometryTable();

    // 2. The band list holds the preset names at their rows.
    for (int i = 0; i < kBandPresetCount; ++i) {
        const QString name = QString::fromUtf8(bandPresets()[i].name);
        if (i >= ComboBox7->count() || ComboBox7->itemText(i) != name) ComboBox7->insertItem(i, name);
    }
    ComboBox7->setCurrentIndex(0);

    // 3.-4. Program version from the fixed program file name (a renamed copy shows 0.0.0.0).
    s.NoiseLevelDbm = -50.0f;
    s.DeviceStarted = 0;
    s.VersionText = " ver." + versionNumbers(programFile("Skalvion_2")) + " ";

    // 5.-6. The tuner library writes its device list into StreamReader.log in the current folder.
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
        setStatus(noDeviceText());
    }

    // The device list names the back-end whose devices it shows when that is not the simulated sky.
    if (s.TunerIsHardware) ComboBox5->setToolTip(ComboBox5->toolTip() + "  (" + s.TunerLabel + ")");

    // 7. Tuner library version.
    s.VersionText += " " + s.TunerLabel + " " + versionNumbers(programFile(s.TunerFile)) + " ";
    if (ListBox1->count() == 0) ListBox1->addItem(QString());
    ListBox1->item(0)->setText(s.VersionText);
    Edit17->repaint();
    appClock().sleep(200);

    // 8.-9.
    s.DiseqcLen = 4;
    s.TsFileName = programFile("TS.ts");

    // 10. Settings file, section by section.
    // A save killed between writing and renaming leaves its complete temporary file beside the settings.
    IniFile::removeStaleSaveTemporaries(settingsPath());
    IniFile ini;
    ini.load(settingsPath());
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
    defaults.ScreenWidth = screenWidth();
    settings = readSettings(ini, defaults);
    applySettings(settings);

    // 11. Spectrum arrays start at the noise level; the reference spectrum comes from the settings.
    resetSpectrumArrays(settings.ReferenceSpectrum);

    // 12. Tool buttons whose program file exists.
    Button52->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::Java)]));
    Button51->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::TSRLite)]));
    Button58->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::TSR)]));
    Button57->setEnabled(QFileInfo::exists(settings.ToolPaths[int(ParserTool::VLC)]));

    // 13.
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));
    s.StepsPerDegree = float(decimalOrDefault(Edit22->text(), s.StepsPerDegree));
    Edit23->setText(QString::number(s.TransponderFreqKhz));

    // 14. The frequency-plan values as read stay for band row 0 ("Custom ").
    storedPlan = frequencyPlanInput(settings);

    // 15.-16. The satellite's position file.
    Edit1Change();
    s.SatPosition = strToIntDef(Edit1->text(), 315);

    // 17. Hints.
    Edit6->setToolTip("Enter Noise Level, dBm");
    Edit21->setToolTip("Enter Minimal Level of Signal, dBm");
    Shape23->setToolTip("Level = (RF-Noise)*5, % \r Click to ON/OFF Tablo");
    Shape25->setToolTip("Maximal Level\rClick to reset");
    Shape26->setToolTip("Maximal RF\rClick to reset");
    ComboBox4->setToolTip("Select transponder");

    // 18. Start the stored device.
    SpinEdit8->setValue(s.DeviceIndex);
    Button37Click();

    // 19. The plan from the settings values (50 MHz minimum span, band edges kept).
    ComboBox7->setCurrentIndex(0);
    applyFrequencyPlan(computeStartupFrequencyPlan(storedPlan));

    // 20.-21.
    ComboBox1Change();
    Timer4->start();
    QApplication::restoreOverrideCursor();
}

void TForm1::applySettings(const Settings& st) {
    SharedState& s = state_;
    // FORM: the main window's place now, the others' kept for them.
    // The stored place is the frame's; huge or negative values are fitted to the screen.
    ui::placeFrame(this, st.Left, st.Top, frameGeometry().width(), frameGeometry().height());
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
    setWindowTitle(st.Caption + "   ver. " + versionNumbers(programFile("Skalvion_2")) + " ");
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
    // DISEQC
    ComboBox2->setCurrentIndex(st.ItemIndex10);
    ComboBox3->setCurrentIndex(st.ItemIndex11);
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

void TForm1::Timer4Timer() {
    if (!Timer4->isActive()) return;
    SharedState& s = state_;
    // 1. Reference spectrum into the display arrays (the spectrum subsystem's arrays).
    copyReferenceToDisplay();
    // 2. Place the spectrum window.
    if (Form0) {
        Form0->Image1->hide();
        Form0->setEnabled(false);
        ui::placeFrame(Form0, s.LeftSpectr, s.TopSpectr, s.WidthSpectr > 0 ? s.WidthSpectr : screenWidth(), s.HeightSpectr,
                   this);
    }
    // 3.
    Edit13->setText(QString::number(s.RegStartMhz));
    Edit14->setText(QString::number(s.RegStopMhz));
    if (Form0) {
        Form0->SpinEdit4->setValue(s.RegStartMhz);
        Form0->SpinEdit5->setValue(s.RegStopMhz);
        Form0->TrackBar2->setValue(652);
    }
    // 4. Band row 0 restores the stored plan.
    ComboBox7->setCurrentIndex(0);
    ComboBox7Click();
    // 5.
    if (Form0) {
        Form0->BlindScan.rememberedBand = settings.Band;
        Form0->BlindScan.rememberedStep = settings.Step;
        Form0->restoreScanBoxes();
    } else {
        SpinEdit11->setValue(settings.Band);
        SpinEdit10->setValue(settings.Step);
    }
    SpinEdit20->setValue(settings.Apertura);
    // 6. Show the spectrum window; the beam pattern window at the right edge when the screen is narrow.
    if (Form0) {
        Form0->show();
        Form0->Image1->show();
        // At the default places the spectrum window (top 0, 450 high) reaches 50 pixels over the main
        // window (top 400): the main window comes to the front, so its title bar stays in reach.
        if (Form0->frameGeometry().intersects(frameGeometry())) {
            raise();
        }
    }
    if (Form6) Form6->move(970 + 480 > screenWidth() ? screenWidth() - 480 : 970, 0);
    // 7.
    Edit20->setText("-65.0");
    // 8.-9.
    rebuildFreqTag();
    s.SatPosition = strToIntDef(Edit1->text(), 130);
    s.SatFolder = satFolderName(s.SatPosition);
    QDir().mkpath(programFile("Satellites/" + s.SatFolder));
    // 10. Outside tools.
    toolsPresent = checkOutsideTools(settings.ToolPaths);
    // 11. Frequency step "dF".
    RadioGroup1->setItemIndex(3);
    RadioGroup1Click();
    // 12.
    Timer4->stop();
    // A real card's back-end without any device: the last word of start-up says so.
    if (s.TunerIsHardware && s.DeviceCount == 0) setStatus(noDeviceText());
    Q_EMIT startupFinished();
}

void TForm1::FormClose() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    stopOutsideTools();
    Button12Click();
    // The relay's supervision would remove the filter at its next tick; closing gives it no next tick.
    if (Timer5->isActive()) Timer5Timer();
    Tuner.StopDVB();
    saveSettings();
    QApplication::restoreOverrideCursor();
}

void TForm1::saveSettings() {
    SharedState& s = state_;
    Settings st = settings;
    st.Top = ui::storedFrame(this).y();
    st.Left = ui::storedFrame(this).x();
    st.TopSpectr = s.TopSpectr;
    st.LeftSpectr = s.LeftSpectr;
    st.HeightSpectr = s.HeightSpectr;
    st.WidthSpectr = s.WidthSpectr > 0 ? s.WidthSpectr : screenWidth();
    st.TopFeedReport = s.TopFeedReport;
    st.LeftFeedReport = s.LeftFeedReport;
    st.TopTransponder = s.TopTransponder;
    st.LeftTransponder = s.LeftTransponder;
    st.HeightTransponder = s.HeightTransponder;
    st.TopTablo = s.TopTablo;
    st.LeftTablo = s.LeftTablo;
    st.WidthTablo = s.WidthTablo > 0 ? s.WidthTablo : screenWidth();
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
    st.LNB_NF = s.LnbNoiseFigure;
    st.Noise = Edit6->text();
    st.Scale = Edit19->text();
    st.ReferenceSpectrum = referenceSpectrum();
    IniFile ini;
    ini.load(settingsPath());
    writeSettings(st, toolsPresent, ini);
    if (!ini.save(settingsPath())) setStatus(" Settings not saved: " + settingsPath());
}

void TForm1::connectStartupHandlers() {
    // Closing the main window ends the program: FormClose first, then every window goes.
    connect(this, &TForm1::closing, this, [this] {
        FormClose();
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    Timer4->setSingleShot(true);
    connect(Timer4, &QTimer::timeout, this, [this] {
        Timer4->start();   // the body runs only while the timer counts as enabled
        Timer4Timer();
    });
}
