// Automation dumps of the blind scan: `dump found` prints the found-carrier table, one FOUND line
// per row; `dump scanstats` the figures of the last scan per polarization (Polarization, Searches,
// ScanSeconds, Found); `dump changes` what changed since the previous scan (NEW, GONE, CHANGED lines).
#pragma once

class Automation;
struct SharedState;
struct BlindScanState;

void addBlindscanDumps(Automation& automation, SharedState& state, const BlindScanState& scan);
