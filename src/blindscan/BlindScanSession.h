// The "Blindscan" command from start to end: scan start, the H and V sweeps with their header strip
// and caption, the marks and texts of every new carrier, and the end of the scan. The window is
// reached only through BlindScanView, so the whole command runs in tests with a fake view.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <random>
#include <span>

#include "blindscan/BlindScanState.h"
#include "blindscan/BlindScanSweep.h"
#include "blindscan/CarrierMark.h"

struct SharedState;
class Clock;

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
    virtual void resetPlsControls() = 0;                          // PLS mode "Root", code 1
    virtual void setBandMarker(const QRect& geometry, bool visible) = 0;  // Shape3
    virtual void setLabel2(const QString& text) = 0;
    virtual void setCaption(const QString& text) = 0;             // spectrum window caption box
    virtual void setStatus(const QString& text) = 0;              // main window status line
    virtual void showFrequency(int32_t khz) = 0;                  // main window frequency box
    virtual void beginSweep(int paintPol) = 0;  // draw over, not clear; polarization combo; RF pen
    virtual void repaint() = 0;
    virtual void finish(bool addChecked) = 0;   // AddMode, overlay hidden
    virtual void playSound(const QString& fileName) = 0;
    virtual void pumpMessages() = 0;
};

class BlindScanSession final : public BlindScanHost {
public:
    BlindScanSession(SharedState& state, BlindScanState& scan, BlindScanView& view, TunerDevice& tuner, Clock& clock)
        : state_(state), scan_(scan), view_(view), tuner_(tuner), clock_(clock) {}

    // Runs the whole command. False (with a status-line message, nothing changed) when the scan is
    // refused: no spectrum painted yet, or a scan already running.
    bool run();
    BlindScanSummary summary() const { return summary_; }

    // SweepHost
    void pumpMessages() override { view_.pumpMessages(); }
    PositionContext readContext(int paintPol) override;
    double thresholdDb() override { return view_.thresholdDb(); }
    bool stopRequested() override;
    int32_t& jumpRequestKhz() override;
    std::span<const float> specLast() override { return view_.specLast(); }
    double mhzPerPixel() override { return view_.mhzPerPixel(); }
    void sleepMs(int ms) override;
    void onPosition(int32_t pos, const PositionContext& ctx) override;
    void onSearch(int32_t pos) override;
    void onNewCarrier(const NewCarrier& carrier, int32_t nextPos) override;
    void onSweepStart(int paintPol) override;

private:
    int64_t elapsedMs() const;
    QRect bandMarker(int width, int left) const;
    void endScan(SweepEnd end);

    SharedState& state_;
    BlindScanState& scan_;
    BlindScanView& view_;
    TunerDevice& tuner_;
    Clock& clock_;
    SweepRange range_;
    int markerWidth_ = 2, markerLeft_ = 0;
    int lastModelIndex_ = 0;
    BlindScanSummary summary_;
    std::minstd_rand jitter_{1};  // level jitter of the model fill, 0..29 per point
};
