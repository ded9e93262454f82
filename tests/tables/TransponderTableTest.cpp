/*
 * Tests how a satellite position table in INI form is read and shown. cutTransponderLine slices a
 * raw [DVB] line into fixed-column fields, and transponderListText joins them back into a list
 * row. readTransponderTable and readPositionFile fill the name, count and list rows from
 * [SATTYPE], [UPDATE] and [DVB], and transponderTableTexts builds the captions and the status
 * line. pickTransponderRow turns a chosen row back into tuning values. Each INI is parsed from
 * CRLF text in memory.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include "config/IniFile.h"
#include "tables/TransponderTable.h"

namespace {

// The expected text of each field after cutting; a shorter field is padded with a leading blank.
struct CutCase {
    const char* line;
    const char *Frik, *Pol, *SR, *FES, *Modul, *SNR;
};

TEST(TransponderLineCutting, FieldsFollowTheColumnsAndTheFourDigitShift) {
    // Modul always takes nine characters and SNR takes up to six after it, so "DVB-S,QPSK" leaves
    // just "K" for the SNR.
    const CutCase cases[] = {
        {"11034,H,27500,34,DVB-S,QPSK", "11034", "H", "27500", "34", "DVB-S,QPS", "K"},
        // A four-digit frequency moves every later column one to the left.
        {"3840,H,27500,34,DVB-S,QPSK", " 3840", "H", "27500", "34", "DVB-S,QPS", "K"},
        {"11034,H,7200,34,DVB-S,QPSK", "11034", "H", " 7200", "34", "DVB-S,QPS", "K"},
        // Both shifts add up.
        {"3840,V,7200,23,S2,8PSK,   12.5", " 3840", "V", " 7200", "23", "S2,8PSK, ", "  12.5"},
        // The list text of the reader cuts back to the same fields.
        {"11034 H 27500 34 DVB-S,QPS                K", "11034", "H", "27500", "34", "DVB-S,QPS", "     0"},
        // Six blank SNR columns read as 0.
        {"12188,V,27500,34,DVB-S,QPSK      ", "12188", "V", "27500", "34", "DVB-S,QPS", "K     "},
        {"12188,V,27500,34,DVB-S,QPS      ", "12188", "V", "27500", "34", "DVB-S,QPS", "     0"},
        // Short and empty lines give short fields, never a crash.
        {"11034,H", "11034", "H", "", "", "", ""},
        {"", "", "", "", "", "", ""},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Cutting works on columns, not on commas, so it accepts both comma lines and
        // space-separated list text.
        const TransponderRow r = cutTransponderLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.Frik, QString::fromLatin1(c.Frik));
        EXPECT_EQ(r.Pol, QString::fromLatin1(c.Pol));
        EXPECT_EQ(r.SR, QString::fromLatin1(c.SR));
        EXPECT_EQ(r.FES, QString::fromLatin1(c.FES));
        EXPECT_EQ(r.Modul, QString::fromLatin1(c.Modul));
        EXPECT_EQ(r.SNR, QString::fromLatin1(c.SNR));
    }
}

// The 26 columns of fields are padded to 30 and the six-column SNR follows. Here the cut SNR is
// "K,  8.", so the last digit of 8.1 is lost.
TEST(TransponderListText, IsThirtyColumnsOfFieldsThenTheSnr) {
    const TransponderRow r = cutTransponderLine(QStringLiteral("3840,H,7200,34,DVB-S,QPSK,  8.1"));
    const QString text = transponderListText(r);
    EXPECT_EQ(text, QStringLiteral(" 3840 H  7200 34 DVB-S,QPS    K,  8."));
    EXPECT_EQ(text.left(30).size(), 30);
}

IniFile iniOf(const char* text) {
    IniFile ini;
    ini.parse(QByteArray(text));
    return ini;
}

// The position comes from the numeric code, 0130 as 130, in tenths of a degree. The rows vector
// has count + 1 entries, so rows[2] is the second transponder. listRows always has
// kTransponderListRows entries: row 0 holds the count text, the transponders follow as list text,
// and every later row is empty. The first row gives the first frequency in kHz and polarization
// item 1 for V.
TEST(TransponderTableReader, ReadsNameCountRowsAndTheFirstTransponder) {
    const IniFile ini = iniOf(
        "[SATTYPE]\r\n1=0130\r\n2=Hot Bird 13B\r\n[DVB]\r\n0=3\r\n"
        "1=10719,V,27500,56,DVB-S2,8PSK\r\n2=3840,H,7200,34,DVB-S,QPSK\r\n");
    const TransponderTable t = readTransponderTable(ini, QStringLiteral("old"), QStringLiteral("0049"));
    ASSERT_TRUE(t.codeIsNumber);
    EXPECT_EQ(t.SatCode, QStringLiteral("0130"));
    EXPECT_EQ(t.SatName, QStringLiteral("Hot Bird 13B"));
    EXPECT_EQ(t.SatPosition, 130);
    // Key 3 is missing: the table ends after row 2 (before: row 2 was repeated as row 3).
    EXPECT_EQ(t.count, 2);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[2].Frik, QStringLiteral(" 3840"));
    EXPECT_EQ(t.listRows.size(), kTransponderListRows);
    EXPECT_EQ(t.listRows[0], QStringLiteral("2  transponders"));
    EXPECT_TRUE(t.listRows[3].isEmpty());
    EXPECT_EQ(t.listRows[1], QStringLiteral("10719 V 27500 56 DVB-S2,8P    SK"));
    EXPECT_TRUE(t.listRows[4].isEmpty());
    EXPECT_TRUE(t.hasFirstRow);
    EXPECT_EQ(t.firstFreqKhz, 10719000);
    EXPECT_EQ(t.firstPolarizationItem, 1);

    // Position 130 becomes the prefix 13°0E_, and the captions add the name and the latitude and
    // longitude texts.
    const TransponderTableTexts x = transponderTableTexts(t, QStringLiteral("50.5"), QStringLiteral("30.5"));
    EXPECT_EQ(x.positionPrefix, QStringLiteral("13°0E_"));
    EXPECT_EQ(x.spectrumCaption, QStringLiteral("13°0E_Hot Bird 13B   @  50.5°N : 30.5°E "));
    EXPECT_EQ(x.mainCaption, QStringLiteral("   Position 13°0E_  Hot Bird 13B"));
    EXPECT_EQ(x.statusLine, QStringLiteral("   2  transponders  (the table ends after row 2 of 3)"));
}

// The name in [UPDATE] key 3 replaces the one in [SATTYPE] key 2. Rows are capped at 200 entries
// and list rows at 1-199, while count keeps the full 250. Code 3550 shows as 5°0W, that is 3600 -
// 3550 tenths west.
TEST(TransponderTableReader, UpdateNameWinsAndLongTablesListOnly199Rows) {
    QByteArray text = "[SATTYPE]\r\n1=3550\r\n2=Amos\r\n[UPDATE]\r\n3=Amos 3 & 7\r\n[DVB]\r\n0=250\r\n";
    for (int i = 1; i <= 250; ++i) text += QByteArray::number(i) + "=" + QByteArray::number(10700 + i) + ",H,27500,34,DVB-S,QPSK\r\n";
    IniFile ini;
    ini.parse(text);
    const TransponderTable t = readTransponderTable(ini, QString(), QString());
    EXPECT_EQ(t.SatName, QStringLiteral("Amos 3 & 7"));
    EXPECT_EQ(t.count, 250);
    EXPECT_EQ(t.listRows[0], QStringLiteral("250  transponders"));
    EXPECT_EQ(t.rows.size(), 200u);
    EXPECT_TRUE(t.listRows[199].startsWith(QStringLiteral("10899 H")));
    EXPECT_TRUE(t.listRows[200].isEmpty());
    EXPECT_EQ(transponderTableTexts(t, "0", "0").positionPrefix, QStringLiteral("5°0W_"));
    EXPECT_TRUE(transponderTableTexts(t, "0", "0").statusLine.endsWith(" (the list holds the first 199)"));
}

// A code that is not a number stops the reading early, so no list rows are filled.
TEST(TransponderTableReader, RefusesACodeThatIsNoNumberAndDefaultsTheFirstFrequency) {
    const TransponderTable bad = readTransponderTable(iniOf("[SATTYPE]\r\n1=HB13\r\n"), "x", "0049");
    EXPECT_FALSE(bad.codeIsNumber);
    EXPECT_TRUE(bad.listRows.isEmpty());

    // A first row whose frequency can't be read falls back to 12090000 kHz and item 0.
    const TransponderTable odd = readTransponderTable(iniOf("[SATTYPE]\r\n1=0130\r\n[DVB]\r\n0=1\r\n1=abcde,x\r\n"), "", "");
    EXPECT_EQ(odd.firstFreqKhz, 12090000);
    EXPECT_EQ(odd.firstPolarizationItem, 0);

    // No [DVB] section: no rows, and the status says there is no count (before: "-1  transponders").
    const TransponderTable none = readTransponderTable(iniOf("[SATTYPE]\r\n1=0130\r\n"), "", "");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.listRows[0], QStringLiteral("0  transponders"));
    EXPECT_FALSE(none.hasFirstRow);
    EXPECT_TRUE(transponderTableTexts(none, "0", "0").statusLine.endsWith("0  transponders  (no transponder count [DVB] 0)"));
}

// What a position file puts into the satellite name, the list and the status line. Nothing of the
// satellite shown before stays (before: a missing file kept its name, a table cut short repeated its
// last row, and the count line "2" stood in the list's row 0, where a pick tuned 2000 kHz).
TEST(PositionFile, ListsWhatTheFileHoldsAndSaysWhatIsMissing) {
    struct Case {
        const char* name;
        QByteArray text;  // empty: no file
        const char* edit2;
        int count;
        QStringList rows;  // list rows 0.. as they must read; every row after them is empty
        const char* status;
    };
    const QByteArray head = "[SATTYPE]\r\n1=0130\r\n2=Hot Bird\r\n[DVB]\r\n";
    const Case cases[] = {
        {"a whole table", head + "0=2\r\n1=10719,V,27500,56\r\n2=3840,H,7200,34\r\n", "Hot Bird", 2,
         {"2  transponders", "10719,V,27500,56", "3840,H,7200,34"}, "Hot Bird   2 transponders"},
        {"no file", "", "", 0, {"0  transponders"},
         " No position table Positions/0130.INI: no satellite name, no transponders "},
        {"an empty file", "\r\n", "", 0, {"0  transponders"},
         " No position table Positions/0130.INI: no satellite name, no transponders "},
        {"no count", head + "1=10719,V,27500,56\r\n", "Hot Bird", 0, {"0  transponders"},
         "Hot Bird   0 transponders (Positions/0130.INI has no transponder count [DVB] 0)"},
        {"cut short", head + "0=40\r\n1=10719,V,27500,56\r\n2=3840,H,7200,34\r\n", "Hot Bird", 2,
         {"2  transponders", "10719,V,27500,56", "3840,H,7200,34"},
         "Hot Bird   2 transponders (Positions/0130.INI ends after row 2 of 40)"},
        {"no name", "[SATTYPE]\r\n1=0130\r\n[DVB]\r\n0=1\r\n1=10719,V,27500,56\r\n", "", 1,
         {"1  transponders", "10719,V,27500,56"}, "   1 transponders"},
    };
    // Unlike readTransponderTable, readPositionFile keeps the raw [DVB] line text in the list
    // rows. Its status line names the file and says what is missing in each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        ini.parse(c.text);
        const PositionFile p = readPositionFile(ini, QStringLiteral("0130"), QStringLiteral("Positions/0130.INI"));
        EXPECT_EQ(p.satCode, QStringLiteral("0130"));
        EXPECT_EQ(p.SatPosition, 130);
        EXPECT_EQ(p.satName, QString::fromUtf8(c.edit2));
        EXPECT_EQ(p.count, c.count);
        // The list is always the full length, even with no file, so every row must be checked for
        // being empty.
        ASSERT_EQ(p.listRows.size(), kTransponderListRows);
        for (int i = 0; i < kTransponderListRows; ++i)
            EXPECT_EQ(p.listRows[i], i < c.rows.size() ? c.rows[i] : QString()) << "row " << i;
        EXPECT_EQ(p.statusLine, QString::fromUtf8(c.status));
    }
    // An empty INI and a code that is not a number leave a fixed default position.
    EXPECT_EQ(readPositionFile(IniFile(), QStringLiteral("x"), "x.INI").SatPosition, 315);
}

// Polarization item 0 is H; V and R in either case give 1. The frequency in kHz is always the MHz
// times 1000. The four-digit shifts apply to raw lines as in cutTransponderLine, and rows that
// can't be read give 12073 MHz, H and 27500 kS/s.
TEST(TransponderPick, LoadsFrequencyPolarizationAndRateFromListRowsAndRawLines) {
    struct Case {
        const char* row;
        int32_t mhz;
        int pol;
        int32_t rateKs;
    };
    const Case cases[] = {
        {"11034 H 27500 34 DVB-S,QPS       K", 11034, 0, 27500},
        {"12188 R 30000 23", 12188, 1, 30000},
        {"12188 r 30000 23", 12188, 1, 30000},
        {"10719 v 22000 56", 10719, 1, 22000},
        {"11034 H  7200 34", 11034, 0, 7200},
        {" 3840 V 27500 34", 3840, 1, 27500},
        // Raw lines as the position file lists them: four-digit fields follow the reader's rule.
        {"3840,V,7200,34,DVB-S,QPSK", 3840, 1, 7200},
        {"11034,H,27500,34", 11034, 0, 27500},
        // The header and empty rows fall back to the defaults.
        {"  F  pol SR  FEC  mod      SNR,dB Reserve Streams  BBW,kHz  bitrate", 12073, 0, 27500},
        {"", 12073, 0, 27500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const TransponderPick p = pickTransponderRow(QString::fromLatin1(c.row));
        EXPECT_EQ(p.freqMhz, c.mhz);
        EXPECT_EQ(p.freqKhz, c.mhz * 1000);
        EXPECT_EQ(p.polarizationItem, c.pol);
        EXPECT_EQ(p.symbolRateKs, c.rateKs);
    }
    EXPECT_EQ(pickTransponderRow(QStringLiteral("12188 R 30000 23")).statusLine,
              QStringLiteral(" Adjusting  transponder  12188 MHz   R  30000 kS/s "));
}

}  // namespace
