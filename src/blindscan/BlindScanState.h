// State of the blind scan and of the list writer that lives between handler calls (the scan's own
// globals; the found-carrier table, ScanStopFlag and ScanJumpKhz are in SharedState).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct BlindScanState {
    float ScanFactor = 1.0f;       // 0.1 with "  MHz x0.1"
    int32_t ScanPos = 0;           // current sweep position, 100 kHz units
    int32_t ScanBandKhz = 15000;   // band argument of the library search
    int32_t ScanStepArg = 15000000;
    bool running = false;          // a scan is in progress (a second "Blindscan" is refused)
    int64_t startMs = 0;           // clock time of the scan start
    QString TermsText;             // Terms line of the last scan (also written in the list's V line)
    QString captionBase;           // caption of the last sweep start, base of the final caption

    int32_t ListCount = 0;         // rows of the list built by the last save
    std::vector<int32_t> SnrChange; // per row of that list: 987 new, else SNR change in 0.1 dB
};
