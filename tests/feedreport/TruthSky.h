// A small scenario for the feed report's accuracy: one fixed dish aimed exactly at one satellite, so
// every carrier's Es/N0 at the demodulator is the CN the scenario gives it. The library is loaded
// once per test process with this scenario.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <vector>

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace truthsky {

struct Carrier {
    int freqKhz;        // RF, horizontal, low band
    const char* modulation;
    const char* fec;
    double esNoDb;
};

// QPSK and 8PSK carriers from 4 to 20 dB, 10 MS/s each, 30 MHz apart.
inline const std::vector<Carrier>& carriers() {
    static const std::vector<Carrier> list = {
        {10760000, "QPSK", "1/2", 4},  {10790000, "QPSK", "1/2", 6},  {10820000, "QPSK", "1/2", 8},
        {10850000, "QPSK", "1/2", 9},  {10880000, "QPSK", "1/2", 10}, {10910000, "QPSK", "3/4", 12},
        {10940000, "QPSK", "3/4", 14}, {10970000, "QPSK", "3/4", 16}, {11000000, "QPSK", "3/4", 18},
        {11030000, "QPSK", "3/4", 20}, {11060000, "8PSK", "3/5", 8},  {11090000, "8PSK", "3/5", 10},
        {11120000, "8PSK", "3/5", 11}, {11150000, "8PSK", "2/3", 12}, {11180000, "8PSK", "2/3", 14},
        {11210000, "8PSK", "2/3", 16}, {11240000, "8PSK", "3/4", 18}, {11270000, "8PSK", "3/4", 20},
        {11300000, "8PSK", "3/5", 6},
    };
    return list;
}

// An ACM carrier with three MODCODs for the forecast, and a carrier too wide for a transponder.
constexpr int kAcmFreqKhz = 11400000;
constexpr int kWideFreqKhz = 11550000;

inline QByteArray scenarioText() {
    QByteArray s =
        "[Sky]\nSeed=7\nDevices=1\nDevice0=Truth tuner\nCaps0=0x00076FE8\nNoiseFloorDbm=-50.0\nTiltDbPerGhz=0\n"
        "LevelJitterDb=0\nReadMs=2\nSearchMs=400\n"
        "[Site]\nLatitude=50.5\nLongitude=30.5\n"
        "[Dish]\nApertureCm=84\nEfficiency=0.7\nMotorAngleDeg=0\nStepsPerDegree=72.5\nSpeedDegPerS=1.6\n"
        "ElevationErrorDeg=0\nLimitDeg=75\n"
        "[LNB1]\nCommitted=1\nUncommitted=0\nDish=0130\nLo1Khz=9750000\nLo2Khz=10600000\nSwitchKhz=11700000\n"
        "Lo1ErrorKhz=0\nLo2ErrorKhz=0\nInverted=0\n"
        "[Sat0130]\nName=Truth 13E\n";
    int n = 1;
    for (const Carrier& c : carriers())
        s += QString("T%1=%2,H,10000000,DVB-S2,%3,%4,0.20,on,long,CN=%5\n")
                 .arg(n++).arg(c.freqKhz).arg(c.modulation).arg(c.fec).arg(c.esNoDb).toUtf8();
    s += QString("T%1=%2,H,10000000,DVB-S2,QPSK,3/4,0.20,on,long,CN=14,Mode=ACM,"
                 "Modcods=QPSK 3/4:5;8PSK 2/3:3;8PSK 3/4:2\n").arg(n).arg(kAcmFreqKhz).toUtf8();
    s += QString("T%1=%2,H,52000000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12\n").arg(n + 1).arg(kWideFreqKhz).toUtf8();
    return s;
}

inline VirtualClock& clock() {
    static VirtualClock c;
    return c;
}

// The library with this scenario, started on device 0 and running on the virtual clock (again
// after a program test closed it).
inline TunerDevice& library() {
    static TunerDevice lib;
    if (!lib.isLoaded()) {
        const QString path = QDir::temp().filePath(QString("feedreport_truth_sky_%1.ini").arg(QCoreApplication::applicationPid()));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(scenarioText());
        f.close();
        setenv("SKALVION_SKY", path.toLocal8Bit().constData(), 1);
        setAppClock(&clock());
        lib.load(QStringLiteral(SKALVION_PROGRAM_DIR) + QStringLiteral("/libStreamReader.so"));
        lib.setTimeSource(&appClockNowMs);
    }
    setAppClock(&clock());
    lib.CheckForDVB();
    lib.StartDVBEx(0);
    return lib;
}

}  // namespace truthsky
