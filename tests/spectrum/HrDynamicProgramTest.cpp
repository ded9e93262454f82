// The HR spectrum and the dynamic spectrum in the real program on 150 MHz of the default sky: the HR
// walk finds exactly the scenario's carriers of its polarization, and the transponders window's C/N
// matches the sky; its loop stops when the window closes or the scale changes.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "FastProgram.h"
#include "config/FrequencyPlanController.h"
#include "spectrum/DynamicController.h"
#include "spectrum/RegistrationController.h"
#include "blindscan/FoundTable.h"
#include "spectrum/Registration.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumWindowController.h"

namespace {
// The first satellite of the default sky between 10700 and 10850 MHz: five carriers on H (3.3, 27.5,
// 2.2, 2.2 and 29.9 MS/s, two of them 3 MHz apart) and three on V: a small scenario inside the big one.
constexpr int32_t kStartMhz = 10700, kStopMhz = 10850;

struct SkyCarrierTruth {
    double mhz;
    double esNo;
};
// The scenario's carriers of a polarization whose centre lies in the range, and the LNB's LO1 error.
std::vector<SkyCarrierTruth> scenarioCarriers(char pol, double& lo1ErrorMhz, int32_t startMhz = kStartMhz,
                                              int32_t stopMhz = kStopMhz, double* lo2ErrorMhz = nullptr) {
    QFile file(QStringLiteral(SKALVION_PROGRAM_DIR "/Sky.ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<SkyCarrierTruth> found;
    bool inSat = false, inLnb = false;
    static const QRegularExpression row(QStringLiteral("^T\\d+=(\\d+),([HV]),(\\d+),.*CN=([0-9.]+)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inSat = line.startsWith(QStringLiteral("[Sat0049]"));
            inLnb = line.startsWith(QStringLiteral("[LNB1]"));
        }
        if (inLnb && line.startsWith(QStringLiteral("Lo1ErrorKhz=")))
            lo1ErrorMhz = line.mid(12).section(QLatin1Char(' '), 0, 0).toDouble() / 1000.0;
        if (inLnb && lo2ErrorMhz && line.startsWith(QStringLiteral("Lo2ErrorKhz=")))
            *lo2ErrorMhz = line.mid(12).section(QLatin1Char(' '), 0, 0).toDouble() / 1000.0;
        const QRegularExpressionMatch m = row.match(line);
        const double mhz = m.captured(1).toDouble() / 1000.0;
        if (inSat && m.hasMatch() && m.captured(2) == QString(QChar(pol)) && mhz > startMhz && mhz < stopMhz)
            found.push_back({mhz, m.captured(4).toDouble()});
    }
    return found;
}

struct SmallSkyProgram : FastProgram {
    // The Ku band, registration range 10700..10850, horizontal polarization.
    void chooseRange() {
        TForm1& f1 = program->form1;
        f1.ComboBox7->setCurrentIndex(3);
        program->frequencyPlan->ComboBox7Click();
        f1.Edit13->setText(QString::number(kStartMhz));
        f1.Edit14->setText(QString::number(kStopMhz));
        program->frequencyPlan->Button45Click();
        f1.ComboBox1->setCurrentIndex(0);
        program->frequencyPlan->ComboBox1Change();
    }
    // The range above with the current transponder at `khz`, where "Dynamical" centres its window.
    void atTransponder(int32_t khz) {
        chooseRange();
        program->state.Tuning.TransponderFreqKhz = khz;
    }
    // "Dynamical" at `khz`: the reference and the first "Start" loop; the transponders window.
    TForm4& dynamicAt(int32_t khz) {
        atTransponder(khz);
        program->dynamic->Button34Click();
        return program->form4;
    }
    double averagedReading(int32_t freqKhz, int pol) {
        double sum = 0;
        for (int i = 0; i < 16; ++i) {
            double level = 0;
            program->form1.Tuner.RFScan(freqKhz, pol, 9750000, 10600000, 11700000, &level);
            sum += level;
        }
        return sum / 16;
    }
};
}  // namespace

TEST(HrDynamicProgram, HrRegistrationFindsExactlyTheCarriersOfItsPolarization) {
    SmallSkyProgram p;
    ASSERT_NE(p.program->state.Device.DeviceStarted, 0);
    p.chooseRange();
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    f1.RadioGroup1->setItemIndex(kModeDf);
    p.program->registration->RadioGroup1Click();
    EXPECT_EQ(f1.Label61->text(), QStringLiteral("HR spectrum Mode"));
    f1.Button38->click();

    double lo1ErrorMhz = 0;
    const std::vector<SkyCarrierTruth> truth = scenarioCarriers('H', lo1ErrorMhz);
    ASSERT_EQ(truth.size(), 5u);
    const SharedState& s = p.program->state;
    ASSERT_EQ(s.Found.TransponderCount, int(truth.size())) << f1.Edit17->text().toStdString();
    EXPECT_EQ(s.Found.FoundCountH, int(truth.size()));
    // Every carrier of the scenario once, at its frequency as the LNB's oscillator error moves it.
    std::vector<bool> matched(truth.size(), false);
    for (int row = 1; row <= s.Found.TransponderCount; ++row) {
        const double mhz = s.Found.FoundFreq[size_t(row)] / 10.0;
        size_t best = 0;
        for (size_t i = 1; i < truth.size(); ++i)
            if (std::fabs(truth[i].mhz - lo1ErrorMhz - mhz) < std::fabs(truth[best].mhz - lo1ErrorMhz - mhz)) best = i;
        EXPECT_LT(std::fabs(truth[best].mhz - lo1ErrorMhz - mhz), 0.5) << mhz;
        EXPECT_FALSE(matched[best]) << "found twice: " << truth[best].mhz;
        matched[best] = true;
    }
    EXPECT_EQ(f1.Edit17->text(), QStringLiteral("If you want, dublclick on top unlocked transponder and save spectrum"));
    EXPECT_TRUE(f0.Label2->text().endsWith(QStringLiteral("s  K=5"))) << f0.Label2->text().toStdString();

    // Each modelled shape: its top at noise + SNR, its floor width the occupied band.
    const SpectrumContext& sp = *f1.Spectrum;
    ASSERT_TRUE(sp.HrTraceValid);
    ASSERT_EQ(sp.HrShapes.size(), truth.size());
    const float df = float(f0.SpinEdit6->value());
    for (int row = 1; row <= int(truth.size()); ++row) {
        const HrCarrierShape& shape = sp.HrShapes[size_t(row - 1)];
        const SignalInfoRec& info = s.Found.FoundInfo[size_t(row)];
        const float top = sp.Hr.Level[size_t(shape.Centre - sp.HrPlot.PlotLeft - 1)];
        EXPECT_NEAR(top, s.Signal.NoiseLevelDbm + info.Snr, 1.0) << row;
        EXPECT_NEAR(2 * shape.HalfFloor, info.CarrierWidthKhz / df, 2.0) << row;
    }
    // Every carrier's analysis captured its constellation, as the feed report does.
    ASSERT_EQ(sp.HrCarriers.size(), truth.size());
    for (const SpectrumContext::HrCarrierRow& c : sp.HrCarriers) {
        const double mhz = s.Found.FoundFreq[size_t(c.Row)] / 10.0;
        const SkyCarrierTruth* t = &truth[0];
        for (const SkyCarrierTruth& x : truth)
            if (std::fabs(x.mhz - lo1ErrorMhz - mhz) < std::fabs(t->mhz - lo1ErrorMhz - mhz)) t = &x;
        const HrCarrierAnalysis& a = c.Analysis;
        EXPECT_TRUE(a.Captured) << mhz;
        EXPECT_GE(a.Presence, 1) << mhz << ": the sky's constellation lies inside the analysis square";
        ASSERT_TRUE(a.SignalSnr.has_value()) << mhz;
        EXPECT_NEAR(*a.SignalSnr, t->esNo, 0.5) << mhz;
        // 60 samples of a QPSK carrier: MERr near its Es/N0 (biased up at low Es/N0, where samples
        // leave the wedge the statistics count).
        const int32_t modulation = s.Found.FoundInfo[size_t(c.Row)].Modulation;
        if (modulation == 1 || modulation == 5) {
            EXPECT_NEAR(a.Figures.MERr, t->esNo, 3.0) << mhz;
        }
    }
    // The trace survives a repaint: the window shows it from its per-pixel levels.
    p.program->spectrumWindow->Paint0Click();
    const HrCarrierShape& wide = sp.HrShapes[1];
    EXPECT_NEAR(sp.arrays.SpecLast[size_t(wide.Centre - sp.HrPlot.PlotLeft)], sp.Hr.Level[size_t(wide.Centre - sp.HrPlot.PlotLeft - 1)], 0.01);
}

TEST(HrDynamicProgram, HrRegistrationLeavesThePerMhzSpectrumAndAFloorOfTwoDecimals) {
    SmallSkyProgram p;
    p.chooseRange();
    TForm1& f1 = p.program->form1;
    f1.Edit6->setText(QStringLiteral("-50.01"));  // a noise level of two decimals (a 32-bit value)
    f1.RadioGroup1->setItemIndex(kModeDf);
    p.program->registration->RadioGroup1Click();
    f1.Button38->click();
    const SpectrumContext& sp = *f1.Spectrum;
    ASSERT_TRUE(sp.HrTraceValid);
    // The display floor is the noise less 3 dB, in the noise's two decimals (not "-53.0099983215332").
    EXPECT_EQ(f1.Edit21->text(), QStringLiteral("-53.01"));
    ASSERT_GE(p.program->state.Found.TransponderCount, 1);
    const float noise = p.program->state.Signal.NoiseLevelDbm;
    // SpecPol (what "Paint" and the .rfs file take) is still one level per MHz: the 27.5 MS/s carrier at
    // 10757 MHz stands above the noise there, the empty 10730 MHz does not.
    const auto perMhz = [&](int32_t mhz) { return sp.arrays.SpecPol[size_t(kPolOffsetH + mhz - sp.arrays.SpecBaseMhz)]; };
    EXPECT_GT(perMhz(10757), noise + 5) << "SpecPol at 10757 MHz holds " << perMhz(10757);
    EXPECT_LT(perMhz(10730), noise + 3) << "SpecPol at 10730 MHz holds " << perMhz(10730);

    // "Paint " in 6 MHz mode draws the carriers where they are.
    f1.RadioGroup1->setItemIndex(kMode6Mhz);
    p.program->registration->RadioGroup1Click();
    f1.Button15->click();
    const auto column = [&](double mhz) {
        return size_t(std::lround((mhz - sp.arrays.PaintStartMhz) / double(sp.plot.MhzPerPixel)));
    };
    EXPECT_GT(sp.arrays.SpecLast[column(10757)], noise + 5);
    EXPECT_GT(sp.arrays.SpecLast[column(10834)], noise + 5);
    EXPECT_LT(sp.arrays.SpecLast[column(10730)], noise + 3);
}

TEST(HrDynamicProgram, DynamicSpectrumCarrierToNoiseMatchesTheSky) {
    SmallSkyProgram p;
    p.chooseRange();
    TForm1& f1 = p.program->form1;
    TForm4& f4 = p.program->form4;
    f1.Edit23->setText(QStringLiteral("10757000"));
    p.program->state.Tuning.TransponderFreqKhz = 10757000;
    p.program->dynamic->Button34Click();
    const DynamicSpectrum& dyn = f1.Spectrum->Dyn;
    EXPECT_EQ(dyn.place.StartMhz, 10732);
    EXPECT_EQ(dyn.cycles, 330);
    EXPECT_FALSE(p.program->dynamic->loopRunning());
    EXPECT_TRUE(f4.isVisible());
    // Truth: the carrier's level at its centre over the lowest level of the window, read many times.
    double floor = 1e9;
    for (int mhz = 10732; mhz <= 10782; mhz += 2) floor = std::min(floor, p.averagedReading(mhz * 1000, 0));
    const double truth = p.averagedReading(10757000, 0) - floor;
    EXPECT_NEAR(dyn.DynCn, truth, 1.5);
    EXPECT_GT(dyn.DynCn, 5.0);
}

TEST(HrDynamicProgram, OtherPolarizationTickedAfterTheReferenceGetsItsOwnReference) {
    SmallSkyProgram p;
    TForm4& f4 = p.dynamicAt(10757000);
    TForm1& f1 = p.program->form1;
    ASSERT_FALSE(f4.CheckBox1->isChecked());
    // "H+v" ticked now, then "Start 100": the V levels are read before the loop divides by them.
    f4.CheckBox1->setChecked(true);
    p.program->dynamic->Button5Click();
    const DynamicSpectrum& dyn = f1.Spectrum->Dyn;
    EXPECT_EQ(dyn.cycles, 1000);
    for (int i = 0; i < kDynRefPoints; ++i) {
        const float v = dyn.other.Ref[size_t(i)];
        EXPECT_TRUE(std::isfinite(v) && v > -90.0f && v < -20.0f) << "V reference at +" << i << " MHz: " << v;
    }
    EXPECT_TRUE(std::isfinite(dyn.other.cn()));
    EXPECT_GE(dyn.other.cn(), 0.0f);
    for (float v : dyn.other.Shown) ASSERT_TRUE(std::isfinite(v));
}

TEST(HrDynamicProgram, ScaleChangeRedrawsTheLastTraceAndAnIdleStopSaysSo) {
    SmallSkyProgram p;
    TForm4& f4 = p.dynamicAt(10757000);
    TForm1& f1 = p.program->form1;
    const QRgb traceColor = f1.Spectrum->plot.ColorRfH & 0xFFFFFF;  // H is the main polarization
    auto tracePixels = [&] {
        const QImage& image = f4.Image1->canvas();
        int n = 0;
        for (int y = p.program->dynamic->dynPlot().Top; y <= p.program->dynamic->dynPlot().Bottom; ++y)
            for (int x = p.program->dynamic->dynPlot().Left + 1; x < p.program->dynamic->dynPlot().Right; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == traceColor;
        return n;
    };
    ASSERT_GT(tracePixels(), 400);
    const float meanBefore = f1.Spectrum->Dyn.cnMean();
    // 10 dB more range below: the same trace, flatter, at once; the C/N history is not a cycle longer.
    f4.SpinEdit3->setValue(f4.SpinEdit3->value() + 10);
    EXPECT_GT(tracePixels(), 400);
    EXPECT_FLOAT_EQ(f1.Spectrum->Dyn.cnMean(), meanBefore);
    p.program->dynamic->Button6Click();
    EXPECT_EQ(f1.Edit17->text(), QStringLiteral(" The dynamic spectrum is not running"));
}

TEST(HrDynamicProgram, DynamicLoopStopsWhenTheWindowClosesOrTheScaleChanges) {
    SmallSkyProgram p;
    p.atTransponder(10757000);
    TForm1& f1 = p.program->form1;
    TForm4& f4 = p.program->form4;
    QTimer::singleShot(0, &f4, [&f4] { f4.close(); });
    p.program->dynamic->Button34Click();
    EXPECT_LT(f1.Spectrum->Dyn.cycles, 330);
    EXPECT_FALSE(p.program->dynamic->loopRunning());
    EXPECT_FALSE(f4.isVisible());

    f4.show();
    QTimer::singleShot(0, &f4, [&f4] { f4.SpinEdit1->setValue(f4.SpinEdit1->value() + 1); });
    p.program->dynamic->Button5Click();
    EXPECT_LT(f1.Spectrum->Dyn.cycles, 1000);
    EXPECT_FALSE(p.program->dynamic->loopRunning());
}

TEST(HrDynamicProgram, HrOfTheKuBandFindsWhatAFineBlindScanFindsAndNothingElse) {
    SmallSkyProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    const SharedState& s = p.program->state;
    f1.ComboBox7->setCurrentIndex(3);
    p.program->frequencyPlan->ComboBox7Click();
    f1.ComboBox1->setCurrentIndex(0);
    p.program->frequencyPlan->ComboBox1Change();
    auto foundMhz = [&s] {
        std::vector<double> mhz;
        for (int row = 1; row <= s.Found.TransponderCount; ++row)
            if (s.Found.FoundInfo[size_t(row)].SymbolRate >= 1000000) mhz.push_back(s.Found.FoundFreq[size_t(row)] / 10.0);
        return mhz;
    };
    // A blind scan of the 6 MHz spectrum with "  MHz x0.1".
    f1.RadioGroup1->setItemIndex(kMode6Mhz);
    p.program->registration->RadioGroup1Click();
    f1.Button38->click();
    f1.CheckBox31->setChecked(true);
    f0.Button5->click();
    const std::vector<double> fine = foundMhz();
    ASSERT_GE(fine.size(), 15u);
    p.program->spectrumWindow->Button2Click();  // "CleanTransp"

    f1.RadioGroup1->setItemIndex(kModeDf);
    p.program->registration->RadioGroup1Click();
    f1.Button38->click();
    const std::vector<double> hr = foundMhz();
    double lo1ErrorMhz = 0;
    // The scenario's H carriers of the whole band; above the switch frequency LO2's error moves them.
    double lo2ErrorMhz = 0;
    const std::vector<SkyCarrierTruth> all = scenarioCarriers('H', lo1ErrorMhz, 10700, 12750, &lo2ErrorMhz);
    auto near = [](const std::vector<double>& list, double mhz) {
        return std::count_if(list.begin(), list.end(), [mhz](double f) { return std::fabs(f - mhz) < 0.5; });
    };
    for (double f : fine) EXPECT_EQ(near(hr, f), 1) << "fine blind scan found " << f << " MHz, HR did not (or twice)";
    for (double f : hr) {
        const bool inScenario = std::any_of(all.begin(), all.end(), [&](const SkyCarrierTruth& t) {
            return std::fabs(t.mhz - lo1ErrorMhz - f) < 0.5 || std::fabs(t.mhz - lo2ErrorMhz - f) < 0.5;
        });
        EXPECT_TRUE(inScenario) << f;
    }
    std::printf("Ku H: fine blind scan %zu carriers of 1 MS/s and more, HR %zu\n", fine.size(), hr.size());
}

TEST(HrDynamicProgram, ResizedWindowKeepsItsWidthAndTheBottomScaleUnderThePlot) {
    SmallSkyProgram p;
    TForm4& f4 = p.dynamicAt(10757000);
    for (int height : {600, 900, 200}) {
        SCOPED_TRACE(height);
        f4.resize(800, height);
        const int h = std::max(height, 513);  // the window's least height
        EXPECT_EQ(f4.width(), 480);
        EXPECT_EQ(f4.height(), h);
        EXPECT_EQ(f4.Image1->canvas().height(), h);
        EXPECT_EQ(p.program->dynamic->dynPlot().Bottom, h - 34);
        // The bottom scale stays inside the window, under the plot, whatever the height.
        const QRect spin = f4.SpinEdit3->geometry();
        EXPECT_GT(spin.top(), p.program->dynamic->dynPlot().Bottom);
        EXPECT_LE(spin.bottom(), h - 1);
    }
}
