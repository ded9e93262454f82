/*
 * Turns a transponder-table IniFile into values for the window. cutTransponderLine splits a [DVB]
 * line by character position, shifting the later columns for each four-digit number it meets.
 * readTransponderTable cuts each line for the list, while readPositionFile lists the raw lines.
 * Both stop at the first missing [DVB] key and put "<count>  transponders" in list row 0. Both add
 * a note for a missing count, a table cut short or one too long. transponderTableTexts builds the
 * captions from a read table, and pickTransponderRow cuts a clicked row again into tuning values
 * with defaults.
 */
#include "tables/TransponderTable.h"

#include <algorithm>
#include <climits>

#include "config/IniFile.h"
#include "common/NumberText.h"
#include "config/StartupText.h"
#include "common/PlaceText.h"

namespace {

// Characters `first`..`first + count - 1` (1-based); shorter near the end of the line, like Copy.
QString columns(const QString& line, int first, int count) {
    // Example: columns(line, 0, 5) gives characters 1 to 4. A count of zero or less, or a start
    // past the end of the line, gives an empty string.
    if (first < 1) {
        count += first - 1;
        first = 1;
    }
    if (count <= 0 || first > line.size()) return QString();
    return line.mid(first - 1, count);
}

// A five-character number field that ends in "," held a four-digit number: write it right-aligned
// and move the following columns one to the left.
QString rightAlignFourDigits(const QString& field, int& offset) {
    // For example, "3840," becomes " 3840" and the offset drops by one. Fields shorter than five
    // characters pass unchanged.
    if (field.size() >= 5 && field[4] == QChar(',')) {
        --offset;
        return QStringLiteral(" ") + field.left(4);
    }
    return field;
}

QString nameOf(const IniFile& ini, const QString& fallback) {
    // An [UPDATE] 3 value other than "0" (the default when the key is missing) wins. Otherwise
    // [SATTYPE] 2 is used, and `fallback` when that is missing too.
    const QString update = ini.readString(QStringLiteral("UPDATE"), QStringLiteral("3"), QStringLiteral("0"));
    if (update != QStringLiteral("0")) return update;
    return ini.readString(QStringLiteral("SATTYPE"), QStringLiteral("2"), fallback);
}

QStringList emptyListRows() {
    QStringList rows;
    for (int i = 0; i < kTransponderListRows; ++i) rows << QString();
    return rows;
}

}  // namespace

TransponderRow cutTransponderLine(const QString& line) {
    TransponderRow row;
    int d = 0;
    // Trace of "3840,V,7200,34": Frik is " 3840" with d=-1, and Pol is taken from column 6. SR is
    // "7200," and becomes " 7200" with d=-2, and FES is read from column 13. A five-digit line
    // such as "11034,H,27500,34" keeps the nominal columns.
    row.Frik = rightAlignFourDigits(columns(line, 1, 5), d);
    row.Pol = columns(line, 7 + d, 1);
    row.SR = rightAlignFourDigits(columns(line, 9 + d, 5), d);
    row.FES = columns(line, 15 + d, 2);
    row.Modul = columns(line, 18 + d, 9);
    row.SNR = columns(line, 27 + d, 6);
    // A blank SNR field reads as 0. A shorter or empty field is kept as it is.
    if (row.SNR == QStringLiteral("      ")) row.SNR = QStringLiteral("     0");
    return row;
}

QString transponderListText(const TransponderRow& row) {
    // Frik, Pol, SR and FES with their separators take 17 characters and Modul 9 more. The 20
    // blanks then let SNR start at column 31 even when the fields are short.
    const QString joined = row.Frik + ' ' + row.Pol + ' ' + row.SR + ' ' + row.FES + ' ' + row.Modul +
                           QString(20, QChar(' '));
    return joined.left(30) + row.SNR;
}

TransponderTable readTransponderTable(const IniFile& ini, const QString& currentSatName,
                                      const QString& currentSatCode) {
    TransponderTable t;
    t.SatName = nameOf(ini, currentSatName);
    t.SatCode = ini.readString(QStringLiteral("SATTYPE"), QStringLiteral("1"), currentSatCode);
    // A code that is no number returns before the list rows are made, so listRows and rows stay
    // empty.
    const int32_t noNumber = INT32_MIN;
    t.SatPosition = strToIntDef(t.SatCode, noNumber);
    if (t.SatPosition == noNumber) {
        t.codeIsNumber = false;
        t.SatPosition = 0;
        return t;
    }
    t.listRows = emptyListRows();
    t.count = ini.readInteger(QStringLiteral("DVB"), QStringLiteral("0"), -1);
    if (t.count < 0) {
        t.note = QStringLiteral(" (no transponder count [DVB] 0)");
        t.count = 0;
    }
    t.update0 = ini.readString(QStringLiteral("UPDATE"), QStringLiteral("0"), QString());
    t.update1 = ini.readString(QStringLiteral("UPDATE"), QStringLiteral("1"), QString());
    t.update2 = ini.readString(QStringLiteral("UPDATE"), QStringLiteral("2"), QString());

    // A count up to 200 reads every row. A count of 201 or more reads 199 rows, and the count
    // itself stays as read, so row 0 shows, for example, "250  transponders".
    const int n = t.count > 200 ? kTransponderTableMaxRead : t.count;
    if (n < t.count)
        t.note = QStringLiteral(" (the list holds the first ") + QString::number(n) + QStringLiteral(")");
    // rows[0] is a placeholder so that rows[i] holds line i. With i at most 200, listRows[i] stays
    // inside its 201 rows.
    t.rows.assign(1, TransponderRow{});
    for (int i = 1; i <= n; ++i) {
        // A table cut short ends at its last row: a missing row is not filled with the one before.
        if (!ini.valueExists(QStringLiteral("DVB"), QString::number(i))) {
            // This note replaces any earlier one. The count shrinks to the rows read, so the list
            // header and the status line agree with the rows shown.
            t.note = QStringLiteral(" (the table ends after row ") + QString::number(i - 1) + QStringLiteral(" of ") +
                     QString::number(t.count) + QStringLiteral(")");
            t.count = i - 1;
            break;
        }
        const QString line = ini.readString(QStringLiteral("DVB"), QString::number(i), QString());
        const TransponderRow row = cutTransponderLine(line);
        t.rows.push_back(row);
        t.listRows[i] = transponderListText(row);
        if (i == 1) {
            t.hasFirstRow = true;
            const int32_t mhz = strToIntDef(row.Frik, INT32_MIN);
            // For example, "11034" gives 11034000. A value that cannot be read, or whose times
            // 1000 would overflow, keeps 12090000.
            t.firstFreqKhz = (mhz == INT32_MIN || mhz > INT32_MAX / 1000 || mhz < INT32_MIN / 1000) ? 12090000
                                                                                                  : mhz * 1000;
            // Only "V" or "v" selects item 1 here. "R" stays 0, unlike in pickTransponderRow.
            t.firstPolarizationItem = (row.Pol == QStringLiteral("V") || row.Pol == QStringLiteral("v")) ? 1 : 0;
        }
    }
    if (ini.wasCut()) t.note += QStringLiteral(" (only the start of the oversized file read)");
    t.listRows[0] = QString::number(t.count) + QStringLiteral("  transponders");
    return t;
}

TransponderTableTexts transponderTableTexts(const TransponderTable& table, const QString& latitudeText,
                                            const QString& longitudeText) {
    TransponderTableTexts x;
    x.positionPrefix = satFolderName(table.SatPosition) + QStringLiteral("_");
    x.spectrumCaption = x.positionPrefix + table.SatName + QStringLiteral("   @  ") + siteText(latitudeText, longitudeText) +
                        QStringLiteral(" ");
    x.mainCaption = QStringLiteral("   Position ") + x.positionPrefix + QStringLiteral("  ") + table.SatName;
    // Characters 35 .. length - 1 of the caption: the tail of a long satellite name.
    const qsizetype tail = x.mainCaption.size() - 35;
    // Example: a 40-character caption gives mid(34, 5), which is characters 35 to 39. A caption of
    // 35 characters or fewer adds nothing.
    x.statusLine = (tail > 0 ? x.mainCaption.mid(34, tail) : QString()) + QStringLiteral("   ") +
                   QString::number(table.count) + QStringLiteral("  transponders ") + table.note;
    return x;
}

PositionFile readPositionFile(const IniFile& ini, const QString& currentCode, const QString& fileName) {
    PositionFile p;
    p.listRows = emptyListRows();
    // Nothing of another satellite stays: no file, or a file without a table, gives no name and no rows.
    if (!ini.sectionExists(QStringLiteral("SATTYPE")) && !ini.sectionExists(QStringLiteral("DVB"))) {
        p.satCode = currentCode;
        p.SatPosition = strToIntDef(p.satCode, 315);
        p.listRows[0] = QStringLiteral("0  transponders");
        p.statusLine = QStringLiteral(" No position table ") + fileName + QStringLiteral(": no satellite name, no transponders ");
        return p;
    }
    // The empty fallback means a file without a name leaves Edit2 empty rather than keeping the
    // previous satellite's name.
    p.satName = nameOf(ini, QString());
    p.satCode = ini.readString(QStringLiteral("SATTYPE"), QStringLiteral("1"), currentCode);
    p.SatPosition = strToIntDef(p.satCode, 315);
    const int32_t count = ini.readInteger(QStringLiteral("DVB"), QStringLiteral("0"), -1);
    QString note;
    if (count < 0) note = QStringLiteral(" (") + fileName + QStringLiteral(" has no transponder count [DVB] 0)");
    // The list has rows 0..200: a longer table shows its first 200 lines, and says so.
    const int wanted = std::max(count, 0);
    // For example, a count of 250 lists 200 rows with the note "first 200 of 250". A negative or
    // missing count lists none.
    const int last = std::min(wanted, kTransponderListRows - 1);
    if (wanted > last)
        note = QStringLiteral(" (the list holds the first ") + QString::number(last) + QStringLiteral(" of ") +
               QString::number(wanted) + QStringLiteral(")");
    // A table cut short ends at its last row: a missing row is not filled with the one before.
    int read = 0;
    for (int i = 1; i <= last; ++i) {
        const QString key = QString::number(i);
        if (!ini.valueExists(QStringLiteral("DVB"), key)) {
            note = QStringLiteral(" (") + fileName + QStringLiteral(" ends after row ") + QString::number(read) +
                   QStringLiteral(" of ") + QString::number(wanted) + QStringLiteral(")");
            break;
        }
        // Rows go into the list as raw lines, without being cut as the table reader does.
        p.listRows[i] = ini.readString(QStringLiteral("DVB"), key, QString());
        read = i;
    }
    p.count = read;
    if (ini.wasCut()) note += QStringLiteral(" (only the start of the oversized ") + fileName + QStringLiteral(" read)");
    p.listRows[0] = QString::number(p.count) + QStringLiteral("  transponders");
    p.statusLine =
        p.satName + QStringLiteral("   ") + QString::number(p.count) + QStringLiteral(" transponders") + note;
    return p;
}

TransponderPick pickTransponderRow(const QString& rowText) {
    TransponderPick pick;
    const TransponderRow row = cutTransponderLine(rowText);
    const int32_t mhz = strToIntDef(row.Frik, 12073);
    // For example, "11034" gives 11034 MHz and 11034000 kHz. A value that cannot be read, or one
    // too large to multiply by 1000, gives 12073.
    pick.freqMhz = (mhz > INT32_MAX / 1000 || mhz < INT32_MIN / 1000) ? 12073 : mhz;
    pick.freqKhz = pick.freqMhz * 1000;
    pick.polarizationLetter = row.Pol;
    const QString p = row.Pol.toUpper();
    // The check ignores case: V or R gives item 1, and any other letter gives 0.
    pick.polarizationItem = (p == QStringLiteral("V") || p == QStringLiteral("R")) ? 1 : 0;
    pick.symbolRateKs = strToIntDef(row.SR, 27500);
    pick.statusLine = QStringLiteral(" Adjusting  transponder  ") + QString::number(pick.freqMhz) +
                      QStringLiteral(" MHz   ") + row.Pol + QStringLiteral("  ") + QString::number(pick.symbolRateKs) +
                      QStringLiteral(" kS/s ");
    return pick;
}
