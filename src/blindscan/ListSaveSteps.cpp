#include "blindscan/ListSaveSteps.h"

#include <QFileInfo>

bool runListSaveSteps(FoundCarrierTable& table, const ListSaveInputs& in, ListSaveResult& out, QString* error) {
    out = ListSaveResult{};
    if (table.TransponderCount > 0) out.list = buildTransponderList(table, in.list);
    const QStringList rows = out.list.rows();

    // The receiver tables carry the rows of this list and their count (also a header-only table
    // with "0=0" when the found-carrier table is empty).
    if (in.transp && !writeReceiverTables(in.programDir, rows, in.exports, out.filesWritten, error)) return false;
    if (table.TransponderCount <= 0) return true;

    const QString previousPath = previousListPath(in.programDir, in.satCode);
    QStringList previous;  // stays empty when missing or unreadable: the list is compared with itself
    if (QFileInfo::exists(previousPath)) readCp1251TextFile(previousPath, previous);
    std::vector<int32_t> unreadable;
    if (!compareWithPreviousList(rows, previous, out.snrChange, out.matches, error, &unreadable)) return false;
    if (!unreadable.empty()) {
        QStringList numbers;
        for (int32_t line : unreadable) numbers << QString::number(line);
        out.note = QStringLiteral(" ") + previousPath + QStringLiteral(": unreadable line") +
                   (numbers.size() > 1 ? QStringLiteral("s ") : QStringLiteral(" ")) + numbers.join(QStringLiteral(", ")) +
                   QStringLiteral(" skipped");
    }
    if (!writeCp1251TextFile(previousPath, out.list.lines, error)) return false;
    out.filesWritten << previousPath;
    return true;
}
