/*
 * Checks IniFile, the Windows-1251 text helpers and the number text helpers. IniFile parses bytes
 * into sections and keys found regardless of case, reads a value verbatim after the first '=',
 * writes values in place while keeping other lines byte for byte, and serialises with CR LF in
 * Windows-1251. A UTF-8 file with a BOM is read as UTF-8. load reads at most kIniFileMaxBytes, and
 * save replaces the file whole. The Cp1251 tests compare the code table with the system codec and
 * check the text-file writer, and the NumberText tests pin strToIntDef, parseDecimal and
 * formatFixed, the last against an exact reference.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "config/Cp1251.h"
#include "config/IniFile.h"
#include "common/NumberText.h"

namespace {

// Parses literal bytes the way load would treat a file's content, so tests can start without
// touching the disk.
IniFile parsed(const char* bytes) {
    IniFile ini;
    ini.parse(QByteArray(bytes));
    return ini;
}

// A file that cannot be opened gives empty bytes, so a missing file fails the byte comparison
// instead of the test stopping.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


// A settings file or position table far larger than such a file can be is read up to 1 MiB, ending at
// a whole line, and said so (before: a 65 MB settings file took 900 MB of memory).
TEST(IniFile, AnOversizedFileIsReadUpToItsBoundAtAWholeLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.INI");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SAT]\r\nSatCode=0130\r\n[DVB]\r\n");
    // 100000 lines of about 48 bytes make some 4.8 MB, more than four times the bound, so the cut
    // is certain.
    for (int i = 1; i <= 100000; ++i) f.write("K" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n");
    f.close();
    ASSERT_GT(QFileInfo(path).size(), 4 * kIniFileMaxBytes);
    IniFile ini;
    EXPECT_TRUE(ini.load(path));
    EXPECT_TRUE(ini.wasCut());
    EXPECT_EQ(ini.readString("SAT", "SatCode", ""), "0130");
    const QStringList keys = ini.keys("DVB");
    ASSERT_FALSE(keys.isEmpty());
    // What was kept, serialised again, fits the bound.
    EXPECT_LT(ini.toBytes().size(), kIniFileMaxBytes + 1);
    // The last key read is whole: its value has all 40 characters.
    EXPECT_EQ(ini.readString("DVB", keys.last(), "").size(), 40);

    // A file under the bound must load with wasCut false, so the flag marks only files that were
    // cut.
    IniFile small;
    small.parse("[SAT]\r\nSatCode=0130\r\n");
    ASSERT_TRUE(small.save(dir.filePath("small.INI")));
    EXPECT_TRUE(small.load(dir.filePath("small.INI")));
    EXPECT_FALSE(small.wasCut());
}
}  // namespace

TEST(IniFile, ReadsValuesExactlyAfterTheFirstEqualsSignWithoutRegardToCase) {
    // Blanks around a value are kept, while blanks before a key are not part of it (" Top " is
    // found as Top). Only the first '=' splits, so Expr keeps "a=b", and LF and CR LF line ends
    // both work. readInteger still accepts the value " 12".
    const IniFile ini = parsed("[Form]\nCaption=   S K A L V I O N  \r\n Top = 12\nExpr=a=b\n[calibration]\r\nNoise= -50.0\n");
    EXPECT_EQ(ini.readString("FORM", "caption", "x"), "   S K A L V I O N  ");
    EXPECT_EQ(ini.readString("form", "TOP", "x"), " 12");
    EXPECT_EQ(ini.readString("FORM", "Expr", "x"), "a=b");
    EXPECT_EQ(ini.readString("CALIBRATION", "Noise", "x"), " -50.0");
    EXPECT_EQ(ini.readString("CALIBRATION", "Scale", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("NOSECTION", "Noise", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("FORM", "Top", 0), 12);
    EXPECT_EQ(ini.sections(), QStringList({"Form", "calibration"}));
    EXPECT_EQ(ini.keys("FORM"), QStringList({"Caption", "Top", "Expr"}));
}

TEST(IniFile, KeysAreFoundWithoutRegardToCaseInAnyScriptAfterEveryKindOfChange) {
    // The bytes start with a UTF-8 BOM and hold a Cyrillic key, a key starting with a letter
    // outside the 16-bit range, a repeated K and a blank line before [B].
    IniFile ini = parsed("\xEF\xBB\xBF[A]\nКлюч=1\n\xF0\x90\x90\x80x=2\nK=3\nK=4\nLong=5\n\n[B]\nk=6\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The lambda holds ini by reference, so each later check sees the deletes and writes made
    // before it.
    const auto check = [&ini](std::initializer_list<Case> cases, const char* when) {
        for (const Case& c : cases)
            EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "none"),
                      QString::fromUtf8(c.expected))
                << when << ": [" << c.section << "] " << c.key;
    };
    // Matching is on whole keys: "Lon" and "Longer" must not find "Long".
    check({{"A", "КЛЮЧ", "1"},
           {"a", "ключ", "1"},
           {"A", "\xF0\x90\x90\xA8X", "2"},  // a letter outside the 16-bit range, in its other case
           {"A", "k", "3"},                  // the first of repeated keys
           {"A", "LONG", "5"},
           {"A", "Lon", "none"},
           {"A", "Longer", "none"},
           {"B", "K", "6"}},
          "read");
    // After a key is deleted, the keys behind it must still be found.
    ini.deleteKey("A", "ключ");
    check({{"A", "Ключ", "none"}, {"A", "\xF0\x90\x90\x80X", "2"}, {"A", "K", "3"}, {"A", "long", "5"}}, "after a delete");
    // Only the first K goes, so the second one, K=4, becomes the one found.
    ini.deleteKey("A", "K");
    check({{"A", "K", "4"}}, "after deleting the first of two");
    // Writing "long" replaces the value of the existing key Long rather than adding a key, and "C"
    // creates a new section.
    ini.writeString("A", "New", "7");
    ini.writeString("A", "long", "8");
    ini.writeString("C", "Q", "9");
    check({{"A", "NEW", "7"}, {"A", "Long", "8"}, {"A", "k", "4"}, {"C", "q", "9"}, {"B", "k", "6"}}, "after writes");
    IniFile back;
    // Parsing the serialised text and serialising it again gives the same bytes, so the round trip
    // is stable and the written keys survive it.
    back.parse(ini.toBytes());
    EXPECT_EQ(back.toBytes(), ini.toBytes());
    EXPECT_EQ(back.readString("a", "new", "none"), "7");
}

// Only a whole decimal int32, optionally signed and padded with blanks, is accepted. One past
// either limit, hex, fractions, trailing text, a blank after the sign and empty text all give the
// default -7.
TEST(IniFile, ReadIntegerGivesTheDefaultForAnythingButADecimalInteger) {
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"12", 12},         {" 12 ", 12},   {"+5", 5},         {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},          {"2147483648", -7}, {"-2147483649", -7},
        {"12abc", -7},      {"", -7},       {"0x10", -7},      {"1.5", -7},
        {"- 5", -7},        {"99999999999999999999", -7},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.writeString("S", "K", c.value);
        EXPECT_EQ(ini.readInteger("S", "K", -7), c.expected) << c.value;
    }
}

TEST(IniFile, WritingReplacesInPlaceAppendsNewKeysAndKeepsOtherLinesVerbatim) {
    // The comment line containing '=' is not a key. The replaced line keeps its leading blanks and
    // the text before '=', and only the value changes.
    IniFile ini = parsed("; settings\r\n[A]\r\n  Key1 = old\r\n; note=not a key\r\nKey2=2\r\n\r\n[B]\r\nX=1\r\n");
    ini.writeString("a", "KEY1", " new ");
    ini.writeInteger("A", "Key3", -3);
    ini.writeString("C", "Z", "line1\r\nline2");
    // Key3 is appended after the section's last key, before its blank line. The new section goes
    // at the end, and the CR LF inside a value becomes two blanks so the value stays on one line.
    EXPECT_EQ(ini.toBytes(),
              QByteArray("; settings\r\n[A]\r\n  Key1 = new \r\n; note=not a key\r\nKey2=2\r\nKey3=-3\r\n\r\n"
                         "[B]\r\nX=1\r\n[C]\r\nZ=line1  line2\r\n"));
    EXPECT_EQ(ini.readString("A", "; note", "none"), "none");
    EXPECT_EQ(ini.keys("A"), QStringList({"Key1", "Key2", "Key3"}));
}

TEST(IniFile, DeleteKeyAndEraseSection) {
    // Input with LF endings is serialised with CR LF, and eraseSection removes the header together
    // with its keys.
    IniFile ini = parsed("[A]\nK=1\nL=2\n[B]\nM=3\n");
    ini.deleteKey("A", "k");
    ini.eraseSection("b");
    EXPECT_FALSE(ini.valueExists("A", "K"));
    EXPECT_TRUE(ini.valueExists("A", "L"));
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\nL=2\r\n"));
}

TEST(IniFile, TextIsWindows1251BothWays) {
    IniFile ini;
    ini.writeString("SAT", "SatName", QString::fromUtf8("Экспресс 13°0E"));
    const QByteArray bytes = ini.toBytes();
    // The literal is split after \xB0 so that "0E" is not read as further hex digits of the same
    // escape; each Cyrillic letter takes one byte.
    EXPECT_EQ(bytes, QByteArray("[SAT]\r\nSatName=\xDD\xEA\xF1\xEF\xF0\xE5\xF1\xF1 13\xB0" "0E\r\n"));
    IniFile back;
    back.parse(bytes);
    EXPECT_EQ(back.readString("SAT", "SatName", ""), QString::fromUtf8("Экспресс 13°0E"));
}

TEST(IniFile, EntriesListAKeysValuesInOrderAndAUtf8FileWithBomIsRead) {
    // The keys x and X are different entries listed in file order, the comment line is skipped,
    // and a lookup finds the first one. The BOM file is written back in Windows-1251 without the
    // BOM.
    const IniFile ini = parsed("\xEF\xBB\xBF[SAT]\r\nSatName=\xD0\xAD\xD0\xBA 13\xC2\xB0" "0E\r\n; c\r\nx=1\r\nX=2\r\n");
    using Entry = std::pair<QString, QString>;
    EXPECT_EQ(ini.entries("sat"),
              (QList<Entry>{{"SatName", QString::fromUtf8("Эк 13°0E")}, {"x", "1"}, {"X", "2"}}));
    EXPECT_EQ(ini.readString("SAT", "X", ""), "1");  // the first of repeated keys
    EXPECT_TRUE(ini.toBytes().startsWith("[SAT]\r\nSatName=\xDD\xEA 13\xB0" "0E\r\n"));
}

TEST(Cp1251, TableAgreesWithTheSystemCodecOnAll256Bytes) {
    QStringDecoder system("windows-1251");
    // Without a windows-1251 codec in the Qt build there is nothing to compare against, so the
    // test is skipped rather than failed.
    if (!system.isValid()) GTEST_SKIP() << "no windows-1251 codec in this Qt build";
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString ours = decodeCp1251(all);
    const QString theirs = system.decode(all);
    ASSERT_EQ(ours.size(), 256);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(ours[b].unicode(), theirs[b].unicode()) << "byte " << b;
    // Encoding the decoded text must give back all 256 bytes, so decoding and encoding are exact
    // inverses over the whole page.
    EXPECT_EQ(encodeCp1251(ours), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // A character not in the page becomes a single '?', even one outside the 16-bit range that
    // takes two UTF-16 units. The euro sign is in the page and keeps its own byte.
    EXPECT_EQ(encodeCp1251(QString::fromUtf8("a中b😀c€")), QByteArray("a?b?c\x88"));
}

TEST(Cp1251, SplitsLinesAtLfOrCrLf) {
    // A final line end adds no empty line, an empty line between two lines is kept, and empty text
    // gives no lines.
    EXPECT_EQ(splitTextLines("a\r\nb\n\nc"), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(splitTextLines("a\r\n"), QStringList({"a"}));
    EXPECT_EQ(splitTextLines(""), QStringList());
}

// The one writer of the program's text files (settings, lists, exports, RF spectra).
TEST(Cp1251, TextFileWriterEncodesEndsLinesWithCrLfAndReplacesTheFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("list.trs");
    QString error;
    // Every line, the last included, ends with CR LF.
    ASSERT_TRUE(writeCp1251TextFile(path, {QString::fromUtf8("13°0E Экспресс"), "", "end"}, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("13\xB0" "0E \xDD\xEA\xF1\xEF\xF0\xE5\xF1\xF1\r\n\r\nend\r\n"));
    QStringList back;
    ASSERT_TRUE(readCp1251TextFile(path, back));
    EXPECT_EQ(back, QStringList({QString::fromUtf8("13°0E Экспресс"), "", "end"}));

    // A second write replaces the whole content, and no temporary or backup file is left beside
    // the file.
    ASSERT_TRUE(writeCp1251TextFile(path, {"x"}, &error));
    EXPECT_EQ(readAll(path), QByteArray("x\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"list.trs"}));

    // A missing folder is created unless the caller wants the save to fail.
    EXPECT_TRUE(writeCp1251TextFile(dir.filePath("new/folder/a.ini"), {"a"}, &error));
    EXPECT_EQ(readAll(dir.filePath("new/folder/a.ini")), QByteArray("a\r\n"));
    error.clear();
    // With MissingFolder::Fail the write is refused with a message and no folder is made.
    EXPECT_FALSE(writeCp1251TextFile(dir.filePath("other/b.rfs"), {"b"}, &error, MissingFolder::Fail));
    EXPECT_TRUE(error.startsWith("Cannot create file")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other")));

    // A path that cannot be written (a folder of that name) leaves what is there and says why.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.trs"));
    error.clear();
    EXPECT_FALSE(writeCp1251TextFile(dir.filePath("taken.trs"), {"c"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.trs")).isDir());
    QStringList none;
    // Reading a file that does not exist returns false.
    EXPECT_FALSE(readCp1251TextFile(dir.filePath("absent.trs"), none));
}

TEST(IniFile, LoadOfAMissingFileIsEmptyAndSaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Skalvion_2.INI");

    IniFile ini;
    ini.parse("[OLD]\nK=1\n");
    // Loading a missing file returns false and also drops the sections parsed before.
    EXPECT_FALSE(ini.load(path));
    EXPECT_TRUE(ini.sections().isEmpty());

    ini.writeString("FORM", "Top", "400");
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readAll(path), QByteArray("[FORM]\r\nTop=400\r\n"));

    ini.writeString("FORM", "Top", "1");
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readAll(path), QByteArray("[FORM]\r\nTop=1\r\n"));
    // Nothing but the file itself is left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Skalvion_2.INI"}));

    IniFile again;
    EXPECT_TRUE(again.load(path));
    EXPECT_EQ(again.readInteger("FORM", "Top", 0), 1);

    // Unlike the text-file writer's default, save does not create a missing folder and returns
    // false.
    EXPECT_FALSE(ini.save(dir.filePath("missing/folder/x.INI")));
}

// Only leading blanks are allowed: a trailing blank, a lone sign, empty text and values past int32
// all give the default.
TEST(NumberText, StrToIntDefAcceptsLeadingBlanksOnly) {
    EXPECT_EQ(strToIntDef(" 9750000", 1), 9750000);
    EXPECT_EQ(strToIntDef("-65", 1), -65);
    EXPECT_EQ(strToIntDef("12 ", 1), 1);
    EXPECT_EQ(strToIntDef("", 1), 1);
    EXPECT_EQ(strToIntDef(" ", 1), 1);
    EXPECT_EQ(strToIntDef("-", 1), 1);
    EXPECT_EQ(strToIntDef("3000000000", 1), 1);
}

// An empty optional marks text that must be rejected, such as a comma, hex, inner blanks, a
// separator, inf, nan, a bare point or exponent, and magnitudes outside the range of a double
// (1e400, 1e-400). The subnormal 4e-320 is still accepted.
TEST(NumberText, DecimalTextsUseAPointAndMayHaveBlanksAround) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"-65.0", -65.0}, {" -50.0", -50.0}, {" 1.00 ", 1.0}, {"5", 5.0},     {".5", 0.5},
        {"-1.", -1.0},    {"1e2", 100.0},    {"0,633", {}},   {"abc", {}},    {"", {}},
        {"  ", {}},       {"-", {}},         {"inf", {}},     {"nan", {}},    {"0 -50.", {}},
        {"+5", 5.0},      {"+.5", 0.5},      {"1.e5", 1e5},   {"1e+2", 100.0}, {"5e", {}},
        {".e5", {}},      {".", {}},         {"+", {}},       {"e5", {}},     {"1.2.3", {}},
        {"0x10", {}},     {"1_0", {}},       {"1 0", {}},     {"-0", -0.0},
        // Tab, line feed, vertical tab, form feed and return are blanks; other control and
        // non-ASCII characters are not (also no-break space and Arabic-Indic digits).
        {" \t-3.5\n", -3.5}, {"\v5\f\r", 5.0}, {"\x1C" "5", {}}, {"\xC2\xA0" "5", {}}, {"\xD9\xA3", {}},
        // Correctly rounded however many digits; nothing outside the range of a double.
        {"0000000000000000000000000.1", 0.1}, {"3.14159265358979323846264338", 3.141592653589793},
        {"12345678901234567890123", 1.2345678901234568e22}, {"0.000000000000000000000000000000000000000000001", 1e-45},
        {"1e400", {}},    {"-1e400", {}},    {"1e-400", {}},  {"4e-320", 4e-320},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumberText, FixedFormatRightAlignsAndGrowsWhenNeeded) {
    // The width is a minimum: text is padded on the left to reach it, and longer text such as
    // "-100.00" (7 characters for width 6) is not cut.
    EXPECT_EQ(formatFixed(-50.0, 6, 2), "-50.00");
    EXPECT_EQ(formatFixed(5.5, 6, 2), "  5.50");
    EXPECT_EQ(formatFixed(-100.0, 6, 2), "-100.00");
    EXPECT_EQ(formatFixed(double(0.35f), 4, 2), "0.35");
    EXPECT_EQ(formatFixed(-65.0, 5, 1), "-65.0");
    EXPECT_EQ(formatFixed(5.0, 5, 1), "  5.0");
    // Exact halves round away from zero.
    EXPECT_EQ(formatFixed(5.125, 6, 2), "  5.13");
    EXPECT_EQ(formatFixed(-7.25, 5, 1), " -7.3");
    EXPECT_EQ(formatFixed(0.375, 1, 2), "0.38");
    EXPECT_EQ(formatFixed(1.005, 4, 2), "1.00");  // 1.00499999... in binary
    // Rounding can carry into a new digit: -99.999 becomes -100.00, and 9.96 becomes 10.0.
    EXPECT_EQ(formatFixed(-99.999, 6, 2), "-100.00");
    EXPECT_EQ(formatFixed(9.96, 3, 1), "10.0");
    EXPECT_EQ(formatFixed(0.4, 1, 0), "0");
    EXPECT_EQ(formatFixed(0.5, 1, 0), "1");
    // A negative value that rounds to zero keeps its sign: "-0.00".
    EXPECT_EQ(formatFixed(-0.001, 5, 2), "-0.00");
    // Long texts: integers of 80 to 90 digits (powers of two, exact in binary) print in full.
    for (int e = 265; e <= 300; ++e) {
        const double v = std::ldexp(1.0, e);
        // printf is the reference here because these integers are exact in binary and printf
        // prints them digit for digit.
        EXPECT_EQ(formatFixed(v, 1, 2), QString::asprintf("%.2f", v)) << e;
        EXPECT_EQ(formatFixed(-v, 1, 0), QString::asprintf("%.0f", -v)) << e;
    }
}

// The text of a value's exact binary expansion rounded by hand, halves away from zero.
QString fixedByExactExpansion(double value, int decimals) {
    std::vector<char> text(1500);
    // No double has more than 1074 binary fraction digits, so it has at most 1074 decimal ones and
    // 1100 places print the value exactly.
    std::snprintf(text.data(), text.size(), "%.1100f", std::fabs(value));  // every double exactly
    QByteArray digits(text.data());
    const qsizetype point = digits.indexOf('.');
    // The first digit dropped decides the rounding: 5 or more rounds up, whatever follows. Since
    // only the magnitude is rounded, halves go away from zero.
    const bool roundUp = digits[point + 1 + decimals] >= '5';
    // With no decimals the point is dropped too.
    digits.truncate(decimals > 0 ? point + 1 + decimals : point);
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        // The carry moves left over 9s and skips the point. If it runs past the first digit a 1 is
        // prepended, turning 9.96 at one decimal into 10.0.
        for (; i >= 0 && (digits[i] == '9' || digits[i] == '.'); --i)
            if (digits[i] == '9') digits[i] = '0';
        if (i < 0) digits.prepend('1');
        else ++digits[i];
    }
    // signbit keeps the '-' for -0.0 and for negatives that round to zero, matching formatFixed's
    // "-0.00".
    if (std::signbit(value)) digits.prepend('-');
    return QString::fromLatin1(digits);
}

TEST(NumberText, FixedFormatRoundsTheExactBinaryValue) {
    // Levels, frequencies and their halves at every magnitude the files hold, and random bit patterns.
    std::mt19937_64 random(20261213);
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.005, 1.005, 2.675, 1e-5, 5e-324,
                                  999999.9999995, 4503599627370495.5, 9007199254740993.0, 1e17, 1e22, 1.5e-7};
    std::uniform_real_distribution<double> level(-120.0, 20.0);
    for (int i = 0; i < 400; ++i) {
        values.push_back(level(random));
        // Levels with three decimals plus 0.0005 sit close to a half at three decimals, where
        // rounding is hardest.
        values.push_back(std::round(level(random) * 1000.0) / 1000.0 + 0.0005);  // near a half
        // Scaling by 2 to the power -80..79 spreads the levels over many magnitudes.
        values.push_back(std::ldexp(level(random), int(random() % 160) - 80));
        const uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        // Random bit patterns cover any double; those that are infinite or NaN are skipped.
        if (std::isfinite(any)) values.push_back(any);
    }
    for (const double v : values)
        for (const int decimals : {0, 1, 2, 3, 4, 5, 6, 8, 12, 18, 19})
            ASSERT_EQ(formatFixed(v, 1, decimals), fixedByExactExpansion(v, decimals)) << v << " " << decimals;
}
