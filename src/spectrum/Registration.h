// Registration of the RF spectrum in steps of 1, 3 or 6 MHz: the arithmetic of "  Spectrum   ".
//
// The class plans the readings and turns each accepted level into array values; it never calls the
// tuner itself. A handler drives it:
//
//     QString status = reg.start(params);
//     while (auto r = reg.nextReading()) {
//         if (r->PointStart) { show reg.progress(); pumpMessages(); if (StopFlag == 1) { reg.stop(); break; } }
//         double level = 0;
//         reg.accept(tuner.RFScan(r->FreqKhz, r->Polarization, r->Lof1Khz, r->Lof2Khz, r->LofSwitchKhz, &level) != 0, level);
//     }
//     RegistrationResult end = reg.finish();
//
// runRegistration() is that loop with the tuner call and the per-point hook as callbacks.
#pragma once

#include "common/NumberText.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "config/FrequencyPlan.h"
#include "spectrum/SpectrumArrays.h"

class Clock;

// RadioGroup1 items; dF first runs the 6 MHz registration.
enum RegistrationModeItem : int32_t { kMode1Mhz = 0, kMode3Mhz = 1, kMode6Mhz = 2, kModeDf = 3 };

struct RegistrationParams {
    int32_t Mode = kMode6Mhz;         // RadioGroup1 item
    bool Add = false;                 // CheckBox2 "Add"
    bool Calibr = false;              // CheckBox10 "Calibr" (6 MHz: the curve minus the standard)
    bool Averaging = false;           // CheckBox29 "TBS-6983": N readings per point, 5-point filter
    bool Pgc = false;                 // CheckBox37 "PGC"
    bool UsbFilter = false;           // CheckBox11 "USB" dip filter
    int32_t ReadingsPerPoint = 1;     // SpinEdit16, 1..30
    float NoiseLevelDbm = -50.0f;     // Edit6
    int32_t Polarization = 0;         // 0 = H/L, 1 = V/R

    // The frequency plan in use: the registration passes its real LNB values (Plan.realLofs()) to
    // RFScan unchanged and registers Plan.RegStartMhz..RegStopMhz (offsets from Plan.BandMinMhz)
    FrequencyPlan Plan;

    // Texts of the status line and the caption
    QString RegStartText = QStringLiteral("10700"), RegStopText = QStringLiteral("12750");  // Edit13, Edit14
    float MhzPerPixel = 1.0f;         // step text of the dF mode
    int32_t SatPosition = 130;        // tenths of a degree, above 1800 west
    QString SatName, SiteLatitude, SiteLongitude;  // Edit2, Edit3, Edit7
};

// One RFScan call the handler is to make, arguments in the library's order.
struct ReadingRequest {
    int32_t FreqKhz = 0, Polarization = 0, Lof1Khz = 0, Lof2Khz = 0, LofSwitchKhz = 0;
    int32_t Index = 0;         // point index L (frequency SpecBaseMhz + L)
    bool PointStart = false;   // first reading of a scan point: pump messages and check StopFlag first
    bool FollowsTuning = false;  // 1 MHz mode: TransponderFreqKhz follows the scan
};

// Progress bar Shape9 and time label Label55 as they are to be shown.
struct RegistrationProgress {
    int32_t ShapeWidth = 5;
    QString TimeLabel = QStringLiteral(" ");
};

struct RegistrationResult {
    bool Stopped = false;
    int32_t LastIndex = 0;        // L_end: last index processed
    int64_t ElapsedMs = 0;
    QString TimeMark;             // "T=mm:ss" drawn on the spectrum window (3 and 6 MHz modes), else empty
    QString TimeStatus;           // " T=mm:ss" (3 and 6 MHz modes), else empty
    QString ExecutedStatus;       // "Executed for mm:ss"
    QString FinalStatus;          // "  T=<s> s ": status line and the spectrum window's Label2
    QString Caption;              // SpecCaption, also the spectrum window's Edit1
    bool UncheckCalibr = false;   // 6 MHz mode switches "Calibr" off after use
};

class Registration {
public:
    Registration(SpectrumArrays& arrays, const Clock& clock);

    // The start of a registration: prefill, PGC plan, status text. Returns the status line text.
    QString start(const RegistrationParams& params);
    // The next tuner reading, or nothing when the run is over (complete or stopped).
    std::optional<ReadingRequest> nextReading();
    // The result of the reading last handed out: `ok` is the library's success, `levelDbm` its level.
    void accept(bool ok, double levelDbm);
    // StopFlag was seen before a point: the run ends without the closing copy of the 3/6 MHz modes.
    void stop() { stopped_ = true; }
    // The end of a registration: flush, index 0, the "USB" dip filter, and the end texts.
    RegistrationResult finish();

    const RegistrationProgress& progress() const { return progress_; }
    // "RF1=... RF2=... dW=..." once the PGC readings are done (empty without PGC).
    const QString& pgcStatus() const { return pgcStatus_; }
    int32_t stepMhz() const { return step_; }
    bool isCompleted() const { return completed_; }

private:
    enum class Kind { PgcLow, PgcHigh, Point1, Edge, Main };
    struct PlanItem {
        Kind kind;
        int32_t index;
        int32_t readings;
    };

    void plan();
    void enterItem();
    ReadingRequest request(const PlanItem& item) const;
    void finishItem(const PlanItem& item, bool lastOk, double lastLevel);
    void point1Mhz(int32_t L, bool ok, double level);
    void storeWork(int32_t L, float value);
    void rebuildSegment(int32_t L);
    void copyRebuilt();
    void updateProgress(int32_t L);

    // Element of a polarization half (index 0..2500) or of SpecLast (0..5000); nullptr outside.
    float* half(SpecArray& a, int32_t L) const;
    float* last(int32_t L);
    float work(int32_t L) const;

    SpectrumArrays& a_;
    const Clock& clock_;
    RegistrationParams p_;
    int32_t step_ = 6;
    int32_t first_ = 0, last_ = 0;
    float invN_ = 1.0f;
    float w_[5] = {};
    std::vector<PlanItem> plan_;
    size_t item_ = 0;
    int32_t reading_ = 0;
    double sum_ = 0;
    float rf1_ = 0;
    bool stopped_ = false, completed_ = false, started_ = false;
    int32_t lastIndex_ = 0;
    int64_t startMs_ = 0;
    RegistrationProgress progress_;
    QString pgcStatus_;
};

// The handler's loop with the tuner call and the per-point hook as callbacks. `rfScan` makes one
// reading (true = the library reported success); `beforePoint` runs before every scan point (progress,
// messages) and returns false to stop.
using RfScanFn = std::function<bool(const ReadingRequest&, double& levelDbm)>;
using BeforePointFn = std::function<bool(const ReadingRequest&, const RegistrationProgress&)>;
// The registration must have been started.
RegistrationResult runRegistration(Registration& reg, const RfScanFn& rfScan, const BeforePointFn& beforePoint = {});

// Time text of a long measurement: elapsed seconds and, once `done` steps are behind, the seconds
// left for `left` more at the same rate.
QString progressTimeText(int64_t elapsedMs, int32_t done, int32_t left);
// "mm:ss" of a duration (the minutes and seconds of the time of day text "h:mm:ss").
QString minutesSecondsText(int64_t ms);
