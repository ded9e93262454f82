// Steps of start-up and shutdown whose subsystems are not built yet. Each owner replaces its
// definitions here with the real ones in its own folder.
#include "ui/TForm1.h"

void TForm1::stopOutsideTools() {}        // no outside tool can be started yet
void TForm1::Button12Click() {}           // no stream can be started yet
