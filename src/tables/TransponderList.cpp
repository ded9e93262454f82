/*
 * Builds the fixed-column lines of a transponder list: the rule, the header, one row per found
 * carrier, the position line, the totals and the V/H footer lines. Every cell is placed by padding
 * or cutting the line so the text starts at a 1-based column. It also compares new rows with a
 * previous list, matching rows by their frequency and polarization cells to give each row an SNR
 * change. Small helpers build the previous list's path and the base name for a save.
 */
#include "tables/TransponderList.h"
#include "config/StartupText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "common/DecimalText.h"
#include "config/Cp1251.h"
#include "config/CodeTables.h"
#include "common/NumberText.h"
#include "common/PlaceText.h"

namespace {
// A negative count gives an empty string, so width arithmetic that drops below zero pads nothing.
QString blanks(int n) { return QString(std::max(0, n), QLatin1Char(' ')); }

// The first n characters; none for n <= 0 (QString::left would return the whole text).
QString leftN(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }

// Cuts the line after column `column - 1` (padding it when shorter) and appends `text`: the field
// then starts at `column`, and a longer text in front of it is cut there.
void placeAt(QString& line, int column, const QString& text) {
    // Example: line "abc", column 6 gives "abc  " plus text, so the text starts at column 6. A
    // 30-character line is cut to its first 5 characters first.
    line = leftN(line, column - 1).leftJustified(column - 1, QLatin1Char(' ')) + text;
}

// nearbyint uses the current rounding mode, by default half to even. roundTo(0.125, 100) gives
// 12.5, which rounds to 12, so the result is 0.12.
double roundTo(double value, double scale) { return std::nearbyint(value * scale) / scale; }

}  // namespace

QString listRuleLine() { return QString(kListWidth, QLatin1Char('_')); }

QString listHeaderLine() {
    return QStringLiteral("  Freq  Pol  SR  FEC  Modul  SNR   LM Pilot Inv   CW     BR   Rof   SSTD  Coding  Frame ISSYI NPD  Type of Stream ");
}

QString listColumns(const QString& line, int first, int last) { return line.mid(first - 1, last - first + 1); }

QString transponderListRow(int32_t freq, const SignalInfoRec& r, float margin, const QString& mode) {
    // Freq, Pol, SR and FEC follow one another: 8 + 3 + 6 characters, then the FEC name.
    QString line = QStringLiteral(" ") + shortestDecimalText(freq / 10.0);
    // freq is in tenths of a MHz. A whole-MHz value gets two blanks in place of its tenths. A
    // value below 100000 (a four-digit MHz) gets one blank in front. Both keep the Freq field at
    // one width.
    if (freq % 10 == 0) line += QStringLiteral("  ");
    if (freq < 100000) line = QStringLiteral(" ") + line;
    line += r.PolCode != 0 ? QStringLiteral(" V ") : QStringLiteral(" H ");
    const int32_t k = r.SymbolRate / 1000;
    // The symbol rate divided by 1000 is right-aligned in five characters. For example, 27500 gets
    // no blank, 7200 gets one, 500 gets two and 50 gets three.
    line += blanks((k < 100) + (k < 1000) + (k < 10000)) + QString::number(k) + QStringLiteral(" ");
    line += fecName(r.Fec) + blanks(23);
    if (r.Modulation > 1) placeAt(line, 22, modulationName(r.Modulation) + blanks(10));
    // An SNR from 0 up to below 10 starts one column later, so its integer digit ends where the
    // two-digit values end.
    placeAt(line, r.Snr >= 0 && r.Snr < 10 ? 30 : 29, shortestDecimalText(roundTo(r.Snr, 10)) + blanks(17));
    // A margin below -0.04 starts one column earlier, which leaves room for its minus sign.
    placeAt(line, margin < -0.04f ? 35 : 36, shortestDecimalText(roundTo(double(margin), 10)) + blanks(6));
    placeAt(line, 41, switchStateName(r.Pilot) + blanks(6));
    placeAt(line, 45, switchStateName(r.Inversion) + blanks(7));
    placeAt(line, 49, shortestDecimalText(r.CarrierWidthKhz / 1000.0) + blanks(16));
    // For example, 38014567 becomes 3801.4567, rounds to 3801 and prints as 38.01. A zero bit rate
    // leaves the cell empty.
    placeAt(line, 56, (r.BitRate != 0 ? shortestDecimalText(std::nearbyint(r.BitRate / 10000.0) / 100) : QString()) + blanks(8));
    // Roll-off code 3 gives 0.2 and code 2 gives 0.25. Every other code gives 0.35.
    const double rollOff = r.RollOff == 3 ? 0.2 : r.RollOff == 2 ? 0.25 : 0.35;
    placeAt(line, 63, shortestDecimalText(roundTo(rollOff, 100)) + blanks(6));
    placeAt(line, 68, standardName(r.Standard) + blanks(7));
    if (r.Standard == 0) {
        placeAt(line, 76, QString());  // no DVB framing to report: columns 76-150 stay blank
    } else {
        placeAt(line, 76, mode + blanks(7));
        placeAt(line, 83, frameSizeName(r.Frame) + blanks(7));
        placeAt(line, 90, offOnName(r.Issyi) + blanks(7));
        placeAt(line, 95, offOnName(r.Npd) + blanks(7));
        QString stream;
        // With several streams the cell reads "TS[n] " followed by the ids joined by commas.
        // Otherwise it shows the stream type name and "Single".
        if (r.StreamCount > 0) {
            QStringList ids;
            for (int i = 0; i < std::min<int32_t>(r.StreamCount, int32_t(sizeof r.StreamIds)); ++i)
                ids << QString::number(r.StreamIds[i]);
            stream = QStringLiteral("TS[") + QString::number(r.StreamCount) + QStringLiteral("] ") + ids.join(QLatin1Char(',')) +
                     QStringLiteral(" ");
        } else {
            stream = streamTypeName(r.StreamType) + QStringLiteral(" ") + QStringLiteral("Single    ");
        }
        placeAt(line, 99, stream);
    }
    // This pads or cuts the line to 150 characters, so the quality field always starts at column
    // 151.
    placeAt(line, kRowQualityColumn, QString());
    // A carrier with a non-negative margin and a nonzero FEC prints quality 100. Any other carrier
    // prints its level in dBm.
    const bool locked = margin >= 0 && r.Fec != 0;
    return line + (locked ? QStringLiteral("100") : QString::number(r.LevelDbm));
}

QString listPositionLine(const ListContext& ctx) {
    const int32_t p = ctx.satPosition;
    // West positions end in two blanks, east ones start with them: the texts keep one width.
    QString t = isWestPosition(p) ? orbitalPositionText(p) + QStringLiteral("  ") : QStringLiteral("  ") + orbitalPositionText(p);
    t += QStringLiteral(" @ ") + siteText(ctx.latitudeText, ctx.longitudeText, 4);
    // Example: with a=30, b=10 and c=20, the free space is 114-20-30-10=54. That gives r=30+27=57,
    // so the name starts at column 58.
    const int a = int(t.size()), b = int(ctx.satName.size()), c = int(ctx.antennaText.size());
    const int r = a + (kListWidth - c - a - b) / 2;  // the name centred between position and antenna
    const QString line = leftN(t + blanks(60), r) + ctx.satName + blanks(60);
    // The 60 padding blanks make the line reach 114-c characters. Appending the antenna text then
    // makes the line end at column 114.
    return leftN(line, kListWidth - c) + ctx.antennaText;
}

QString listTotalsLine(int32_t locked, int32_t listCount, double snrAverage, double marginAverage) {
    // A count of 5 gives "Locked  5", 42 gives "Locked 42" and 123 gives "Locked123". All three
    // end at column 9.
    QString line = (locked > 99 ? QStringLiteral("Locked") : QStringLiteral("Locked ")) + (locked < 10 ? QStringLiteral(" ") : QString()) +
                   QString::number(locked) + QStringLiteral("  ") + QString::number(listCount) + blanks(15);
    // The part holding the list count is cut at 15 characters. "SNRav=" is followed by at most
    // four characters of the SNR average, rounded to hundredths. The margin average starts at
    // column 36.
    line = leftN(line, 15) + QStringLiteral("       SNRav=") + leftN(shortestDecimalText(roundTo(snrAverage, 100)), 4) + blanks(6);
    return leftN(line, 35) + shortestDecimalText(roundTo(marginAverage, 10));
}

QString listVLine(int32_t foundCountV, const ListContext& ctx) {
    // The count starts at column 12. With Terms on, the terms line starts at column 19, and dF
    // shows at most five characters. The padding blanks make the cut at 97 always leave 97
    // characters, so the time starts at column 98.
    QString line = QStringLiteral("         V ") + QString::number(foundCountV) + blanks(120);
    if (ctx.terms)
        line = leftN(line, 18) + ctx.termsLine + QStringLiteral(";   dF=") + leftN(shortestDecimalText(ctx.mhzPerPixel), 5) +
               QStringLiteral("MHz") + blanks(29) + blanks(120);
    return leftN(line, 97) + ctx.now.toString(QStringLiteral("hh:mm  dd.MM.yyyy "));
}

QString listHLine(int32_t foundCountH, const ListContext& ctx) {
    return leftN(QStringLiteral("         H ") + QString::number(foundCountH) + blanks(19), 15) + QStringLiteral("     ") +
           ctx.deviceName + QStringLiteral("   Skalvion") + ctx.versionText;
}


namespace {
// A list cell as a number; a cell that is no number, or none a list can hold (|value| above 10^6,
// which also keeps the arithmetic below in range), is unreadable.
std::optional<double> cellNumber(const QString& line, int first, int last) {
    const std::optional<double> v = parseDecimal(listColumns(line, first, last));
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e6) return std::nullopt;
    return v;
}
}  // namespace

bool compareWithPreviousList(const QStringList& newRows, const QStringList& previousLines, std::vector<int32_t>& snrChange,
                             int32_t& matches, QString* error, std::vector<int32_t>* unreadableLines) {
    constexpr qsizetype kFirstRowLine = 6;  // index of the first row among the file's lines
    // This drops the first six and the last four lines, so a 30-line file gives 20 rows; fewer
    // than ten lines give none. With no previous list, the new rows are compared with themselves,
    // so each row finds at least itself.
    const QStringList oldRows =
        previousLines.isEmpty() ? newRows : previousLines.mid(kFirstRowLine, std::max<qsizetype>(0, previousLines.size() - 10));
    const qsizetype oldFirstLine = previousLines.isEmpty() ? 0 : kFirstRowLine;
    // Rows of the previous list that cannot be read take no part; they are named once.
    std::vector<bool> oldReadable(size_t(oldRows.size()), true);
    for (qsizetype j = 0; j < oldRows.size(); ++j) {
        if (cellNumber(oldRows[j], 1, 8) && cellNumber(oldRows[j], 29, 33)) continue;
        oldReadable[size_t(j)] = false;
        if (unreadableLines && !previousLines.isEmpty()) unreadableLines->push_back(int32_t(oldFirstLine + j + 1));
    }
    snrChange.assign(size_t(newRows.size()), kNewTransponder);
    matches = 0;
    for (qsizetype i = 0; i < newRows.size(); ++i) {
        auto unreadable = [&](int first, int last) {
            if (error) *error = QStringLiteral("'%1' is not a valid floating point value").arg(listColumns(newRows[i], first, last));
            return false;
        };
        const std::optional<double> freq = cellNumber(newRows[i], 1, 8);
        if (!freq) return unreadable(1, 8);
        // Frequencies are compared in tenths of a MHz. For example, 11538.0 (115380) against
        // 11537.6 (115376) differs by 4 and matches, while 11537.5 differs by 5 and is skipped.
        // Column 10, the polarization, must be equal.
        const int64_t f = std::llround(std::nearbyint(10 * *freq));
        for (qsizetype j = 0; j < oldRows.size(); ++j) {
            const QString& old = oldRows[j];
            if (!oldReadable[size_t(j)] || listColumns(old, 10, 10) != listColumns(newRows[i], 10, 10)) continue;
            if (std::abs(f - int64_t(std::nearbyint(10 * *cellNumber(old, 1, 8)))) >= 5) continue;  // 0.5 MHz or more apart
            // The new SNR is read only once a counterpart exists, so an unmatched row with an
            // unreadable SNR still passes. The first matching old row wins. For example, new 9.5
            // against old 8.2 gives 13.
            const std::optional<double> snr = cellNumber(newRows[i], 29, 33);
            if (!snr) return unreadable(29, 33);
            snrChange[size_t(i)] = int32_t(std::nearbyint(10 * (*snr - *cellNumber(old, 29, 33))));
            ++matches;
            break;
        }
    }
    // A comparison with no counterpart still reports 1 match.
    if (matches == 0) matches = 1;
    return true;
}

QString previousListPath(const QString& programDir, const QString& satCode) {
    return programDir + QStringLiteral("/Positions/Transponders/") + satCode + QStringLiteral(".trs");
}

QString saveBaseName(const QString& satDateTag, const QDateTime& now) {
    return satDateTag + now.toString(QStringLiteral("hhmm"));
}
