#include "app/Dumps.h"

#include "app/Automation.h"
#include "dish/DishController.h"
#include "spectrum/DynamicController.h"
#include "spectrum/RegistrationController.h"
#include "stream/StreamController.h"
#include "tables/TransponderDump.h"
#include "ui/TForm1.h"

void addDumps(Automation& automation, TForm1& form1, const DishController& dish, StreamController& stream,
              RegistrationController& registration, DynamicController& dynamic) {
    addTransponderDump(automation, form1.ComboBox4);  // `dump transponders`
    automation.addDump("spectrum", [&registration](const QStringList& args, QTextStream& out) {
        return registration.dumpSpectrum(args, out);
    });
    // `dump programmes`, `dump stream`: the programme list of the PSI/SI report and the capture.
    automation.addDump("programmes", [&stream](const QStringList& args, QTextStream& out) {
        return stream.dumpProgrammes(args, out);
    });
    automation.addDump("stream", [&stream](const QStringList& args, QTextStream& out) {
        return stream.dumpStream(args, out);
    });
    // HR spectrum and dynamic spectrum
    automation.addDump("hr", [&registration](const QStringList& args, QTextStream& out) {
        return registration.dumpHr(args, out);
    });
    automation.addDump("dynamic", [&dynamic](const QStringList& args, QTextStream& out) {
        return dynamic.dumpDynamic(args, out);
    });
    // `dump beam` and `dump finetune`: the last beam pattern and fine tune.
    automation.addDump("beam", [&dish](const QStringList&, QTextStream& out) {
        out << dish.dumpBeam();
        return QString();
    });
    automation.addDump("finetune", [&dish](const QStringList&, QTextStream& out) {
        out << dish.dumpFineTune();
        return QString();
    });
}
