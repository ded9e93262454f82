// The fake DVB core keeps the kernel's rules that the back-end must live with.
#include <fcntl.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "DvbBench.h"

using namespace skytest;
using namespace dvbtest;

namespace {

dtv_property prop(uint32_t cmd, uint32_t data = 0) {
    dtv_property p;
    std::memset(&p, 0, sizeof p);
    p.cmd = cmd;
    p.u.data = data;
    return p;
}

struct FakeKernel : ::testing::Test {
    FakeKernel() : core(scenario()) { core.addFrontend(0, 0); }
    int call(int fd, unsigned long request, void* arg) {
        errno = 0;
        const int r = core.seam().ioctl(fd, request, arg);
        return r == 0 ? 0 : errno;
    }
    int setProps(int fd, std::vector<dtv_property> props) {
        dtv_properties ps{uint32_t(props.size()), props.data()};
        return call(fd, FE_SET_PROPERTY, &ps);
    }
    uint32_t status(int fd) {
        fe_status_t s = FE_NONE;
        EXPECT_EQ(call(fd, FE_READ_STATUS, &s), 0);
        return uint32_t(s);
    }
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
    EXPECT_EQ(setProps(fe, std::vector<dtv_property>(65, prop(DTV_CLEAR))), EINVAL);  // at most 64 a call
    EXPECT_EQ(setProps(fe, std::vector<dtv_property>(64, prop(DTV_CLEAR))), 0);
    EXPECT_EQ(setProps(fe, {}), EINVAL);
    EXPECT_EQ(setProps(fe, {prop(DTV_CLEAR), prop(DTV_SCRAMBLING_SEQUENCE_INDEX + 1)}), EINVAL);  // unknown
    EXPECT_EQ(call(fe, _IO('o', 99), nullptr), kErrNotSupported);                                  // unknown ioctl
    EXPECT_EQ(setProps(fe, {prop(DTV_FREQUENCY, 400000), prop(DTV_SYMBOL_RATE, 27500000), prop(DTV_TUNE)}), EINVAL);
    EXPECT_EQ(core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR), -1);  // one writer
    EXPECT_EQ(errno, EBUSY);
    const int reader = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(call(reader, FE_SET_TONE, reinterpret_cast<void*>(uintptr_t(SEC_TONE_ON))), EPERM);
    EXPECT_EQ(core.seam().open("/dev/dvb/adapter1/frontend0", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FakeKernel, HasNoLockWhileARetuneIsPendingAndNoStatisticsBeforeLock) {
    const int fe = core.seam().open("/dev/dvb/adapter0/frontend0", O_RDWR);
    tuneT1(fe);
    dtv_property cnr = prop(DTV_STAT_CNR);
    dtv_properties ps{1, &cnr};
    ASSERT_EQ(call(fe, FE_GET_PROPERTY, &ps), 0);
    EXPECT_EQ(cnr.u.st.len, 1);
    EXPECT_EQ(cnr.u.st.stat[0].scale, FE_SCALE_NOT_AVAILABLE);
    uint32_t s = 0;
    for (int i = 0; i < 100 && !(s & FE_HAS_LOCK); ++i) s = status(fe);
    ASSERT_TRUE(s & FE_HAS_LOCK);
    ASSERT_EQ(call(fe, FE_GET_PROPERTY, &ps), 0);
    EXPECT_EQ(cnr.u.st.stat[0].scale, FE_SCALE_DECIBEL);
    EXPECT_NEAR(double(cnr.u.st.stat[0].svalue) / 1000.0, 11.5, 0.5);

    tuneT1(fe);  // the same carrier again: the lock goes until the new acquisition ends
    EXPECT_FALSE(status(fe) & FE_HAS_LOCK);
}

}  // namespace
