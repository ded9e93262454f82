// The transponder-list steps of the spectrum window's "Save": the list built from the found-carrier
// table, the receiver tables, the comparison with the satellite's previous list and that list
// rewritten under its fixed name. The save dialog, the spectrum files and the picture are the
// caller's; the result carries what they need.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "blindscan/FoundTable.h"
#include "tables/ReceiverExports.h"
#include "tables/TransponderList.h"

struct TransponderList {
    QStringList lines;         // the whole file: N + 10 lines
    int32_t ListCount = 0;     // N
    int32_t lockedCount = 0;
    QStringList rows() const { return lines.mid(6, ListCount); }
};

// Builds the list from the table (Button3Click's list steps): rows below quality 10 and
// near-duplicates (same polarization, closer than half the carrier width, at least 100 kHz) are
// left out and counted off their polarization, a near-duplicate's label is emptied. The rows are
// marked done while the list is built and unmarked again at the end.
TransponderList buildTransponderList(FoundCarrierTable& table, const ListContext& ctx);

struct ListSaveInputs {
    QString programDir;
    QString satCode;
    bool transp = false;      // "Transp. ": receiver tables (and the caller's save dialog)
    ListContext list;
    ExportContext exports;
};

struct ListSaveResult {
    TransponderList list;             // empty (ListCount 0, no lines) when the table had no rows
    std::vector<int32_t> snrChange;   // per list row: 987 new, else SNR change in 0.1 dB
    int32_t matches = 1;              // rows with a counterpart in the previous list (at least 1)
    QStringList filesWritten;
    QString note;                     // status-line text naming the previous list's unreadable lines, or empty
};

// Runs the steps; false with `error` (the command ends) when a file cannot be written. Rows of the
// previous list that cannot be read are skipped and named in `note`. Files completed before stay.
bool runListSaveSteps(FoundCarrierTable& table, const ListSaveInputs& in, ListSaveResult& out, QString* error);
