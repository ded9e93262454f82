// The registration of the RF spectrum as a measurement session: the readings a Registration plans,
// made through the tuner device (RFScan with the LNB's real oscillators), with the host shown the
// start, the PGC readings and the progress before every scan point, and asked for STOP there.
#pragma once

#include <QString>
#include <cstdint>

#include "spectrum/Registration.h"

class Clock;
class TunerDevice;

class RegistrationHost {
public:
    virtual ~RegistrationHost() = default;
    // The registration has started (arrays prefilled): the status line's text of its range and step.
    virtual void started(const QString& status) = 0;
    // "RF1=... RF2=... dW=...": the PGC readings are done (once, with "PGC" ticked only).
    virtual void pgcMeasured(const QString& status) = 0;
    // 1 MHz mode: the tuned transponder follows the scan point about to be read (kHz).
    virtual void scanPointAt(int32_t freqKhz) = 0;
    // Before every scan point: the progress bar's width and the time text; paints and lets STOP act.
    virtual void showProgress(const RegistrationProgress& progress) = 0;
    // STOP was clicked: the registration ends before the next point.
    virtual bool stopRequested() = 0;
};

// The registration into `arrays` (the spectrum's arrays, written in place as the readings come).
class RegistrationSession {
public:
    explicit RegistrationSession(SpectrumArrays& arrays) : arrays_(arrays) {}
    RegistrationResult run(TunerDevice& tuner, Clock& clock, const RegistrationParams& request, RegistrationHost& host);

private:
    SpectrumArrays& arrays_;
};
