// SIGTERM and SIGINT close the main window the normal way (its close handler saves the settings).
#pragma once

#include <functional>

// Installs the handlers; `onSignal` then runs on the GUI thread from the event loop.
void closeOnTerminationSignals(std::function<void()> onSignal);
