// Waiting for a started player's window and ending a player, shared by the preview and the players
// on the relay.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/WindowSteering.h"

// Looks up to `tries` times, `gapMs` of real time apart, for a window titled `title`; 0 when none
// appeared.
WindowId waitForWindow(const QString& title, int tries, int gapMs = 100);

// Ends a player: its window gets the quit keys, the process has up to 5 s to end, then it is
// terminated and every process of its executable name that this program started ended. Window and
// process are forgotten.
void closePlayer(WindowId& window, int64_t& pid, const QString& quitKeys, const QString& executable);
