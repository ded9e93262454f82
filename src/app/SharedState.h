// The process-wide variables of the main window under their given names. One instance, owned by
// the main window and passed by reference; tests make their own. Units end the names.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "StreamReaderApi.h"
#include "blindscan/FoundTable.h"
#include "config/FrequencyPlan.h"
#include "tables/TransponderTable.h"

struct SharedState {
    // Satellite
    int32_t SatPosition = 0;        // tenths of a degree; above 1800 west (3600 - value)
    QString SatCode, SatName;
    QString SatFolder;              // e.g. "13°0E"
    QString SatTag, SatDateTag;     // file-name prefixes
    QString SatIniPath, TransponderListPath;
    int32_t PositionFileCount = 0;  // transponders the satellite's position file lists

    // Frequency plan in use (kHz / MHz as named; Plan.Mirrored: oscillator above the band, the
    // virtual plan runs backwards). Written by the frequency plan's controller only; its oscillator
    // arguments are Plan.libraryLofs() and Plan.realLofs().
    FrequencyPlan Plan;
    bool ExpandRxBand = false;      // "Expand RX band" flag (CheckBox54)

    // Current tuning
    int32_t TransponderFreqKhz = 11034000;
    int32_t TunedFreq = 0;          // MHz after Set Channel, kHz while searches run
    int32_t TuneFreqKhz = 0, TuneLof1Khz = 9750000, TuneLof2Khz = 10600000, TuneLofSwKhz = 11700000;
    LofArgs tuneLofs() const { return {TuneLof1Khz, TuneLof2Khz, TuneLofSwKhz}; }
    void setTuneLofs(const LofArgs& l) {
        TuneLof1Khz = l.lof1Khz;
        TuneLof2Khz = l.lof2Khz;
        TuneLofSwKhz = l.lofSwKhz;
    }
    int32_t SymbolRateSps = 27500000, Polarization = 1, ModulationSel = 0, PlsMode = 0, PlsCode = 0;
    QString FreqTag;                // "11034_H"
    SignalInfoRec SignalInfo{};     // in/out record of the library's search and info calls

    // Lock results and search arguments (Get Lock; read by the HR spectrum, blind scan, feed report
    // and the outside tools' window titles)
    float RequiredEsNo = 0.1f;      // dB, required Es/N0 of the last locked carrier
    int32_t RoundedSrKs = 0;        // last locked symbol rate, kS/s, snapped
    int32_t LastFec = 0, LastModulation = 0;
    int32_t ScanBandKhz = 100, ScanStepArg = 100000;
    QString LockText;               // "11034000  H  27500  3/4  QPSK"
    // The LO correction's last finding: true oscillator less the one in use, kHz
    int64_t LoErrorKhz = 0;
    bool LoErrorMeasured = false;

    // Signal and calibration
    float SignalSnr = 0, SignalBer = 0;
    double RfLevelDbm = 0;
    float NoiseLevelDbm = -50.0f, RfScale = 1.0f, LnbNoiseFigure = 0.35f;
    float MaxSnr = 0, MaxRfDbm = -100.0f;
    int32_t LevelPercent = 0;       // meter level, %

    float S2XScale = 0.633f;        // DVB-S2X scale factor (settings DEVICE/S2X_scale)
    int32_t S2XShift = 47;          // DVB-S2X shift (settings DEVICE/S2X_shift)

    // Dish
    float StepsPerDegree = 74.0f;   // positioner steps per degree (Edit22)
    int32_t Nmemory = 59;           // positioner memory slot

    // Blind scan threshold, dB below zero (Edit20 holds its negation)
    float ThresholdDb = 45.0f;

    // Device
    int32_t DeviceIndex = 0, DeviceStarted = 0, DeviceCaps = 0;
    QString DeviceName;
    QString VersionText;
    // The tuner library in use (--tuner, settings DEVICE/Tuner) and how many devices it listed.
    QString TunerFile = "libStreamReader.so", TunerLabel = "StreamReader";
    bool TunerIsHardware = false;
    int32_t DeviceCount = 0;
    QString StatusLine = "  Status line";

    // DiSEqC message
    std::array<uint8_t, 6> DiseqcCmd{0xE0, 0x10, 0x38, 0xF0, 0, 0};
    int32_t DiseqcLen = 4;
    QString DiseqcCmdText;          // description of the last prepared command (status line)

    // Found-carrier table with its counters (Found.TransponderCount: its rows in use; FoundCountV,
    // FoundCountH: rows by polarization)
    FoundCarrierTable Found;

    // Stop flags of the long measurements (1 = stop requested)
    int32_t StopFlag = 0, ScanStopFlag = 0, DynStopFlag = 0;
    int32_t ScanJumpKhz = 0;        // pending jump of the blind scan, kHz; only values above 250000 count
    int32_t FeedFromSpectrum = 0;   // 1 while the spectrum window's double click runs the feed report
    float ClickFreqMhz = 0;         // frequency of that double click, MHz

    // Kept places of the auxiliary windows (settings file FORM section); updated when a window closes
    int32_t TopSpectr = 0, LeftSpectr = 0, HeightSpectr = 450, WidthSpectr = 0;  // 0 width: screen width
    int32_t TopFeedReport = 0, LeftFeedReport = 0;
    int32_t TopTransponder = 0, LeftTransponder = 0, HeightTransponder = 700;
    int32_t TopTablo = 0, LeftTablo = 0, WidthTablo = 0;                        // 0 width: screen width

    // Paths
    QString ProgramDir;             // folder of the executable, no trailing separator
    QString ExeFullName;            // the running executable's full path
    QString TsFileName;             // ProgramDir + "/TS.ts"

    // Every value automation's `print STATE.NAME` shows, by its name: visit(name, value) for each;
    // a group lists its own (the DiSEqC message's bytes are shown as text by StateFields).
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("SatPosition", SatPosition), visit("SatCode", SatCode), visit("SatName", SatName);
        visit("SatFolder", SatFolder), visit("SatTag", SatTag), visit("SatDateTag", SatDateTag);
        visit("SatIniPath", SatIniPath), visit("TransponderListPath", TransponderListPath);
        visit("PositionFileCount", PositionFileCount);
        Plan.visitStateFields(visit);
        visit("ExpandRxBand", ExpandRxBand);
        visit("TransponderFreqKhz", TransponderFreqKhz), visit("TunedFreq", TunedFreq), visit("TuneFreqKhz", TuneFreqKhz);
        visit("TuneLof1Khz", TuneLof1Khz), visit("TuneLof2Khz", TuneLof2Khz), visit("TuneLofSwKhz", TuneLofSwKhz);
        visit("SymbolRateSps", SymbolRateSps), visit("Polarization", Polarization), visit("ModulationSel", ModulationSel);
        visit("PlsMode", PlsMode), visit("PlsCode", PlsCode), visit("FreqTag", FreqTag);
        visit("RequiredEsNo", RequiredEsNo), visit("RoundedSrKs", RoundedSrKs), visit("LastFec", LastFec);
        visit("LastModulation", LastModulation), visit("ScanBandKhz", ScanBandKhz), visit("ScanStepArg", ScanStepArg);
        visit("LockText", LockText);
        visit("SignalSnr", SignalSnr), visit("SignalBer", SignalBer), visit("RfLevelDbm", RfLevelDbm);
        visit("NoiseLevelDbm", NoiseLevelDbm), visit("RfScale", RfScale), visit("LnbNoiseFigure", LnbNoiseFigure);
        visit("MaxSnr", MaxSnr), visit("MaxRfDbm", MaxRfDbm), visit("LevelPercent", LevelPercent);
        visit("S2XScale", S2XScale), visit("S2XShift", S2XShift);
        visit("StepsPerDegree", StepsPerDegree), visit("Nmemory", Nmemory);
        visit("ThresholdDb", ThresholdDb);
        visit("DeviceIndex", DeviceIndex), visit("DeviceStarted", DeviceStarted), visit("DeviceCaps", DeviceCaps);
        visit("DeviceName", DeviceName), visit("VersionText", VersionText), visit("StatusLine", StatusLine);
        visit("DiseqcLen", DiseqcLen);
        visit("TransponderCount", Found.TransponderCount), visit("FoundCountV", Found.FoundCountV);
        visit("FoundCountH", Found.FoundCountH);
        visit("StopFlag", StopFlag), visit("ScanStopFlag", ScanStopFlag), visit("DynStopFlag", DynStopFlag);
        visit("ScanJumpKhz", ScanJumpKhz);
        visit("TopSpectr", TopSpectr), visit("LeftSpectr", LeftSpectr), visit("HeightSpectr", HeightSpectr);
        visit("WidthSpectr", WidthSpectr), visit("TopFeedReport", TopFeedReport), visit("LeftFeedReport", LeftFeedReport);
        visit("TopTransponder", TopTransponder), visit("LeftTransponder", LeftTransponder);
        visit("HeightTransponder", HeightTransponder), visit("TopTablo", TopTablo), visit("LeftTablo", LeftTablo);
        visit("WidthTablo", WidthTablo);
        visit("ProgramDir", ProgramDir), visit("ExeFullName", ExeFullName), visit("TsFileName", TsFileName);
    }
};
