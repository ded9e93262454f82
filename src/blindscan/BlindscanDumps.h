// Automation dumps of the blind scan: `dump found` prints the found-carrier table, one FOUND line
// per row.
#pragma once

class Automation;
struct SharedState;

void addBlindscanDumps(Automation& automation, SharedState& state);
