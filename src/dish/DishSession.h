// What the two dish measurements (beam pattern, fine tune) share: the tuning they read on, the level
// reading and the search on the tuned transponder, the host through which the controller shows their
// progress and passes STOP, and how a measurement ends.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "StreamReaderApi.h"
#include "config/FrequencyPlan.h"
#include "dish/Positioner.h"

class TunerDevice;

// The transponder in the library's plan, as "Set Channel" tunes it.
struct DishTuning {
    int32_t freqKhz = 0;       // for the library (the virtual plan)
    int32_t polarization = 0;  // 0 H/L, 1 V/R
    LofArgs lofs;              // the library's oscillator arguments
};

// One level reading (dBm) of the tuned transponder: the mean of 81 RFScan calls.
double dishLevelReading(TunerDevice& tuner, const DishTuning& tuning);
// A search (BLScan, 5 MHz wide) on the tuned transponder into `record`; false: the call failed.
bool dishSearch(TunerDevice& tuner, const DishTuning& tuning, SignalInfoRec& record);

// The start reading and the search of a measurement, before the dish moves.
struct DishStart {
    enum class Noise {
        Unchanged,   // the search call failed: the noise level stays as it is
        Measured,    // the carrier locked: the noise level under it from its SNR
        FromNoiseBox // the carrier did not lock: the noise box's value
    } noise = Noise::Unchanged;
    double noiseDbm = 0;
    double centreDbm = 0;  // R0
    double snrODb = 0;     // SNRo
};

// The centre reading (R0) and the search on the tuned transponder. A carrier that locks gives the noise
// level under it: R0 - SNR - `lockedNoiseMarginDb`; one that does not takes the noise box's level, its
// centre level `unlockedCentreDbm` when given, and the SNR of the centre level over that noise (written
// into `record`). SNRo is the record's SNR afterwards.
DishStart dishStartReading(TunerDevice& tuner, const DishTuning& tuning, SignalInfoRec& record, double noiseBoxDbm,
                           std::optional<double> unlockedCentreDbm, double lockedNoiseMarginDb);

// The host of a dish measurement: the DiSEqC messages it sends are shown as "Send" shows them (the
// positioner observer), the status line, paint and STOP at the measurement's steps.
class DishHost : public PositionerObserver {
public:
    virtual void setStatus(const QString& text) = 0;
    // Paints what changed and lets STOP act (other clicks are dropped meanwhile).
    virtual void showProgress() = 0;
    // The positioner's STOP was clicked during the measurement.
    virtual bool stopRequested() = 0;
};

// How a measurement ended: complete, by STOP, or because the positioner refused a message. Only a
// complete one has results; the others sent the dish back to its start position when it had left it.
enum class DishRunEnd { Done, Stopped, PositionerError };
// Status line of a measurement that did not complete (empty for Done); `slot` holds the start position,
// `leftStart`: the dish had left it.
QString dishRunEndStatus(DishRunEnd end, int slot, bool leftStart);
