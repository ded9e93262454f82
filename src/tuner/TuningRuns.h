// The tuner-call sequences of "Set Channel", the LO correction search, the device start, a carrier's
// level and the meters' and SNR board's readings (the Get Lock search is a session of its own:
// GetLockSession.h). They call the TunerDevice and wait on a Clock; what the windows show comes back
// as values and texts.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "StreamReaderApi.h"
#include "config/FrequencyPlan.h"
#include "tuner/LoCorrection.h"
#include "tuner/SignalReadings.h"
#include "tuner/TuningCore.h"
#include "tuner/TuningState.h"

class Clock;
class RfAverageWindow;
class TunerDevice;

// ---- Set Channel ------------------------------------------------------------------------------------

struct SetChannelRequest {
    // The channel: TransponderFreqKhz (RF), TuneFreqKhz (its virtual frequency), SymbolRateSps,
    // Polarization and Lofs (the library's virtual oscillators)
    TuningState tuning;
    SignalReadings signal;           // the noise floor and RF scale the level is scaled with
    int32_t virtualShiftMhz = 0;
    bool mirrored = false;
    QChar decimalSeparator = QChar('.');
};
struct SetChannelResult {
    bool tuned = false;              // SetChannelExEx succeeded
    bool signal = false;             // GetSignalEx succeeded
    float SignalSnr = 0, SignalBer = 0;
    double RfLevelDbm = -32.0;
    float MaxRfDbm = -100;
    float NoiseLevelDbm = 0;
    std::optional<QString> noiseEditText;  // Edit6, when the noise floor was measured
    int32_t TunedFreq = 0;                 // MHz
    std::optional<QString> statusLine;     // none: the status line stays
};
// The noise floor written to Edit6 is read back from that text (two decimals) before the RF level is
// scaled around it, as the edit's change handler stores it.
SetChannelResult runSetChannel(TunerDevice& device, Clock& clock, const SetChannelRequest& request);

// ---- A carrier's level and the device ------------------------------------------------------------------

// The RF level (dBm) at `freqKhz` with the oscillators `lofs`, as the library reads it; `lastDbm` when
// the reading fails.
double readCarrierLevel(TunerDevice& device, int32_t freqKhz, int32_t polarization, const LofArgs& lofs,
                        double lastDbm);

// "Start": a started device is stopped first; 50 ms later device `index` is started and, when it
// started, asked for its capabilities (twice: once for the program, once for the capability table).
struct DeviceStart {
    bool started = false;
    int32_t caps = 0, capsAgain = 0;
};
DeviceStart runDeviceStart(TunerDevice& device, Clock& clock, int32_t index, bool wasStarted);

// ---- LO correction ----------------------------------------------------------------------------------

struct LoSearchRequest {
    int32_t transponderFreqKhz = 0;
    QString freqKhzText;             // the frequency as typed (Edit23)
    int32_t polarization = 0;
    int32_t Lo1Khz = 0, Lo2Khz = 0;              // the real oscillators
    LofArgs lofs;                    // the library's (virtual) oscillators
    int32_t VirtualShiftMhz = 0;
    bool mirrored = false;
    int32_t rateArg = 1000000;
    QChar decimalSeparator = QChar('.');
};
enum class LoSearchOutcome { SearchFailed, NotLocked, Found };
struct LoSearchResult {
    LoSearchOutcome outcome = LoSearchOutcome::SearchFailed;
    SignalInfoRec record{};
    LoCorrection correction;         // when Found
    QString statusLine;              // NotLocked and Found
};
// The search goes to the library in its virtual plan (virtual frequency and oscillators), so it finds
// the carrier on any band; the correction is then computed for the real oscillator that received it.
LoSearchResult runLoSearch(TunerDevice& device, const LoSearchRequest& request);

// ---- Main window meters -----------------------------------------------------------------------------

struct MeterReadRequest {
    bool signalEx = true;            // the device reports SNR and BER (without it the SNR is a fixed 0.2 dB)
    // The tuning read: TuneFreqKhz (virtual; 0: nothing tuned, no level is read), Polarization, Lofs
    TuningState tuning;
    // The noise floor and RF scale of the level; the last SignalSnr, SignalBer and RfLevelDbm are
    // kept when a reading fails
    SignalReadings signal;
    // A started real card is asked for its capabilities after the readings: one that went away
    // (unplugged, driver unloaded) answers no call any more, its capabilities included.
    bool checkDevice = false;
};
struct MeterReading {
    float SignalSnr = 0, SignalBer = 0;
    double RfLevelDbm = -32.0;
    bool deviceGone = false;         // checkDevice and the card answered no capabilities
};
// One meter tick's readings: the SNR from the device and the RF level at the tuned frequency, scaled
// around the noise floor as Set Channel scales it, so both meters follow the signal while the dish
// moves. A failed reading keeps the last value.
MeterReading readMeters(TunerDevice& device, const MeterReadRequest& request);

// ---- SNR board --------------------------------------------------------------------------------------

// One board tick's readings: shifts the window and takes 16 RF readings (a failed one keeps its
// entry). Returns the mean of the window.
double takeBoardReadings(TunerDevice& device, RfAverageWindow& window, int32_t tuneFreqKhz, int32_t polarization,
                         const LofArgs& lofs);
