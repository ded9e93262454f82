#include "report/InstallationReport.h"

#include <QDateTime>
#include <algorithm>

#include "blindscan/FoundTable.h"
#include "config/CodeTables.h"
#include "common/NumberText.h"

namespace {
QString trimmedCode(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t;
}
QString decimalOrDash(const std::optional<double>& v, int decimals) {
    return v ? formatFixed(*v, 0, decimals) : QStringLiteral("-");
}
}  // namespace

std::vector<ReportRow> reportRows(const FoundCarrierTable& table, const LevelLookup& level,
                                  const std::optional<FeedMer>& mer, const VerdictThresholds& thresholds) {
    std::vector<ReportRow> rows;
    const int count = std::min(table.TransponderCount, FoundCarrierTable::kRows);
    for (int n = 1; n <= count; ++n) {
        const SignalInfoRec& rec = table.FoundInfo[size_t(n)];
        ReportRow r;
        r.freqMhz = table.FoundFreq[size_t(n)] / 10.0;
        r.vertical = rec.PolCode != 0;
        r.symbolRateKs = rec.SymbolRate / 1000;
        r.system = trimmedCode(standardName(rec.Standard));
        r.modcod = trimmedCode(modulationName(rec.Modulation)) + QLatin1Char('-') + trimmedCode(fecName(rec.Fec));
        if (level) r.levelDbm = level(r.freqMhz, r.vertical);
        r.cnDb = rec.Snr;
        // The blind scan's own rule (noMatch 0): the required Es/N0 of the record's MODCOD.
        r.requiredEsNoDb = requiredEsNo(rec.Modulation, rec.Fec, rec.Standard, rec.StreamCount, rec.Frame, 0.0f);
        // Every row of the table was locked by the scan; a record that says otherwise has no margin.
        r.locked = rec.Locked != 0;
        if (r.locked) r.marginDb = table.FoundMargin[size_t(n)];
        if (mer && mer->vertical == r.vertical &&
            isSameCarrier(mer->freqKhz / 100.0, table.FoundFreq[size_t(n)], std::max(rec.CarrierWidthKhz, 1000)))
            r.merDb = mer->merDb;
        r.verdict = linkVerdict(r.marginDb, r.locked, thresholds);
        // A carrier measured again (a feed report adds its row to the table) shows once, with the
        // later measurement, in the place of the first.
        const auto same = std::find_if(rows.begin(), rows.end(), [&](const ReportRow& earlier) {
            return earlier.vertical == r.vertical &&
                   isSameCarrier(earlier.freqMhz * 10, r.freqMhz * 10, std::max(rec.CarrierWidthKhz, 1000));
        });
        if (same != rows.end()) *same = r;
        else rows.push_back(r);
    }
    return rows;
}

ReportSummary reportSummary(const std::vector<ReportRow>& rows) {
    ReportSummary s;
    for (const ReportRow& r : rows) {
        if (r.verdict == Verdict::Pass) ++s.pass;
        else if (r.verdict == Verdict::Marginal) ++s.marginal;
        else ++s.fail;
    }
    return s;
}

QString summaryText(const ReportSummary& s) {
    return QStringLiteral("%1 PASS, %2 MARGINAL, %3 FAIL").arg(s.pass).arg(s.marginal).arg(s.fail);
}

QStringList reportDumpLines(const std::vector<ReportRow>& rows) {
    QStringList lines;
    for (const ReportRow& r : rows)
        lines << QStringLiteral("ROW %1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(formatFixed(r.freqMhz, 0, 1), r.vertical ? QStringLiteral("V") : QStringLiteral("H"))
                     .arg(r.symbolRateKs)
                     .arg(r.modcod, decimalOrDash(r.levelDbm, 1), formatFixed(r.cnDb, 0, 1),
                          decimalOrDash(r.marginDb, 1), verdictName(r.verdict));
    const ReportSummary s = reportSummary(rows);
    lines << QStringLiteral("SUMMARY pass=%1 marginal=%2 fail=%3").arg(s.pass).arg(s.marginal).arg(s.fail);
    return lines;
}

QStringList reportColumnTitles() {
    return {QStringLiteral("MHz"),          QStringLiteral("Pol"),           QStringLiteral("kS/s"),
            QStringLiteral("System"),       QStringLiteral("MODCOD"),        QStringLiteral("Level, dBm"),
            QStringLiteral("C/N, dB"),      QStringLiteral("MER, dB"),       QStringLiteral("Required Es/N0, dB"),
            QStringLiteral("Margin, dB"),   QStringLiteral("Verdict")};
}

QStringList reportCells(const ReportRow& r) {
    return {formatFixed(r.freqMhz, 0, 1),
            r.vertical ? QStringLiteral("V") : QStringLiteral("H"),
            QString::number(r.symbolRateKs),
            r.system,
            r.modcod,
            decimalOrDash(r.levelDbm, 1),
            formatFixed(r.cnDb, 0, 1),
            decimalOrDash(r.merDb, 1),
            formatFixed(r.requiredEsNoDb, 0, 1),
            decimalOrDash(r.marginDb, 1),
            r.locked ? verdictName(r.verdict) : verdictName(r.verdict) + QStringLiteral(" (no lock)")};
}

QString reportFileStem(const QString& satFolder, const QDateTime& time) {
    return satFolder + QLatin1Char('_') + time.toString(QStringLiteral("yyMMddHHmm"));
}
