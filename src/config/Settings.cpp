#include "config/Settings.h"

#include <QFileInfo>

#include "config/NumberText.h"

namespace {

const QString kForm = QStringLiteral("FORM");
const QString kDevice = QStringLiteral("DEVICE");
const QString kSat = QStringLiteral("SAT");
const QString kUsals = QStringLiteral("USALS");
const QString kDiseqc = QStringLiteral("DISEQC");
const QString kFrequency = QStringLiteral("FREQUENCY");
const QString kBlindscan = QStringLiteral("BLINDSCAN");
const QString kParser = QStringLiteral("PARSER");
const QString kCalibration = QStringLiteral("CALIBRATION");

const QString kCaption = QStringLiteral("   S K A L V I O N  ");

// A decimal text key: the file's text when it is a number, else the fallback text.
QString decimalText(const IniFile& ini, const QString& section, const QString& key, const QString& fallback) {
    const QString text = ini.readString(section, key, fallback);
    return parseDecimal(text) ? text : fallback;
}

}  // namespace

QString parserToolKey(ParserTool tool) {
    static const std::array<const char*, kParserToolCount> keys = {
        "Java", "TSRLite", "TSR", "TrEdit", "4T2ContentAnalyser", "VLC", "MPC-BE"};
    return QString::fromLatin1(keys[size_t(tool)]);
}

QString defaultParserToolPath(ParserTool tool) {
    // Where a Linux build of the tool exists its usual place is the default; the Windows-only tools keep
    // their Windows paths, which simply do not exist here (their buttons stay disabled).
    static const std::array<const char*, kParserToolCount> paths = {
        "/usr/bin/java",
        "C:/TSReaderLite/TSReaderLite.exe",
        "tsreport",  // our PSI/SI analyser, in the program directory
        "C:/TransEdit/TransEdit.exe",
        "C:\\Abc\\4T2 Content Analyser\\ABC4T2ContentAnalyser.exe",
        "/usr/bin/vlc",
        "/usr/bin/mpv",
    };
    return QString::fromLatin1(paths[size_t(tool)]);
}

Settings::Settings() {
    for (int i = 0; i < kParserToolCount; ++i) ToolPaths[size_t(i)] = defaultParserToolPath(ParserTool(i));
}

FrequencyPlanInput frequencyPlanInput(const Settings& s) {
    return FrequencyPlanInput{s.FLo1, s.FLo2, s.Fswp, s.Fmin, s.Fmax, s.Fstart, s.Fstop};
}

void setFrequencyKeys(Settings& s, const FrequencyPlanInput& plan) {
    s.FLo1 = plan.Lo1;
    s.FLo2 = plan.Lo2;
    s.Fswp = plan.FswapMhz;
    s.Fmin = plan.BandMinMhz;
    s.Fmax = plan.BandMaxMhz;
    s.Fstart = plan.RegStartMhz;
    s.Fstop = plan.RegStopMhz;
}

QString formatReferenceRow(const float* values, int count) {
    QString row(QChar(' '));
    for (int j = 0; j < count; ++j) row += formatFixed(double(values[j]), 6, 2) + QChar(' ');
    return row;
}

float referenceRowValue(const QString& row, int j) {
    // Values are 7 characters apart; one wider than its 6-character field shifts the rest of the row.
    const std::optional<double> v = parseDecimal(row.mid(1 + qsizetype(j - 1) * 7, 6));
    return v ? float(*v) : 0.0f;
}

QString settingsFileFor(const QString& exePath) {
    const QFileInfo exe(exePath);
    return exe.absolutePath() + "/" + exe.completeBaseName() + ".INI";
}

Settings readSettings(const IniFile& ini, const SettingsDefaults& d) {
    Settings s;

    s.Top = ini.readInteger(kForm, QStringLiteral("Top"), 400);
    s.Left = ini.readInteger(kForm, QStringLiteral("Left"), 0);
    s.TopSpectr = ini.readInteger(kForm, QStringLiteral("TopSpectr"), 0);
    s.LeftSpectr = ini.readInteger(kForm, QStringLiteral("LeftSpectr"), 0);
    s.HeightSpectr = ini.readInteger(kForm, QStringLiteral("HeightSpectr"), 450);
    s.WidthSpectr = ini.readInteger(kForm, QStringLiteral("WidthSpectr"), d.ScreenWidth);
    s.TopFeedReport = ini.readInteger(kForm, QStringLiteral("TopFeedReport"), 0);
    s.LeftFeedReport = ini.readInteger(kForm, QStringLiteral("LeftFeedReport"), 0);
    s.Caption = ini.readString(kForm, QStringLiteral("Caption"), kCaption);
    s.TopTransponder = ini.readInteger(kForm, QStringLiteral("TopTransponder"), 0);
    s.LeftTransponder = ini.readInteger(kForm, QStringLiteral("LeftTransponder"), 0);
    s.HeightTransponder = ini.readInteger(kForm, QStringLiteral("HeightTransponder"), 700);
    s.TopTablo = ini.readInteger(kForm, QStringLiteral("TopTablo"), 0);
    s.LeftTablo = ini.readInteger(kForm, QStringLiteral("LeftTablo"), 0);
    s.WidthTablo = ini.readInteger(kForm, QStringLiteral("WidthTablo"), d.ScreenWidth);

    s.Device = ini.readString(kDevice, QStringLiteral("Device"), s.Device);
    s.IndDevice = ini.readInteger(kDevice, QStringLiteral("IndDevice"), 0);
    // Written with the Windows decimal comma; either separator is accepted whatever the locale.
    QString scale = ini.readString(kDevice, QStringLiteral("S2X_scale"), QStringLiteral("0,633"));
    s.S2X_scale = float(decimalOrDefault(scale.replace(QChar(','), QChar('.')), 0.633));
    s.S2X_shift = ini.readInteger(kDevice, QStringLiteral("S2X_shift"), 47);

    s.SatCode = ini.readString(kSat, QStringLiteral("SatCode"), d.Edit1);
    s.SatName = ini.readString(kSat, QStringLiteral("SatName"), d.Edit2);

    s.Lattitude = ini.readString(kUsals, QStringLiteral("Lattitude"), s.Lattitude);
    s.Longitude = ini.readString(kUsals, QStringLiteral("Longitude"), s.Longitude);
    s.Antenna = ini.readString(kUsals, QStringLiteral("Antenna"), s.Antenna);
    s.Apertura = ini.readInteger(kUsals, QStringLiteral("Apertura"), 84);
    s.StepsPerDegree = ini.readString(kUsals, QStringLiteral("Steps/degree"), s.StepsPerDegree);

    s.DiSEqC10 = ini.readString(kDiseqc, QStringLiteral("DiSEqC10"), s.DiSEqC10);
    s.ItemIndex10 = ini.readInteger(kDiseqc, QStringLiteral("ItemIndex10"), 0);
    s.DiSEqC11 = ini.readString(kDiseqc, QStringLiteral("DiSEqC11"), s.DiSEqC11);
    s.ItemIndex11 = ini.readInteger(kDiseqc, QStringLiteral("ItemIndex11"), 0);
    s.Nmemory = ini.readInteger(kDiseqc, QStringLiteral("Nmemory"), 59);

    s.FLo1 = ini.readInteger(kFrequency, QStringLiteral("FLo1"), strToIntDef(d.Edit9, 9750));
    s.FLo2 = ini.readInteger(kFrequency, QStringLiteral("FLo2"), strToIntDef(d.Edit10, 10600));
    s.Fswp = ini.readInteger(kFrequency, QStringLiteral("Fswp"), strToIntDef(d.Edit11, 11700));
    s.Fmin = ini.readInteger(kFrequency, QStringLiteral("Fmin"), 10700);
    s.Fmax = ini.readInteger(kFrequency, QStringLiteral("Fmax"), 12750);
    s.Fstart = ini.readInteger(kFrequency, QStringLiteral("Fstart"), s.Fmin);
    s.Fstop = ini.readInteger(kFrequency, QStringLiteral("Fstop"), s.Fmax);
    s.Ftransponder = ini.readInteger(kFrequency, QStringLiteral("Ftransponder"), strToIntDef(d.Edit23, 11034000));
    s.Polarity = ini.readString(kFrequency, QStringLiteral("Polarity"), s.Polarity);
    s.ItemIndexPol = ini.readInteger(kFrequency, QStringLiteral("ItemIndexPol"), 1);

    const double designThreshold = decimalOrDefault(d.Edit20, -45.0);
    s.Threshold = float(-decimalOrDefault(ini.readString(kBlindscan, QStringLiteral("Threshold"), d.Edit20),
                                          designThreshold));
    s.Band = ini.readInteger(kBlindscan, QStringLiteral("Band"), 10);
    s.Step = ini.readInteger(kBlindscan, QStringLiteral("Step"), 10);

    for (int i = 0; i < kParserToolCount; ++i)
        s.ToolPaths[size_t(i)] =
            ini.readString(kParser, parserToolKey(ParserTool(i)), defaultParserToolPath(ParserTool(i)));

    s.LNB_NF = float(decimalOrDefault(ini.readString(kCalibration, QStringLiteral("LNB_NF"), QStringLiteral("0.35")),
                                      0.35));
    s.Noise = decimalText(ini, kCalibration, QStringLiteral("Noise"), d.Edit6);
    s.Scale = decimalText(ini, kCalibration, QStringLiteral("Scale"), d.Edit19);
    for (int i = 1; i <= kReferenceRows; ++i) {
        const QString row = ini.readString(kCalibration, QString::number(i), QString());
        for (int j = 1; j <= kReferenceValuesPerRow; ++j)
            s.ReferenceSpectrum[size_t((i - 1) * kReferenceValuesPerRow + j)] = referenceRowValue(row, j);
    }
    s.ReferenceSpectrum[0] = s.ReferenceSpectrum[1];
    return s;
}

void writeSettings(const Settings& s, const ParserToolPresence& toolPresent, IniFile& ini) {
    ini.writeInteger(kForm, QStringLiteral("Top"), s.Top);
    ini.writeInteger(kForm, QStringLiteral("Left"), s.Left);
    ini.writeInteger(kForm, QStringLiteral("TopSpectr"), s.TopSpectr);
    ini.writeInteger(kForm, QStringLiteral("LeftSpectr"), s.LeftSpectr);
    ini.writeInteger(kForm, QStringLiteral("HeightSpectr"), s.HeightSpectr);
    ini.writeInteger(kForm, QStringLiteral("WidthSpectr"), s.WidthSpectr);
    ini.writeInteger(kForm, QStringLiteral("TopFeedReport"), s.TopFeedReport);
    ini.writeInteger(kForm, QStringLiteral("LeftFeedReport"), s.LeftFeedReport);
    ini.writeInteger(kForm, QStringLiteral("TopTransponder"), s.TopTransponder);
    ini.writeInteger(kForm, QStringLiteral("LeftTransponder"), s.LeftTransponder);
    ini.writeInteger(kForm, QStringLiteral("HeightTransponder"), s.HeightTransponder);
    ini.writeInteger(kForm, QStringLiteral("TopTablo"), s.TopTablo);
    ini.writeInteger(kForm, QStringLiteral("LeftTablo"), s.LeftTablo);
    ini.writeInteger(kForm, QStringLiteral("WidthTablo"), s.WidthTablo);
    ini.writeString(kForm, QStringLiteral("Caption"), kCaption);

    ini.writeString(kDevice, QStringLiteral("Device"), s.Device);
    ini.writeInteger(kDevice, QStringLiteral("IndDevice"), s.IndDevice);

    ini.writeString(kSat, QStringLiteral("SatCode"), s.SatCode);
    ini.writeString(kSat, QStringLiteral("SatName"), s.SatName);

    ini.writeString(kUsals, QStringLiteral("Lattitude"), s.Lattitude);
    ini.writeString(kUsals, QStringLiteral("Longitude"), s.Longitude);
    ini.writeString(kUsals, QStringLiteral("Antenna"), s.Antenna);
    ini.writeInteger(kUsals, QStringLiteral("Apertura"), s.Apertura);
    ini.writeString(kUsals, QStringLiteral("Steps/degree"), s.StepsPerDegree);

    ini.writeString(kDiseqc, QStringLiteral("DiSEqC10"), s.DiSEqC10);
    ini.writeInteger(kDiseqc, QStringLiteral("ItemIndex10"), s.ItemIndex10);
    ini.writeString(kDiseqc, QStringLiteral("DiSEqC11"), s.DiSEqC11);
    ini.writeInteger(kDiseqc, QStringLiteral("ItemIndex11"), s.ItemIndex11);
    ini.writeInteger(kDiseqc, QStringLiteral("Nmemory"), s.Nmemory);

    ini.writeInteger(kFrequency, QStringLiteral("FLo1"), s.FLo1);
    ini.writeInteger(kFrequency, QStringLiteral("FLo2"), s.FLo2);
    ini.writeInteger(kFrequency, QStringLiteral("Fswp"), s.Fswp);
    ini.writeInteger(kFrequency, QStringLiteral("Fmin"), s.Fmin);
    ini.writeInteger(kFrequency, QStringLiteral("Fmax"), s.Fmax);
    ini.writeInteger(kFrequency, QStringLiteral("Fstart"), s.Fstart);
    ini.writeInteger(kFrequency, QStringLiteral("Fstop"), s.Fstop);
    ini.writeInteger(kFrequency, QStringLiteral("Ftransponder"), s.Ftransponder);
    ini.writeString(kFrequency, QStringLiteral("Polarity"), s.Polarity);
    ini.writeInteger(kFrequency, QStringLiteral("ItemIndexPol"), s.ItemIndexPol);

    ini.writeString(kBlindscan, QStringLiteral("Threshold"), formatFixed(-double(s.Threshold), 5, 1));
    ini.writeInteger(kBlindscan, QStringLiteral("Band"), s.Band);
    ini.writeInteger(kBlindscan, QStringLiteral("Step"), s.Step);

    for (int i = 0; i < kParserToolCount; ++i)
        if (toolPresent[size_t(i)]) ini.writeString(kParser, parserToolKey(ParserTool(i)), s.ToolPaths[size_t(i)]);

    ini.writeString(kCalibration, QStringLiteral("LNB_NF"), formatFixed(double(s.LNB_NF), 4, 2));
    ini.writeString(kCalibration, QStringLiteral("Noise"), s.Noise);
    ini.writeString(kCalibration, QStringLiteral("Scale"), s.Scale);
    // A shorter array than 5001 values writes zeros for the missing ones.
    std::vector<float> spectrum = s.ReferenceSpectrum;
    spectrum.resize(kReferenceSpectrumSize, 0.0f);
    for (int i = 1; i <= kReferenceRows; ++i)
        ini.writeString(kCalibration, QString::number(i),
                        formatReferenceRow(&spectrum[size_t((i - 1) * kReferenceValuesPerRow + 1)]));
}
