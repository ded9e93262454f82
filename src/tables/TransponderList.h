// The transponder list (".trs"): a fixed-column text built from the found-carrier table, one row per
// transponder in ascending frequency, with a footer of totals, the comparison with the previous list
// of the satellite, and the text-file helpers (windows-1251, CR LF) the list and the exports share.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "StreamReaderApi.h"
#include "config/Cp1251.h"  // the lists' and exports' text files

// Width of the list's rule and header lines; rows are 153 characters (quality field in 151-153).
constexpr int kListWidth = 114;
constexpr int kRowQualityColumn = 151;
// SnrChange of a row that has no counterpart in the previous list.
constexpr int32_t kNewTransponder = 987;
// Rows whose quality code is below this are never listed.
constexpr int32_t kMinListedQuality = 10;

QString listHeaderLine();  // line 5 of the file (114 characters)
QString listRuleLine();    // the rule above and below the header and the rows (114 "_")

// Column `first`..`last` (1-based, inclusive) of a list line; shorter lines give what they hold.
QString listColumns(const QString& line, int first, int last);

// One row of the list from a found-carrier row (record, link margin, mode text).
QString transponderListRow(int32_t freq100Khz, const SignalInfoRec& rec, float margin, const QString& mode);

struct ListContext {
    int32_t satPosition = 0;
    QString satName;                       // Edit2
    QString antennaText;                   // Edit18
    QString latitudeText, longitudeText;   // SiteLatitude, SiteLongitude (Edit3, Edit7)
    bool terms = true;                     // spectrum window "Terms"
    QString termsLine;                     // of the last blind scan
    double mhzPerPixel = 0;
    QString deviceName, versionText;
    QDateTime now;
};

QString listPositionLine(const ListContext& ctx);
QString listTotalsLine(int32_t locked, int32_t listCount, double snrAverage, double marginAverage);
QString listVLine(int32_t foundCountV, const ListContext& ctx);
QString listHLine(int32_t foundCountH, const ListContext& ctx);


// SnrChange per new row against the previous list's lines (the new list itself when there is none):
// 987 when no old row on the same polarization lies closer than 0.5 MHz, else the SNR change in
// tenths of a dB. `matches` counts the rows with a counterpart (at least 1). A row of the previous
// list whose frequency or SNR cell cannot be read is left out and its line number (1-based, in the
// file) added to `unreadableLines`. False with `error` when a cell of a new row does not read.
bool compareWithPreviousList(const QStringList& newRows, const QStringList& previousLines, std::vector<int32_t>& snrChange,
                             int32_t& matches, QString* error, std::vector<int32_t>* unreadableLines = nullptr);

// Paths below the program directory.
QString previousListPath(const QString& programDir, const QString& satCode);  // Positions/Transponders/<SatCode>.trs
// Base name of the files of one save: SatDateTag + "hhnn" of the moment.
QString saveBaseName(const QString& satDateTag, const QDateTime& now);
