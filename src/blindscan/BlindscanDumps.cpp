/*
 * Registers three automation dumps, each writing lines to the stream and returning an empty
 * string. The lambdas capture the state by reference and read it only when the dump runs, so the
 * output reflects the state at that moment. The referenced SharedState and BlindScanState must
 * outlive the registered handlers.
 */
#include "blindscan/BlindscanDumps.h"

#include "app/Automation.h"
#include "app/SharedState.h"
#include "blindscan/BlindScanState.h"
#include "common/NumberText.h"

void addBlindscanDumps(Automation& automation, SharedState& state, const BlindScanState& scan) {
    automation.addDump(QStringLiteral("found"), [&state](const QStringList&, QTextStream& out) {
        for (const QString& line : foundTableDump(state.Found)) out << line << '\n';
        return QString();
    });
    automation.addDump(QStringLiteral("scanstats"), [&scan](const QStringList&, QTextStream& out) {
        for (int pol : {0, 1}) {
            const BlindScanState::PolarizationFigures& f = scan.lastFigures[pol];
            // A polarization that was not swept in the last scan prints no block at all, so a run
            // with only H selected shows one block.
            if (!f.scanned) continue;
            out << "Polarization=" << (pol == 1 ? "V" : "H") << '\n';
            out << "Searches=" << f.searches << '\n';
            // Milliseconds are turned into seconds before formatting, so 12345 ms prints as
            // seconds rather than ms.
            out << "ScanSeconds=" << formatFixed(f.durationMs / 1000.0, 0, 1) << '\n';
            out << "Found=" << f.found << '\n';
        }
        return QString();
    });
    automation.addDump(QStringLiteral("changes"), [&scan](const QStringList&, QTextStream& out) {
        for (const QString& line : changeDump(scan.lastChanges)) out << line << '\n';
        return QString();
    });
}
