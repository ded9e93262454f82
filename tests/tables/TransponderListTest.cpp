/*
 * Tests the fixed-column transponder list. transponderListRow formats single rows, and the totals,
 * V, H and position lines form the footer. buildTransponderList sorts and filters a
 * FoundCarrierTable, compareWithPreviousList matches a new list against a saved one, and the
 * receiver exports turn list rows into channel table lines. The row and add helpers build scan
 * records the way a scan would fill them. context supplies the satellite, antenna, terms and time
 * texts that the footer lines print. Frequencies are passed in units of 100 kHz, so 110000 stands
 * for 11000.0 MHz.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "QtPrinters.h"
#include "FakeTunerDevice.h"
#include "blindscan/ListSaveSteps.h"
#include "tables/ReceiverExports.h"
#include "tables/TransponderList.h"

namespace {
// The carrier width is sps/1000*1.35 in kHz, with integer division first, so 27500000 S/s gives
// 37125 and prints as 37.125. LevelDbm is the value printed in the last three columns, and the
// builder reads it as quality. Polarization 1 prints as V and 0 as H.
SignalInfoRec row(int32_t sps, int pol = 1, double snr = 9.8, int mod = 2, int fec = 3, int standard = 2) {
    SignalInfoRec r = lockedRecord(0, pol, sps, snr);
    r.Modulation = mod;
    r.Fec = fec;
    r.Standard = standard;
    r.CarrierWidthKhz = int32_t(sps / 1000 * 1.35);
    r.LevelDbm = 100;
    r.Pilot = 2;
    r.Inversion = 1;
    r.BitRate = 0;
    return r;
}

// Adds a row to the table as the scan would.
void add(FoundCarrierTable& t, int32_t freq, const SignalInfoRec& r, float margin = 1.9f, const QString& mode = QStringLiteral("ACM")) {
    SignalInfoRec rec = r;
    // The record keeps kHz while append takes 100 kHz units, so 110000 becomes 11000000 kHz.
    rec.FreqKhz = freq * 100;
    // append returns the index of the new row, which is used to set that row's label; the builder
    // test later checks that some labels are cleared.
    const int n = t.append(r.PolCode, freq, margin, mode, rec);
    t.FoundLabel[n] = QStringLiteral("label");
}

// The texts keep their leading and trailing blanks because the footer lines place them unchanged
// into fixed widths. satPosition 48 prints as 4°8E, mhzPerPixel 2.0 prints as dF=2MHz, and now
// gives the stamp at the end of the V line.
ListContext context() {
    ListContext c;
    c.satPosition = 48;
    c.satName = QStringLiteral(" Astra 4A  &  SES 5");
    c.antennaText = QStringLiteral(" 0.84m  Inverto Black Ultra");
    c.latitudeText = QStringLiteral("50.5");
    c.longitudeText = QStringLiteral("30.5");
    c.termsLine = QStringLiteral("    Terms:  Band=15; Step=15; Sm=9; Noise=0.34dB ");
    c.mhzPerPixel = 2.0;
    c.deviceName = QStringLiteral("SimTuner");
    c.versionText = QStringLiteral("2.0");
    c.now = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
    return c;
}
}  // namespace

// The first 17 columns hold the whole MHz right-aligned in columns 2-6, then either .d for a
// half-MHz fraction or two blanks, then the polarization letter and the symbol rate in kS/s
// right-aligned to five places. For example, 39005 gives "  3900.5" and 99000 S/s gives "   99".
// Every row is exactly 153 characters long.
TEST(ListRow, FrequencyPolarizationAndSymbolRateColumns) {
    struct Case { int32_t freq; int32_t sps; const char* first17; };
    const Case cases[] = {
        {110000, 27500000, " 11000   V 27500 "},
        {107145, 2200000, " 10714.5 V  2200 "},
        {39005, 800000, "  3900.5 V   800 "},
        {39000, 45000000, "  3900   V 45000 "},
        {127000, 99000, " 12700   V    99 "},
    };
    for (const Case& c : cases) {
        const QString line = transponderListRow(c.freq, row(c.sps), 1.9f, QStringLiteral("ACM"));
        EXPECT_EQ(line.left(17), QString::fromLatin1(c.first17)) << c.freq;
        EXPECT_EQ(line.size(), 153);
    }
}

// listColumns takes 1-based inclusive column numbers, so columns 151-153 are the last three
// characters of a 153-character row.
TEST(ListRow, EveryLaterColumnStartsWhereItShould) {
    SignalInfoRec r = row(27500000, 0, 12.34, 2, 9);
    // The bit rate is given in bit/s and prints in Mbit/s with two decimals, so 62254000 shows as
    // 62.25. StreamCount and StreamIds fill the TS[n] column with the IDs separated by commas.
    r.BitRate = 62254000;
    r.RollOff = 2;
    r.Frame = 1;
    r.Issyi = 1;
    r.StreamCount = 2;
    r.StreamIds[0] = 1;
    r.StreamIds[1] = 200;
    // The margin 2.43 rounds to one decimal, 2.4, in columns 36-38. The mode text is left-aligned
    // in columns 76-82.
    const QString line = transponderListRow(117275, r, 2.43f, QStringLiteral("VCMc"));
    EXPECT_EQ(listColumns(line, 9, 11), QStringLiteral(" H "));
    EXPECT_EQ(listColumns(line, 18, 21), QStringLiteral("9/10"));
    EXPECT_EQ(listColumns(line, 22, 27), QStringLiteral(" 8PSK "));
    EXPECT_EQ(listColumns(line, 29, 33), QStringLiteral("12.3 "));   // 10 dB and above start at 29
    EXPECT_EQ(listColumns(line, 36, 38), QStringLiteral("2.4"));
    EXPECT_EQ(listColumns(line, 41, 43), QStringLiteral(" On"));
    EXPECT_EQ(listColumns(line, 45, 47), QStringLiteral("Off"));
    EXPECT_EQ(listColumns(line, 49, 55), QStringLiteral("37.125 "));
    EXPECT_EQ(listColumns(line, 56, 62), QStringLiteral("62.25  "));
    EXPECT_EQ(listColumns(line, 63, 67), QStringLiteral("0.25 "));
    EXPECT_EQ(listColumns(line, 68, 75), QStringLiteral("DVB-S2  "));
    EXPECT_EQ(listColumns(line, 76, 82), QStringLiteral("VCMc   "));
    EXPECT_EQ(listColumns(line, 83, 89), QStringLiteral("Short  "));
    EXPECT_EQ(listColumns(line, 90, 94), QStringLiteral(" On  "));
    EXPECT_EQ(listColumns(line, 95, 98), QStringLiteral("Off "));
    EXPECT_EQ(listColumns(line, 99, 111), QStringLiteral("TS[2] 1,200  "));
    EXPECT_EQ(listColumns(line, 151, 153), QStringLiteral("100"));

    SignalInfoRec s = row(2200000, 1, 7.46, 1, 0, 1);  // DVB-S QPSK, FEC unknown
    s.LevelDbm = 99;
    const QString dvbs = transponderListRow(110000, s, 0.0f, QStringLiteral("CCM"));
    EXPECT_EQ(listColumns(dvbs, 18, 28), QStringLiteral(" ?         "));  // QPSK: no modulation text
    EXPECT_EQ(listColumns(dvbs, 29, 33), QStringLiteral(" 7.5 "));        // below 10 dB starts at 30
    EXPECT_EQ(listColumns(dvbs, 35, 37), QStringLiteral(" 0 "));
    EXPECT_EQ(listColumns(dvbs, 56, 67), QStringLiteral("       0.35 "));  // no bit rate
    EXPECT_EQ(listColumns(dvbs, 99, 114), QStringLiteral("Transport Single"));
    EXPECT_EQ(listColumns(dvbs, 151, 153), QStringLiteral("99"));          // FEC 0: not counted as locked

    // With standard, modulation and FEC all 0 the row is fully unknown. A negative SNR and margin
    // keep their sign and round to one decimal: -1.26 gives -1.3.
    SignalInfoRec none = row(2200000, 1, -1.26, 0, 0, 0);
    const QString unknown = transponderListRow(110000, none, -0.3f, QStringLiteral("ACM"));
    EXPECT_EQ(listColumns(unknown, 29, 33), QStringLiteral("-1.3 "));
    EXPECT_EQ(listColumns(unknown, 35, 38), QStringLiteral("-0.3"));
    EXPECT_EQ(listColumns(unknown, 68, 150).trimmed(), QStringLiteral("?"));  // standard 0: 76-150 blank
}

// The locked count and the total sit in fixed slots that shift as the numbers grow. The average
// SNR keeps three significant digits (9.846 gives 9.85, 12.345 gives 12.3) and the last argument
// is rounded to an integer (1.96 gives 2, 0.04 gives 0).
TEST(ListFooter, TotalsAndPolarizationLines) {
    struct Case { int locked, count; const char* start; };
    const Case cases[] = {{0, 0, "Locked  0  0   "}, {5, 6, "Locked  5  6   "}, {12, 14, "Locked 12  14  "}, {123, 130, "Locked123  130 "}};
    for (const Case& c : cases) {
        const QString line = listTotalsLine(c.locked, c.count, 9.846, 1.96);
        EXPECT_EQ(line.left(15), QString::fromLatin1(c.start));
        EXPECT_EQ(line.mid(15), QStringLiteral("       SNRav=9.85   2"));
    }
    EXPECT_EQ(listTotalsLine(1, 1, 12.345, 0.04).mid(15), QStringLiteral("       SNRav=12.3   0"));
    const ListContext ctx = context();
    const QString v = listVLine(7, ctx);
    // With terms on, an 18-column count field is followed by the terms text plus the dF value
    // padded to 79 columns, and then the time and date.
    EXPECT_EQ(v, QStringLiteral("         V 7      ") + QStringLiteral("    Terms:  Band=15; Step=15; Sm=9; Noise=0.34dB ;   dF=2MHz").leftJustified(79) +
                     QStringLiteral("14:05  12.12.2026 "));
    ListContext plain = ctx;
    plain.terms = false;
    // Without terms the count field alone is padded to 97 columns (18 + 79), so the time stamp
    // stays in the same place.
    EXPECT_EQ(listVLine(12, plain), QStringLiteral("         V 12").leftJustified(97) + QStringLiteral("14:05  12.12.2026 "));
    // The H line carries the device name and the version text in place of the terms.
    EXPECT_EQ(listHLine(3, ctx), QStringLiteral("         H 3        SimTuner   Skalvion2.0"));
    const QString pos = listPositionLine(ctx);
    // The position line is 114 wide, the same width as the underscore rule in the list's header.
    // It holds the position, the satellite name and the antenna text, with 22 blanks between each.
    EXPECT_EQ(pos.size(), 114);
    EXPECT_TRUE(pos.startsWith(QStringLiteral("  4°8E @ 50.5°N : 30.5°E") + QString(22, QLatin1Char(' ')) + ctx.satName));
    EXPECT_TRUE(pos.endsWith(QStringLiteral(" Astra 4A  &  SES 5") + QString(22, QLatin1Char(' ')) + ctx.antennaText)) << pos.toStdString();
}

// buildTransponderList changes the table it reads. The per-polarization counts drop by the rows it
// leaves out, labels change and every FoundMark is reset, while TransponderCount and the rows
// themselves stay. Rows are sorted by frequency whatever their polarization. The duplicate
// tolerance is the carrier width in kHz divided by 200, in 100 kHz units: 30 MS/s gives 40500 /
// 200 = 202.5.
TEST(ListBuilder, SortsDropsNearDuplicatesAndLowQuality) {
    FoundCarrierTable t;
    add(t, 117000, row(27500000, 0));
    add(t, 110010, row(30000000, 1));          // 11001.0 V: near-duplicate of 11000.0 V (tolerance 202.5)
    add(t, 110000, row(30000000, 1));
    add(t, 110005, row(30000000, 0));          // other polarization: listed
    SignalInfoRec weak = row(5000000, 1);
    weak.LevelDbm = 5;                          // quality 5: never listed
    add(t, 120000, weak);
    // A small margin of 0.5 does not drop a row; only quality and near duplicates do.
    add(t, 107145, row(2200000, 1), 0.5f);
    ASSERT_EQ(t.FoundCountV, 4);
    ASSERT_EQ(t.FoundCountH, 2);
    const TransponderList list = buildTransponderList(t, context());
    ASSERT_EQ(list.ListCount, 4);
    ASSERT_EQ(list.lines.size(), 14);
    const QStringList rows = list.rows();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral(" 10714.5 V")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral(" 11000   V")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral(" 11000.5 H")));
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral(" 11700   H")));
    EXPECT_EQ(t.FoundCountV, 2);                // the duplicate and the weak row counted off
    EXPECT_EQ(t.FoundCountH, 2);
    EXPECT_TRUE(t.FoundLabel[2].isEmpty());
    EXPECT_EQ(t.FoundLabel[5], QStringLiteral("label"));
    EXPECT_EQ(t.TransponderCount, 6);           // the table keeps its rows
    for (int n = 0; n <= FoundCarrierTable::kRows; ++n) EXPECT_EQ(t.FoundMark[n], 0);
    EXPECT_TRUE(list.lines[11].startsWith(QStringLiteral("Locked  4  4")));
    // The V line shows the count after the build, 2, not the 4 counted during the scan.
    EXPECT_TRUE(list.lines[12].startsWith(QStringLiteral("         V 2")));
    EXPECT_EQ(list.lines[2], QString(114, QLatin1Char('_')));
    EXPECT_EQ(list.lines[4], listHeaderLine());
}

TEST(ListBuilder, DuplicateWithinOneHundredKhzMinimumAndAllRowsLeftOut) {
    FoundCarrierTable t;
    add(t, 110000, row(500000, 1));             // width 675 kHz: tolerance 3.375
    add(t, 110003, row(500000, 1));             // 300 kHz: duplicate
    add(t, 110004, row(100000, 1));             // width 135: tolerance at least 1.0: 400 kHz is not
    EXPECT_EQ(buildTransponderList(t, context()).ListCount, 2);

    FoundCarrierTable empty;
    SignalInfoRec weak = row(5000000, 0);
    weak.LevelDbm = 5;
    add(empty, 110000, weak);
    const TransponderList list = buildTransponderList(empty, context());
    EXPECT_EQ(list.ListCount, 0);
    EXPECT_EQ(list.lines.size(), 10);
    EXPECT_TRUE(list.lines[7].startsWith(QStringLiteral("Locked  0  0")));
    EXPECT_EQ(empty.FoundCountH, 0);
}

// Change values are SNR differences in tenths of a dB. A current row finds its counterpart only in
// the same polarization and strictly less than 5 units (500 kHz) away. 110004 against 110000 at
// 7.5 dB gives 82 - 75 = 7. 112005 is exactly 500 kHz off and counts as new, and so does V 115000,
// because the saved row at 115000 is H. The H row at 8.6 dB against 9.0 dB gives -4.
TEST(ListComparison, CounterpartWithinHalfAMegahertzAndSnrChange) {
    const auto listRowAt = [](int32_t freq, double snr, int pol = 1) {
        return transponderListRow(freq, row(27500000, pol, snr), 1.0f, QStringLiteral("ACM"));
    };
    const auto fileOf = [](const QStringList& rows) {
        QStringList lines = {" ", "pos", "_", "  ", "head", "_"};
        lines << rows << "_" << "Locked" << "V" << "H";
        return lines;
    };
    const QStringList previous = fileOf({listRowAt(110000, 7.5), listRowAt(112000, 9.0), listRowAt(115000, 9.0, 0)});
    const QStringList current = {listRowAt(110004, 8.2), listRowAt(112005, 9.0), listRowAt(115000, 8.6, 1),
                                 listRowAt(115000, 8.6, 0)};
    std::vector<int32_t> change;
    int32_t matches = 0;
    ASSERT_TRUE(compareWithPreviousList(current, previous, change, matches, nullptr));
    EXPECT_EQ(change, (std::vector<int32_t>{7, kNewTransponder, kNewTransponder, -4}));
    EXPECT_EQ(matches, 2);

    // The first save compares the list with itself: nothing is new, nothing changed.
    ASSERT_TRUE(compareWithPreviousList(current, QStringList(), change, matches, nullptr));
    EXPECT_EQ(change, (std::vector<int32_t>{0, 0, 0, 0}));

}

TEST(ListComparison, UnreadableRowsOfThePreviousListAreSkippedAndNamed) {
    const auto listRowAt = [](int32_t freq, double snr, int pol = 1) {
        return transponderListRow(freq, row(27500000, pol, snr), 1.0f, QStringLiteral("ACM"));
    };
    const QStringList current = {listRowAt(110004, 8.2), listRowAt(112005, 9.0), listRowAt(114000, 6.0)};
    QStringList previous = {" ", "pos", "_", "  ", "head", "_", listRowAt(110000, 7.5), listRowAt(112000, 9.0),
                            listRowAt(114000, 5.0), "_", "Locked", "V", "H"};
    previous[6].replace(0, 8, QStringLiteral(" 11000,0"));  // a decimal comma
    previous[7].replace(0, 8, QStringLiteral("    9e99"));  // out of any range (undefined once converted)
    // Characters 28-32 are the SNR field (columns 29-33), so only the SNR is made unreadable.
    previous[8].replace(28, 5, QStringLiteral("  nan"));
    std::vector<int32_t> change;
    int32_t matches = 0;
    std::vector<int32_t> unreadable;
    QString error;
    ASSERT_TRUE(compareWithPreviousList(current, previous, change, matches, &error, &unreadable)) << error.toStdString();
    // Rows at indexes 6, 7 and 8 are reported 1-based as 7, 8 and 9. A skipped row can't match
    // anything, so every current row counts as new.
    EXPECT_EQ(unreadable, (std::vector<int32_t>{7, 8, 9}));  // line numbers in the file
    EXPECT_EQ(change, (std::vector<int32_t>{kNewTransponder, kNewTransponder, kNewTransponder}));

    // One readable row still finds its counterpart.
    previous[8] = listRowAt(114000, 5.0);
    unreadable.clear();
    ASSERT_TRUE(compareWithPreviousList(current, previous, change, matches, &error, &unreadable));
    EXPECT_EQ(unreadable, (std::vector<int32_t>{7, 8}));
    // 6.0 dB against 5.0 dB gives 10 tenths. The other two rows still have unreadable counterparts
    // and stay new.
    EXPECT_EQ(change, (std::vector<int32_t>{kNewTransponder, kNewTransponder, 10}));
    EXPECT_EQ(matches, 1);
}

// Each line starts with index=MHz,polarization,kS/s, and the FEC follows as two digits: 9 gives
// 91, 3 gives 34, 2 gives 23, and 0 leaves two blanks. The tail depends on the program. In the
// level-and-SNR form, the dBm figure is noiseText plus the row's SNR, rounded: -50 + 12.3 gives
// -38, and -50 + 7.5 gives -42.
TEST(ReceiverTables, RowTailsPerProgram) {
    ExportContext ctx;
    ctx.noiseText = QStringLiteral("-50");
    ctx.now = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
    const auto rowOf = [](int mod, int fec, int standard, double snr) {
        return transponderListRow(117275, row(27500000, 0, snr, mod, fec, standard), 1.0f, QStringLiteral("ACM"));
    };
    struct Case { ReceiverProgram program; QString listRow; const char* line; };
    const Case cases[] = {
        {ReceiverProgram::DVBDream, rowOf(5, 9, 2, 12.3), "3=11728,H,27500,91,S2,NBC_QPSK"},
        {ReceiverProgram::DVBDream, rowOf(2, 3, 2, 12.3), "3=11728,H,27500,34,S2,8PSK  "},
        {ReceiverProgram::DVBDream, rowOf(3, 3, 2, 12.3), "3=11728,H,27500,34,S2,16APSK"},
        {ReceiverProgram::DVBDream, rowOf(1, 0, 1, 12.3), "3=11728,H,27500,  ,DVB-S,QPSK"},
        {ReceiverProgram::SmartDVB, rowOf(1, 2, 1, 12.3), "3=11728,H,27500,23,DVB-S,QPSK"},
        {ReceiverProgram::SmartDVB, rowOf(5, 2, 2, 12.3), "3=11728,H,27500,23,S2,QPSK2 "},
        {ReceiverProgram::AltDVB, rowOf(2, 3, 2, 12.3), "3=11728,H,27500,34,2 ;-38 dBm, 12.3  dB; 14:05 12/12/2026"},
        {ReceiverProgram::AltDVB, rowOf(1, 3, 1, 7.5), "3=11728,H,27500,34,1 ;-42 dBm,  7.5  dB; 14:05 12/12/2026"},
    };
    for (const Case& c : cases) {
        QString line;
        ASSERT_TRUE(receiverTableLine(c.program, 3, c.listRow, ctx, line, nullptr));
        EXPECT_EQ(line, QString::fromLatin1(c.line));
    }
    // 11727.5 MHz rounds to the even 11728; 11726.5 to 11726.
    QString line;
    ASSERT_TRUE(receiverTableLine(ReceiverProgram::SmartDVB, 1,
                                  transponderListRow(117265, row(27500000), 1.0f, QStringLiteral("ACM")), ctx, line, nullptr));
    EXPECT_TRUE(line.startsWith(QStringLiteral("1=11726,V,")));
}

TEST(ReceiverTables, WrittenOnlyWhereTheProgramFolderExistsAndReadBackAsCp1251) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // mkpath creates the intermediate Positions folder too; programs whose folder is missing are
    // skipped without an error.
    QDir(dir.path()).mkpath(QStringLiteral("Positions/AltDVB"));
    ExportContext ctx;
    ctx.satCode = QStringLiteral("4.8E");
    ctx.satName = QStringLiteral(" Astra 4A  &  SES 5");
    ctx.latitudeText = QStringLiteral("50.5");
    ctx.longitudeText = QStringLiteral("30.5");
    ctx.noiseText = QStringLiteral("-50");
    ctx.versionText = QStringLiteral("2.0");
    ctx.now = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
    const QStringList rows = {transponderListRow(117275, row(27500000), 1.0f, QStringLiteral("ACM"))};
    QStringList written;
    ASSERT_TRUE(writeReceiverTables(dir.path(), rows, ctx, written, nullptr));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral("Positions/AltDVB/4.8E.ini")));
    QFile file(written[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("; \r\n;     Registred  @  50.5\xB0N : 30.5\xB0" "E "));
    EXPECT_TRUE(bytes.contains("\r\n[DVB]\r\n0=1\r\n1=11728,V,27500,34,2 ;-40 dBm,  9.8  dB; 14:05 12/12/2026\r\n"));
    QStringList back;
    ASSERT_TRUE(readCp1251TextFile(written[0], back));
    EXPECT_EQ(back[3], QStringLiteral(";     Created  14:05 12.12.2026   by  Skalvion 2.0"));
    // The 12 lines read back are the comment header, the section lines, the count and the one row.
    EXPECT_EQ(back.size(), 12);
}
