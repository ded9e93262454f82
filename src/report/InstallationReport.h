// The installation report: header lines, pictures, one row per found carrier with its verdict, and
// the summary. Built from the found-carrier table and what the other measurements left; written as a
// self-contained HTML page (ReportHtml.h) and as a PDF (ReportPdf.h).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "report/Verdict.h"

struct FoundCarrierTable;

struct ReportRow {
    double freqMhz = 0;                 // RF, MHz
    bool vertical = false;              // V/R, else H/L
    int symbolRateKs = 0;               // kS/s
    QString system;                     // "DVB-S2"
    QString modcod;                     // "8PSK-3/4"
    std::optional<double> levelDbm;     // the registered spectrum's level at the carrier
    double cnDb = 0;                    // the tuner's C/N (SNR), dB
    std::optional<double> merDb;        // a feed report's MER of this carrier
    double requiredEsNoDb = 0;          // dB
    std::optional<double> marginDb;     // link margin, dB; none without lock
    bool locked = false;
    Verdict verdict = Verdict::Fail;
};

struct ReportPicture {
    QString title;
    QImage image;
};

struct ReportSummary {
    int pass = 0, marginal = 0, fail = 0;
};

struct InstallationReport {
    QString title;                                       // "Installation report: <satellite>"
    std::vector<std::pair<QString, QString>> header;     // label, value
    VerdictThresholds thresholds;
    std::vector<ReportPicture> pictures;
    QStringList beamFigures;                             // "NAME=value" of the beam pattern, when measured
    std::vector<ReportRow> rows;
};

// The MER a feed report measured, and on which carrier.
struct FeedMer {
    int32_t freqKhz = 0;
    bool vertical = false;
    double merDb = 0;
};

// The registered level (dBm) at an RF frequency (MHz) of a polarization (true = V); none when there
// is no registered curve there.
using LevelLookup = std::function<std::optional<double>(double freqMhz, bool vertical)>;

// One row per carrier of the table (a carrier in two rows, as a feed report adds one, shows once
// with the later row's figures), with the table's margin and the required Es/N0 of the carrier's
// MODCOD; the feed report's MER goes to the row of its carrier (same polarization, closer
// than half the carrier's occupied band).
std::vector<ReportRow> reportRows(const FoundCarrierTable& table, const LevelLookup& level,
                                  const std::optional<FeedMer>& mer, const VerdictThresholds& thresholds);

ReportSummary reportSummary(const std::vector<ReportRow>& rows);
QString summaryText(const ReportSummary& s);  // "3 PASS, 1 MARGINAL, 0 FAIL"

// The automation's lines: "ROW <MHz> <pol> <kS/s> <MODCOD> <level dBm> <C/N dB> <margin dB> <verdict>"
// per row ("-" for a value not measured), then "SUMMARY pass=<n> marginal=<n> fail=<n>".
QStringList reportDumpLines(const std::vector<ReportRow>& rows);

// The texts of a row's cells as the HTML and PDF tables show them, in column order.
QStringList reportColumnTitles();
QStringList reportCells(const ReportRow& row);
// The file name stem of a report made at `time` for a satellite folder ("13°0E_2612131640").
QString reportFileStem(const QString& satFolder, const class QDateTime& time);
