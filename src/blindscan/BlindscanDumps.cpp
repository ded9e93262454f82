#include "blindscan/BlindscanDumps.h"

#include "app/Automation.h"
#include "app/SharedState.h"

void addBlindscanDumps(Automation& automation, SharedState& state) {
    automation.addDump(QStringLiteral("found"), [&state](const QStringList&, QTextStream& out) {
        for (const QString& line : foundTableDump(state.Found)) out << line << '\n';
        return QString();
    });
}
