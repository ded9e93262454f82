/*
 * Registers the script dump "transponders" with the automation object. Each time it runs, the
 * callback writes the list's non-empty rows to `out` and returns an empty string.
 */
#include "tables/TransponderDump.h"

#include <QComboBox>
#include <QPointer>

#include "app/Automation.h"

void addTransponderDump(Automation& automation, const QComboBox* transponderList) {
    // The guarded pointer turns null if the combo box is destroyed, so a later dump reports that
    // instead of reading freed memory.
    QPointer<const QComboBox> list(transponderList);
    automation.addDump(QStringLiteral("transponders"), [list](const QStringList&, QTextStream& out) -> QString {
        if (!list) return QStringLiteral("no transponder list");
        for (int i = 0; i < list->count(); ++i) {
            const QString row = list->itemText(i);
            if (!row.isEmpty()) out << "transponders[" << i << "]=" << row << '\n';
        }
        return QString();
    });
}
