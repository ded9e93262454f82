// The mode text of a found carrier for each kind of carrier the simulated sky can hold: the
// library's record fields (ModeFlag, NPD, stream type and count) through the program's mode rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "blindscan/CandidateScan.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {

struct ModeCase {
    const char* kind;
    const char* line;  // transponder of the scenario
    const char* modeText;
};

// One carrier per kind, 100 MHz apart on H in the low band of a Ku LNB without oscillator error.
const ModeCase kModes[] = {
    {"DVB-S", "10800000,H,27500000,DVB-S,QPSK,3/4,0.35,off,long,CN=12", "CCM"},
    {"DVB-S2 CCM single stream", "10900000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=12", "ACMc"},
    {"DVB-S2 CCM multistream", "11000000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=12,ISI=1;2", "VCMc"},
    {"ACM single stream", "11100000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12,Mode=ACM,Modcods=QPSK 3/4:1;8PSK 3/4:1", "ACM"},
    {"ACM multistream", "11200000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12,Mode=ACM,ISI=1;2,Modcods=QPSK 3/4:1", "ACM"},
    {"VCM multistream", "11300000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12,Mode=VCM,ISI=1;2;3,Modcods=QPSK 3/4:1;8PSK 3/4:1", "VCM"},
    // The rule names VCM only by its input streams: a single-stream VCM carrier reads "ACM".
    {"VCM single stream", "11400000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12,Mode=VCM,Modcods=QPSK 3/4:1;8PSK 3/4:1", "ACM"},
};

TEST(StreamMode, EachKindOfCarrierIsNamedByTheModeRule) {
    // A library of its own (a copy in a temporary folder) reads the Sky.ini beside it.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SKALVION_PROGRAM_DIR "/libStreamReader.so"), dir.filePath("libStreamReader.so")));
    QFile sky(dir.filePath(QStringLiteral("Sky.ini")));
    ASSERT_TRUE(sky.open(QIODevice::WriteOnly));
    QByteArray text = "[Sky]\nDevices=1\nDevice0=Test tuner\nCaps0=0x76FE8\n[Site]\nLatitude=50.5\nLongitude=30.5\n"
                      "[Dish]\nMotorAngleDeg=-28.21\n[LNB1]\nCommitted=1\nDish=0049\n[Sat0049]\nName=Test\n";
    int n = 0;
    for (const ModeCase& c : kModes) text += "T" + QByteArray::number(++n) + "=" + c.line + "\n";
    sky.write(text);
    sky.close();

    VirtualClock clock;
    setAppClock(&clock);
    TunerDevice library;
    ASSERT_TRUE(library.load(dir.filePath("libStreamReader.so"))) << library.lastError().toStdString();
    library.setTimeSource(&appClockNowMs);
    ASSERT_NE(library.StartDVBEx(0), 0);
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.kind);
        const int32_t freqKhz = QByteArray(c.line).split(',').front().toInt();
        SignalInfoRec r{};
        ASSERT_NE(library.BLScanEx(freqKhz, 100, 0, 9750000, 10600000, 11700000, 100000, 0, &r), 0);
        ASSERT_NE(r.Locked, 0);
        EXPECT_EQ(carrierModeText(r), QString::fromLatin1(c.modeText));
    }
    library.StopDVB();
    library.unload();
    setAppClock(nullptr);
}

}  // namespace
