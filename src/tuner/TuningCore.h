// Tuning and lock arithmetic and texts: "Set Channel" status lines, the Get Lock search arguments,
// symbol-rate rounding, the lock labels and LockText, the PLS search steps and the parsing of the
// frequency edits. Everything takes its inputs as arguments; the window code applies the results.
#pragma once

#include "tuner/SymbolRate.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "StreamReaderApi.h"

// ---- Set Channel ------------------------------------------------------------------------------------

// The noise floor (dBm) behind a reading: the RF level minus the SNR brought back to the RF scale.
float noiseFromReading(double rfLevelDbm, float snrDb, float rfScale);
// An RF reading stretched by the user's scale around the noise floor.
double scaledRfLevel(double rfLevelDbm, float noiseLevelDbm, float rfScale);

// "11034 MHz  H  27500 kS/s  RF=-45.5 dBm  SNR=10.25dB"
QString setChannelStatus(int32_t tunedMhz, int32_t polarization, int32_t symbolRateSps, double rfLevelDbm,
                         float snrDb, QChar decimalSeparator);
// "11034 MHz  H  not adjusted " (V: "11034MHz  V  not adjusted ")
QString notAdjustedStatus(int32_t transponderFreqKhz, int32_t polarization);

// ---- Get Lock ---------------------------------------------------------------------------------------

// Search band (kHz, +-) and rate argument (S/s) of the blind search.
struct LockSearchArguments {
    int32_t bandKhz = 100;
    int32_t rateArg = 100000;
};
// "Extra" searches +-100 kHz at rate argument 100000 (+-500 kHz, 50000 with "TBS-6983"); otherwise the
// search band `bandKhz` (Edit27) and the symbol rate (SpinEdit22, kS/s) with their lower limits.
LockSearchArguments getLockScanArguments(bool extra, bool tbs6983, int32_t bandKhz, int32_t symbolRateKs);
// The search band (Edit27): at least 100 kHz, 500 kHz with "TBS-6983".
int32_t searchBandKhz(int32_t bandKhz, bool tbs6983);

// RF label of the Get-Lock group: "RF     " + the first 5 characters of the level + "dBm".
QString rfLabelText(double levelDbm, QChar decimalSeparator);
// Colour of the "Carier" indicator for an RF level; exactly -40 dBm keeps the colour it had.
enum class IndicatorColor { White, Lime, Yellow, Red, Unchanged };
IndicatorColor carrierIndicatorColor(double levelDbm);


// Stream selection and PLS arguments.
struct PlsArguments {
    uint8_t mode = 0;
    int32_t code = 0;
};
// Mode item 3 ("None") goes to the library as mode 0 (root) with code 1, the unscrambled sequence.
PlsArguments plsArguments(int modeItem, int32_t code);
QString plsFailedMessage(int32_t code);   // "PLSSel  5  failed !"
QString plsWrongStatus(int32_t code);     // " Not locked !  PLS = 5 is vrong"
constexpr int32_t kPlsSearchLastCode = 262144;
// The PLS search's next code after a failed lock, or none when the search has reached its end (the
// window then sets the mode to "None" and the code to 0).
std::optional<int32_t> nextPlsSearchCode(int32_t code);

// The fields that a lock fills in and that live for the whole run.
struct LockMemory {
    int32_t LastFec = 0;
    int32_t LastModulation = 0;
};

struct LockInputs {
    QString SatFolder;
    QString FreqTag;                 // the tag as it stands before the lock
    int32_t TransponderFreqKhz = 0;
    int polarizationItem = 0;        // ComboBox8
    bool tbs6983 = false;
    float signalBer = 0;             // last GetSignalEx BER (decides the BER label)
    QChar decimalSeparator = QChar('.');
};

// Everything the lock steps write, as texts and numbers.
struct LockReport {
    QString snrText, berText, preBerText;  // Label46, Label47, Label48
    QString snrSummary;                    // "  SNR = .. dB" (Label36)
    bool fakeLock = false;
    float SignalSnr = 0;             // round(Snr x 10) / 10
    float RequiredEsNo = 0;
    int32_t RoundedSrKs = 0;
    QString lockedStatus;            // " Locked  <folder>  Transponder  <tag>  SNR = .. dB"
    QString FreqTag;                 // rebuilt from TransponderFreqKhz and ComboBox8
    bool streamsEnabled = false;
    QString streamListText;          // "3 streams "
    QStringList streamItems;         // decimal stream identifiers
    QString LockText;                // "11034000  H  27500  3/4  QPSK"
    QString statusLine;              // " Transponder   " + LockText
};
// The lock steps on a record that reports a lock: a SNR of -9 dB or below is a false lock (reported
// and replaced by 6 dB in `record`); a zero Fec / Modulation takes the last one seen.
LockReport lockReport(SignalInfoRec& record, LockMemory& memory, const LockInputs& in);

// "  SNR = 10.3 dB" from the SNR rounded to 0.1 dB (the text of the rounded value, not of its 32-bit copy)
QString snrSummaryText(double roundedSnr, QChar decimalSeparator);

// ---- The frequency edits ------------------------------------------------------------------------------

// The integer of an edit's text (blanks around it allowed), or none.
std::optional<int32_t> editInteger(const QString& text);
// Status line when an edit's text is not a number and the last valid value stays in use.
QString keptValueStatus(const QString& what, int32_t keptValue, const QString& unit);

// A frequency edit (kHz) checked once, when the user presses Enter or leaves it: a number inside the
// receive band bandMinMhz..bandMaxMhz is taken; anything else keeps `keptKhz` and gives one status line
// naming what was typed (`what`: the edit's name in that line).
struct FrequencyEntry {
    int32_t freqKhz = 0;  // the frequency in use after the entry
    bool accepted = false;
    QString status;       // empty when accepted
};
FrequencyEntry frequencyEntry(const QString& what, const QString& text, int32_t keptKhz, int32_t bandMinMhz,
                              int32_t bandMaxMhz);
// Whether an RF frequency (kHz) lies in the receive band (MHz edges included).
bool inReceiveBand(int32_t khz, int32_t bandMinMhz, int32_t bandMaxMhz);
// Status line for a frequency outside the band: " F 1104 kHz is outside the band 10700 - 12750 MHz:
// 11034000 kHz kept ".
QString outsideBandStatus(const QString& what, int32_t typedKhz, int32_t bandMinMhz, int32_t bandMaxMhz,
                          int32_t keptKhz);
// Status lines of a tuning command ("Set Channel", "Get Lock") that did not reach a carrier: its
// frequency lies outside the band (" Set Channel: 99000000 kHz is outside the band 10700 - 12750 MHz,
// nothing sent to the tuner "), or the tuner's answer (" Get Lock: no carrier found at 11034000 kHz  V ").
QString notSentOutsideBandStatus(const QString& command, int32_t khz, int32_t bandMinMhz, int32_t bandMaxMhz);
QString tunerAnswerStatus(const QString& command, const QString& answer, int32_t khz, int polarization);
