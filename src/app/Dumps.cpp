#include "app/Dumps.h"

#include "app/Automation.h"
#include "ui/TForm1.h"

void addDumps(Automation& automation, TForm1& form1) {
    (void)automation;
    (void)form1;
}
