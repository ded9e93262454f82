#include <gtest/gtest.h>

#include "QStringPrint.h"

#include "config/IniFile.h"
#include "tables/TransponderTable.h"

namespace {

struct CutCase {
    const char* line;
    const char *Frik, *Pol, *SR, *FES, *Modul, *SNR;
};

TEST(TransponderLineCutting, FieldsFollowTheColumnsAndTheFourDigitShift) {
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
        const TransponderRow r = cutTransponderLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.Frik, QString::fromLatin1(c.Frik));
        EXPECT_EQ(r.Pol, QString::fromLatin1(c.Pol));
        EXPECT_EQ(r.SR, QString::fromLatin1(c.SR));
        EXPECT_EQ(r.FES, QString::fromLatin1(c.FES));
        EXPECT_EQ(r.Modul, QString::fromLatin1(c.Modul));
        EXPECT_EQ(r.SNR, QString::fromLatin1(c.SNR));
    }
}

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

TEST(TransponderTableReader, ReadsNameCountRowsAndTheFirstTransponder) {
    const IniFile ini = iniOf(
        "[SATTYPE]\r\n1=0130\r\n2=Hot Bird 13B\r\n[DVB]\r\n0=3\r\n"
        "1=10719,V,27500,56,DVB-S2,8PSK\r\n2=3840,H,7200,34,DVB-S,QPSK\r\n");
    const TransponderTable t = readTransponderTable(ini, QStringLiteral("old"), QStringLiteral("0049"));
    ASSERT_TRUE(t.codeIsNumber);
    EXPECT_EQ(t.SatCode, QStringLiteral("0130"));
    EXPECT_EQ(t.SatName, QStringLiteral("Hot Bird 13B"));
    EXPECT_EQ(t.SatPosition, 130);
    EXPECT_EQ(t.count, 3);
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[2].Frik, QStringLiteral(" 3840"));
    // Key 3 is missing: the previous line is repeated.
    EXPECT_EQ(t.rows[3].Frik, QStringLiteral(" 3840"));
    EXPECT_EQ(t.listRows.size(), kTransponderListRows);
    EXPECT_EQ(t.listRows[0], QStringLiteral("3  transponders"));
    EXPECT_EQ(t.listRows[1], QStringLiteral("10719 V 27500 56 DVB-S2,8P    SK"));
    EXPECT_TRUE(t.listRows[4].isEmpty());
    EXPECT_TRUE(t.hasFirstRow);
    EXPECT_EQ(t.firstFreqKhz, 10719000);
    EXPECT_EQ(t.firstPolarizationItem, 1);

    const TransponderTableTexts x = transponderTableTexts(t, QStringLiteral("50.5"), QStringLiteral("30.5"));
    EXPECT_EQ(x.positionPrefix, QStringLiteral("13°0E_"));
    EXPECT_EQ(x.spectrumCaption, QStringLiteral("13°0E_Hot Bird 13B   @  50.5°N : 30.5°E "));
    EXPECT_EQ(x.mainCaption, QStringLiteral("   Position 13°0E_  Hot Bird 13B"));
    EXPECT_EQ(x.statusLine, QStringLiteral("   3  transponders "));
}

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
}

TEST(TransponderTableReader, RefusesACodeThatIsNoNumberAndDefaultsTheFirstFrequency) {
    const TransponderTable bad = readTransponderTable(iniOf("[SATTYPE]\r\n1=HB13\r\n"), "x", "0049");
    EXPECT_FALSE(bad.codeIsNumber);
    EXPECT_TRUE(bad.listRows.isEmpty());

    const TransponderTable odd = readTransponderTable(iniOf("[SATTYPE]\r\n1=0130\r\n[DVB]\r\n0=1\r\n1=abcde,x\r\n"), "", "");
    EXPECT_EQ(odd.firstFreqKhz, 12090000);
    EXPECT_EQ(odd.firstPolarizationItem, 0);

    // No [DVB] section: a count of -1, no rows.
    const TransponderTable none = readTransponderTable(iniOf("[SATTYPE]\r\n1=0130\r\n"), "", "");
    EXPECT_EQ(none.count, -1);
    EXPECT_EQ(none.listRows[0], QStringLiteral("-1  transponders"));
    EXPECT_FALSE(none.hasFirstRow);
}

TEST(PositionFile, PutsTheRawLinesIntoTheListAndClearsTheRest) {
    QStringList current;
    for (int i = 0; i < kTransponderListRows; ++i) current << QStringLiteral("old %1").arg(i);
    const IniFile ini = iniOf("[SATTYPE]\r\n1=0130\r\n2=Hot Bird\r\n[DVB]\r\n0=2\r\n1=10719,V,27500,56\r\n2=3840,H,7200,34\r\n");
    const PositionFile p = readPositionFile(ini, QStringLiteral("013"), QStringLiteral("typed"), 7, current);
    EXPECT_EQ(p.Edit1, QStringLiteral("0130"));
    EXPECT_EQ(p.Edit2, QStringLiteral("Hot Bird"));
    EXPECT_EQ(p.SatPosition, 130);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.listRows[0], QStringLiteral("2"));
    EXPECT_EQ(p.listRows[2], QStringLiteral("3840,H,7200,34"));
    EXPECT_TRUE(p.listRows[3].isEmpty());
    EXPECT_EQ(p.statusLine, QStringLiteral("Hot Bird   2 transponders"));

    // A missing file keeps the edits and the count; row 0 stays, the rows after the count are emptied.
    const PositionFile missing = readPositionFile(IniFile(), QStringLiteral("01"), QStringLiteral("typed"), 0, current);
    EXPECT_EQ(missing.Edit1, QStringLiteral("01"));
    EXPECT_EQ(missing.Edit2, QStringLiteral("typed"));
    EXPECT_EQ(missing.SatPosition, 1);
    EXPECT_EQ(missing.listRows[0], QStringLiteral("old 0"));
    EXPECT_TRUE(missing.listRows[1].isEmpty());
    EXPECT_EQ(readPositionFile(IniFile(), QStringLiteral("x"), "", 0, current).SatPosition, 315);
}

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
