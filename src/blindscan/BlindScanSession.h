// The "Blindscan" command from start to end: scan start, the H and V sweeps with their header strip
// and caption, the marks and texts of every new carrier, and the end of the scan. The window is
// reached only through BlindScanView, so the whole command runs in tests with a fake view.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <random>
#include <span>

#include "blindscan/BlindScanState.h"
#include "blindscan/BlindScanSweep.h"
#include "blindscan/CarrierMark.h"
#include "blindscan/FoundTable.h"
#include "blindscan/GuidedScan.h"
#include "common/SatelliteSite.h"
#include "config/FrequencyPlan.h"
#include "tuner/SignalReadings.h"

class Clock;

// What the scan needs from the program's state when it starts.
struct BlindScanRequest {
    int32_t deviceCaps = 0;          // capability bits of the started device
    LofArgs realLofs;                // the LNB's real oscillators: the library searches with these
    int32_t bandMinMhz = 10700;      // low edge of the band, where the model arrays start
    // NoiseLevelDbm: kept when the noise box holds no number; LnbNoiseFigure (dB): for the Terms
    // line and the model fill
    SignalReadings signal;
    // SatPosition (tenths of a degree) for the caption; SatFolder: where the satellite's scans are
    // kept under programDir (guided scan)
    SatelliteSite site;
    SignalInfoRec signalInfo{};      // the library's in/out search record as it stands
    int32_t bandSwitchMhz = 0;       // the LNB's band switch: the floor of the curve steps there
    QString programDir;
    QDateTime now;                   // time stamp of the kept scan
};

// What the scan changed, for the caller to keep. The found carriers are written to the table the
// caller hands to the session, as they are found.
struct BlindScanResult {
    bool started = false;            // false: refused (the status line says why), nothing changed
    BlindScanSummary summary;
    bool plsReset = false;           // the scrambling was set to the default: mode 0 (Root), code 1
    LofArgs tuneLofs;                // the oscillators the searches used
    float noiseLevelDbm = -50.0f;    // read from the noise box at the start
    int32_t polarization = 0;        // of the last position searched (0 H/L, 1 V/R)
    SignalInfoRec signalInfo{};      // the search record after the last search
};

class BlindScanView {
public:
    virtual ~BlindScanView() = default;

    // Controls, read when the scan needs them.
    virtual ScanModeBoxes modeBoxes() = 0;       // "Band", "Step", "  MHz x0.1", "Extra", "TBS-6983"
    virtual int32_t standardBox() = 0;           // "Standart of DVB"
    virtual double thresholdDb() = 0;            // ThresholdDb
    virtual bool sweepH() = 0;                   // "H" checked
    virtual bool sweepV() = 0;                   // ShowV
    virtual bool cleanChecked() = 0;             // spectrum window "Clean"
    virtual bool addChecked() = 0;               // main window "Add"
    virtual int32_t paintStartMhz() = 0;         // "Start of visualization, MHz"
    virtual int32_t paintStopMhz() = 0;          // "End of visualization, MHz"
    virtual QString noiseText() = 0;             // noise level edit, dBm
    virtual QString stopMhzText() = 0;           // registration stop edit, MHz
    virtual TermsInputs termsInputs() = 0;       // boxes of the Terms line (the band is the scan's)
    virtual CaptionInputs captionInputs() = 0;   // title boxes (the Terms line is the scan's)

    // The painted spectrum.
    virtual std::span<const float> specLast() = 0;  // one level per plot column
    virtual double mhzPerPixel() = 0;
    virtual bool curveMeasured(int pol) = 0;        // a registration or loaded file filled it (0 H/L, 1 V/R)
    // "From spectrum": the scan is guided by the registered curves instead of sweeping.
    virtual bool fromSpectrum() { return false; }
    // The registered curve of a polarization over the painted range (per MHz, or the HR columns).
    virtual LevelCurve registeredCurve(int /*pol*/) { return {}; }
    virtual MarkPlot markPlot() = 0;
    virtual QImage& spectrumImage() = 0;
    virtual MarkColors markColors(int paintPol, bool silverEllipse) = 0;
    virtual bool hrPresent() = 0;
    virtual std::span<float> modelSpecLast() = 0;   // arrays the model fill writes
    virtual std::span<float> modelSpecPol() = 0;
    virtual int32_t specBaseMhz() = 0;
    virtual void setSpecBaseMhz(int32_t mhz) = 0;

    // What the scan shows.
    virtual void setBusy(bool busy) = 0;                          // hourglass cursor
    virtual void setStopVisible(bool visible) = 0;                // " STOP"
    // Scan start, once the band marker is placed: its brush becomes the lighter grid shade and the
    // "  MHz x0.1" box's handler runs (scale factor, box colours, marker size).
    virtual void scanStarted() {}
    // "Clean" emptied the found-carrier table at scan start: the marks of its carriers go too.
    virtual void tableCleared() {}
    virtual void resetPlsControls() = 0;                          // PLS mode "Root", code 1
    virtual void setBandMarker(const QRect& geometry, bool visible) = 0;  // Shape3
    virtual void setProgressLabel(const QString& text) = 0;      // spectrum window Label2: "12s  K=5"
    virtual void setCaption(const QString& text) = 0;             // spectrum window caption box
    virtual void setStatus(const QString& text) = 0;              // main window status line
    virtual void showFrequency(int32_t khz) = 0;  // main window frequency box and the transponder frequency
    // Requests the user makes while the scan processes messages: "STOP", and a jump to a frequency
    // (kHz; the sweep consumes it and sets it back to 0). A new scan first forgets both.
    virtual bool stopRequested() = 0;
    virtual int32_t& jumpRequestKhz() = 0;
    virtual void clearRequests() = 0;
    virtual void beginSweep(int paintPol) = 0;  // draw over, not clear; polarization combo; RF pen
    virtual void repaint() = 0;
    virtual void finish(bool addChecked) = 0;   // AddMode, overlay hidden
    virtual void playSound(const QString& fileName) = 0;
    virtual void pumpMessages() = 0;
};

class BlindScanSession final : public GuidedScanHost {
public:
    BlindScanSession(BlindScanState& scan, FoundCarrierTable& found, BlindScanView& view, TunerDevice& tuner, Clock& clock)
        : scan_(scan), found_(found), view_(view), tuner_(tuner), clock_(clock) {}

    // Runs the whole command. Not started (with a status-line message, nothing changed) when the
    // scan is refused: no spectrum painted yet, or a scan already running.
    BlindScanResult run(const BlindScanRequest& request);

    // SweepHost
    void pumpMessages() override { view_.pumpMessages(); }
    PositionContext readContext(int paintPol) override;
    double thresholdDb() override { return view_.thresholdDb(); }
    bool stopRequested() override { return view_.stopRequested(); }
    int32_t& jumpRequestKhz() override { return view_.jumpRequestKhz(); }
    std::span<const float> specLast() override { return view_.specLast(); }
    double mhzPerPixel() override { return view_.mhzPerPixel(); }
    void sleepMs(int ms) override;
    void onPosition(int32_t pos, const PositionContext& ctx) override;
    void onSearch(int32_t pos) override;
    void onNewCarrier(const NewCarrier& carrier, int32_t nextPos) override;
    void onSweepStart(int paintPol) override;
    // GuidedScanHost
    LevelCurve registeredCurve(int paintPol) override { return view_.registeredCurve(paintPol); }
    void onGuidedProgress(int paintPol, int done, int total, int64_t leftMs) override;
    void onUnlockedCandidate(int paintPol, const CarrierCandidate& candidate) override;

private:
    // The completed guided scan kept under the satellite's Scans folder and compared with the
    // previous one of each polarization: NEW tags, GONE labels, the summary on the status line.
    void keepAndCompare(const bool scanned[2]);
    int64_t elapsedMs() const;
    QRect bandMarker(int width, int left) const;
    void endScan(SweepEnd end);

    BlindScanState& scan_;
    FoundCarrierTable& found_;
    BlindScanView& view_;
    TunerDevice& tuner_;
    Clock& clock_;
    SweepRange range_;
    int markerWidth_ = 2, markerLeft_ = 0;
    int lastModelIndex_ = 0;
    BlindScanRequest request_;
    BlindScanResult result_;
    std::minstd_rand jitter_{1};  // level jitter of the model fill, 0..29 per point
    bool guided_ = false;         // the scan is guided by the registered curves
    int sweepPol_ = 0;            // polarization being scanned
    int64_t sweepStartMs_ = 0;
    std::vector<std::pair<int, ScannedCarrier>> recorded_;  // rows recorded in this run
};
