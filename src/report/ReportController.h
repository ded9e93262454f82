// The installation report's controls on the main window.
//
// Control index (control -> handler):
//   TForm1.ReportButton  "Report"             -> ReportButtonClick
//   TForm1.ReportOpen    "Open after saving"  -> ReportOpenClick
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "report/InstallationReport.h"

class TForm1;
class QTextStream;
class Clock;
struct SharedState;
struct Settings;

class ReportController : public QObject {
    Q_OBJECT
public:
    // What the report gathers from the areas that own it, as their named accessors.
    struct Sources {
        std::function<std::vector<ReportPicture>()> pictures;  // spectra H and V, beam pattern, feed report
        std::function<QStringList()> beamFigures;              // "NAME=value", empty without a beam pattern
        std::function<std::optional<FeedMer>()> feedMer;       // the last feed report's MER and carrier
        LevelLookup level;                                     // registered level at a carrier
    };

    // `settings`: the program's settings (thresholds read at each report, "Open after saving" kept).
    ReportController(TForm1& form, SharedState& state, Settings& settings, Clock& clock, Sources sources);

    void ReportButtonClick();  // "Report"
    void ReportOpenClick();    // "Open after saving"

    // `dump report`: REPORT <html>, PDF <pdf>, the ROW lines and the SUMMARY of the last report.
    QString dumpReport(const QStringList& args, QTextStream& out);

    // The report as it would be written now (also what the benchmark writes).
    InstallationReport buildReport() const;

private:
    void applySettings();  // at the end of start-up: "Open after saving" from the settings

    TForm1& form_;
    SharedState& state_;
    Settings& settings_;
    Clock& clock_;
    Sources sources_;
    QString htmlPath_, pdfPath_;    // what the last report wrote
    std::vector<ReportRow> rows_;   // its rows
};
