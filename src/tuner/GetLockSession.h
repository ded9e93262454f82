// "Get Lock" as a session: the carrier's level at the frequency, the input-stream choice, then the
// blind search with its PLS search. The host is how the main window shows the level, the failed
// steps and the code being tried, and how "Stop Search" ends the PLS search.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "StreamReaderApi.h"
#include "config/FrequencyPlan.h"
#include "tuner/TuningCore.h"

class Clock;
class TunerDevice;

struct GetLockRequest {
    int32_t freqKhz = 0;             // RF frequency (the Get Lock box)
    int32_t polarization = 0;
    LofArgs lofs;                    // the real oscillators
    double lastLevelDbm = -32.0;     // the level shown when the reading fails
    bool misSelect = false;          // the device has MISSEL and "MIS" is ticked: all input streams selected first
    LockSearchArguments scan;
    bool plsAvailable = false;       // device has PLSSEL
    int plsModeItem = 3;             // Root, Gold, Combo, None
    int32_t plsCode = 0;
    bool plsSearch = false;          // "Search": the codes are tried one after the other
    int32_t modulationSel = 0;
    SignalInfoRec record{};          // the search record before the search (its frequency is set to freqKhz)
};

class GetLockHost {
public:
    virtual ~GetLockHost() = default;
    virtual void levelRead(double levelDbm) = 0;      // the carrier's level before the search
    virtual void message(const QString& text) = 0;    // message box ("PLSSel  5  failed !")
    virtual void lockFailed() = 0;                    // a search found nothing: lock indicator red
    virtual void plsStepFailed(int32_t code) = 0;     // PLS search: status line with the wrong code
    virtual void plsCodeChanged(int32_t code) = 0;    // the code box follows the search
    virtual bool stopRequested() = 0;                 // "Stop Search" (read between PLS steps)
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
    SignalInfoRec record{};                     // the last search's record
};

// The PLS search waits 2 s between codes with messages processed, so "Stop Search" can act.
GetLockResult runGetLock(TunerDevice& device, Clock& clock, const GetLockRequest& request, GetLockHost& host);
