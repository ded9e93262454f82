/*
 * Maps every settings-file key to a Settings member through one table of SettingsField entries
 * built once, each holding its section, key, kind, member pointer, default and format.
 * readSettings walks the table in order, so a default function can use members already read, then
 * fills the PARSER tool paths and the 200 CALIBRATION reference rows. writeSettings walks the same
 * table, writes the PARSER keys just before the first CALIBRATION key, then writes the reference
 * rows. A key without a default function falls back to the member's value in a default-constructed
 * Settings.
 */
#include "config/Settings.h"

#include <QFileInfo>

#include "common/NumberText.h"

namespace {

const QString kParser = QStringLiteral("PARSER");
const QString kCalibration = QStringLiteral("CALIBRATION");

}  // namespace

QString parserToolKey(ParserTool tool) {
    // The array is indexed by the enum's value, so its entries must follow ParserTool's order; the
    // same holds for the paths below.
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
    // A new Settings therefore already holds each tool's default path.
    for (int i = 0; i < kParserToolCount; ++i) ToolPaths[size_t(i)] = defaultParserToolPath(ParserTool(i));
}

FrequencyPlanInput frequencyPlanInput(const Settings& s) {
    // Aggregate initialisation fills FrequencyPlanInput's members in declaration order, so this
    // list must follow that order; setFrequencyKeys copies the values back by name.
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
    // Each value takes a 6-character field plus a blank, 7 characters, after one leading blank. A
    // full row of 25 values is therefore 176 characters, and value j starts at 1 + (j - 1) * 7.
    QString row(QChar(' '));
    row.reserve(1 + qsizetype(count) * 7);
    for (int j = 0; j < count; ++j) {
        appendFixed(row, double(values[j]), 6, 2);
        row += QChar(' ');
    }
    return row;
}

float referenceRowValue(const QString& row, int j) {
    // Values are 7 characters apart; one wider than its 6-character field shifts the rest of the row.
    const std::optional<double> v = parseDecimal(QStringView(row).mid(1 + qsizetype(j - 1) * 7, 6));
    // An empty row, as from a missing key, gives no number and so 0.
    return v ? float(*v) : 0.0f;
}

QString settingsFileFor(const QString& exePath) {
    const QFileInfo exe(exePath);
    // completeBaseName drops only the last suffix, so "dir/tool.v2.exe" gives "dir/tool.v2.INI".
    return exe.absolutePath() + "/" + exe.completeBaseName() + ".INI";
}

namespace {

using Kind = SettingsField::Kind;

const Settings& freshSettings() {
    // One default-constructed Settings, built on first use, serves as the default of keys with no
    // default function and as the value written for writesDefault keys.
    static const Settings fresh;
    return fresh;
}

// Builds one table entry; a null default makes the key fall back to the member's value in
// freshSettings.
SettingsField integerField(const char* section, const char* key, int32_t Settings::*member,
                           int32_t (*def)(const Settings&, const SettingsDefaults&) = nullptr) {
    SettingsField f{section, key, Kind::Integer};
    f.integer = member;
    f.integerDefault = def;
    return f;
}

SettingsField textField(const char* section, const char* key, QString Settings::*member,
                        QString (*def)(const SettingsDefaults&) = nullptr, Kind kind = Kind::Text) {
    SettingsField f{section, key, kind};
    f.text = member;
    f.textDefault = def;
    return f;
}

// A Decimal entry must always get a default function, since readField calls it without a null
// check.
SettingsField decimalField(const char* section, const char* key, float Settings::*member,
                           double (*def)(const SettingsDefaults&), float sign, int width, int decimals) {
    SettingsField f{section, key, Kind::Decimal};
    f.decimal = member;
    f.decimalDefault = def;
    f.sign = sign;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Marks an entry read only, so writeField skips it and the file keeps whatever text that key had.
template <typename T>
T readOnly(T field) {
    field.readOnly = true;
    return field;
}

std::vector<SettingsField> makeSettingsFields() {
    const char* form = "FORM";
    const char* device = "DEVICE";
    const char* sat = "SAT";
    const char* usals = "USALS";
    const char* diseqc = "DISEQC";
    const char* frequency = "FREQUENCY";
    const char* blindscan = "BLINDSCAN";
    const char* calibration = "CALIBRATION";
    const char* report = "REPORT";
    const char* stream = "STREAM";
    const auto screenWidth = [](const Settings&, const SettingsDefaults& d) { return d.ScreenWidth; };

    SettingsField caption = textField(form, "Caption", &Settings::Caption);
    caption.writesDefault = true;
    SettingsField s2xScale = decimalField(device, "S2X_scale", &Settings::S2X_scale, [](const SettingsDefaults&) { return 0.633; },
                                          1.0f, 0, 0);
    s2xScale.commaAccepted = true;  // written by other builds with the Windows decimal comma
    // The list order is the read order, on which the Fstart and Fstop defaults depend, and also
    // the key order of a new file.
    return {
        integerField(form, "Top", &Settings::Top),
        integerField(form, "Left", &Settings::Left),
        integerField(form, "TopSpectr", &Settings::TopSpectr),
        integerField(form, "LeftSpectr", &Settings::LeftSpectr),
        integerField(form, "HeightSpectr", &Settings::HeightSpectr),
        integerField(form, "WidthSpectr", &Settings::WidthSpectr, screenWidth),
        integerField(form, "TopFeedReport", &Settings::TopFeedReport),
        integerField(form, "LeftFeedReport", &Settings::LeftFeedReport),
        integerField(form, "TopTransponder", &Settings::TopTransponder),
        integerField(form, "LeftTransponder", &Settings::LeftTransponder),
        integerField(form, "HeightTransponder", &Settings::HeightTransponder),
        integerField(form, "TopTablo", &Settings::TopTablo),
        integerField(form, "LeftTablo", &Settings::LeftTablo),
        integerField(form, "WidthTablo", &Settings::WidthTablo, screenWidth),
        caption,

        textField(device, "Device", &Settings::Device),
        integerField(device, "IndDevice", &Settings::IndDevice),
        readOnly(s2xScale),
        readOnly(integerField(device, "S2X_shift", &Settings::S2X_shift)),

        textField(sat, "SatCode", &Settings::SatCode, [](const SettingsDefaults& d) { return d.SatCode; }),
        textField(sat, "SatName", &Settings::SatName, [](const SettingsDefaults& d) { return d.SatName; }),

        textField(usals, "Lattitude", &Settings::Lattitude),
        textField(usals, "Longitude", &Settings::Longitude),
        textField(usals, "Antenna", &Settings::Antenna),
        integerField(usals, "Apertura", &Settings::Apertura),
        textField(usals, "Steps/degree", &Settings::StepsPerDegree),

        textField(diseqc, "DiSEqC10", &Settings::DiSEqC10),
        integerField(diseqc, "ItemIndex10", &Settings::ItemIndex10),
        textField(diseqc, "DiSEqC11", &Settings::DiSEqC11),
        integerField(diseqc, "ItemIndex11", &Settings::ItemIndex11),
        integerField(diseqc, "Nmemory", &Settings::Nmemory),

        // The oscillators default to the edits' texts (MHz when they are no number: 9750, 10600, 11700).
        integerField(frequency, "FLo1", &Settings::FLo1, [](const Settings&, const SettingsDefaults& d) { return strToIntDef(d.Lo1, 9750); }),
        integerField(frequency, "FLo2", &Settings::FLo2, [](const Settings&, const SettingsDefaults& d) { return strToIntDef(d.Lo2, 10600); }),
        integerField(frequency, "Fswp", &Settings::Fswp, [](const Settings&, const SettingsDefaults& d) { return strToIntDef(d.FswapMhz, 11700); }),
        integerField(frequency, "Fmin", &Settings::Fmin),
        integerField(frequency, "Fmax", &Settings::Fmax),
        // The registration range defaults to the band just read.
        integerField(frequency, "Fstart", &Settings::Fstart, [](const Settings& s, const SettingsDefaults&) { return s.Fmin; }),
        integerField(frequency, "Fstop", &Settings::Fstop, [](const Settings& s, const SettingsDefaults&) { return s.Fmax; }),
        integerField(frequency, "Ftransponder", &Settings::Ftransponder,
                     [](const Settings&, const SettingsDefaults& d) { return strToIntDef(d.TransponderKhz, 11034000); }),
        textField(frequency, "Polarity", &Settings::Polarity),
        integerField(frequency, "ItemIndexPol", &Settings::ItemIndexPol),

        // The file holds the threshold as a level below zero (-45.0); the program holds its negation.
        decimalField(blindscan, "Threshold", &Settings::Threshold, [](const SettingsDefaults& d) { return decimalOrDefault(d.ThresholdDbm, -45.0); },
                     -1.0f, 5, 1),
        integerField(blindscan, "Band", &Settings::Band),
        integerField(blindscan, "Step", &Settings::Step),
        integerField(blindscan, "FromSpectrum", &Settings::FromSpectrum),

        decimalField(calibration, "LNB_NF", &Settings::LNB_NF, [](const SettingsDefaults&) { return 0.35; }, 1.0f, 4, 2),
        textField(calibration, "Noise", &Settings::Noise, [](const SettingsDefaults& d) { return d.NoiseDbm; }, Kind::DecimalText),
        textField(calibration, "Scale", &Settings::Scale, [](const SettingsDefaults& d) { return d.Scale; }, Kind::DecimalText),

        textField(report, "PassDb", &Settings::PassDb, nullptr, Kind::DecimalText),
        textField(report, "MarginalDb", &Settings::MarginalDb, nullptr, Kind::DecimalText),
        integerField(report, "OpenAfterSaving", &Settings::OpenAfterSaving),
        integerField(report, "Log", &Settings::Log),
        integerField(report, "LogSeconds", &Settings::LogSeconds),

        // Read only: a user who needs another port adds the key by hand; files stay as they were.
        readOnly(integerField(stream, "RelayPort", &Settings::RelayPort)),
    };
}

void readField(const SettingsField& f, const IniFile& ini, const SettingsDefaults& d, Settings& s) {
    const QString section = QString::fromLatin1(f.section), key = QString::fromLatin1(f.key);
    switch (f.kind) {
    case Kind::Integer: {
        // The default function receives the Settings being filled. For Fstart it returns s.Fmin,
        // which is already read because Fmin stands earlier in the table.
        const int32_t def = f.integerDefault ? f.integerDefault(s, d) : freshSettings().*f.integer;
        s.*f.integer = ini.readInteger(section, key, def);
        break;
    }
    case Kind::Text:
    case Kind::DecimalText: {
        const QString def = f.textDefault ? f.textDefault(d) : freshSettings().*f.text;
        const QString text = ini.readString(section, key, def);
        // A DecimalText value that does not parse is replaced by its default, and a missing key
        // already gave the default; the default itself is not checked.
        s.*f.text = f.kind == Kind::Text || parseDecimal(text) ? text : def;
        break;
    }
    case Kind::Decimal: {
        const double def = f.decimalDefault(d);
        // With an empty fallback, a missing key reaches decimalOrDefault as an empty text and
        // takes the default function's value.
        QString text = ini.readString(section, key, QString());
        // With commaAccepted, "0,633" reads as "0.633".
        if (f.commaAccepted) text.replace(QChar(','), QChar('.'));
        // The sign is applied after reading, so Threshold's "-45.0" and its default -45.0 are both
        // held as 45.0.
        s.*f.decimal = f.sign * float(decimalOrDefault(text, def));
        break;
    }
    }
}

void writeField(const SettingsField& f, const Settings& s, IniFile& ini) {
    if (f.readOnly) return;
    const QString section = QString::fromLatin1(f.section), key = QString::fromLatin1(f.key);
    // writesDefault keys take the fresh value, so what was read never reaches the file.
    const Settings& from = f.writesDefault ? freshSettings() : s;
    switch (f.kind) {
    case Kind::Integer:
        ini.writeInteger(section, key, from.*f.integer);
        break;
    case Kind::Text:
    case Kind::DecimalText:
        ini.writeString(section, key, from.*f.text);
        break;
    case Kind::Decimal:
        // Applying the sign again restores the file's form: Threshold 45.0 becomes -45.0 and is
        // written at width 5 with 1 decimal as "-45.0". LNB_NF 0.35 at 4.2 gives "0.35".
        ini.writeString(section, key, formatFixed(double(f.sign * (from.*f.decimal)), f.width, f.decimals));
        break;
    }
}

}  // namespace

const std::vector<SettingsField>& settingsFields() {
    // The table is built on the first call and shared afterwards.
    static const std::vector<SettingsField> fields = makeSettingsFields();
    return fields;
}

Settings readSettings(const IniFile& ini, const SettingsDefaults& d) {
    Settings s;
    for (const SettingsField& f : settingsFields()) readField(f, ini, d, s);
    // A port outside 1..65535 falls back to the fresh value, 2103.
    if (s.RelayPort < 1 || s.RelayPort > 65535) s.RelayPort = freshSettings().RelayPort;

    // Each tool path takes its default path when its PARSER key is missing.
    for (int i = 0; i < kParserToolCount; ++i)
        s.ToolPaths[size_t(i)] =
            ini.readString(kParser, parserToolKey(ParserTool(i)), defaultParserToolPath(ParserTool(i)));

    // Row i, value j goes to index (i - 1) * 25 + j, so row 1 fills 1..25 and row 200 ends at
    // 5000; no row covers index 0.
    for (int i = 1; i <= kReferenceRows; ++i) {
        const QString row = ini.readString(kCalibration, QString::number(i), QString());
        for (int j = 1; j <= kReferenceValuesPerRow; ++j)
            s.ReferenceSpectrum[size_t((i - 1) * kReferenceValuesPerRow + j)] = referenceRowValue(row, j);
    }
    // Index 0 therefore copies index 1.
    s.ReferenceSpectrum[0] = s.ReferenceSpectrum[1];
    return s;
}

void writeSettings(const Settings& s, const ParserToolPresence& toolPresent, IniFile& ini) {
    // The PARSER section stands between BLINDSCAN and CALIBRATION in a new file.
    bool parserWritten = false;
    for (const SettingsField& f : settingsFields()) {
        // The PARSER keys are written when the table reaches its first CALIBRATION entry. Because
        // writeString appends a missing section at the end, PARSER lands before CALIBRATION in a
        // new file, while an existing file keeps its sections where they stand.
        if (!parserWritten && kCalibration == QLatin1String(f.section)) {
            for (int i = 0; i < kParserToolCount; ++i)
                if (toolPresent[size_t(i)]) ini.writeString(kParser, parserToolKey(ParserTool(i)), s.ToolPaths[size_t(i)]);
            parserWritten = true;
        }
        writeField(f, s, ini);
    }

    // A shorter array than 5001 values writes zeros for the missing ones.
    std::vector<float> spectrum = s.ReferenceSpectrum;
    // resize pads a short array with zeros and drops values past index 5000.
    spectrum.resize(kReferenceSpectrumSize, 0.0f);
    // Row i is written from the element at (i - 1) * 25 + 1, the inverse of the indexing in
    // readSettings, so element 0 is never written.
    for (int i = 1; i <= kReferenceRows; ++i)
        ini.writeString(kCalibration, QString::number(i),
                        formatReferenceRow(&spectrum[size_t((i - 1) * kReferenceValuesPerRow + 1)]));
}
