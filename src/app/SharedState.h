// The process-wide variables of the main window under their given names, in groups: each group says
// which area writes it. One instance, owned by the program and passed by reference; tests make their
// own. Units end the names.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "StreamReaderApi.h"
#include "blindscan/FoundTable.h"
#include "common/SatelliteSite.h"
#include "config/FrequencyPlan.h"
#include "tables/TransponderTable.h"
#include "tuner/SignalReadings.h"
#include "tuner/TuningState.h"

// The positioner and the DiSEqC message. Written by the dish area; the settings at start-up.
struct DishState {
    float StepsPerDegree = 74.0f;   // positioner steps per degree (Edit22)
    int32_t Nmemory = 59;           // positioner memory slot
    std::array<uint8_t, 6> DiseqcCmd{0xE0, 0x10, 0x38, 0xF0, 0, 0};
    int32_t DiseqcLen = 4;
    QString DiseqcCmdText;          // description of the last prepared command (status line)

    // The values automation's `print STATE.NAME` shows (the message's bytes StateFields shows as text).
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("StepsPerDegree", StepsPerDegree), visit("Nmemory", Nmemory);
        visit("DiseqcLen", DiseqcLen);
    }
};

// The tuner device, the library in use and the status line. Written by the tuning area's device
// operations (Start, the device list) and the settings at start-up; the main window keeps the
// status line.
struct DeviceState {
    int32_t DeviceIndex = 0, DeviceStarted = 0, DeviceCaps = 0;
    QString DeviceName;
    QString VersionText;
    // The tuner library in use (--tuner, settings DEVICE/Tuner) and how many devices it listed.
    QString TunerFile = "libStreamReader.so", TunerLabel = "StreamReader";
    bool TunerIsHardware = false;
    int32_t DeviceCount = 0;
    QString StatusLine = "  Status line";

    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("DeviceIndex", DeviceIndex), visit("DeviceStarted", DeviceStarted), visit("DeviceCaps", DeviceCaps);
        visit("DeviceName", DeviceName), visit("VersionText", VersionText), visit("StatusLine", StatusLine);
    }
};

// Stop requests of the long measurements and their busy flags (1 = stop requested). The STOP buttons
// of each area write its flag; the measurement that runs clears it.
struct StopRequests {
    int32_t StopFlag = 0, ScanStopFlag = 0, DynStopFlag = 0;
    int32_t ScanJumpKhz = 0;        // pending jump of the blind scan, kHz; only values above 250000 count
    int32_t FeedFromSpectrum = 0;   // 1 while the spectrum window's double click runs the feed report
    float ClickFreqMhz = 0;         // frequency of that double click, MHz

    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("StopFlag", StopFlag), visit("ScanStopFlag", ScanStopFlag), visit("DynStopFlag", DynStopFlag);
        visit("ScanJumpKhz", ScanJumpKhz);
    }
};

// Kept places of the auxiliary windows (settings file FORM section). Written by the settings at
// start-up and by each window's controller when its window closes.
struct WindowPlaces {
    int32_t TopSpectr = 0, LeftSpectr = 0, HeightSpectr = 450, WidthSpectr = 0;  // 0 width: screen width
    int32_t TopFeedReport = 0, LeftFeedReport = 0;
    int32_t TopTransponder = 0, LeftTransponder = 0, HeightTransponder = 700;
    int32_t TopTablo = 0, LeftTablo = 0, WidthTablo = 0;                        // 0 width: screen width

    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("TopSpectr", TopSpectr), visit("LeftSpectr", LeftSpectr), visit("HeightSpectr", HeightSpectr);
        visit("WidthSpectr", WidthSpectr), visit("TopFeedReport", TopFeedReport), visit("LeftFeedReport", LeftFeedReport);
        visit("TopTransponder", TopTransponder), visit("LeftTransponder", LeftTransponder);
        visit("HeightTransponder", HeightTransponder), visit("TopTablo", TopTablo), visit("LeftTablo", LeftTablo);
        visit("WidthTablo", WidthTablo);
    }
};

// The program's own paths. Written once, by the settings at start-up.
struct ProgramPaths {
    QString ProgramDir;             // folder of the executable, no trailing separator
    QString ExeFullName;            // the running executable's full path
    QString TsFileName;             // ProgramDir + "/TS.ts"

    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("ProgramDir", ProgramDir), visit("ExeFullName", ExeFullName), visit("TsFileName", TsFileName);
    }
};

struct SharedState {
    SatelliteSite Site;             // the satellite in use and its files

    // Frequency plan in use (kHz / MHz as named; Plan.Mirrored: oscillator above the band, the
    // virtual plan runs backwards). Written by the frequency plan's controller only; its oscillator
    // arguments are Plan.libraryLofs() and Plan.realLofs().
    FrequencyPlan Plan;
    bool ExpandRxBand = false;      // "Expand RX band" flag (CheckBox54)

    TuningState Tuning;             // current tuning and the last lock's results
    SignalReadings Signal;          // signal readings and calibration
    DishState Dish;                 // positioner and DiSEqC message
    DeviceState Device;             // tuner device, library and status line

    // Found-carrier table with its counters (Found.TransponderCount: its rows in use; FoundCountV,
    // FoundCountH: rows by polarization). Written by the blind scan and tables areas.
    FoundCarrierTable Found;

    StopRequests Stops;             // stop requests and busy flags of the long measurements
    WindowPlaces Places;            // kept places of the auxiliary windows
    ProgramPaths Paths;             // the program's own paths

    // Every value automation's `print STATE.NAME` shows, by its name: visit(name, value) for each;
    // each group lists its own (the DiSEqC message's bytes are shown as text by StateFields).
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        Site.visitStateFields(visit);
        Plan.visitStateFields(visit);
        visit("ExpandRxBand", ExpandRxBand);
        Tuning.visitStateFields(visit);
        Signal.visitStateFields(visit);
        Dish.visitStateFields(visit);
        Device.visitStateFields(visit);
        visit("TransponderCount", Found.TransponderCount), visit("FoundCountV", Found.FoundCountV);
        visit("FoundCountH", Found.FoundCountH);
        Stops.visitStateFields(visit);
        Places.visitStateFields(visit);
        Paths.visitStateFields(visit);
    }
};
