/*
 * Drives the installation report from the main window. The Report button builds an
 * InstallationReport from the shared state, the settings, the clock and the Sources accessors. It
 * writes the report as an HTML and a PDF file in the satellite's Reports folder, then keeps the
 * written paths and rows for the dump command. The "Open after saving" check box and
 * Settings::OpenAfterSaving mirror each other, and the settings reach the box only once start-up
 * has finished.
 */
#include "report/ReportController.h"

#include <QTextStream>

#include "app/SharedState.h"
#include "common/PlaceText.h"
#include "common/NumberText.h"
#include "config/Settings.h"
#include "platform/Clock.h"
#include "platform/Processes.h"
#include "platform/SaveFile.h"
#include "report/ReportHtml.h"
#include "report/ReportPdf.h"
#include "ui/TForm1.h"

ReportController::ReportController(TForm1& form, SharedState& state, Settings& settings, Clock& clock, Sources sources)
    : form_(form), state_(state), settings_(settings), clock_(clock), sources_(std::move(sources)) {
    connect(form_.ReportButton, &QPushButton::clicked, this, [this] { ReportButtonClick(); });
    connect(form_.ReportOpen, &QCheckBox::toggled, this, [this] { ReportOpenClick(); });
    // The settings are applied only after start-up. Setting the box then fires toggled, which
    // writes the same value back through ReportOpenClick.
    connect(&form_, &TForm1::startupFinished, this, [this] { applySettings(); });
}

void ReportController::applySettings() { form_.ReportOpen->setChecked(settings_.OpenAfterSaving != 0); }

void ReportController::ReportOpenClick() { settings_.OpenAfterSaving = form_.ReportOpen->isChecked() ? 1 : 0; }

InstallationReport ReportController::buildReport() const {
    const SharedState& s = state_;
    InstallationReport r;
    r.title = QStringLiteral("Installation report: ") + s.Site.SatName.trimmed();
    r.thresholds = verdictThresholds(settings_.PassDb, settings_.MarginalDb);
    // Divides kHz by 1000 to get MHz before formatting, so an oscillator of 9750000 kHz becomes
    // 9750.
    const auto khzAsMhz = [](int64_t khz) { return formatFixed(khz / 1000.0, 0, 3) + QStringLiteral(" MHz"); };
    r.header = {
        {QStringLiteral("Satellite"), s.Site.SatName.trimmed()},
        {QStringLiteral("Position"), orbitalPositionText(s.Site.SatPosition)},
        {QStringLiteral("Site"), siteText(form_.Edit3->text(), form_.Edit7->text(), 4)},
        {QStringLiteral("Dish aperture"), QString::number(form_.SpinEdit20->value()) + QStringLiteral(" cm")},
        {QStringLiteral("LNB oscillators"), khzAsMhz(s.Plan.Lo1Khz) + QStringLiteral(" / ") + khzAsMhz(s.Plan.Lo2Khz) +
                                                QStringLiteral(", switch at ") + QString::number(s.Plan.FswapMhz) + QStringLiteral(" MHz")},
        {QStringLiteral("Measured LO error"),
         s.Tuning.LoErrorMeasured ? formatFixed(s.Tuning.LoErrorKhz / 1000.0, 0, 3) + QStringLiteral(" MHz") : QStringLiteral("not measured")},
        {QStringLiteral("DiSEqC port"), form_.ComboBox2->currentText().trimmed() + QStringLiteral(" / ") +
                                            form_.ComboBox3->currentText().trimmed()},
        {QStringLiteral("Date and time"), clock_.now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {QStringLiteral("Program"), QStringLiteral("Skalvion 2") + s.Device.VersionText.trimmed().prepend(QLatin1Char(' '))},
        {QStringLiteral("Verdict rule"), QStringLiteral("PASS from %1 dB of link margin, MARGINAL from %2 dB, FAIL below or without lock")
                                             .arg(QString::number(r.thresholds.passDb, 'g', 6), QString::number(r.thresholds.marginalDb, 'g', 6))},
    };
    // Each source is optional: an unset accessor leaves the pictures and beam figures empty and
    // the feed MER absent.
    if (sources_.pictures) r.pictures = sources_.pictures();
    if (sources_.beamFigures) r.beamFigures = sources_.beamFigures();
    const std::optional<FeedMer> mer = sources_.feedMer ? sources_.feedMer() : std::nullopt;
    r.rows = reportRows(s.Found, sources_.level, mer, r.thresholds);
    return r;
}

void ReportController::ReportButtonClick() {
    const SharedState& s = state_;
    const InstallationReport report = buildReport();
    const QString folder = s.Paths.ProgramDir + QStringLiteral("/Satellites/") + s.Site.SatFolder + QStringLiteral("/Reports");
    // The stem takes its own clock reading, made after the report's date line was built.
    const QString stem = folder + QLatin1Char('/') + reportFileStem(s.Site.SatFolder, clock_.now());
    QString error;
    // Each file goes through a temporary name and is renamed once whole.
    if (!saveFileAtomically(stem + QStringLiteral(".html"), reportHtmlFile(report), &error) ||
        !saveFileAtomically(stem + QStringLiteral(".pdf"), reportPdf(report), &error)) {
        // The || stops at the first failure, so a failed HTML save never tries the PDF. An HTML
        // file already saved stays on disk when the PDF fails. In both cases the paths and rows of
        // the last successful report are kept.
        form_.setStatus(QStringLiteral(" Report not saved: ") + error + QLatin1Char(' '));
        return;
    }
    // The paths and rows change only after both files are saved, so dumpReport always names a pair
    // that was written whole.
    htmlPath_ = stem + QStringLiteral(".html");
    pdfPath_ = stem + QStringLiteral(".pdf");
    rows_ = report.rows;
    // The summary appears here. When launchProgram returns 0, a second status without the summary
    // replaces this one.
    form_.setStatus(QStringLiteral(" Report saved: ") + htmlPath_ + QStringLiteral("  (and .pdf)  ") +
                    summaryText(reportSummary(rows_)) + QLatin1Char(' '));
    // The system's viewer, from an argument list (never a shell).
    if (form_.ReportOpen->isChecked() && launchProgram(QStringLiteral("xdg-open"), {htmlPath_}) == 0)
        form_.setStatus(QStringLiteral(" Report saved: ") + htmlPath_ + QStringLiteral("  (xdg-open did not start) "));
}

// Returns an empty string on success, or a message when no report has been saved since start; the
// arguments are not used. The ROW and SUMMARY lines come from the rows kept at the last save, not
// from a new build.
QString ReportController::dumpReport(const QStringList&, QTextStream& out) {
    if (htmlPath_.isEmpty()) return QStringLiteral("no report written");
    out << "REPORT " << htmlPath_ << '\n' << "PDF " << pdfPath_ << '\n';
    for (const QString& line : reportDumpLines(rows_)) out << line << '\n';
    return {};
}
