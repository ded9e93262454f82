// The fake DVB core keeps the kernel's rules that the back-end must live with.
#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "DvbBench.h"

using namespace skytest;
using namespace dvbtest;

namespace {

// Builds a zeroed property so that fields the test never sets, such as the result and the rest of
// the union, carry no stack bytes into the fake. Only cmd and u.data are filled in.
dtv_property prop(uint32_t cmd, uint32_t data = 0) {
    dtv_property p;
    std::memset(&p, 0, sizeof p);
    p.cmd = cmd;
    p.u.data = data;
    return p;
}

// Each test gets its own core built on the shared test scenario, with one default-traits frontend
// at adapter0/frontend0 and no other nodes.
struct FakeKernel : ::testing::Test {
    FakeKernel() : core(scenario()) { core.addFrontend(0, 0); }
    // Clears errno first and returns the errno value left by a failing call, or 0 on success, so
    // tests can compare kernel error codes directly.
    int call(int fd, unsigned long request, void* arg) {
        errno = 0;
        const int r = core.seam().ioctl(fd, request, arg);
        return r == 0 ? 0 : errno;
    }
    // Wraps the list as dtv_properties, with num equal to the list's size. An empty list passes
    // num 0, which the fake must refuse just as it refuses 65.
    int setProps(int fd, std::vector<dtv_property> props) {
        dtv_properties ps{uint32_t(props.size()), props.data()};
        return call(fd, FE_SET_PROPERTY, &ps);
    }
    // Starts from FE_NONE, so a failed read yields no status bits; the EXPECT records that failure
    // without stopping the caller's loop.
    uint32_t status(int fd) {
        fe_status_t s = FE_NONE;
        EXPECT_EQ(call(fd, FE_READ_STATUS, &s), 0);
        return uint32_t(s);
    }
    // Voltage 18 with the tone off selects the horizontal low band, so DTV_FREQUENCY takes the IF
    // in kHz, 11034000 minus kLo1. DTV_TUNE comes last because it acts on the properties set
    // before it in the same list.
    void tuneT1(int fd) {
        ASSERT_EQ(call(fd, FE_SET_VOLTAGE, reinterpret_cast<void*>(uintptr_t(SEC_VOLTAGE_18))), 0);
        ASSERT_EQ(call(fd, FE_SET_TONE, reinterpret_cast<void*>(uintptr_t(SEC_TONE_OFF))), 0);
        ASSERT_EQ(setProps(fd, {prop(DTV_DELIVERY_SYSTEM, SYS_DVBS2), prop(DTV_FREQUENCY, 11034000 - kLo1),
                                prop(DTV_SYMBOL_RATE, 27500000), prop(DTV_TUNE)}),
                  0);
    }
    FakeDvbCore core;
};

TEST_F(FakeKernel, RefusesWhatTheKernelRefuses) {
    const int fe = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR);
    ASSERT_GE(fe, 0);
    // 65 properties go over the 64-a-call limit, and exactly 64 pass. The unknown property two
    // lines on fails the whole call even though DTV_CLEAR comes before it.
    EXPECT_EQ(setProps(fe, std::vector<dtv_property>(65, prop(DTV_CLEAR))), EINVAL);  // at most 64 a call
    EXPECT_EQ(setProps(fe, std::vector<dtv_property>(64, prop(DTV_CLEAR))), 0);
    EXPECT_EQ(setProps(fe, {}), EINVAL);
    EXPECT_EQ(setProps(fe, {prop(DTV_CLEAR), prop(DTV_SCRAMBLING_SEQUENCE_INDEX + 1)}), EINVAL);  // unknown
    EXPECT_EQ(call(fe, _IO('o', 99), nullptr), kErrNotSupported);                                  // unknown ioctl
    // 400000 kHz is outside the frontend's frequency range, so the tune is refused with EINVAL.
    EXPECT_EQ(setProps(fe, {prop(DTV_FREQUENCY, 400000), prop(DTV_SYMBOL_RATE, 27500000), prop(DTV_TUNE)}), EINVAL);
    EXPECT_EQ(core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR), -1);  // one writer
    EXPECT_EQ(errno, EBUSY);
    const int reader = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDONLY);
    ASSERT_GE(reader, 0);
    // A read-only opener may only query the frontend, so setting the tone gives EPERM rather than
    // EBUSY. Adapter 1 was never added, so opening its frontend gives ENOENT.
    EXPECT_EQ(call(reader, FE_SET_TONE, reinterpret_cast<void*>(uintptr_t(SEC_TONE_ON))), EPERM);
    EXPECT_EQ(core.seam().open("/dev/dvb/adapter1/frontend0", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FakeKernel, HasNoLockWhileARetuneIsPendingAndNoStatisticsBeforeLock) {
    const int fe = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR);
    tuneT1(fe);
    // Read right after DTV_TUNE, before any lock: one statistic entry comes back, with scale
    // FE_SCALE_NOT_AVAILABLE.
    dtv_property cnr = prop(DTV_STAT_CNR);
    dtv_properties ps{1, &cnr};
    ASSERT_EQ(call(fe, FE_GET_PROPERTY, &ps), 0);
    EXPECT_EQ(cnr.u.st.len, 1);
    EXPECT_EQ(cnr.u.st.stat[0].scale, FE_SCALE_NOT_AVAILABLE);
    uint32_t s = 0;
    // At 15-20 ms a status read, 100 reads give about 1.5-2 s of fake time, well past the 300-700
    // ms that lock takes at 27.5 MS/s.
    for (int i = 0; i < 100 && !(s & FE_HAS_LOCK); ++i) s = status(fe);
    ASSERT_TRUE(s & FE_HAS_LOCK);
    ASSERT_EQ(call(fe, FE_GET_PROPERTY, &ps), 0);
    EXPECT_EQ(cnr.u.st.stat[0].scale, FE_SCALE_DECIBEL);
    // svalue is in 0.001 dB, so a reading of 11500 gives 11.5 dB.
    EXPECT_NEAR(double(cnr.u.st.stat[0].svalue) / 1000.0, 11.5, 0.5);

    tuneT1(fe);  // the same carrier again: the lock goes until the new acquisition ends
    EXPECT_FALSE(status(fe) & FE_HAS_LOCK);
}

// What each driver profile's frontend shows while it acquires a carrier, as its driver's source
// does it: which delivery system finds a DVB-S carrier, and whether status bits come before lock.
TEST(FakeKernelProfiles, LockAndStatusFollowTheProfilesDriver) {
    // One profile's expected behaviour, checked once with SYS_DVBS2 and once with SYS_DVBS.
    struct Case {
        const char* profile;
        bool dvbsLocksAsDvbs2;    // a DVB-S carrier tuned as SYS_DVBS2
        bool bitsBeforeLock;      // FE_HAS_SIGNAL or FE_HAS_CARRIER seen without FE_HAS_LOCK
    };
    const Case cases[] = {{"generous", true, true}, {"m88ds3103", false, false}, {"stv090x", true, true},
                          {"v3only", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        for (uint32_t system : {uint32_t(SYS_DVBS2), uint32_t(SYS_DVBS)}) {
            // A fresh core for each run, because the seam is bound only to the last fake made.
            FakeDvbCore core(scenario());
            FakeDvbCore::FrontendTraits traits;
            ASSERT_TRUE(FakeDvbCore::FrontendTraits::profile(c.profile, traits));
            core.addFrontend(0, 0, traits);
            const int fe = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR);
            ASSERT_GE(fe, 0);
            ASSERT_EQ(core.seam().ioctl(fe, FE_SET_VOLTAGE, reinterpret_cast<void*>(uintptr_t(SEC_VOLTAGE_13))), 0);
            ASSERT_EQ(core.seam().ioctl(fe, FE_SET_TONE, reinterpret_cast<void*>(uintptr_t(SEC_TONE_OFF))), 0);
            // T2 of the test sky: 10971 MHz V, 29.7 MS/s, DVB-S.
            std::vector<dtv_property> props = {prop(DTV_DELIVERY_SYSTEM, system), prop(DTV_FREQUENCY, 10971000 - kLo1),
                                               prop(DTV_SYMBOL_RATE, 29700000), prop(DTV_TUNE)};
            dtv_properties ps{uint32_t(props.size()), props.data()};
            ASSERT_EQ(core.seam().ioctl(fe, FE_SET_PROPERTY, &ps), 0);
            bool early = false;
            uint32_t s = 0;
            for (int i = 0; i < 200 && !(s & FE_HAS_LOCK); ++i) {
                fe_status_t st = FE_NONE;
                ASSERT_EQ(core.seam().ioctl(fe, FE_READ_STATUS, &st), 0);
                s = uint32_t(st);
                // Any status read that shows some bits but not FE_HAS_LOCK counts as early.
                early |= s != 0 && !(s & FE_HAS_LOCK);
            }
            // Tuning as SYS_DVBS always locks this DVB-S carrier. Tuning as SYS_DVBS2 locks it
            // only for profiles where dvbsLocksAsDvbs2 is true, so m88ds3103 stays unlocked there.
            EXPECT_EQ((s & FE_HAS_LOCK) != 0, system == SYS_DVBS || c.dvbsLocksAsDvbs2) << system;
            if (s & FE_HAS_LOCK) {
                // Checked only after a lock: an unlocked run has no acquisition whose status bits
                // could be compared.
                EXPECT_EQ(early, c.bitsBeforeLock);
            }
        }
    }
}

// DMX_OUT_TS_TAP filters feed the dvr node with the packets of their PIDs (0x2000: all of them);
// DMX_OUT_TSDEMUX_TAP on 0x2000 is read from the demux handle itself.
TEST_F(FakeKernel, TheDvrNodeCarriesThePidsOfTheTsTapFilters) {
    const int fe = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR);
    tuneT1(fe);
    // Polls status until lock, up to 100 reads; the assertion after the loop decides.
    for (int i = 0; i < 100 && !(status(fe) & FE_HAS_LOCK); ++i) {
    }
    ASSERT_TRUE(status(fe) & FE_HAS_LOCK);
    const int dvr = core.seam().open("/dev/dvb/adapter0/dvr0", O_RDONLY);
    ASSERT_GE(dvr, 0);
    // Room for 64 transport packets of 188 bytes each.
    std::vector<uint8_t> buffer(188 * 64);
    errno = 0;
    EXPECT_EQ(core.seam().read(dvr, buffer.data(), buffer.size()), -1);  // no filter yet
    EXPECT_EQ(errno, EAGAIN);

    struct Case {
        uint16_t pid;
        bool onlyThatPid;
    };
    for (const Case& c : {Case{0x0000, true}, Case{0x2000, false}}) {
        SCOPED_TRACE(c.pid);
        // Each case opens its own demux and closes it at the end, so the PID 0 filter no longer
        // feeds the dvr node while 0x2000 is tested.
        const int demux = core.seam().open("/dev/dvb/adapter0/demux0", O_RDWR);
        dmx_pes_filter_params f{};
        f.pid = c.pid;
        f.input = DMX_IN_FRONTEND;
        f.output = DMX_OUT_TS_TAP;
        f.pes_type = DMX_PES_OTHER;
        f.flags = DMX_IMMEDIATE_START;
        ASSERT_EQ(call(demux, DMX_SET_PES_FILTER, &f), 0);
        std::set<int> pids;
        for (int i = 0; i < 50; ++i) {
            const ssize_t n = core.seam().read(dvr, buffer.data(), buffer.size());
            // Reads with nothing due fail with EAGAIN and are skipped, so the loop relies on some
            // of its 50 reads returning packets.
            if (n <= 0) continue;
            ASSERT_EQ(n % 188, 0);
            for (ssize_t at = 0; at < n; at += 188) {
                ASSERT_EQ(buffer[size_t(at)], 0x47);
                // The PID is the low 5 bits of byte 1 followed by byte 2. For example, bytes 0x40
                // 0x11 give PID 0x0011.
                pids.insert((buffer[size_t(at) + 1] & 0x1F) << 8 | buffer[size_t(at) + 2]);
            }
        }
        ASSERT_FALSE(pids.empty());
        // PID 0 must yield exactly {0}, while 0x2000 must yield more than that one PID.
        EXPECT_EQ(pids.size() == 1 && *pids.begin() == c.pid, c.onlyThatPid);
        EXPECT_EQ(core.seam().close(demux), 0);
    }
    errno = 0;
    EXPECT_EQ(core.seam().read(dvr, buffer.data(), buffer.size()), -1);  // the filters are gone
    EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
