#include "app/Dumps.h"

#include "app/Automation.h"
#include "ui/TForm1.h"

void addDumps(Automation& automation, TForm1& form1) {
    automation.addDump("spectrum", [&form1](const QStringList& args, QTextStream& out) {
        return form1.dumpSpectrum(args, out);
    });
}
