// The Linux DVB back-end when the frontend or the driver falls short: held by another program,
// no lock, a kernel or driver without the optional parts, no statistics.
#include <linux/dvb/frontend.h>

#include "DvbBench.h"

using namespace skytest;
using namespace dvbtest;

namespace {

using Traits = FakeDvbCore::FrontendTraits;

Traits with(void (*change)(Traits&)) {
    Traits s;
    change(s);
    return s;
}

struct Fault {
    const char* name;
    Traits traits;
    int32_t freqKhz;  // tuned with 27.5 MS/s, horizontal, low band
    bool starts, plsCap, misCap, signal, locked, level, plsAccepted;
};

const Fault kFaults[] = {
    {"a ready frontend", Traits{}, 11034000, true, true, true, true, true, true, true},
    {"held by another program", with([](Traits& s) { s.heldByOtherProgram = true; }), 11034000, false, false, false,
     false, false, false, false},
    {"no carrier: no lock", Traits{}, 11600000, true, true, true, false, false, true, true},
    {"kernel without the scrambling index", with([](Traits& s) { s.scrambling = false; }), 11034000, true, false, true,
     true, true, true, false},
    {"driver without multistream", with([](Traits& s) { s.multistream = false; }), 11034000, true, true, false, true,
     true, true, true},
    {"driver without statistics", with([](Traits& s) { s.statistics = false; }), 11034000, true, true, true, false, true,
     false, true},
    {"DVB-S only frontend, DVB-S2 carrier", with([](Traits& s) { s.dvbs2 = false; }), 11034000, true, false, true,
     false, false, true, false},
};

TEST(LinuxDvbFaults, EachFaultFailsOnlyTheCallsThatNeedWhatIsMissing) {
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.name);
        Bench b(scenario(), f.traits);
        ASSERT_EQ(b.tuner.checkForDvb(logPath().c_str()), 1);  // listed either way
        ASSERT_EQ(b.tuner.startDevice(0) != 0, f.starts);
        const int32_t caps = b.tuner.caps();
        EXPECT_EQ((caps & kCapPlsSel) != 0, f.plsCap);
        EXPECT_EQ((caps & kCapMisSel) != 0, f.misCap);
        // Searches by approximation, and no IQ samples whatever the driver.
        const int32_t approximated = kCapRfScan | kCapRfScanApprox | kCapBlScan | kCapBlScanApprox;
        EXPECT_EQ(caps & approximated, f.starts ? approximated : 0);
        EXPECT_EQ(caps & (kCapIqScan | kCapIqScan2), 0);
        EXPECT_EQ(b.tuner.setChannel(f.freqKhz, 27500000, 0, kLo1, kLo2, kSwitch) != 0, f.starts);
        float snr = -99, ber = -1;
        EXPECT_EQ(b.tuner.getSignal(&snr, &ber) != 0, f.signal);
        if (f.signal) {
            EXPECT_NEAR(snr, 11.5, 0.6);
        }
        SignalInfoRec r{};
        r.Snr = -10;
        EXPECT_EQ(b.tuner.signalInfo(&r) != 0, f.starts);
        EXPECT_EQ(r.Locked != 0, f.locked);
        if (f.locked && !f.signal) {
            EXPECT_EQ(r.Snr, -10);  // left as it was: the driver did not say
        }
        double level = 0;
        EXPECT_EQ(b.tuner.rfScan(f.freqKhz, 0, kLo1, kLo2, kSwitch, &level) != 0, f.level);
        EXPECT_EQ(b.tuner.plsSelect(1, 8) != 0, f.plsAccepted);
        uint8_t samples[64];
        EXPECT_EQ(b.tuner.iqScan(0, samples, 32), 0);  // no interface for samples on any driver
    }
}

TEST(LinuxDvbFaults, ABusyFrontendIsListedAndRefusedWithTheReason) {
    Bench b(scenario(), with([](Traits& s) { s.heldByOtherProgram = true; }));
    ASSERT_EQ(b.tuner.checkForDvb(logPath().c_str()), 1);
    EXPECT_EQ(readFile(logPath()),
              "Device 0\r\n  Name: Fake DVB-S/S2 demodulator (adapter0/frontend0)\r\n  Bus: Linux DVB\r\n"
              "  Status: busy, used by another program\r\n");
    EXPECT_EQ(b.tuner.startDevice(0), 0);
    EXPECT_NE(b.tuner.lastError().find("/dev/dvb/adapter0/frontend0: used by another program"), std::string::npos)
        << b.tuner.lastError();
}

TEST(LinuxDvbFaults, ASecondProgramCannotStartAFrontendInUse) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    LinuxDvbTuner other(b.core.seam());
    ASSERT_EQ(other.checkForDvb(logPath().c_str()), 1);
    EXPECT_TRUE(other.devices()[0].busy);
    EXPECT_EQ(other.startDevice(0), 0);
    EXPECT_EQ(b.tuner.stopDevice(), 1);
    EXPECT_NE(other.startDevice(0), 0);  // free again once the first one let go
}

TEST(LinuxDvbFaults, WithoutSatelliteFrontendsNothingIsListedAndNothingStarts) {
    Bench b(scenario());  // a frontend at adapter0/frontend0 ...
    LinuxDvbTuner none(systemDvbSeam());  // ... but this machine's real /dev/dvb has none
    std::remove(logPath().c_str());
    EXPECT_EQ(none.checkForDvb(logPath().c_str()), 0);
    EXPECT_TRUE(none.devices().empty());
    EXPECT_EQ(readFile(logPath()), "");
    EXPECT_EQ(none.startDevice(0), 0);
    EXPECT_EQ(none.caps(), 0);
    double level = 0;
    EXPECT_EQ(none.rfScan(11034000, 0, kLo1, kLo2, kSwitch, &level), 0);
}

TEST(LinuxDvbFaults, ARelativeSignalStrengthIsSpreadOverTheTunersInputRange) {
    // One fake at a time: the levels in decibels first, then the relative readings.
    auto levels = [](const Traits& traits) {
        Bench b(scenario(), traits);
        EXPECT_TRUE(b.start());
        std::vector<double> out;
        for (int32_t f : {11034000, 11600000}) {
            double level = 0;
            EXPECT_NE(b.tuner.rfScan(f, 0, kLo1, kLo2, kSwitch, &level), 0);
            out.push_back(level);
        }
        return out;
    };
    const std::vector<double> decibel = levels(Traits{});
    const std::vector<double> relative = levels(with([](Traits& s) { s.decibelStrength = false; }));
    ASSERT_EQ(relative.size(), decibel.size());
    for (size_t i = 0; i < decibel.size(); ++i)
        EXPECT_NEAR(relative[i], decibel[i], 0.01);  // the fake's relative scale spans the same -95..-25 dBm
}

}  // namespace
