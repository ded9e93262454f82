/*
 * Builds the transponder list from the found-carrier table and runs the save steps around it.
 * buildTransponderList first filters rows by level and sums the SNR and margin of the kept rows.
 * It then repeatedly lists the lowest unmarked frequency and drops near-duplicates of the row
 * listed just before. FoundMark is the shared scratch flag for this and is zeroed again at the
 * end. runListSaveSteps writes the receiver tables, compares the rows with the previous list file
 * and then overwrites that file, stopping at the first failure.
 */
#include "blindscan/ListSaveSteps.h"

#include <QFileInfo>
#include <algorithm>

TransponderList buildTransponderList(FoundCarrierTable& table, const ListContext& ctx) {
    TransponderList list;
    list.lines << QStringLiteral(" ") << listPositionLine(ctx) << listRuleLine() << QStringLiteral("  ") << listHeaderLine() << listRuleLine();
    // Rows are 1-based, and the count is clamped to 0..kRows so a bad TransponderCount cannot
    // index past the arrays.
    const int count = std::clamp(table.TransponderCount, 0, FoundCarrierTable::kRows);

    float snrSum = 0, marginSum = 0;  // 32-bit sums as the table holds them
    int averaged = 0;
    for (int n = 1; n <= count; ++n) {
        table.FoundMark[n] = 0;
        // Rows below kMinListedQuality are marked done here, so the listing loop never picks them,
        // and countOff takes them off their polarization's count. Of the kept rows, only those
        // with a non-negative margin enter the averages.
        if (table.FoundInfo[n].LevelDbm < kMinListedQuality) {
            table.FoundMark[n] = 1;
            table.countOff(n);
        } else if (table.FoundMargin[n] >= 0) {
            snrSum += float(table.FoundInfo[n].Snr);
            marginSum += table.FoundMargin[n];
            ++averaged;
        }
    }

    bool anyListed = false;
    int32_t lastFreq = 0, lastPol = 0;
    // This is a selection sort by frequency: each pass finds the lowest unmarked FoundFreq. A
    // lower candidate that has the last listed row's polarization and lies within isSameCarrier's
    // distance is marked done, and the pass restarts, since other rows may still be waiting.
    for (;;) {
        // Rows whose FoundFreq is at or above this starting value are never selected.
        int32_t best = 999999;  // above any frequency
        int candidate = 0;
        bool duplicate = false;
        for (int s = 1; s <= count && !duplicate; ++s) {
            if (table.FoundMark[s] != 0 || table.FoundFreq[s] >= best) continue;
            best = table.FoundFreq[s];
            candidate = s;
            const int32_t pol = table.FoundInfo[s].PolCode;
            // The first row listed has nothing before it to duplicate.
            if (!anyListed) continue;
            if (pol == lastPol && isSameCarrier(best, lastFreq, table.FoundInfo[s].CarrierWidthKhz)) {
                table.FoundMark[s] = 1;
                table.countOff(s);
                table.FoundLabel[s].clear();
                duplicate = true;
            }
        }
        if (duplicate) continue;
        // candidate stays 0 only when no unmarked row is left, because row indices start at 1.
        if (candidate == 0) break;  // every row done
        const SignalInfoRec& rec = table.FoundInfo[candidate];
        ++list.ListCount;
        anyListed = true;
        lastFreq = best;
        lastPol = rec.PolCode;
        list.lines << transponderListRow(best, rec, table.FoundMargin[candidate], table.FoundMode[candidate]);
        // A row counts as locked only with a non-negative margin and a non-zero Fec.
        if (table.FoundMargin[candidate] >= 0 && rec.Fec != 0) ++list.lockedCount;
        table.FoundMark[candidate] = 1;
    }
    // Clears every mark, index 0 included, so the marks left by filtering and listing do not reach
    // other users of the table.
    for (int n = 0; n <= FoundCarrierTable::kRows; ++n) table.FoundMark[n] = 0;

    // The divisor is at least 1, so with no averaged rows both averages come out as 0 instead of a
    // division by zero.
    const int divisor = std::max(1, averaged);
    list.lines << listRuleLine() << listTotalsLine(list.lockedCount, list.ListCount, double(snrSum) / divisor, double(marginSum) / divisor)
               << listVLine(table.FoundCountV, ctx) << listHLine(table.FoundCountH, ctx);
    return list;
}


bool runListSaveSteps(FoundCarrierTable& table, const ListSaveInputs& in, ListSaveResult& out, QString* error) {
    // The result is reset first, so a failed run carries nothing over from an earlier call.
    out = ListSaveResult{};
    // With an empty table the list stays empty and rows() yields nothing. The receiver tables are
    // still written when transp is set.
    if (table.TransponderCount > 0) out.list = buildTransponderList(table, in.list);
    const QStringList rows = out.list.rows();

    // The receiver tables carry the rows of this list and their count (also a header-only table
    // with "0=0" when the found-carrier table is empty).
    if (in.transp && !writeReceiverTables(in.programDir, rows, in.exports, out.filesWritten, error)) return false;
    if (table.TransponderCount <= 0) return true;

    const QString previousPath = previousListPath(in.programDir, in.satCode);
    QStringList previous;  // stays empty when missing or unreadable: the list is compared with itself
    // The read's result is not checked; a failed read leaves previous empty, as the existing
    // comment describes.
    if (QFileInfo::exists(previousPath)) readCp1251TextFile(previousPath, previous);
    std::vector<int32_t> unreadable;
    // Fills snrChange and matches for each row, and returns in unreadable the line numbers of
    // previous rows it could not parse.
    if (!compareWithPreviousList(rows, previous, out.snrChange, out.matches, error, &unreadable)) return false;
    if (!unreadable.empty()) {
        QStringList numbers;
        for (int32_t line : unreadable) numbers << QString::number(line);
        out.note = QStringLiteral(" ") + previousPath + QStringLiteral(": unreadable line") +
                   (numbers.size() > 1 ? QStringLiteral("s ") : QStringLiteral(" ")) + numbers.join(QStringLiteral(", ")) +
                   QStringLiteral(" skipped");
    }
    // The previous list is overwritten only after the comparison, so the next save compares
    // against this list.
    if (!writeCp1251TextFile(previousPath, out.list.lines, error)) return false;
    out.filesWritten << previousPath;
    return true;
}
