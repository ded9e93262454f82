/*
 * Tests the local oscillator correction. From the frequency at which a known transponder was
 * found, it picks the oscillator in use for that band and works out the true oscillator as
 * oscillator + transponder - captured. It also prepares the edit text, the status line and the
 * question to confirm. The helpers for the search frequency, the captured frequency and the search
 * rate are checked on their own, including a mirrored band with the oscillator above the signal.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include "tuner/LoCorrection.h"

namespace {

// Ku band with a switch at 11700000 kHz: below it the 9750000 oscillator is used and above it
// 10600000, which is also LO2.
LoCorrectionInput kuInput(int32_t found, int32_t transponder) {
    LoCorrectionInput in;
    in.foundFreqKhz = found;
    in.foundSnr = 9.0;
    in.transponderFreqKhz = transponder;
    in.freqKhzText = QString::number(transponder);
    in.loBelowSwitchKhz = 9750000;
    in.loAboveSwitchKhz = 10600000;
    in.switchKhz = 11700000;
    in.lo2Khz = 10600000;
    return in;
}

// 9750000 + 11034000 - 11036000 = 9748000. The edit text is right-aligned to eight characters and
// the SNR is shown to one decimal.
TEST(LoCorrection, WorkedExampleCorrectsLo1) {
    // 11 034 000 kHz found at 11 036 000 with LO1 9 750 000 in use: the LO is 2 MHz low.
    LoCorrectionInput in = kuInput(11036000, 11034000);
    in.foundSnr = 12.34;
    const LoCorrection c = loCorrection(in);
    EXPECT_EQ(c.captured, 11036000);
    EXPECT_EQ(c.oscillator, 9750000);
    EXPECT_EQ(c.trueLo, 9748000);
    EXPECT_FALSE(c.correctsLo2);
    EXPECT_EQ(c.editText, QStringLiteral(" 9748000"));
    EXPECT_EQ(c.statusLine, QStringLiteral(" Transponder center frequency 11034000 kHz  SNR = 12.3 dB "));
    EXPECT_EQ(c.question,
              QStringLiteral("      Transponder center frequency, kHz      11034000\n\r"
                             "      Captured transponder frequency, kHz  11036000\n\r"
                             "      LO frequency, kHz          9750000\n\r"
                             "      True LO frequency, kHz  9748000\n\r\n\r"
                             " Do you want to correct the Local Oscillator frequency? "));
}

// Only a found frequency strictly between 10000000 and 13000000 is taken as captured. At either
// edge the transponder frequency itself is used, so the true LO equals the oscillator in use.
TEST(LoCorrection, OnlyFoundFrequenciesStrictlyInsideTheWindowAreTaken) {
    struct Case {
        int32_t found;
        int32_t captured;
        int64_t trueLo;
    };
    const Case cases[] = {
        {10000000, 11034000, 9750000},  // the boundaries themselves: no correction
        {13000000, 11034000, 10600000},
        {10000001, 10000001, 9750000 + 11034000 - 10000001},
        {12999999, 12999999, 10600000 + 11034000 - 12999999},
        {11033000, 11033000, 9751000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capturedFreqKhz(c.found, 11034000, 0, false), c.captured) << c.found;
        const int32_t lo = oscillatorInUseKhz(c.found, 9750000, 10600000, 11700000);
        EXPECT_EQ(trueOscillatorKhz(lo, 11034000, capturedFreqKhz(c.found, 11034000, 0, false)), c.trueLo) << c.found;
    }
}

// 12188500 is above the switch, so 10600000 is in use: 10600000 + 12188000 - 12188500 = 10599500.
// The band of the found frequency decides which LO is corrected.
TEST(LoCorrection, HighBandCarrierCorrectsLo2WhicheverLabelWasClicked) {
    const LoCorrection hi = loCorrection(kuInput(12188500, 12188000));
    EXPECT_EQ(hi.oscillator, 10600000);
    EXPECT_TRUE(hi.correctsLo2);
    EXPECT_EQ(hi.trueLo, 10599500);
    EXPECT_EQ(hi.editText, QStringLiteral("10599500"));
    // A low-band carrier corrects LO1 even when the LO2 label was clicked.
    EXPECT_FALSE(loCorrection(kuInput(11000000, 11001000)).correctsLo2);
}

// Mirrored: 14900000 - 3840000 = 11060000, and back again 14900000 - 11058000 = 3842000. Shifted:
// 19700000 - 9000000 = 10700000, and 10701000 + 9000000 = 19701000.
TEST(LoCorrection, VirtualPlanAndMirroredBand) {
    // C band, oscillator above the band: the library sees 14900 MHz - RF.
    EXPECT_EQ(loSearchFreqKhz(3840000, 14900, true), 11060000);
    EXPECT_EQ(capturedFreqKhz(11058000, 3840000, 14900, true), 3842000);
    // Received 2 MHz high with a 5150 MHz oscillator: the oscillator is 2 MHz low.
    EXPECT_EQ(trueOscillatorKhz(5150000, 3840000, 3842000), 5148000);
    // Normal band with a shift: Ka band seen through a virtual Ku plan.
    EXPECT_EQ(loSearchFreqKhz(19700000, 9000, false), 10700000);
    EXPECT_EQ(capturedFreqKhz(10701000, 19700000, 9000, false), 19701000);
}

TEST(LoCorrection, SearchRateAndNoLockText) {
    // The rate in MS/s is multiplied by the factor and given in S/s: 10 × 1.5 gives 15000000. The
    // 0.5 case is raised to 1000000.
    EXPECT_EQ(loSearchRateArg(30, 1.0), 30000000);
    EXPECT_EQ(loSearchRateArg(0.5, 1.0), 1000000);
    EXPECT_EQ(loSearchRateArg(10, 1.5), 15000000);
    EXPECT_EQ(loNotLockedStatus(QStringLiteral("11034000")),
              QStringLiteral(" Correction LO on transponder frequency 11034000 kHz is imposible"));
}

}  // namespace
