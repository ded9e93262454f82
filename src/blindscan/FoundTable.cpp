/*
 * Keeps the blind scan's found-carrier rows and counters. record() looks for a counted row of the
 * same polarization near the frequency and rewrites it through setRow(), otherwise append() takes
 * the next row number and raises the total and that polarization's count. The counters are
 * references, so every write lands in whatever variables the table was bound to. foundTableDump()
 * turns the counted rows into text lines.
 */
#include "blindscan/FoundTable.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "config/CodeTables.h"
#include "common/NumberText.h"

int FoundCarrierTable::append(int paintPol, int32_t freq100Khz, float margin, const QString& mode,
                              const SignalInfoRec& info) {
    // A full table or a negative count writes nothing and returns 0, the number of no row.
    if (isFull() || TransponderCount < 0) return 0;
    // Pre-increment keeps entry 0 unused: the first carrier gets row 1.
    const int n = ++TransponderCount;
    if (paintPol == 1) ++FoundCountV; else ++FoundCountH;
    setRow(n, freq100Khz, margin, mode, info);
    return n;
}

void FoundCarrierTable::setRow(int n, int32_t freq100Khz, float margin, const QString& mode, const SignalInfoRec& info) {
    FoundFreq[n] = freq100Khz;
    // Mark 0 tells the list writer the row is new; the label is cleared so an updated carrier is
    // labelled afresh.
    FoundMark[n] = 0;
    FoundMargin[n] = margin;
    FoundMode[n] = mode;
    FoundInfo[n] = info;
    FoundLabel[n].clear();
}

bool isSameCarrier(double freqA100Khz, double freqB100Khz, int32_t occupiedKhz) {
    // Half the carrier width in 100 kHz units, at least 100 kHz.
    const double tolerance = std::max(1.0, occupiedKhz / 200.0);
    return std::abs(freqA100Khz - freqB100Khz) < tolerance;
}

int FoundCarrierTable::rowOfCarrier(int paintPol, int32_t freq100Khz, int32_t occupiedKhz) const {
    const int32_t pol = paintPol == 1 ? 1 : 0;
    // The match tests the row's PolCode, not the paintPol it was appended with; min() keeps the
    // loop inside the arrays.
    for (int n = 1; n <= std::min(TransponderCount, kRows); ++n)
        if ((FoundInfo[n].PolCode != 0 ? 1 : 0) == pol && isSameCarrier(FoundFreq[n], freq100Khz, occupiedKhz)) return n;
    return 0;
}

int FoundCarrierTable::record(int paintPol, int32_t freq100Khz, float margin, const QString& mode, const SignalInfoRec& info) {
    const int n = rowOfCarrier(paintPol, freq100Khz, info.CarrierWidthKhz);
    if (n == 0) return append(paintPol, freq100Khz, margin, mode, info);
    setRow(n, freq100Khz, margin, mode, info);
    return n;
}

// Values go through this table's counter references, so a table bound to outside counters changes
// those variables.
FoundCarrierTable& FoundCarrierTable::operator=(const FoundCarrierTable& other) {
    if (this == &other) return *this;
    FoundFreq = other.FoundFreq;
    FoundMark = other.FoundMark;
    FoundMargin = other.FoundMargin;
    FoundMode = other.FoundMode;
    FoundInfo = other.FoundInfo;
    FoundLabel = other.FoundLabel;
    TransponderCount = other.TransponderCount;
    FoundCountV = other.FoundCountV;
    FoundCountH = other.FoundCountH;
    ListCount = other.ListCount;
    SnrChange = other.SnrChange;
    listLines = other.listLines;
    listMatches = other.listMatches;
    return *this;
}

// Assigning a fresh table writes zero through the references, so shared counters are zeroed too.
void FoundCarrierTable::reset() { *this = FoundCarrierTable{}; }

void FoundCarrierTable::countOff(int row) {
    if (row < 1 || row > kRows) return;
    if (FoundInfo[row].PolCode != 0) --FoundCountV; else --FoundCountH;
}

namespace {
QString codeText(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t;
}
}  // namespace

QStringList foundTableDump(const FoundCarrierTable& table) {
    QStringList lines;
    const int count = std::min(table.TransponderCount, FoundCarrierTable::kRows);
    for (int n = 1; n <= count; ++n) {
        const SignalInfoRec& r = table.FoundInfo[n];
        // E.g. FoundFreq 117270 prints as 11727.0 and SymbolRate 27500000 as 27500.
        lines << QStringLiteral("FOUND %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                     .arg(n)
                     .arg(formatFixed(table.FoundFreq[n] / 10.0, 0, 1))
                     .arg(r.PolCode != 0 ? QStringLiteral("V") : QStringLiteral("H"))
                     .arg(r.SymbolRate / 1000)
                     .arg(codeText(fecName(r.Fec)), codeText(modulationName(r.Modulation)),
                          codeText(standardName(r.Standard)))
                     .arg(formatFixed(r.Snr, 0, 1), formatFixed(table.FoundMargin[n], 0, 1),
                          codeText(table.FoundMode[n]))
                     .arg(r.LevelDbm);
    }
    return lines;
}
