/*
 * Tests the mapping between a Settings struct and an IniFile: readSettings fills every field from
 * the parsed sections and falls back to defaults for keys that are missing or not numbers, and
 * writeSettings writes the fields back into an IniFile that may already hold text. Most tests go
 * round trip: they build a Settings, write it into an empty or pre-parsed IniFile, turn it into
 * bytes, parse them again, read the result back and compare. Other tests pin the exact byte
 * layout, the fixed-width rows of the reference spectrum, the inverted threshold, and that
 * repeated read, write and save cycles leave the file unchanged.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "config/Settings.h"

namespace {

// Every field that is written and read back.
void expectSameWrittenKeys(const Settings& a, const Settings& b) {
    // Fields of one type are grouped into one container, so a single EXPECT_EQ covers each group.
    // Caption, S2X_scale, S2X_shift and RelayPort are left out because later tests show they are
    // written as the default or not written at all.
    EXPECT_EQ((std::array{a.Top, a.Left, a.TopSpectr, a.LeftSpectr, a.HeightSpectr, a.WidthSpectr, a.TopFeedReport,
                          a.LeftFeedReport, a.TopTransponder, a.LeftTransponder, a.HeightTransponder, a.TopTablo,
                          a.LeftTablo, a.WidthTablo}),
              (std::array{b.Top, b.Left, b.TopSpectr, b.LeftSpectr, b.HeightSpectr, b.WidthSpectr, b.TopFeedReport,
                          b.LeftFeedReport, b.TopTransponder, b.LeftTransponder, b.HeightTransponder, b.TopTablo,
                          b.LeftTablo, b.WidthTablo}));
    EXPECT_EQ((QStringList{a.Device, a.SatCode, a.SatName, a.Lattitude, a.Longitude, a.Antenna, a.StepsPerDegree,
                           a.DiSEqC10, a.DiSEqC11, a.Polarity, a.Noise, a.Scale}),
              (QStringList{b.Device, b.SatCode, b.SatName, b.Lattitude, b.Longitude, b.Antenna, b.StepsPerDegree,
                           b.DiSEqC10, b.DiSEqC11, b.Polarity, b.Noise, b.Scale}));
    EXPECT_EQ((std::array{a.IndDevice, a.Apertura, a.ItemIndex10, a.ItemIndex11, a.Nmemory, a.FLo1, a.FLo2, a.Fswp,
                          a.Fmin, a.Fmax, a.Fstart, a.Fstop, a.Ftransponder, a.ItemIndexPol, a.Band, a.Step}),
              (std::array{b.IndDevice, b.Apertura, b.ItemIndex10, b.ItemIndex11, b.Nmemory, b.FLo1, b.FLo2, b.Fswp,
                          b.Fmin, b.Fmax, b.Fstart, b.Fstop, b.Ftransponder, b.ItemIndexPol, b.Band, b.Step}));
    // The float fields pass through decimal text, so they are compared with a tolerance of a few
    // ulps rather than exactly.
    EXPECT_FLOAT_EQ(a.Threshold, b.Threshold);
    EXPECT_FLOAT_EQ(a.LNB_NF, b.LNB_NF);
    EXPECT_EQ(a.ToolPaths, b.ToolPaths);
    EXPECT_EQ(a.ReferenceSpectrum, b.ReferenceSpectrum);
}

// Builds a Settings in which no field holds its default, so a field that is skipped on write or
// read shows up as a mismatch.
Settings unusualSettings() {
    Settings s;
    int32_t n = 1;
    // Each of the 22 integer fields gets a distinct negative multiple of 7: Top is -7, Left is
    // -14, and so on down to Step at -154.
    for (int32_t* v : {&s.Top, &s.Left, &s.TopSpectr, &s.LeftSpectr, &s.HeightSpectr, &s.WidthSpectr,
                       &s.TopFeedReport, &s.LeftFeedReport, &s.TopTransponder, &s.LeftTransponder,
                       &s.HeightTransponder, &s.TopTablo, &s.LeftTablo, &s.WidthTablo, &s.IndDevice, &s.Apertura,
                       &s.ItemIndex10, &s.ItemIndex11, &s.Nmemory, &s.ItemIndexPol, &s.Band, &s.Step})
        *v = -(n++) * 7;
    // The frequency fields are set separately from the loop above, with values that differ from
    // the defaults 9750, 10600000, 11700 and so on.
    s.FLo1 = 5150;
    s.FLo2 = 5150000;
    s.Fswp = 4200;
    s.Fmin = 3400;
    s.Fmax = 4200;
    s.Fstart = 3500;
    s.Fstop = 4100;
    s.Ftransponder = 3800000;
    // Leading and trailing blanks, doubled spaces, Cyrillic and '&' check that text values come
    // back as stored, with no trimming or escaping.
    s.Device = "  Sim DVB-S2 A";
    s.SatCode = "0130";
    s.SatName = QString::fromUtf8(" Экспресс  &  Hot Bird ");
    s.Lattitude = "-33.9";
    s.Longitude = " 151.2";
    s.Antenna = QString::fromUtf8(" Антенна 90 см ");
    s.StepsPerDegree = " 80.5";
    s.DiSEqC10 = "2 - B";
    s.DiSEqC11 = "5 - E";
    s.Polarity = "H/L  18V";
    s.Noise = "-61.25";
    s.Scale = " 1.20";
    s.Threshold = 65.0f;
    s.LNB_NF = 0.8f;
    for (int i = 0; i < kParserToolCount; ++i) s.ToolPaths[size_t(i)] = QString("/opt/tool%1/bin/run").arg(i);
    // i % 53 keeps each value between -40.25 and -92.25. Each value is six characters wide, so it
    // fits its fixed-width field and reads back exactly.
    for (int i = 1; i < kReferenceSpectrumSize; ++i) s.ReferenceSpectrum[size_t(i)] = float(-40 - (i % 53)) - 0.25f;
    // Reading copies index 1 into index 0 (checked at the end of the reference-row test), so index
    // 0 is given the same value here for the round trip to compare equal.
    s.ReferenceSpectrum[0] = s.ReferenceSpectrum[1];
    return s;
}

// With every tool marked present, every PARSER key is written from the struct.
ParserToolPresence allTools() {
    ParserToolPresence p;
    p.fill(true);
    return p;
}

// The IniFile is taken by value, so a caller can pass a pre-parsed file whose existing keys
// writeSettings then merges with.
QByteArray writeTo(IniFile ini, const Settings& s, const ParserToolPresence& present) {
    writeSettings(s, present, ini);
    return ini.toBytes();
}

IniFile parsed(const QByteArray& bytes) {
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

}  // namespace

// Reads from a file with no sections. Every value comes from the built-in defaults or from
// SettingsDefaults: a Lo1 that is not a number falls back to 9750, and ScreenWidth 1366 sets both
// WidthSpectr and WidthTablo.
TEST(Settings, MissingFileGivesEveryDefault) {
    SettingsDefaults d;
    d.SatCode = "0130";
    d.SatName = " Hot Bird";
    d.Lo1 = "abc";  // not a number: 9750
    d.ThresholdDbm = " -45.0";
    d.NoiseDbm = " -55.0";
    d.Scale = " 1.10";
    d.ScreenWidth = 1366;
    const Settings s = readSettings(IniFile(), d);
    EXPECT_EQ((std::array{s.Top, s.Left, s.TopSpectr, s.HeightSpectr, s.WidthSpectr, s.HeightTransponder,
                          s.WidthTablo}),
              (std::array{400, 0, 0, 450, 1366, 700, 1366}));
    EXPECT_EQ(s.Caption, "   S K A L V I O N  ");
    EXPECT_EQ(s.Device, "        Seleckt  device  ---> ");
    EXPECT_EQ(s.IndDevice, 0);
    EXPECT_FLOAT_EQ(s.S2X_scale, 0.633f);
    EXPECT_EQ(s.S2X_shift, 47);
    EXPECT_EQ(s.SatCode, "0130");
    EXPECT_EQ(s.SatName, " Hot Bird");
    EXPECT_EQ((QStringList{s.Lattitude, s.Longitude, s.Antenna, s.StepsPerDegree}),
              (QStringList{"50.522", "30.508", " Parametrs of your antenna", " 74.0"}));
    EXPECT_EQ(s.Apertura, 84);
    EXPECT_EQ((QStringList{s.DiSEqC10, s.DiSEqC11}), (QStringList{"0 - No", "0 - No"}));
    EXPECT_EQ((std::array{s.ItemIndex10, s.ItemIndex11, s.Nmemory}), (std::array{0, 0, 59}));
    EXPECT_EQ((std::array{s.FLo1, s.FLo2, s.Fswp, s.Fmin, s.Fmax, s.Fstart, s.Fstop, s.Ftransponder}),
              (std::array{9750, 10600000, 11700, 10700, 12750, 10700, 12750, 11034000}));
    EXPECT_EQ(s.Polarity, "V/R 13V");
    EXPECT_EQ(s.ItemIndexPol, 1);
    // The threshold default " -45.0" is held inverted, as 45.
    EXPECT_FLOAT_EQ(s.Threshold, 45.0f);
    EXPECT_EQ((std::array{s.Band, s.Step}), (std::array{10, 10}));
    EXPECT_EQ(s.ToolPaths[size_t(ParserTool::VLC)], "/usr/bin/vlc");
    EXPECT_EQ(s.ToolPaths[size_t(ParserTool::Java)], "/usr/bin/java");
    EXPECT_EQ(s.ToolPaths[size_t(ParserTool::TSR)], "tsreport");
    EXPECT_EQ(s.ToolPaths[size_t(ParserTool::MPCBE)], "/usr/bin/mpv");
    EXPECT_FLOAT_EQ(s.LNB_NF, 0.35f);
    EXPECT_EQ(s.Noise, " -55.0");
    EXPECT_EQ(s.Scale, " 1.10");
    ASSERT_EQ(s.ReferenceSpectrum.size(), size_t(kReferenceSpectrumSize));
    // With no CALIBRATION rows, every point of the reference spectrum is zero.
    for (float v : s.ReferenceSpectrum) ASSERT_EQ(v, 0.0f);
}

// When Fstart and Fstop are missing, they default to the Fmin and Fmax that were read (3400 and
// 4200 here), not to the fixed 10700 and 12750.
TEST(Settings, RegistrationRangeDefaultsFollowTheBandRead) {
    const Settings s = readSettings(parsed("[FREQUENCY]\r\nFmin=3400\r\nFmax=4200\r\n"));
    EXPECT_EQ(s.Fstart, 3400);
    EXPECT_EQ(s.Fstop, 4200);
}

TEST(Settings, EveryWrittenKeyRoundTrips) {
    const Settings original = unusualSettings();
    const Settings back = readSettings(parsed(writeTo(IniFile(), original, allTools())));
    expectSameWrittenKeys(original, back);
}

// Every key of the field table, each set to a value of its own that no default has: written into an
// empty file it lands in its section under its key, and reads back as set; read-only keys are never
// written and keep their defaults.
TEST(Settings, EveryFieldOfTheTableRoundTripsWithAValueOfItsOwn) {
    // Each field gets a value built from its position n in the table, so no two fields share a
    // value and none matches a default.
    Settings set;
    int n = 0;
    for (const SettingsField& f : settingsFields()) {
        ++n;
        switch (f.kind) {
        case SettingsField::Kind::Integer: set.*f.integer = 70000 + 13 * n; break;
        case SettingsField::Kind::Text: set.*f.text = QString::fromUtf8(" поле %1 ").arg(n); break;
        case SettingsField::Kind::DecimalText: set.*f.text = QString("-%1.25").arg(n); break;
        // n + 0.5 is exact in binary and survives a single decimal place, so the comparison after
        // the text round trip can be exact.
        case SettingsField::Kind::Decimal: set.*f.decimal = f.sign * float(n + 0.5); break;  // exact at one decimal
        }
    }
    // An all-false ParserToolPresence writes no PARSER tool paths from the struct.
    const IniFile written = parsed(writeTo(IniFile(), set, ParserToolPresence{}));
    const Settings back = readSettings(written);
    const Settings fresh;
    n = 0;
    for (const SettingsField& f : settingsFields()) {
        ++n;
        const std::string where = std::string(f.section) + "/" + f.key;
        // "<missing>" is a marker that tells an absent key apart from a key whose value is empty.
        const QString text = written.readString(f.section, f.key, QStringLiteral("<missing>"));
        if (f.readOnly) {
            EXPECT_EQ(text, "<missing>") << where;
        } else {
            EXPECT_NE(text, "<missing>") << where;
        }
        // Fields marked writesDefault are written, but with the default value, so they read back
        // as a fresh Settings would.
        const bool expectSet = !f.readOnly && !f.writesDefault;
        const Settings& expected = expectSet ? set : fresh;
        switch (f.kind) {
        case SettingsField::Kind::Integer: EXPECT_EQ(back.*f.integer, expected.*f.integer) << where; break;
        case SettingsField::Kind::Text:
        case SettingsField::Kind::DecimalText: EXPECT_EQ(back.*f.text, expected.*f.text) << where; break;
        case SettingsField::Kind::Decimal: EXPECT_FLOAT_EQ(back.*f.decimal, expected.*f.decimal) << where; break;
        }
    }
    // Keys are unique: no two fields write the same key of a section.
    std::set<std::pair<std::string, std::string>> keys;
    for (const SettingsField& f : settingsFields())
        EXPECT_TRUE(keys.insert({f.section, QString(f.key).toLower().toStdString()}).second) << f.section << "/" << f.key;
}

TEST(Settings, WritesTheNineSectionsInOrderThenReportWithCrLfAndRows1To200) {
    Settings s;
    ParserToolPresence present{};
    present[size_t(ParserTool::VLC)] = true;
    const QByteArray bytes = writeTo(IniFile(), s, present);
    const IniFile ini = parsed(bytes);
    EXPECT_EQ(ini.sections(), QStringList({"FORM", "DEVICE", "SAT", "USALS", "DISEQC", "FREQUENCY", "BLINDSCAN",
                                           "PARSER", "CALIBRATION", "REPORT"}));
    EXPECT_EQ(ini.keys("FORM"),
              QStringList({"Top", "Left", "TopSpectr", "LeftSpectr", "HeightSpectr", "WidthSpectr", "TopFeedReport",
                           "LeftFeedReport", "TopTransponder", "LeftTransponder", "HeightTransponder", "TopTablo",
                           "LeftTablo", "WidthTablo", "Caption"}));
    EXPECT_EQ(ini.keys("DEVICE"), QStringList({"Device", "IndDevice"}));
    EXPECT_EQ(ini.keys("USALS"), QStringList({"Lattitude", "Longitude", "Antenna", "Apertura", "Steps/degree"}));
    EXPECT_EQ(ini.keys("DISEQC"), QStringList({"DiSEqC10", "ItemIndex10", "DiSEqC11", "ItemIndex11", "Nmemory"}));
    EXPECT_EQ(ini.keys("FREQUENCY"), QStringList({"FLo1", "FLo2", "Fswp", "Fmin", "Fmax", "Fstart", "Fstop",
                                                  "Ftransponder", "Polarity", "ItemIndexPol"}));
    EXPECT_EQ(ini.keys("BLINDSCAN"), QStringList({"Threshold", "Band", "Step", "FromSpectrum"}));
    EXPECT_EQ(ini.keys("PARSER"), QStringList({"VLC"}));
    QStringList calibration{"LNB_NF", "Noise", "Scale"};
    for (int i = 1; i <= 200; ++i) calibration.append(QString::number(i));
    EXPECT_EQ(ini.keys("CALIBRATION"), calibration);

    // Every line ends in CRLF; the next check's count of "\n" against "\r\n" rules out a bare LF
    // anywhere.
    EXPECT_TRUE(bytes.startsWith("[FORM]\r\nTop=400\r\nLeft=0\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCaption=   S K A L V I O N  \r\n[DEVICE]\r\n"));
    // The held threshold of 45 goes out inverted, as -45.0.
    EXPECT_TRUE(bytes.contains("\r\nThreshold=-45.0\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nLNB_NF=0.35\r\nNoise= -50.0\r\nScale= 1.00\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // Each row holds 25 values, so rows 1 to 200 cover indices 1 to 5000: row r holds indices
    // 25(r-1)+1 to 25r. Each zero is written as "  0.00 ", i.e. seven characters per value.
    EXPECT_TRUE(bytes.contains("\r\n200= " + QByteArray("  0.00 ").repeated(25) + "\r\n[REPORT]\r\n"));
    EXPECT_EQ(ini.keys("REPORT"), QStringList({"PassDb", "MarginalDb", "OpenAfterSaving", "Log", "LogSeconds"}));
    EXPECT_TRUE(bytes.endsWith("[REPORT]\r\nPassDb=3\r\nMarginalDb=1\r\nOpenAfterSaving=0\r\nLog=0\r\nLogSeconds=10\r\n"));
}

TEST(Settings, CaptionIsAlwaysWrittenAsTheDefaultAndS2xKeysAreNeverWritten) {
    // A Caption and the S2X keys found in the file are read into the struct.
    Settings s = readSettings(parsed("[FORM]\r\nCaption=Other\r\n[DEVICE]\r\nS2X_scale=0.5\r\nS2X_shift=40\r\n"));
    EXPECT_EQ(s.Caption, "Other");
    EXPECT_FLOAT_EQ(s.S2X_scale, 0.5f);
    EXPECT_EQ(s.S2X_shift, 40);
    s.S2X_scale = 9.0f;
    // The target file already holds S2X_scale=0.5, so the struct's 9.0 is not written over it, and
    // S2X_shift is never added.
    const IniFile out = parsed(writeTo(parsed("[DEVICE]\r\nS2X_scale=0.5\r\n"), s, allTools()));
    EXPECT_EQ(out.readString("FORM", "Caption", ""), "   S K A L V I O N  ");
    EXPECT_EQ(out.readString("DEVICE", "S2X_scale", ""), "0.5");
    EXPECT_FALSE(out.valueExists("DEVICE", "S2X_shift"));
}

// The relay's port is read when the file names one (never written): a port outside 1..65535 or no
// number reads as 2103.
TEST(Settings, RelayPortIsReadWhenValidAndNeverWritten) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 2103}, {"[STREAM]\r\nRelayPort=5004\r\n", 5004}, {"[STREAM]\r\nRelayPort=65535\r\n", 65535},
        {"[STREAM]\r\nRelayPort=0\r\n", 2103}, {"[STREAM]\r\nRelayPort=70000\r\n", 2103},
        {"[STREAM]\r\nRelayPort=-5\r\n", 2103}, {"[STREAM]\r\nRelayPort=port\r\n", 2103},
    };
    for (const auto& [file, port] : cases) {
        const Settings s = readSettings(parsed(file));
        EXPECT_EQ(s.RelayPort, port) << file;
        // Whatever port was read, writing into an empty file never creates STREAM/RelayPort.
        EXPECT_FALSE(parsed(writeTo(parsed(""), s, allTools())).valueExists("STREAM", "RelayPort")) << file;
    }
}

TEST(Settings, ReferenceRowsAreFixed62WithTheOverflowShiftOfWideValues) {
    const float values[3] = {-50.0f, 5.5f, -0.01f};
    // Each value is right-aligned in seven characters with two decimals, and the row ends with a
    // single blank.
    EXPECT_EQ(formatReferenceRow(values, 3), " -50.00   5.50  -0.01 ");

    // -100.00 takes seven characters: every later value of the row is read one character early and loses
    // its last digit.
    std::vector<float> spectrum(kReferenceSpectrumSize, -50.0f);
    spectrum[1] = -100.0f;
    spectrum[2] = -50.05f;
    spectrum[3] = -61.27f;
    spectrum[25] = -7.89f;
    spectrum[26] = -100.0f;  // first value of row 2
    spectrum[5000] = -42.42f;
    Settings s;
    s.ReferenceSpectrum = spectrum;
    const QByteArray bytes = writeTo(IniFile(), s, {});
    // The wide first value pushes the rest of the row one character to the right.
    EXPECT_TRUE(bytes.contains("\r\n1= -100.00 -50.05 -61.27 -50.00 "));
    const Settings back = readSettings(parsed(bytes));
    const std::vector<float>& r = back.ReferenceSpectrum;
    EXPECT_FLOAT_EQ(r[1], -100.0f);
    // Read back, the field of each later value in the row is " -50.0" and " -61.2" instead of "
    // -50.05" and " -61.27": one digit is lost. The same shift gives -7.8 at index 25, the last
    // value of row 1.
    EXPECT_FLOAT_EQ(r[2], -50.0f);
    EXPECT_FLOAT_EQ(r[3], -61.2f);
    EXPECT_FLOAT_EQ(r[4], -50.0f);
    EXPECT_FLOAT_EQ(r[25], -7.8f);
    // Row 2 starts fresh, so its wide first value reads in full. Row 200 holds no wide value, so
    // index 5000 reads back exact.
    EXPECT_FLOAT_EQ(r[26], -100.0f);
    EXPECT_FLOAT_EQ(r[27], -50.0f);
    EXPECT_FLOAT_EQ(r[5000], -42.42f);
    EXPECT_FLOAT_EQ(r[0], r[1]);  // index 0 copies index 1

    // A value of 6 characters reads back exactly.
    EXPECT_FLOAT_EQ(referenceRowValue(" -50.00  -1.25 ", 1), -50.0f);
    EXPECT_FLOAT_EQ(referenceRowValue(" -50.00  -1.25 ", 2), -1.25f);
    // Past the end of a short row, and a field that two overflows have shifted onto "0 -50.", read 0.
    EXPECT_EQ(referenceRowValue(" -50.00 ", 2), 0.0f);
    EXPECT_EQ(referenceRowValue(" -100.00 -100.00 -50.00 ", 3), 0.0f);
}

TEST(Settings, ThresholdIsHeldInvertedAndWrittenFixed51) {
    struct Case {
        const char* fileText;  // nullptr: key missing
        float held;
        const char* written;
    } cases[] = {
        {"-65.0", 65.0f, "-65.0"}, {" -45.0", 45.0f, "-45.0"}, {"-7.25", 7.25f, " -7.3"},
        {"3", -3.0f, "  3.0"},     {"abc", 45.0f, "-45.0"},    {nullptr, 45.0f, "-45.0"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        if (c.fileText) ini.writeString("BLINDSCAN", "Threshold", c.fileText);
        const Settings s = readSettings(ini);
        EXPECT_FLOAT_EQ(s.Threshold, c.held) << (c.fileText ? c.fileText : "(missing)");
        EXPECT_EQ(parsed(writeTo(IniFile(), s, {})).readString("BLINDSCAN", "Threshold", ""), c.written);
    }
}

TEST(Settings, DecimalTextsThatAreNoNumbersTakeTheirDefaults) {
    // "-5O.0" has a letter O in place of a zero, and Scale is empty, so both fall back to their
    // defaults.
    const Settings s = readSettings(parsed("[CALIBRATION]\r\nLNB_NF=abc\r\nNoise=-5O.0\r\nScale=\r\n"
                                           "[DEVICE]\r\nS2X_scale=x\r\n"));
    EXPECT_FLOAT_EQ(s.LNB_NF, 0.35f);
    EXPECT_EQ(s.Noise, " -50.0");
    EXPECT_EQ(s.Scale, " 1.00");
    EXPECT_FLOAT_EQ(s.S2X_scale, 0.633f);
    // S2X_scale accepts a comma as the decimal mark: "0,7" reads as 0.7.
    const Settings good = readSettings(parsed("[CALIBRATION]\r\nLNB_NF= 1.5\r\nNoise=-61.25\r\n[DEVICE]\r\n"
                                              "S2X_scale=0,7\r\n"));
    EXPECT_FLOAT_EQ(good.LNB_NF, 1.5f);
    EXPECT_EQ(good.Noise, "-61.25");
    EXPECT_FLOAT_EQ(good.S2X_scale, 0.7f);
}

// A tool that is absent keeps the path the file already held, even after the struct was changed.
// Only VLC, which is present, is written from the struct, and the keys keep their order from the
// file.
TEST(Settings, ParserKeysOfMissingToolsKeepWhatTheFileHeld) {
    const QByteArray before = "[PARSER]\r\nJava=/opt/jre/bin/java\r\nVLC=/old/vlc\r\n";
    Settings s = readSettings(parsed(before));
    EXPECT_EQ(s.ToolPaths[size_t(ParserTool::Java)], "/opt/jre/bin/java");
    s.ToolPaths[size_t(ParserTool::Java)] = "/changed/java";
    s.ToolPaths[size_t(ParserTool::VLC)] = "/usr/local/bin/vlc";
    ParserToolPresence present{};
    present[size_t(ParserTool::VLC)] = true;
    const IniFile out = parsed(writeTo(parsed(before), s, present));
    EXPECT_EQ(out.readString("PARSER", "Java", ""), "/opt/jre/bin/java");
    EXPECT_EQ(out.readString("PARSER", "VLC", ""), "/usr/local/bin/vlc");
    EXPECT_EQ(out.keys("PARSER"), QStringList({"Java", "VLC"}));
}

TEST(Settings, SecondStartAndCloseLeavesTheFileByteIdentical) {
    // The hand-written start has a comment line, sections out of the written order, raw non-ASCII
    // bytes, a row with a wide value and a garbage row.
    const QByteArray handWritten =
        "; written by hand\r\n[FORM]\r\nTop=12\r\nCaption=My caption\r\n[BLINDSCAN]\r\nThreshold=-65.03\r\n"
        "[DEVICE]\r\nS2X_scale=0,5\r\nDevice= \xD2\xE2\xEE\xE9 \r\n"
        "[CALIBRATION]\r\nLNB_NF=0.351\r\nNoise= -50.0\r\n"
        "1= -100.00 -50.05 -61.27  -3.33\r\n2= -50.00 -100.00 -100.00 -40.00 -40.00\r\n7=garbage\r\n"
        "[PARSER]\r\nTSR=C:/x.exe\r\n";
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Skalvion_2.INI");
    // Run 0 parses the starting text; runs 1 and 2 load the file the previous run saved. Each run
    // after the first must produce the same bytes as the run before it, so one read, write and
    // save cycle already reaches a stable file.
    for (const QByteArray& start : {QByteArray(), handWritten}) {
        QByteArray previous;
        for (int run = 0; run < 3; ++run) {
            IniFile ini;
            if (run == 0) {
                ini.parse(start);
            } else {
                ASSERT_TRUE(ini.load(path));
            }
            const Settings s = readSettings(ini);
            writeSettings(s, allTools(), ini);
            ASSERT_TRUE(ini.save(path));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (run > 0) {
                EXPECT_EQ(bytes, previous) << "run " << run;
            }
            previous = bytes;
        }
    }
}

TEST(Settings, FrequencyKeysComeFromTheEditsAndGoBackIntoBandRowZero) {
    Settings s;
    // The edit texts are parsed: " 9750" with a blank reads 9750, "x" for the swap frequency falls
    // back to 11700, and the empty stop follows the typed band maximum of 12700.
    const FrequencyEditTexts typed{" 9750", "10600000", "x", "10800", "12700", "11000", ""};
    setFrequencyKeys(s, parseFrequencyEdits(typed));
    EXPECT_EQ((std::array{s.FLo1, s.FLo2, s.Fswp, s.Fmin, s.Fmax, s.Fstart, s.Fstop}),
              (std::array{9750, 10600000, 11700, 10800, 12700, 11000, 12700}));
    // The keys are written, read back and fed to band preset row 0, which must give the same seven
    // texts back.
    const auto row0 = bandPresetTexts(0, frequencyPlanInput(readSettings(parsed(writeTo(IniFile(), s, {})))));
    ASSERT_TRUE(row0);
    EXPECT_EQ((QStringList{row0->lo1, row0->lo2, row0->fswapMhz, row0->bandMinMhz, row0->bandMaxMhz, row0->regStartMhz,
                           row0->regStopMhz}),
              (QStringList{"9750", "10600000", "11700", "10800", "12700", "11000", "12700"}));
}
