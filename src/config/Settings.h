// Every key of the settings file (the executable's name with ".INI") with its default, in the nine
// sections FORM, DEVICE, SAT, USALS, DISEQC, FREQUENCY, BLINDSCAN, PARSER and CALIBRATION, then
// REPORT (installation report and signal log), and the reading and writing of the whole set.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "config/FrequencyPlan.h"
#include "config/IniFile.h"

// The external tools whose paths the PARSER section holds, in the section's key order.
enum class ParserTool { Java, TSRLite, TSR, TrEdit, ContentAnalyser4T2, VLC, MPCBE };
constexpr int kParserToolCount = 7;
QString parserToolKey(ParserTool tool);          // "Java", ..., "4T2ContentAnalyser", "VLC", "MPC-BE"
QString defaultParserToolPath(ParserTool tool);  // Linux defaults (see Settings.cpp)

// Whether each tool's program file existed at start-up: only those keys are written back.
using ParserToolPresence = std::array<bool, kParserToolCount>;

constexpr int kReferenceSpectrumSize = 5001;  // one level (dBm) per MHz, indexes 0..5000
constexpr int kReferenceRows = 200;           // CALIBRATION keys "1".."200", 25 values each
constexpr int kReferenceValuesPerRow = 25;

// Defaults that come from the controls' current texts when a key is missing.
struct SettingsDefaults {
    QString SatCode = QStringLiteral("0049");                 // SatCode (Edit1)
    QString SatName = QStringLiteral(" Astra 4A  &  SES 5");  // SatName (Edit2)
    QString Lo1 = QStringLiteral(" 9750000");                 // FLo1 (Edit9)
    QString Lo2 = QStringLiteral("10600000");                 // FLo2 (Edit10)
    QString FswapMhz = QStringLiteral("11700");               // Fswp (Edit11)
    QString TransponderKhz = QStringLiteral("11034000");      // Ftransponder (Edit23)
    QString ThresholdDbm = QStringLiteral(" -45.0");          // Threshold (Edit20)
    QString NoiseDbm = QStringLiteral(" -50.0");              // Noise (Edit6)
    QString Scale = QStringLiteral(" 1.00");                  // Scale (Edit19)
    int32_t ScreenWidth = 1920;                               // WidthSpectr, WidthTablo
};

struct Settings {
    // FORM
    int32_t Top = 400, Left = 0;
    int32_t TopSpectr = 0, LeftSpectr = 0, HeightSpectr = 450, WidthSpectr = 1920;
    int32_t TopFeedReport = 0, LeftFeedReport = 0;
    QString Caption = QStringLiteral("   S K A L V I O N  ");  // written back always as this default
    int32_t TopTransponder = 0, LeftTransponder = 0, HeightTransponder = 700;
    int32_t TopTablo = 0, LeftTablo = 0, WidthTablo = 1920;

    // DEVICE
    QString Device = QStringLiteral("        Seleckt  device  ---> ");
    int32_t IndDevice = 0;
    float S2X_scale = 0.633f;  // read only; "," or "." as the decimal point
    int32_t S2X_shift = 47;    // read only

    // SAT
    QString SatCode = QStringLiteral("0049");
    QString SatName = QStringLiteral(" Astra 4A  &  SES 5");

    // USALS
    QString Lattitude = QStringLiteral("50.522");
    QString Longitude = QStringLiteral("30.508");
    QString Antenna = QStringLiteral(" Parametrs of your antenna");
    int32_t Apertura = 84;
    QString StepsPerDegree = QStringLiteral(" 74.0");  // key "Steps/degree"

    // DISEQC
    QString DiSEqC10 = QStringLiteral("0 - No");
    int32_t ItemIndex10 = 0;
    QString DiSEqC11 = QStringLiteral("0 - No");
    int32_t ItemIndex11 = 0;
    int32_t Nmemory = 59;

    // FREQUENCY (LO values as entered: MHz below 30000, otherwise kHz)
    int32_t FLo1 = 9750000, FLo2 = 10600000, Fswp = 11700;
    int32_t Fmin = 10700, Fmax = 12750, Fstart = 10700, Fstop = 12750;
    int32_t Ftransponder = 11034000;
    QString Polarity = QStringLiteral("V/R 13V");
    int32_t ItemIndexPol = 1;

    // BLINDSCAN
    float Threshold = 45.0f;  // held with the sign inverted: the file's -45.0 is held as 45.0
    int32_t Band = 10, Step = 10;
    int32_t FromSpectrum = 1;  // spectrum window "From spectrum" (1 checked): on in a new file

    // PARSER, in ParserTool order
    std::array<QString, kParserToolCount> ToolPaths;

    // CALIBRATION
    float LNB_NF = 0.35f;
    QString Noise = QStringLiteral(" -50.0");
    QString Scale = QStringLiteral(" 1.00");
    std::vector<float> ReferenceSpectrum = std::vector<float>(kReferenceSpectrumSize, 0.0f);

    // REPORT: the verdict thresholds of the installation report (dB of link margin), "Open after
    // saving", and the signal log's "Log" box and its interval (s)
    QString PassDb = QStringLiteral("3");
    QString MarginalDb = QStringLiteral("1");
    int32_t OpenAfterSaving = 0;
    int32_t Log = 0;
    int32_t LogSeconds = 10;

    // STREAM: the relay's UDP port on 127.0.0.1, where the players and analysers read the stream
    // (another program may hold 2103); a value outside 1..65535 reads as 2103. Read only.
    int32_t RelayPort = 2103;

    Settings();
};

// One key of the settings file and the member that holds it. `readSettings` and `writeSettings` go
// through the table in its order (which is the order of a new file's keys); the PARSER keys and the
// CALIBRATION reference rows are written by their own loops after it.
struct SettingsField {
    enum class Kind {
        Integer,      // decimal integer
        Text,         // the text as it stands
        DecimalText,  // a text that must read as a number, else its default
        Decimal,      // a number held as float: value = sign * number, written fixed width.decimals
    };
    const char* section;
    const char* key;
    Kind kind;
    int32_t Settings::*integer = nullptr;
    QString Settings::*text = nullptr;
    float Settings::*decimal = nullptr;
    // The default of a missing key; none: the member's value in a new Settings. Reading goes in table
    // order, so a default may use a key read before it.
    int32_t (*integerDefault)(const Settings& readSoFar, const SettingsDefaults&) = nullptr;
    QString (*textDefault)(const SettingsDefaults&) = nullptr;
    double (*decimalDefault)(const SettingsDefaults&) = nullptr;
    float sign = 1.0f;
    int width = 0, decimals = 0;
    bool commaAccepted = false;  // Decimal: "," reads as the decimal point
    bool readOnly = false;       // never written
    bool writesDefault = false;  // always written as the default, whatever was read
};
const std::vector<SettingsField>& settingsFields();

// Reads every key in section order. A missing key, or a decimal key whose text is not a number, takes
// its default (Noise and Scale fall back to the control's text, Threshold to Edit20's, LNB_NF to 0.35;
// a reference value that does not parse reads as 0, like a missing row).
// The settings file of an executable: its name with ".INI", beside it.
QString settingsFileFor(const QString& exePath);

Settings readSettings(const IniFile& ini, const SettingsDefaults& defaults = SettingsDefaults());

// Writes every key into `ini` (the file as it stands, so keys not written keep their old text), in the
// section order; PARSER keys only for the tools marked present.
void writeSettings(const Settings& settings, const ParserToolPresence& toolPresent, IniFile& ini);

// The FREQUENCY keys FLo1..Fstop as a plan input (band row 0 and the start-up plan), and back (before
// writing: setFrequencyKeys(settings, parseFrequencyEdits(edit texts))).
FrequencyPlanInput frequencyPlanInput(const Settings& settings);
void setFrequencyKeys(Settings& settings, const FrequencyPlanInput& plan);

// One reference-spectrum row: " " + each value fixed 6.2 + " ".
QString formatReferenceRow(const float* values, int count = kReferenceValuesPerRow);
// Value j (1-based) of a row: the 6 characters from character 2 + (j - 1) * 7; 0 when they are no number.
float referenceRowValue(const QString& row, int j);
