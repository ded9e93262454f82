// The Linux DVB back-end when the frontend or the driver falls short: held by another program,
// no lock, a kernel or driver without the optional parts, no statistics.
#include <fcntl.h>
#include <linux/dvb/frontend.h>

#include <future>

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
    // The v3 readings stand in for the missing v5 statistics.
    {"driver without statistics", with([](Traits& s) { s.statistics = false; }), 11034000, true, true, true, true, true,
     true, true},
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
              "  Status: found\r\n");  // listed read-only: who else holds it shows at Start
    EXPECT_EQ(b.tuner.startDevice(0), 0);
    EXPECT_NE(b.tuner.lastError().find("/dev/dvb/adapter0/frontend0: used by another program"), std::string::npos)
        << b.tuner.lastError();
}

TEST(LinuxDvbFaults, ASecondProgramCannotStartAFrontendInUse) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    LinuxDvbTuner other(b.core.seam());
    ASSERT_EQ(other.checkForDvb(logPath().c_str()), 1);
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

TEST(LinuxDvbFaults, ListingOpensEveryFrontendReadOnly) {
    // A read-write open wakes a frontend (driver init, firmware, LNB supply) and its close powers
    // it down: listing must not do that to a card another program may be about to use.
    Bench b(scenario());
    b.core.addFrontend(1, 0, profile("m88ds3103"));
    ASSERT_EQ(b.tuner.checkForDvb(logPath().c_str()), 2);
    const std::vector<FakeDvbCore::OpenEvent> opens = b.core.opens();
    ASSERT_FALSE(opens.empty());
    for (const FakeDvbCore::OpenEvent& o : opens) {
        SCOPED_TRACE(o.path);
        EXPECT_EQ(o.flags & O_ACCMODE, O_RDONLY);
    }
}

Capture gCapture;
void onStream(const uint8_t* data, int32_t size) { gCapture.add(data, size); }

TEST(LinuxDvbFaults, TheStreamComesFromTheAdaptersOnlyDemuxWhenItsNumberDiffersFromTheFrontends) {
    // An adapter whose satellite frontend is frontend1 and whose one demux is demux0.
    FakeDvbCore core(scenario());
    FakeDvbCore::FrontendTraits traits;
    traits.demux = 0;
    core.addFrontend(0, 1, traits);
    LinuxDvbTuner tuner(core.seam());
    ASSERT_EQ(tuner.checkForDvb(logPath().c_str()), 1);
    ASSERT_NE(tuner.startDevice(0), 0);
    ASSERT_NE(tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    gCapture.clear();
    int32_t handle = 0;
    ASSERT_NE(tuner.setFilter(8192, &onStream, &handle), 0);
    EXPECT_TRUE(gCapture.waitFor(20));
    EXPECT_NE(tuner.deleteFilter(handle), 0);
}

TEST(LinuxDvbFaults, AnUnpluggedCardEndsTheReaderAndTheTunerSaysItIsGone) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    ASSERT_NE(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    gCapture.clear();
    int32_t handle = 0;
    ASSERT_NE(b.tuner.setFilter(8192, &onStream, &handle), 0);
    ASSERT_TRUE(gCapture.waitFor(20));
    b.core.unplug(0);
    // The reader sees the device go (ENODEV, POLLERR), stops and closes its demux handle instead of
    // polling a dead descriptor in a loop. Waits on the real clock, generously.
    for (int i = 0; i < 400 && b.core.openDescriptors() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(b.core.openDescriptors(), 1);  // the frontend, until the program stops the device
    EXPECT_TRUE(b.tuner.gone());
    EXPECT_EQ(b.tuner.lastError(), "tuner is gone");
    uint8_t locked = 9;
    EXPECT_EQ(b.tuner.getSignalEx(&locked, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    EXPECT_NE(b.tuner.stopDevice(), 0);
    EXPECT_EQ(b.core.openDescriptors(), 0);
}

LinuxDvbTuner* gCallingTuner = nullptr;
std::atomic<int> gCallbacks{0};
void onStreamCallingIn(const uint8_t*, int32_t) {
    // The first callback lingers a little, then calls into the tuner as a program's receiver may.
    if (gCallbacks++ == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gCallingTuner->caps();
    }
}

TEST(LinuxDvbFaults, StoppingTheDeviceLetsARunningCallbackCallIn) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    ASSERT_NE(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    gCallingTuner = &b.tuner;
    gCallbacks = 0;
    int32_t handle = 0;
    ASSERT_NE(b.tuner.setFilter(8192, &onStreamCallingIn, &handle), 0);
    while (gCallbacks.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopped while that callback runs: joining its thread under the lock it waits for would hang.
    auto stopped = std::async(std::launch::async, [&] { return b.tuner.stopDevice(); });
    if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "stopDevice never returned: it joins the reader while holding the lock";
        std::fflush(stdout);
        std::_Exit(1);  // the two threads wait for each other for ever
    }
    EXPECT_EQ(stopped.get(), 1);
    EXPECT_EQ(b.core.openDescriptors(), 0);
}

}  // namespace
