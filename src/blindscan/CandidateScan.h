// The second stage of the blind scan: the library search at a passing position, the decoding of
// its answer into a row of the found-carrier table, and the texts written per carrier.
#pragma once

#include "common/RollOff.h"
#include "tuner/SymbolRate.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "StreamReaderApi.h"
#include "blindscan/CarrierDetection.h"
#include "blindscan/FoundTable.h"
#include "config/FrequencyPlan.h"

class Clock;
class TunerDevice;

// Occupied bandwidth in kHz of k kS/s with roll-off r: round((1 + r) k).
int32_t occupiedBandwidthKhz(int32_t symbolRateKs, double rollOff);
// A lock within 200 kHz of the last recorded carrier on the same polarization is that carrier again.
bool isRepeatLock(int prevPol, int32_t prevFreq100Khz, int pol, int32_t freq100Khz);
// "ACM", "CCM" (DVB-S), "VCM" (transport, no NPD, several input streams), + "c" when ModeFlag is 0.
QString carrierModeText(const SignalInfoRec& rec);
// Next sweep position after a new carrier: one step beyond the upper edge of its occupied band.
int32_t positionPastCarrier(int32_t stepBoxMhz, float scanFactor, int32_t freqKhz, int32_t occupiedKhz);

// Label drawn at a carrier: " 11727.49  H  27500 3/4  8PSK " (+ " " unless the mode is "CCM" or
// `blankAfterNonCcm` is false, as at a feed report's mark).
QString carrierLabel(int32_t freqKhz, int paintPol, int32_t symbolRateKs, int32_t fec, int32_t modulation,
                     const QString& mode, bool blankAfterNonCcm = true);
// Main window status line after a new carrier (j: carriers found in this run, 1-based).
QString carrierStatusLine(int j, const QString& stopMhzText, int32_t freqKhz, int paintPol, int32_t symbolRateKs,
                          int32_t fec, int32_t modulation, const QString& mode, double snr, float required);

// State of one scan run (both polarizations).
struct ScanRunState {
    int prevPol = 0;             // polarization and frequency (100 kHz) of the last recorded carrier
    int32_t prevFreq = 0;
    int foundThisRun = 0;
};

// A new row as recorded, with what the marks and texts need.
struct NewCarrier {
    int row = 0;                 // row number in the table
    SignalInfoRec record{};      // as stored (rounded SR, occupied width, quality code)
    double snr = 0;              // dB
    float required = 0;          // required Es/N0 R after the cut to the SNR, dB
    float margin = 0;            // FoundMargin of the row
    double rollOff = 0.35;
    int32_t symbolRateKs = 0;
    int32_t occupiedKhz = 0;
    bool silverEllipse = false;  // the SNR was still missing after the search
    int32_t libraryWidthKhz = 0; // the library's own carrier width and symbol rate, before rounding
    int32_t librarySymbolRateSps = 0;
    QString mode, label, statusLine;
};

struct PositionContext {
    int paintPol = 0;                      // 0 H, 1 V
    LofArgs lofs;                          // the LNB's real oscillators
    ScanArguments args;
    int32_t standard = 0;                  // SpinEdit19, passed unchanged
    ScanModeBoxes boxes;                   // the band/step/mode boxes as read at this position
    QString stopMhzText;                   // Edit14, for the status line
};

enum class SearchOutcome {
    Failed,     // the library call failed: the sweep of this polarization ends
    NotLocked,  // advance one step
    Repeat,     // the last carrier again: advance 1 MHz
    NewCarrier, // recorded; continue past its band
    TableFull,  // no room for the new carrier: the scan stops
};

struct PositionResult {
    SearchOutcome outcome = SearchOutcome::Failed;
    int32_t nextPos = 0;
    std::optional<NewCarrier> carrier;
};

// The library search: the record preset (not locked, SNR -10 dB, the polarization, no rate), then
// BLScanEx at `freqKhz` over `bandKhz` with `rateArg` as its step argument, which the library takes
// as the lowest symbol rate searched (S/s). False when the call failed.
bool librarySearch(int32_t freqKhz, int32_t bandKhz, int32_t rateArg, const PositionContext& ctx, TunerDevice& tuner,
                   SignalInfoRec& record);
// The SNR asked from the tuner when the search left it unset (1.0 dB when that fails too).
void fillMissingSnr(TunerDevice& tuner, SignalInfoRec& record);

// The search at a passing position P and the handling of its answer. `record` is the shared signal
// record (SignalInfoRec of the main window), preset and filled here. The settling wait after the
// search goes to `clock`.
PositionResult searchAtPosition(int32_t pos, const PositionContext& ctx, TunerDevice& tuner, Clock& clock,
                                SignalInfoRec& record, ScanRunState& run, FoundCarrierTable& table);

// A locked record that is no repeat becomes a row of the table (the caller has checked that there is
// room): required Es/N0 and margin, mode, rounded symbol rate and occupied band, label, status line.
// The blind scan and the HR spectrum record their carriers through this one path.
NewCarrier recordNewCarrier(SignalInfoRec& record, const PositionContext& ctx, TunerDevice& tuner, ScanRunState& run,
                            FoundCarrierTable& table);

// The status-line text when the table has no room for another carrier.
QString tableFullStatusText();

// Main window status line when the scan is over.
QString scanEndStatusText();
