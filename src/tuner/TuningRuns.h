// The tuner-call sequences of "Set Channel", the Get Lock search with its PLS search, the LO
// correction search and the SNR board's readings. They call the TunerDevice and wait on a Clock; what
// the windows show comes back as values and texts (and, inside the long loops, through hooks).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "StreamReaderApi.h"
#include "config/FrequencyPlan.h"
#include "tuner/LoCorrection.h"
#include "tuner/TuningCore.h"

class Clock;
class RfAverageWindow;
class TunerDevice;

// ---- Set Channel ------------------------------------------------------------------------------------

struct SetChannelRequest {
    int32_t transponderFreqKhz = 0;
    int32_t tuneFreqKhz = 0;         // the virtual frequency of the transponder
    int32_t symbolRateSps = 0;
    int32_t polarization = 0;
    LofArgs lofs;                    // the library's (virtual) oscillators
    float noiseLevelDbm = -50, rfScale = 1;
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

// ---- Get Lock ---------------------------------------------------------------------------------------

struct GetLockRequest {
    int32_t freqKhz = 0;             // RF frequency (Edit24)
    int32_t polarization = 0;
    LofArgs lofs;                    // the real oscillators
    LockSearchArguments scan;
    bool plsAvailable = false;       // device has PLSSEL
    int plsModeItem = 3;             // ComboBox9: Root, Gold, Combo, None
    int32_t plsCode = 0;             // SpinEdit23
    bool plsSearch = false;          // CheckBox42 "Search"
    int32_t modulationSel = 0;
};
struct GetLockHooks {
    std::function<void(const QString&)> message;      // message box ("PLSSel  5  failed !")
    std::function<void()> lockFailed;                 // a search found nothing: lock indicator red
    std::function<void(int32_t code)> plsStepFailed;  // PLS search: status line with the wrong code
    std::function<void(int32_t code)> plsCodeChanged; // SpinEdit23 follows the search
};
// SearchFailed: the library call failed; NotLocked: it answered but nothing locked. Both turn the lock
// indicator red and step the PLS search.
enum class GetLockOutcome { SearchFailed, NotLocked, Locked };
struct GetLockResult {
    GetLockOutcome outcome = GetLockOutcome::SearchFailed;
    int plsModeItem = 3;
    int32_t plsCode = 0;
    int searches = 0;
    std::optional<float> signalSnr, signalBer;  // from GetSignalEx when the record's SNR was missing
};
// Runs the search loop on `record` (its FreqKhz set by the caller). `stopFlag` is read between PLS
// steps: "Stop Search" sets it while the 2 s wait processes messages.
GetLockResult runGetLockSearch(TunerDevice& device, Clock& clock, const int32_t& stopFlag,
                               const GetLockRequest& request, SignalInfoRec& record, const GetLockHooks& hooks);

// ---- LO correction ----------------------------------------------------------------------------------

struct LoSearchRequest {
    int32_t transponderFreqKhz = 0;
    QString edit23Text;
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
    int32_t tuneFreqKhz = 0;         // the tuned virtual frequency; 0: nothing tuned, no level is read
    int32_t polarization = 0;
    LofArgs lofs;                    // the library's (virtual) oscillators of the tuning
    float noiseLevelDbm = -50, rfScale = 1;
    float lastSnr = 0, lastBer = 0;  // kept when a reading fails
    double lastRfLevelDbm = -32.0;
};
struct MeterReading {
    float SignalSnr = 0, SignalBer = 0;
    double RfLevelDbm = -32.0;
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
