// SIGTERM and SIGINT close the main window the normal way (its close handler saves the settings).
#pragma once

#include <functional>

class QObject;

// Installs the handlers; `onSignal` then runs on the GUI thread from the event loop while `owner`
// lives (the watch on the signals belongs to it and ends with it).
void closeOnTerminationSignals(QObject* owner, std::function<void()> onSignal);
