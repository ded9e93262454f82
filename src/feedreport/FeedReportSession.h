// The feed report run: the carrier locked through "Get Lock", IQ captures accumulated step by step into
// the constellation and R/Fi densities, the radial analysis, the record refreshed, the carrier's row
// appended to the found table with its link margin, and with the MODCOD forecast (the tuner's token
// captures at input point 24) the forecast box. It draws the report and the small feed picture; the
// window is reached only through FeedReportHost, so the whole run works in tests with a fake host.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "StreamReaderApi.h"
#include "feedreport/FeedPainter.h"
#include "feedreport/FeedReportData.h"
#include "feedreport/IqStatistics.h"

class Clock;
class TunerDevice;

// The search record and the readings the run works on; "Get Lock" reads and writes them too, so the
// host hands them over in both directions at each lock.
struct FeedSignal {
    SignalInfoRec rec{};             // the library's search and info record
    float snrDb = 0, ber = 0;        // the signal's SNR (dB) and BER readings
    int32_t transponderFreqKhz = 0;  // the transponder in use (RF, kHz): the locked carrier's
    int32_t plsCode = 0;             // the PLS code and mode item text the lock left (shown with the FEC)
    QString plsModeText;
};

struct FeedReportRequest {
    int32_t freqKhz = 0;           // the carrier (RF, kHz) as the tuning box gives it
    QString freqText;              // the tuning box's text, for the status line
    int polarizationItem = 0;      // the polarization list's item (0 H/L, 1 V/R, ...) and its text
    QString polarizationText;
    bool fromSpectrum = false;     // started by a double click on the spectrum at `clickFreqMhz`
    float clickFreqMhz = 0;
    double topLevelDbm = 0;        // the spectrum's top level: the power shown when nothing locks
    FeedColors colors;             // the spectrum's background, grid and the polarization's colour
    IqMapping mapping;             // DVB-S2X scaling and the HQ grid of the captures
    int inputPoint = 1;            // the IQ capture's input point
    int points = 60;               // samples per capture (2 .. 5500)
    int steps = 5;                 // captures (at least 1)
    bool modcodForecast = false;   // the tuner gives MODCOD tokens ("TBS-6983")
    // Header and title: site, antenna, the spectrum window's two small pictures (null: none), the
    // satellite's name and orbital position (tenths of a degree).
    QString latitudeText, longitudeText, antennaText, satelliteName;
    QImage headerIcon, titleIcon;
    int32_t satPosition = 0;
    IqWorkspace iq;                // the geometry table and the sample buffer the captures use
    FeedSignal signal;             // the record and readings as they stand at the start
};

// Which reading label of the tuning group the run writes.
enum class FeedLabel { Snr, Ber, PreBer };

class FeedReportHost {
public:
    virtual ~FeedReportHost() = default;
    // The pictures the run draws on: the report (940 x 587) and the small feed picture (682 x 274).
    virtual QImage& reportPicture() = 0;
    virtual QImage& feedPicture() = 0;
    virtual void feedPictureChanged() = 0;
    // The report picture as it stands into the report window, shown.
    virtual void showReport() = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void pumpMessages() = 0;
    // "Get Lock" with `signal` as the record and readings it works on (written back afterwards).
    // `atCarrier`: the first lock, searching at `freqKhz` in the bands' oscillators; otherwise Get Lock
    // as its box stands.
    virtual void getLock(FeedSignal& signal, bool atCarrier, int32_t freqKhz) = 0;
    virtual void showSignalText(FeedLabel label, const QString& text) = 0;
    virtual void showStreamCount(int streams) = 0;
    // Appends the carrier's row to the found table (`paintPol` 1 V, else H): the row, 0 when full.
    virtual int appendRow(int paintPol, int32_t freq100Khz, float margin, const QString& mode,
                          const SignalInfoRec& rec) = 0;
    // The row's final record, margin and label.
    virtual void completeRow(int row, const SignalInfoRec& rec, float margin, const QString& label) = 0;
    // The report is complete: `freqTag` ("11034_H") is the transponder's tag when the polarization
    // gives one; the host then saves the report when asked to ("Auto").
    virtual void reportComplete(const std::optional<QString>& freqTag) = 0;
};

struct FeedReportResult {
    FeedSignal signal;                  // the record and readings at the end
    std::optional<float> requiredEsNo;  // dB: the forecast stage ran (the row's required Es/N0)
    FeedFigures figures;                // what `dump feed` prints
};

FeedReportResult runFeedReport(TunerDevice& tuner, Clock& clock, const FeedReportRequest& request,
                               FeedReportHost& host);
