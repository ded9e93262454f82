/*
 * Builds INI-style transponder tables for the DVBDream, AltDVB and SmartDVB programs from the
 * fixed-column rows of a transponder list. writeReceiverTables runs receiverTable for each program
 * whose folder exists below Positions/. receiverTable puts receiverTableHeader ahead of one
 * receiverTableLine per row, and only receiverRowTail differs between programs. A cell that does
 * not parse stops the table with an error text.
 */
#include "tables/ReceiverExports.h"

#include <QDir>
#include <cmath>

#include "common/NumberText.h"
#include "tables/TransponderList.h"
#include "common/PlaceText.h"

QString receiverFolderName(ReceiverProgram program) {
    switch (program) {
    case ReceiverProgram::DVBDream: return QStringLiteral("DVBDream");
    case ReceiverProgram::AltDVB: return QStringLiteral("AltDVB");
    case ReceiverProgram::SmartDVB: return QStringLiteral("SmartDVB");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

QStringList receiverTableHeader(const ExportContext& ctx, int listCount) {
    // The last header line, 0=<listCount>, is followed by the row lines, numbered from 1.
    return {
        QStringLiteral("; "),
        QStringLiteral(";     Registred  @  ") + siteText(ctx.latitudeText, ctx.longitudeText, 4) + QStringLiteral("     ") +
            ctx.antennaText,
        QStringLiteral("; "),
        QStringLiteral(";     Created  ") + ctx.now.toString(QStringLiteral("hh:mm dd.MM.yyyy")).left(16) + QStringLiteral("   by  Skalvion ") +
            ctx.versionText,
        QStringLiteral("; "),
        QStringLiteral("[SATTYPE]"),
        QStringLiteral("1=") + ctx.satCode,
        QStringLiteral("2=") + ctx.satName,
        QStringLiteral("  "),
        QStringLiteral("[DVB]"),
        QStringLiteral("0=") + QString::number(listCount),
    };
}

namespace {
// The modulation as the receiver tables spell it: columns 23-28 of the row, six characters.
QString modulationColumns(const QString& row) {
    // APSK names start one column earlier, so 16APSK and 32APSK come from columns 22-27 and every
    // other modulation from 23-28, padded to six characters.
    const QString name = listColumns(row, 22, 27);
    if (name == QStringLiteral("16APSK") || name == QStringLiteral("32APSK")) return name;
    return listColumns(row, 23, 28).leftJustified(6, QLatin1Char(' '));
}

bool isDvbS2(const QString& row) { return listColumns(row, 68, 73) == QStringLiteral("DVB-S2"); }
}  // namespace

QString receiverRowTail(ReceiverProgram program, const QString& row, const ExportContext& ctx) {
    const QString mod = modulationColumns(row);
    switch (program) {
    // For DVBDream, non-S2 rows are always DVB-S,QPSK; the QPSK2 comparison includes the cell's
    // padding blank.
    case ReceiverProgram::DVBDream:
        if (!isDvbS2(row)) return QStringLiteral("DVB-S,QPSK");
        return mod == QStringLiteral("QPSK2 ") ? QStringLiteral("S2,NBC_QPSK") : QStringLiteral("S2,") + mod;
    case ReceiverProgram::SmartDVB:
        return isDvbS2(row) ? QStringLiteral("S2,") + mod : QStringLiteral("DVB-S,QPSK");
    case ReceiverProgram::AltDVB: {
        // The level column: the carrier's top, noise floor + SNR, in whole dBm.
        const QString snrText = listColumns(row, 29, 33);
        // Noise -65.0 and SNR 8.4 give -56.6, written as -57 dBm, followed by the SNR cell as it
        // stands and the time of ctx.now.
        const double level = decimalOrDefault(ctx.noiseText, 0) + decimalOrDefault(snrText, 0);
        return (isDvbS2(row) ? QStringLiteral("2 ;") : QStringLiteral("1 ;")) + QString::number(int(std::nearbyint(level))) +
               QStringLiteral(" dBm, ") + snrText + QStringLiteral(" dB; ") +
               ctx.now.toString(QStringLiteral("hh:mm dd/MM/yyyy")).left(16);
    }
    }
    return QString();
}

bool receiverTableLine(ReceiverProgram program, int i, const QString& row, const ExportContext& ctx, QString& line,
                       QString* error) {
    // The frequency (columns 1-8) and symbol rate (12-16) are checked first; the error names the
    // frequency cell when both are bad.
    const std::optional<double> freq = parseDecimal(listColumns(row, 1, 8));
    const QString sr = listColumns(row, 12, 16).trimmed();
    const int32_t symbolRate = strToIntDef(sr, -1);
    if (!freq || symbolRate < 0) {
        if (error) *error = QStringLiteral("'%1' is not a valid number").arg(!freq ? listColumns(row, 1, 8) : sr);
        return false;
    }
    // Only AltDVB reads the noise text and the SNR cell, so only its table can fail on them.
    if (program == ReceiverProgram::AltDVB &&
        (!parseDecimal(ctx.noiseText) || !parseDecimal(listColumns(row, 29, 33)))) {
        if (error) *error = QStringLiteral("'%1' is not a valid floating point value")
                                .arg(!parseDecimal(ctx.noiseText) ? ctx.noiseText : listColumns(row, 29, 33));
        return false;
    }
    // The code rate's digits: "34" for 3/4, "91" for 9/10, two blanks for " ? ".
    const QString codeRate = listColumns(row, 18, 18) + listColumns(row, 20, 20);
    // Row 3 with 10979.0, V, 22000 and 5/6 gives 3=10979,V,22000,56, then the tail; the frequency
    // is rounded to a whole number.
    line = QString::number(i) + QStringLiteral("=") + QString::number(int64_t(std::nearbyint(*freq))) + QStringLiteral(",") +
           listColumns(row, 10, 10) + QStringLiteral(",") + QString::number(symbolRate) + QStringLiteral(",") + codeRate +
           QStringLiteral(",") + receiverRowTail(program, row, ctx);
    return true;
}

bool receiverTable(ReceiverProgram program, const QStringList& rows, const ExportContext& ctx, QStringList& lines,
                   QString* error) {
    // On failure, lines keeps the header and the rows before the bad one.
    lines = receiverTableHeader(ctx, int(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString line;
        if (!receiverTableLine(program, int(i + 1), rows[i], ctx, line, error)) return false;
        lines << line;
    }
    return true;
}

bool writeReceiverTables(const QString& programDir, const QStringList& rows, const ExportContext& ctx, QStringList& written,
                         QString* error) {
    // The first failure stops the remaining programs; files already written stay in place and are
    // listed in written.
    for (ReceiverProgram program : {ReceiverProgram::DVBDream, ReceiverProgram::AltDVB, ReceiverProgram::SmartDVB}) {
        const QString folder = programDir + QStringLiteral("/Positions/") + receiverFolderName(program);
        if (!QDir(folder).exists()) continue;  // that program is not installed: no table
        QStringList lines;
        if (!receiverTable(program, rows, ctx, lines, error)) return false;
        const QString path = folder + QLatin1Char('/') + ctx.satCode + QStringLiteral(".ini");
        if (!writeCp1251TextFile(path, lines, error)) return false;
        written << path;
    }
    return true;
}
