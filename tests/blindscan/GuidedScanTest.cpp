// The scan guided by the registered spectrum against the simulated library: the default sky, a
// dense sky of narrow carriers packed beside wide ones, a STOP during the scan, and a rescan after
// one carrier went off and another came on. Each sky is registered at 1 MHz with RFScan first.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "QtPrinters.h"
#include "SkyTruth.h"
#include "blindscan/GuidedScan.h"
#include "blindscan/ScanHistory.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
using namespace skytruth;

class GuidedSkyHost : public GuidedScanHost {
public:
    explicit GuidedSkyHost(Clock& clock) : clock_(clock) {}
    std::vector<float> curve[2];
    int32_t jump = 0;
    int64_t stopAtMs = -1;   // the user presses STOP at this time
    bool stop = false;
    int64_t stopSeenMs = -1;

    LevelCurve registeredCurve(int pol) override {
        LevelCurve c;
        c.startMhz = kStartMhz;
        c.levelsDbm = curve[pol];
        return c;
    }
    void pumpMessages() override {
        if (stopAtMs >= 0 && !stop && clock_.nowMs() >= stopAtMs) {
            stop = true;
            stopSeenMs = clock_.nowMs();
        }
    }
    PositionContext readContext(int) override {
        PositionContext c;
        c.lofs = {kLo1, kLo2, kSwitch};
        return c;
    }
    double thresholdDb() override { return 45.0; }
    bool stopRequested() override { return stop; }
    int32_t& jumpRequestKhz() override { return jump; }
    std::span<const float> specLast() override { return {}; }
    double mhzPerPixel() override { return 1.0; }
    void sleepMs(int) override {}

private:
    Clock& clock_;
};

// The simulated library with its own scenario: a copy in a folder of its own beside that Sky.ini,
// so that each sky is a library instance of its own.
struct SkyLibrary {
    QTemporaryDir dir;
    VirtualClock clock;
    TunerDevice library;
    Sky sky;
    GuidedSkyHost host{clock};

    explicit SkyLibrary(const QByteArray& skyText) {
        setAppClock(&clock);
        const QString built = QStringLiteral(SKALVION_PROGRAM_DIR);
        QFile::copy(built + "/libStreamReader.so", dir.filePath("libStreamReader.so"));
        QFile out(dir.filePath("Sky.ini"));
        if (out.open(QIODevice::WriteOnly)) out.write(skyText);
        out.close();
        sky = readSky(dir.filePath("Sky.ini"));
        if (!library.load(dir.filePath("libStreamReader.so"))) return;
        library.setTimeSource(&appClockNowMs);
        library.setTimeAdvance(&appClockAdvanceMs);
        library.StartDVBEx(0);
        registerBoth();
    }
    ~SkyLibrary() {
        library.StopDVB();
        setAppClock(nullptr);
    }
    void registerBoth() {
        for (int p : {0, 1}) {
            host.curve[p].clear();
            for (int32_t mhz = kStartMhz; mhz <= kStopMhz; ++mhz) {
                double level = -99;
                library.RFScan(mhz * 1000, p, kLo1, kLo2, kSwitch, &level);
                host.curve[p].push_back(float(level));
            }
        }
    }
    // Locked by the library when searched at its own frequency, and at least 1 MS/s.
    bool lockable(const TruthCarrier& c) {
        if (c.scrambled || c.symbolRateSps < 1000000 || c.freqKhz < kStartMhz * 1000 || c.freqKhz > kStopMhz * 1000) return false;
        SignalInfoRec r{};
        const int32_t at = c.freqKhz - loError(sky, c.freqKhz);
        return library.BLScanEx(at, 100, c.pol, kLo1, kLo2, kSwitch, 100000, 0, &r) != 0 && r.Locked != 0 &&
               std::abs(r.FreqKhz - at) < 200;
    }
};

QByteArray defaultSkyText() {
    QFile in(QStringLiteral(SKALVION_PROGRAM_DIR "/Sky.ini"));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The default sky's header (tuner, site, dish, LNBs) with the first satellite's transponders replaced.
QByteArray skyWithPlan(const QStringList& transponders) {
    QString text = QString::fromUtf8(defaultSkyText());
    const int sat = text.indexOf(QStringLiteral("\n[Sat0049]"));
    const int next = text.indexOf(QStringLiteral("\n["), sat + 2);
    QString plan = QStringLiteral("\n[Sat0049]\nName=Dense\n");
    for (int i = 0; i < transponders.size(); ++i) plan += QStringLiteral("T%1=%2\n").arg(i + 1).arg(transponders[i]);
    text = text.left(sat) + plan + text.mid(next);
    return text.toUtf8();
}

// A plan as busy satellites have it: wide carriers of 27.5 to 45 MS/s and, between them, clusters
// of narrow SCPC carriers (1 to 7.5 MS/s) packed 1.2 to 1.45 times their rate apart, DVB-S and
// DVB-S2, C/N from 6 to 15 dB, on both polarizations.
QStringList densePlan(unsigned seed) {
    // About a hundred carriers, as the table holds 200 rows.
    constexpr double kPlanEndMhz = 11300;
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double narrowRates[] = {1.0, 1.2, 1.5, 2.0, 2.222, 2.5, 2.963, 3.333, 3.6, 4.0, 4.444, 5.0, 5.632, 6.111, 7.2, 7.5};
    const double wideRates[] = {27.5, 29.9, 30.0, 36.0, 43.0, 45.0};
    QStringList out;
    for (int pol = 0; pol < 2; ++pol) {
        double mhz = 10705 + pol * 9;
        while (mhz < kPlanEndMhz) {
            if (uni(0, 1) < 0.45) {  // a wide carrier
                const double rate = wideRates[int(uni(0, 6))], roll = uni(0, 1) < 0.5 ? 0.2 : 0.35;
                const double centre = mhz + (1 + roll) * rate / 2 + uni(1, 4);
                if (centre + (1 + roll) * rate / 2 > kPlanEndMhz) break;
                out << QStringLiteral("%1,%2,%3,DVB-S2,8PSK,3/4,%4,on,long,CN=%5")
                           .arg(std::lround(centre * 1000)).arg(pol ? "V" : "H").arg(qint64(std::llround(rate * 1e6))).arg(roll)
                           .arg(uni(10, 15), 0, 'f', 1);
                mhz = centre + (1 + roll) * rate / 2;
            } else {  // a cluster of narrow ones
                const int count = 2 + int(uni(0, 6));
                mhz += uni(1, 3);
                for (int k = 0; k < count; ++k) {
                    const double rate = narrowRates[int(uni(0, 16))];
                    const bool s2 = uni(0, 1) < 0.6;
                    const double roll = s2 ? (uni(0, 1) < 0.5 ? 0.2 : 0.25) : 0.35;
                    const double spacing = rate * uni(1.2, 1.45);
                    const double centre = mhz + spacing / 2;
                    if (centre + spacing > kPlanEndMhz) break;
                    out << QStringLiteral("%1,%2,%3,%4,QPSK,%5,%6,%7,long,CN=%8")
                               .arg(std::lround(centre * 1000)).arg(pol ? "V" : "H").arg(qint64(std::llround(rate * 1e6)))
                               .arg(s2 ? "DVB-S2" : "DVB-S").arg(s2 ? "2/3" : "3/4").arg(roll).arg(s2 ? "on" : "off")
                               .arg(uni(6, 14), 0, 'f', 1);
                    mhz = centre + spacing / 2;
                }
            }
        }
    }
    return out;
}

struct ScanCheck {
    int lockable = 0, found = 0, rows = 0, searches = 0, readings = 0;
    double librarySeconds = 0;
};

// Runs the guided scan over both polarizations and checks every row against the sky: a carrier of
// the scenario, listed once, with its nominal symbol rate.
ScanCheck scanAndCheck(SkyLibrary& s, const char* name) {
    ScanCheck r;
    for (const TruthCarrier& c : s.sky.carriers) r.lockable += s.lockable(c);
    FoundCarrierTable table;
    SignalInfoRec rec{};
    GuidedScanPlan plan;
    plan.scanH = plan.scanV = true;
    plan.bandSwitchMhz = kSwitch / 1000.0;
    const int64_t start = s.clock.nowMs();
    const GuidedScanSummary summary = runGuidedScan(plan, s.host, s.library, s.clock, rec, table);
    r.librarySeconds = (s.clock.nowMs() - start) / 1000.0;
    EXPECT_EQ(summary.end, SweepEnd::Finished) << name;
    std::vector<const TruthCarrier*> seen;
    for (int n = 1; n <= table.TransponderCount; ++n) {
        const SignalInfoRec& row = table.FoundInfo[n];
        const int32_t trueKhz = row.FreqKhz + loError(s.sky, row.FreqKhz);
        const TruthCarrier* match = nullptr;
        for (const TruthCarrier& c : s.sky.carriers)
            if (c.pol == row.PolCode && std::abs(c.freqKhz - trueKhz) < std::max(500, c.symbolRateSps / 4000)) match = &c;
        EXPECT_TRUE(match) << name << ": row " << n << " at " << row.FreqKhz << " kHz is no carrier of the sky";
        if (!match) continue;
        EXPECT_NEAR(row.SymbolRate, match->symbolRateSps, 1000) << name << ": row " << n;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), match), 0) << name << ": " << match->freqKhz << " listed twice";
        seen.push_back(match);
    }
    for (const TruthCarrier& c : s.sky.carriers) {
        if (std::count(seen.begin(), seen.end(), &c) && s.lockable(c)) ++r.found;
    }
    r.rows = table.TransponderCount;
    for (const GuidedPolarizationStats& st : summary.stats) {
        r.searches += st.searches;
        r.readings += st.readings;
    }
    std::printf("%s: lockable %d, found %d (rows %d), searches %d, readings %d, library time %.1f s\n", name, r.lockable,
                r.found, r.rows, r.searches, r.readings, r.librarySeconds);
    return r;
}
}  // namespace

TEST(GuidedScan, DefaultSkyEveryLockableCarrierOnceWithFewSearches) {
    SkyLibrary s(defaultSkyText());
    ASSERT_FALSE(s.sky.carriers.empty());
    const ScanCheck r = scanAndCheck(s, "default sky");
    EXPECT_GE(r.lockable, 39);
    EXPECT_EQ(r.found, r.lockable);
    EXPECT_LE(r.searches, 1.3 * r.rows);
}

TEST(GuidedScan, DenseSkiesOfNarrowCarriersBesideWideOnes) {
    for (unsigned seed : {11u, 12u}) {
        SkyLibrary s(skyWithPlan(densePlan(seed)));
        const std::string name = "dense sky " + std::to_string(seed);
        const ScanCheck r = scanAndCheck(s, name.c_str());
        EXPECT_GE(r.lockable, 50) << name;
        EXPECT_GE(r.found, 0.97 * r.lockable) << name;
        EXPECT_LE(r.searches, 1.3 * r.rows) << name;
    }
}

// A STOP pressed while the scan runs ends it once the library call in progress has returned: no
// further call starts after the press is seen.
TEST(GuidedScan, StopEndsTheScanAfterTheCallInProgress) {
    SkyLibrary s(defaultSkyText());
    FoundCarrierTable table;
    SignalInfoRec rec{};
    GuidedScanPlan plan;
    plan.scanV = true;
    s.host.stopAtMs = s.clock.nowMs() + 4000;
    const GuidedScanSummary summary = runGuidedScan(plan, s.host, s.library, s.clock, rec, table);
    EXPECT_EQ(summary.end, SweepEnd::Stopped);
    ASSERT_GE(s.host.stopSeenMs, 0);
    EXPECT_EQ(s.clock.nowMs(), s.host.stopSeenMs);        // nothing after the press was seen
    EXPECT_LE(s.host.stopSeenMs - s.host.stopAtMs, 600);  // the longest library call of this sky
    EXPECT_FALSE(summary.stats[1].scanned);
}

// One carrier off and another on between two scans: the comparison reports exactly those two.
TEST(GuidedScan, RescanAfterOneCarrierOffAndAnotherOnReportsThoseTwo) {
    // T25 (11509 MHz H, 5 MS/s) comes on and T9 (10873 MHz V, 27.5 MS/s) goes off after 400 s.
    QByteArray text = defaultSkyText() + "\n[Events]\nE1=0,Off,0049,25\nE2=400,On,0049,25\nE3=400,Off,0049,9\n";
    SkyLibrary sky(text);
    ScanRecord records[2];
    for (ScanRecord& record : records) {
        FoundCarrierTable table;
        SignalInfoRec rec{};
        GuidedScanPlan plan;
        plan.scanH = plan.scanV = true;
        plan.bandSwitchMhz = kSwitch / 1000.0;
        runGuidedScan(plan, sky.host, sky.library, sky.clock, rec, table);
        record.scanned[0] = record.scanned[1] = true;
        for (int n = 1; n <= table.TransponderCount; ++n) {
            const SignalInfoRec& r = table.FoundInfo[n];
            record.carriers.push_back({r.PolCode, r.FreqKhz, r.SymbolRate / 1000, r.CarrierWidthKhz, r.Standard, r.Modulation, r.Fec});
        }
        sky.clock.sleep(int(std::max<int64_t>(0, 420000 - sky.clock.nowMs())));
        sky.registerBoth();
    }
    std::vector<ScanChange> changes;
    for (int pol : {0, 1})
        for (const ScanChange& c : compareScans(records[0].carriers, records[1].carriers, pol)) changes.push_back(c);
    const QStringList dump = changeDump(changes);
    ASSERT_EQ(dump.size(), 2) << dump.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("NEW 11507.2 H 5000"))) << dump.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("GONE 10871.2 V 27500"))) << dump.join(QLatin1Char('|')).toStdString();
}
