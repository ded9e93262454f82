/*
 * Runs a whole blind scan through BlindScanSession against a fake tuner whose sky is a list of
 * carriers, a fake view and a virtual clock. Each test then checks the found-carrier table, the
 * texts, sounds and flags the view was left with, and the result. FakeView paints the same sky
 * into its spectrum curve, so the scan sees a peak wherever the tuner will lock. Its pumpMessages
 * runs a test hook, which lets a test stop the scan, jump ahead or start a second scan in the
 * middle of a sweep. Each test builds its own table, state, view, tuner and clock and hands them
 * to one session, which writes into all of them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "QtPrinters.h"
#include "FakeTunerDevice.h"
#include "blindscan/BlindScanSession.h"
#include "config/CodeTables.h"
#include "platform/Clock.h"

namespace {
// The spectrum window and main window as the scan sees them: 1 MHz per column from 10700 MHz.
class FakeView : public BlindScanView {
public:
    // The measured spectrum the scan reads through specLast: 2051 values, one per MHz from 10700
    // to 12750 MHz inclusive. It is -60 everywhere except under the carriers.
    std::vector<float> curve;
    // Model spectra of 5001 points, both at -60 until the scan fills them.
    // ModelFillWhileAnHrSpectrumIsShown relies on modelPol holding H in its upper half, from index
    // 2500.
    std::vector<float> modelLast = std::vector<float>(5001, -60.0f), modelPol = std::vector<float>(5001, -60.0f);
    QImage image{2200, 480, QImage::Format_RGB32};
    ScanModeBoxes boxes;
    double mpp = 1.0;
    // The answers to the scan's questions (which polarizations to sweep, Clean, Add, HR present)
    // come first. From busy on, the fields record what the scan last set. Tests flip them before
    // calling run.
    bool h = true, v = true, clean = false, add = true, hr = false, busy = false, stopVisible = false, markerVisible = false;
    int32_t base = 0;
    QStringList statuses, captions, sounds;
    QString label2;
    std::vector<int> sweeps;
    std::function<void()> onPump;
    // These are the requests a user gives. stopRequested counts only the value 1, clearRequests
    // zeroes both requests, and frequencyKhz keeps the last showFrequency.
    int32_t stopFlag = 0, jumpKhz = 0, frequencyKhz = 0;

    // Raises the curve to -40 over each carrier's centre ± half its symbol rate in MHz, clamped to
    // the curve. For example, 10773000 kHz at 22 Msps gives centre 73 and half 11, so indices 62
    // to 84.
    explicit FakeView(const std::vector<SkyCarrier>& sky) : curve(2051, -60.0) {
        image.fill(Qt::black);
        for (const SkyCarrier& c : sky) {
            const int centre = c.freqKhz / 1000 - 10700, half = c.symbolRateSps / 2000000;
            for (int i = std::max(0, centre - half); i <= std::min(2050, centre + half); ++i) curve[size_t(i)] = -40.0;
        }
    }
    ScanModeBoxes modeBoxes() override { return boxes; }
    int32_t standardBox() override { return 0; }
    double thresholdDb() override { return 45.0; }
    bool sweepH() override { return h; }
    bool sweepV() override { return v; }
    bool cleanChecked() override { return clean; }
    bool addChecked() override { return add; }
    int32_t paintStartMhz() override { return 10700; }
    int32_t paintStopMhz() override { return 12750; }
    QString noiseText() override { return QStringLiteral(" -50.0"); }
    QString stopMhzText() override { return QStringLiteral("12750"); }
    TermsInputs termsInputs() override { return TermsInputs{}; }
    CaptionInputs captionInputs() override {
        CaptionInputs c;
        c.satName = QStringLiteral(" Sat");
        c.antennaTitle = false;
        c.latitudeText = QStringLiteral("50.5");
        c.longitudeText = QStringLiteral("30.5");
        return c;
    }
    std::span<const float> specLast() override { return curve; }
    double mhzPerPixel() override { return mpp; }
    bool measured[2] = {true, true};
    // Indexed by polarization, 0 for H and 1 for V, as the counts for kSky show.
    bool curveMeasured(int pol) override { return measured[pol]; }
    // One pixel per MHz from x = 40, with the top at y = 30; the mark check in the first test
    // depends on this layout.
    MarkPlot markPlot() override {
        MarkPlot p;
        p.plotLeft = 40;
        p.plotTop = 30;
        p.plotRight = 2090;
        p.plotBottom = 440;
        p.mhzPerPixel = 1.0;
        p.dbPerPixel = 0.25;
        p.moveMaximum = 20;
        return p;
    }
    QImage& spectrumImage() override { return image; }
    MarkColors markColors(int pol, bool silver) override {
        MarkColors c;
        c.rf = pol ? QColor(255, 0, 0) : QColor(0, 0, 255);
        c.snr = pol ? QColor(255, 128, 0) : QColor(0, 128, 255);
        c.ellipse = silver ? QColor(192, 192, 192) : c.snr;
        return c;
    }
    bool hrPresent() override { return hr; }
    std::span<float> modelSpecLast() override { return modelLast; }
    std::span<float> modelSpecPol() override { return modelPol; }
    int32_t specBaseMhz() override { return base; }
    void setSpecBaseMhz(int32_t mhz) override { base = mhz; }
    void setBusy(bool b) override { busy = b; }
    void setStopVisible(bool visible) override { stopVisible = visible; }
    void resetPlsControls() override {}
    void setBandMarker(const QRect&, bool visible) override { markerVisible = visible; }
    void setProgressLabel(const QString& text) override { label2 = text; }
    void setCaption(const QString& text) override { captions << text; }
    void setStatus(const QString& text) override { statuses << text; }
    void showFrequency(int32_t khz) override { frequencyKhz = khz; }
    bool stopRequested() override { return stopFlag == 1; }
    int32_t& jumpRequestKhz() override { return jumpKhz; }
    void clearRequests() override { stopFlag = jumpKhz = 0; }
    void beginSweep(int pol) override { sweeps.push_back(pol); }
    void repaint() override {}
    void finish(bool) override {}
    void playSound(const QString& name) override { sounds << name; }
    // The scan calls this while it runs, so the tests' hooks act here as a user would between two
    // steps.
    void pumpMessages() override {
        if (onPump) onPump();
    }
};

// Two H (polarization 0) and four V carriers. Frequencies are in kHz and symbol rates in symbols
// per second; the one at 12700 MHz lies near the top of the band.
const std::vector<SkyCarrier> kSky = {
    {10773000, 1, 22000000}, {10847000, 0, 27500000}, {11000000, 1, 30000000},
    {11050000, 1, 2200000},  {11750000, 0, 27500000}, {12700000, 1, 5000000},
};
}  // namespace

// With the PLS capability set, the scan resets PLS once, to mode 0 and code 1, and sweeps H before
// V. Every carrier of the sky is found.
TEST(BlindScanCommand, ScansBothPolarizationsAndWritesTheEndTexts) {
    BlindScanRequest request;
    request.deviceCaps = kCapPlsSel;
    request.realLofs = realLofArgs(9750000, 10600000, 11700);
    request.bandMinMhz = 10700;
    request.signal.NoiseLevelDbm = -48.0f;
    FoundCarrierTable found;
    BlindScanState scan;
    FakeView view(kSky);
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    tuner.sky = kSky;
    VirtualClock clock;
    BlindScanSession session(scan, found, view, tuner, clock);
    const BlindScanResult result = session.run(request);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(found.TransponderCount, 6);
    EXPECT_EQ(found.FoundCountH, 2);
    EXPECT_EQ(found.FoundCountV, 4);
    EXPECT_EQ(result.summary.found, 6);
    EXPECT_EQ(view.sweeps, (std::vector<int>{0, 1}));
    EXPECT_EQ(tuner.plsModes, (std::vector<int>{0}));
    EXPECT_EQ(tuner.plsCodes, (std::vector<int32_t>{1}));
    EXPECT_TRUE(result.plsReset);
    // The switch frequency passed to realLofArgs as 11700 comes back in kHz.
    EXPECT_EQ(result.tuneLofs.lofSwKhz, 11700000);
    EXPECT_EQ(result.tuneLofs.lof1Khz, 9750000);
    EXPECT_EQ(result.polarization, 1);               // the V sweep ran last
    EXPECT_FLOAT_EQ(result.noiseLevelDbm, -50.0f);   // read from the noise box
    EXPECT_GT(view.frequencyKhz, 0);
    EXPECT_EQ(view.base, request.bandMinMhz);
    EXPECT_TRUE(view.captions.last().endsWith(QStringLiteral("Noise=0.34dB      Locked  4 V  &  2 H transp.")))
        << view.captions.last().toStdString();
    EXPECT_TRUE(view.captions.last().startsWith(QStringLiteral("  Sat    ")));
    EXPECT_EQ(view.statuses.last(), scanEndStatusText());
    EXPECT_TRUE(view.statuses.contains(sweepStatusText(10700, 12750, 1)));
    EXPECT_TRUE(view.label2.endsWith(QStringLiteral("s  K=6")));
    EXPECT_EQ(view.sounds, QStringList{QStringLiteral("Eng/camera-click-1.ogg")});
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(view.stopVisible);
    EXPECT_FALSE(view.markerVisible);
    EXPECT_FALSE(scan.running);
    EXPECT_EQ(scan.TermsText, QStringLiteral("    Terms:  Band=15; Step=15; Sm=9; Noise=0.34dB "));
    // Each search waited 120 ms for the tuner to settle and each new carrier 20 ms more on the clock.
    EXPECT_EQ(clock.nowMs(), int64_t(tuner.searchedKhz.size()) * 120 + 6 * 20);
    // Marks were drawn: the ellipse of the first carrier at the top of the plot.
    const int x0 = 40 + (found.FoundFreq[1] - 107000) / 10;
    // FoundFreq counts 10 kHz steps, so (FoundFreq - 107000) / 10 is the number of MHz above
    // 10700, which is the column at one pixel per MHz. y = 34 lies four pixels below the plot's
    // top.
    EXPECT_NE(view.image.pixelColor(x0, 30 + 4), QColor(Qt::black));
}

// A scale of zero MHz per pixel means there is no spectrum. The run is refused, it searches
// nothing and writes a single status.
TEST(BlindScanCommand, RefusedWithoutSpectrumAndWhileRunning) {
    FoundCarrierTable found;
    BlindScanState scan;
    FakeView view(kSky);
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    tuner.sky = kSky;
    VirtualClock clock;
    BlindScanSession session(scan, found, view, tuner, clock);
    view.mpp = 0;
    view.stopFlag = 1;  // a refused scan leaves the requests as they are
    EXPECT_FALSE(session.run(BlindScanRequest{}).started);
    EXPECT_TRUE(tuner.searchedKhz.empty());
    EXPECT_EQ(view.statuses.size(), 1);
    EXPECT_EQ(view.stopFlag, 1);

    // A second "Blindscan" while the first processes messages is refused and leaves it running.
    view.mpp = 1.0;
    // This session shares the scan state, table, tuner and clock with the first, so it sees the
    // first scan running. Its own view only collects what it writes.
    FakeView nestedView(kSky);
    BlindScanSession nested(scan, found, nestedView, tuner, clock);
    bool nestedStarted = true, clicked = false;
    // Fires only on the outer scan's first message pump, as a second click on the button would.
    view.onPump = [&] {
        if (!clicked) {
            clicked = true;
            nestedStarted = nested.run(BlindScanRequest{}).started;
        }
    };
    EXPECT_TRUE(session.run(BlindScanRequest{}).started);
    EXPECT_FALSE(nestedStarted);
    EXPECT_EQ(found.TransponderCount, 6);
}

TEST(BlindScanCommand, StopDuringTheHorizontalSweepAndJumpRequest) {
    FoundCarrierTable found;
    BlindScanState scan;
    FakeView view(kSky);
    view.clean = true;
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    tuner.sky = kSky;
    VirtualClock clock;
    found.TransponderCount = 3;  // left from an earlier scan: "Clean" restarts the count
    found.FoundCountV = 3;
    view.stopFlag = 1;           // left from an earlier scan: forgotten when this one starts
    view.jumpKhz = 12000000;
    BlindScanSession session(scan, found, view, tuner, clock);
    int pumps = 0;
    // On the first pump the jump is set to 11700000 kHz. As soon as the table holds one carrier a
    // stop is set, which ends the H sweep right after that carrier.
    view.onPump = [&] {
        if (++pumps == 1) view.jumpKhz = 11700000;  // jump straight to 11700 MHz
        if (found.TransponderCount == 1) view.stopFlag = 1;
    };
    ASSERT_TRUE(session.run(BlindScanRequest{}).started);
    EXPECT_EQ(found.TransponderCount, 1);
    EXPECT_EQ(found.FoundFreq[1], 117500);  // 10847 H was jumped over
    EXPECT_EQ(view.sweeps, std::vector<int>{0});   // no V sweep after the stop
    // With no V carrier, the caption's count names only H.
    EXPECT_TRUE(view.captions.last().endsWith(QStringLiteral("     Locked  &  1 H transp.")));
}

// Only H is swept, and an HR spectrum is shown. The found carrier's level is then also written
// into both model spectra at its MHz index.
TEST(BlindScanCommand, ModelFillWhileAnHrSpectrumIsShown) {
    FoundCarrierTable found;
    BlindScanState scan;
    const std::vector<SkyCarrier> one = {{10750000, 0, 27500000}};
    FakeView view(one);
    view.hr = true;
    view.v = false;
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    tuner.sky = one;
    VirtualClock clock;
    BlindScanSession session(scan, found, view, tuner, clock);
    ASSERT_TRUE(session.run(BlindScanRequest{}).started);
    ASSERT_EQ(found.TransponderCount, 1);
    // Index 50 = 10750 MHz from the band's low edge; H is the upper half of the pair arrays.
    EXPECT_GT(view.modelLast[50], -50.0);
    EXPECT_EQ(view.modelPol[2500 + 50], view.modelLast[50]);
    EXPECT_EQ(view.modelPol[50], -60.0);
}

TEST(BlindScanCommand, FullTableStopsTheScanWithAMessage) {
    FoundCarrierTable found;
    BlindScanState scan;
    FakeView view(kSky);
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    tuner.sky = kSky;
    VirtualClock clock;
    found.TransponderCount = FoundCarrierTable::kRows - 1;  // room for one more carrier
    BlindScanSession session(scan, found, view, tuner, clock);
    const BlindScanResult result = session.run(BlindScanRequest{});
    ASSERT_TRUE(result.started);
    // summary.end tells why the sweeps stopped: here the table filled on the first new carrier.
    EXPECT_EQ(result.summary.end, SweepEnd::TableFull);
    EXPECT_EQ(found.TransponderCount, FoundCarrierTable::kRows);
    EXPECT_EQ(view.sweeps, std::vector<int>{0});  // no V sweep after it
    EXPECT_EQ(view.statuses.last(), tableFullStatusText());
}
