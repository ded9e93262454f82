// The registration in the real program on virtual time (as under --fast): the time it reports is
// the time the tuner library's readings cost, as on a real card.
#include <gtest/gtest.h>

#include <cstdio>

#include "FastProgram.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/TunerDevice.h"

namespace {

constexpr int kMode1Mhz = 0, kMode3Mhz = 1;

// The library itself, counting the level readings and what each one moved the clock on by.
struct CountingDevice : TunerDevice {
    int calls = 0;
    int64_t libraryMs = 0;
    int32_t RFScan(int32_t f, int32_t pol, int32_t lo1, int32_t lo2, int32_t sw, double* level) override {
        const int64_t before = appClock().nowMs();
        const int32_t ok = TunerDevice::RFScan(f, pol, lo1, lo2, sw, level);
        libraryMs += appClock().nowMs() - before;
        ++calls;
        return ok;
    }
};

TEST(RegistrationTime, FastRunReportsTheTimeTheReadingsCost) {
    CountingDevice device;
    ASSERT_TRUE(device.load(QStringLiteral(SKALVION_PROGRAM_DIR "/libStreamReader.so"))) << device.lastError().toStdString();
    FastProgram p(&device);
    TForm1& f1 = p.program->form1;
    ASSERT_NE(p.program->state.Device.DeviceStarted, 0) << f1.Edit17->text().toStdString();
    SpectrumContext& sp = f1.SpectrumData;
    int& calls = device.calls;
    int64_t& libraryMs = device.libraryMs;
    struct Row {
        int mode;
        int64_t minMs, maxMs;  // about 2051 or 684 readings of 15 ms over 10700..12750 MHz
    };
    for (const Row& row : {Row{kMode1Mhz, 29000, 33000}, Row{kMode3Mhz, 9000, 12000}}) {
        SCOPED_TRACE(row.mode);
        calls = 0;
        libraryMs = 0;
        f1.RadioGroup1->setItemIndex(row.mode);
        f1.Button38->click();
        const int64_t registrationMs = sp.arrays.RegistrationMs;
        EXPECT_EQ(libraryMs, calls * 15);  // ReadMs of the default sky
        // The program's own waits add at most its 10 ms before the first reading.
        EXPECT_GE(registrationMs, libraryMs);
        EXPECT_LE(registrationMs, libraryMs + 10);
        EXPECT_GE(registrationMs, row.minMs);
        EXPECT_LE(registrationMs, row.maxMs);
        EXPECT_EQ(p.program->form0.Label2->text(), QStringLiteral("  T=%1 s ").arg(registrationMs / 1000));
        std::printf("mode %d: %d readings, library %lld ms, label \"%s\"\n", row.mode, calls,
                    static_cast<long long>(libraryMs), qPrintable(p.program->form0.Label2->text()));
    }
}

}  // namespace
