// The scenario file (bad lines, comments, defaults), the device log, determinism, and the
// default sky with its published transponder tables.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

TEST(ScenarioFile, BadLinesAreReportedOnceWithTheirNumberAndSkipped) {
    const std::string good = "T1=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=11.5";
    struct Row {
        const char* line;
    };
    const Row bad[] = {
        {"T2=11034000,X,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=11.5"},  // polarization
        {"T3=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long"},          // no CN
        {"T4=11034000,H,27500000,DVB-S2,8PSK,3/4,0.30,on,long,CN=9"},     // roll-off
        {"T5=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=9,PLS=silver:3"},
        {"T6=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=9,Mode=ACM,Modcods=QPSK:5"},
        {"T7=11034000,H,27500000,DVB-S,8PSK,3/4,0.35,off,long,CN=9"},     // DVB-S is QPSK only
        {"T8=11034000,H,27500000"},
        {"this is no key value line"},
        {"T10=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=nan"},   // not a number
        {"T11=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=inf"},
    };
    std::ostringstream text;
    // Seed=3 is valid and must produce no report. ReadMs and NoiseFloorDbm carry values that do
    // not parse as plain numbers.
    text << "[Sky]\nSeed=3\nReadMs=abc\nNoiseFloorDbm=-60dBm\n[Sat0130]\nName=Test\n" << good << "\n";
    const int firstBad = 8;
    for (const Row& r : bad) text << r.line << "\n";
    text << "T9=10971000,V,29700000,DVB-S,QPSK,5/6,0.35,off,long,CN=9.0 ; trailing comment\n";
    std::istringstream in(text.str());
    std::ostringstream err;
    const Scenario sc = parseScenario(in, "sky.ini", err);

    const std::string report = err.str();
    EXPECT_NE(report.find("sky.ini:3:"), std::string::npos) << report;  // ReadMs=abc
    EXPECT_NE(report.find("sky.ini:4:"), std::string::npos) << report;  // a number with a unit
    for (size_t k = 0; k < std::size(bad); ++k) {
        const std::string tag = "sky.ini:" + std::to_string(firstBad + int(k)) + ":";
        const size_t at = report.find(tag);
        EXPECT_NE(at, std::string::npos) << bad[k].line;
        EXPECT_EQ(report.find(tag, at + 1), std::string::npos) << "reported twice: " << bad[k].line;
    }
    // Ten bad transponder lines plus the two bad [Sky] values give exactly twelve report lines,
    // one per error, so the valid lines add nothing to the report.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), std::ptrdiff_t(std::size(bad) + 2));
    ASSERT_EQ(sc.satellites.size(), 1u);
    // Only the good line and T9 survive, in file order, so T9 is at index 1.
    ASSERT_EQ(sc.satellites[0].transponders.size(), 2u);
    EXPECT_EQ(sc.satellites[0].transponders[1].rfKhz, 10971000);
    EXPECT_EQ(sc.readMs, Scenario{}.readMs);  // the bad values left the defaults
    // The rejected −60dBm leaves the default floor of −50 dBm.
    EXPECT_EQ(sc.noiseFloorDbm, -50.0);
}

// An empty error stream shows that the unknown key Colour, the unknown [Weather] section and the
// trailing comment after Seed are all accepted silently. Caps is read as hex.
TEST(ScenarioFile, CommentsQuotesHexAndUnknownKeys) {
    std::istringstream in(
        "; a sky\n[Sky]\nSeed=42   ; the seed\nDevices=1\nDevice0=Only tuner\nCaps0=0x76FE8\nColour=blue\n"
        "[Weather]\nRain=heavy\n"
        "[LNB3]\nCommitted=2\nDish=0400\nInverted=1\n[LNB1]\nDish=motor\n"
        "[Sat0049]\nName=\" Astra 4A  &  SES 5\"\n"
        "T1=11034000,H,27500000,DVB-S2,16APSK,3/4,0.10,on,long,CN=14,ISI=1;2;5,PLS=root:1,Services=A;B|C,ONID=7\n");
    std::ostringstream err;
    const Scenario sc = parseScenario(in, "x", err);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(sc.seed, 42u);
    ASSERT_EQ(sc.devices.size(), 1u);
    EXPECT_EQ(sc.devices[0].name, "Only tuner");
    EXPECT_EQ(sc.devices[0].caps, 0x76FE8);
    // [LNB3] appears before [LNB1] in the text, yet lnbs[0] is LNB1 (Dish=motor) and lnbs[1] is
    // LNB3 (inverted, Dish=0400 read as position 400).
    ASSERT_EQ(sc.lnbs.size(), 2u);  // in the order of their numbers
    EXPECT_TRUE(sc.lnbs[0].onMotor);
    EXPECT_TRUE(sc.lnbs[1].inverted);
    EXPECT_EQ(sc.lnbs[1].fixedPosition, 400);
    ASSERT_EQ(sc.satellites.size(), 1u);
    // The surrounding quotes are stripped, while the leading and doubled inner spaces are kept.
    EXPECT_EQ(sc.satellites[0].name, " Astra 4A  &  SES 5");
    const Transponder& t = sc.satellites[0].transponders.at(0);
    EXPECT_EQ(t.inputStreams, (std::vector<uint8_t>{1, 2, 5}));
    EXPECT_EQ(t.plsGold, 0);  // root 1 is the unscrambled sequence
    EXPECT_EQ(t.services, "A;B|C");
    EXPECT_EQ(t.onid, 7);
}

// The working directory is switched to a temporary folder so that the log lands there. It is
// restored before any ASSERT can return early from the test.
TEST(DeviceLog, CheckForDvbWritesGroupsOfFourLines) {
    loadSky();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skalvion_sky_log";
    std::filesystem::create_directories(dir);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const int32_t n = CheckForDVB();
    std::ifstream log("StreamReader.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        // A trailing carriage return is dropped, so lines ending in CRLF compare the same as LF
        // lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(lines.size(), 8u);
    // Read backwards in groups of four: "Device" + number, then "Name:" + name.
    std::map<int, std::string> devices;
    // With 8 lines the loop visits c = 8 and then c = 4. The c ≥ 4 test runs before any
    // subtraction could wrap the unsigned counter.
    for (size_t c = lines.size(); c >= 4; c -= 4) {
        const std::string& head = lines[c - 4];
        const size_t at = head.find("Device");
        ASSERT_NE(at, std::string::npos);
        // "Device" is 6 characters long; atoi parses the digits after it and skips any leading
        // blanks.
        const int number = std::atoi(head.c_str() + at + 6);
        const std::string& nameLine = lines[c - 3];
        const size_t name = nameLine.find("Name:");
        ASSERT_NE(name, std::string::npos);
        // "Name:" is 5 characters long, and the space after the colon is kept, hence " Full
        // tuner".
        devices[number] = nameLine.substr(name + 5);
    }
    EXPECT_EQ(devices, (std::map<int, std::string>{{0, " Full tuner"}, {1, " Lite tuner"}}));
}

// A fixed sequence of calls; every answer goes into the transcript.
std::vector<double> transcript() {
    // The transcript holds 60 level readings (11000000 to 11059000 kHz in 1000 kHz steps), 4 scan
    // results and 400 IQ bytes, 464 values in all. The point-1 call fills all 400 bytes with 200
    // samples; the point-24 call then overwrites the last 200 bytes with 100 tokens.
    std::vector<double> out;
    for (int32_t f = 11000000; f < 11060000; f += 1000) out.push_back(rfLevel(f, 0));
    SignalInfoRec r{};
    BLScan(11032200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &r);
    out.insert(out.end(), {double(r.FreqKhz), double(r.SymbolRate), r.Snr, double(r.LevelDbm)});
    std::vector<uint8_t> iq(400);
    IQScan(1, iq.data(), 200);
    IQScan(24, iq.data() + 200, 100);
    for (uint8_t b : iq) out.push_back(b);
    return out;
}

// A jitter of 0.15 dB makes the readings depend on the random stream. The same seed must reproduce
// the transcript, while seed 12 must change it.
TEST(Determinism, SameScenarioAndSeedGiveTheSameAnswers) {
    SkyOptions o;
    o.jitterDb = 0.15;
    loadSky(o);
    const std::vector<double> first = transcript();
    loadSky(o);
    EXPECT_EQ(transcript(), first);
    o.seed = 12;
    loadSky(o);
    EXPECT_NE(transcript(), first);
}

// ---- the default sky ---------------------------------------------------------------------------

std::string sourceFile(const std::string& relative) { return std::string(SKALVION_SOURCE_DIR) + "/" + relative; }

// The section name is the text between '[' and the first ']'; lines before any section go under
// the empty name. Keys split at the first '=', so values may contain '='. A later duplicate key
// overwrites an earlier one, and a missing file yields an empty map.
std::map<std::string, std::map<std::string, std::string>> readIni(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> ini;
    std::ifstream in(path);
    std::string section, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') section = line.substr(1, line.find(']') - 1);
        else if (const size_t eq = line.find('='); eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return ini;
}

Scenario defaultSky() {
    std::ifstream in(sourceFile("data/Sky.ini"));
    std::ostringstream err;
    Scenario sc = parseScenario(in, "Sky.ini", err);
    // The shipped sky must parse without a single report line.
    EXPECT_EQ(err.str(), "");
    return sc;
}

TEST(DefaultSky, HoldsTheVarietyOfCarriersAndDevices) {
    const Scenario sc = defaultSky();
    ASSERT_EQ(sc.devices.size(), 2u);
    // Device 0 must have every one of these capability bits set, and device 1 must have none of
    // 1024, 2048 or 262144.
    EXPECT_EQ(sc.devices[0].caps & (8 | 256 | 512 | 1024 | 2048 | 262144 | 32 | 64), 8 | 256 | 512 | 1024 | 2048 | 262144 | 32 | 64);
    EXPECT_EQ(sc.devices[1].caps & (1024 | 2048 | 262144), 0);
    std::map<int, const Satellite*> byCode;
    for (const Satellite& s : sc.satellites) byCode[s.code] = &s;
    ASSERT_TRUE(byCode.count(49) && byCode.count(130) && byCode.count(192));
    EXPECT_EQ(byCode[49]->name, " Astra 4A  &  SES 5");

    size_t total = 0, multistream = 0, scrambled = 0, acm = 0, vcm = 0, shortFrames = 0, pilotsOn = 0, pilotsOff = 0;
    std::set<Modulation> modulations;
    std::set<DvbSystem> systems;
    std::set<double> rollOffs;
    std::set<int> polarizations;
    int64_t slowest = INT64_MAX, fastest = 0;
    for (const Satellite& s : sc.satellites)
        for (const Transponder& t : s.transponders) {
            ++total;
            multistream += t.inputStreams.size() > 1;
            // A gold code between 1 and 19 counts as scrambled. Pilots are counted only for
            // non-DVB-S carriers, and S2X is folded into S2, so exactly two systems remain.
            scrambled += t.plsGold > 0 && t.plsGold < 20;
            acm += t.mode == CodingMode::Acm;
            vcm += t.mode == CodingMode::Vcm;
            shortFrames += t.shortFrame;
            pilotsOn += t.system != DvbSystem::S && t.pilots;
            pilotsOff += t.system != DvbSystem::S && !t.pilots;
            modulations.insert(t.modulation);
            systems.insert(t.system == DvbSystem::S2X ? DvbSystem::S2 : t.system);
            rollOffs.insert(t.rollOff);
            polarizations.insert(t.polarization);
            slowest = std::min(slowest, t.symbolRateSps);
            fastest = std::max(fastest, t.symbolRateSps);
        }
    EXPECT_GE(total, 80u);
    EXPECT_GE(multistream, 2u);
    EXPECT_GE(scrambled, 1u);
    EXPECT_GE(acm, 1u);
    EXPECT_GE(vcm, 1u);
    EXPECT_GE(shortFrames, 1u);
    EXPECT_GE(pilotsOn, 1u);
    EXPECT_GE(pilotsOff, 1u);
    EXPECT_EQ(modulations.size(), 4u);
    EXPECT_EQ(systems.size(), 2u);
    EXPECT_EQ(rollOffs.size(), 6u);
    EXPECT_EQ(polarizations.size(), 2u);
    EXPECT_EQ(slowest, 1000000);
    EXPECT_EQ(fastest, 45000000);

    // The motorised dish's LNB behind port 1, a fixed C-band dish with an inverted 5150 MHz LNB on port 2.
    bool motorOnPort1 = false, cBandOnPort2 = false;
    for (const LnbConfig& l : sc.lnbs) {
        motorOnPort1 |= l.onMotor && l.committed == 1;
        // byCode.count is checked before byCode[...] so that the map's operator[] never inserts an
        // empty entry for an unknown position. A first transponder below 4200000 kHz marks a
        // C-band satellite.
        cBandOnPort2 |= !l.onMotor && l.committed == 2 && l.inverted && l.lo1Khz == 5150000 &&
                        byCode.count(l.fixedPosition) && byCode[l.fixedPosition]->transponders.front().rfKhz < 4200000;
    }
    EXPECT_TRUE(motorOnPort1);
    EXPECT_TRUE(cBandOnPort2);
}

TEST(DefaultSky, PublishedTablesListMostCarriersAndOneOffTheAir) {
    const Scenario sc = defaultSky();
    for (const Satellite& s : sc.satellites) {
        char code[8];
        // The code is zero-padded to four digits, so satellite 49 reads its table from 0049.INI.
        std::snprintf(code, sizeof code, "%04d", s.code);
        SCOPED_TRACE(code);
        auto ini = readIni(sourceFile(std::string("data/Positions/") + code + ".INI"));
        EXPECT_EQ(ini["SATTYPE"]["1"], code);
        EXPECT_EQ(ini["SATTYPE"]["2"], s.name);
        const int n = std::atoi(ini["DVB"]["0"].c_str());
        ASSERT_GT(n, 0);
        std::set<std::string> sky, listed;
        for (const Transponder& t : s.transponders)
            sky.insert(std::to_string((t.rfKhz + 500) / 1000) + (t.polarization ? "V" : "H") +
                       std::to_string(t.symbolRateSps / 1000));
        for (int i = 1; i <= n; ++i) {
            std::istringstream line(ini["DVB"][std::to_string(i)]);
            std::string mhz, pol, sr, fec, standard, modulation;
            std::getline(line, mhz, ',');
            std::getline(line, pol, ',');
            std::getline(line, sr, ',');
            std::getline(line, fec, ',');
            std::getline(line, standard, ',');
            std::getline(line, modulation, ',');
            ASSERT_FALSE(modulation.empty()) << i;
            EXPECT_EQ(fec.size(), 2u) << i;
            EXPECT_TRUE(standard == "DVB-S" || standard == "DVB-S2") << i;
            // Circular R is grouped with V; any other letter is grouped with H.
            const std::string p = (pol == "V" || pol == "R") ? "V" : "H";
            listed.insert(mhz + p + sr);
        }
        std::vector<std::string> offAir, missing;
        std::set_difference(listed.begin(), listed.end(), sky.begin(), sky.end(), std::back_inserter(offAir));
        std::set_difference(sky.begin(), sky.end(), listed.begin(), listed.end(), std::back_inserter(missing));
        // Exactly one listed carrier must be off the air, and between 2 and 5 carriers on the air
        // must be missing from the list.
        EXPECT_EQ(offAir.size(), 1u);
        EXPECT_GE(missing.size(), 2u);
        EXPECT_LE(missing.size(), 5u);
    }
}

TEST(DefaultSky, BlindSearchLocksEveryCarrierOfTheFirstSatelliteThatClearsItsThreshold) {
    SimSetTimeSource(&nowMs);
    ASSERT_TRUE(Simulator::instance().loadFile(sourceFile("data/Sky.ini")));
    ASSERT_NE(StartDVBEx(0), 0);
    const Scenario& sc = Simulator::instance().sky().scenario();
    const Satellite& sat = *std::find_if(sc.satellites.begin(), sc.satellites.end(), [](auto& s) { return s.code == 49; });
    const LnbConfig& lnb = sc.lnbs.front();
    int locked = 0;
    for (const Transponder& t : sat.transponders) {
        // The IF taken against LO1 decides the band: above 1950000 kHz the carrier is high band
        // and is seen shifted by LO2's error instead of LO1's.
        const bool high = t.rfKhz - lnb.lo1Khz - lnb.lo1ErrorKhz > 1950000;  // the universal LNB's bands
        const int64_t seen = t.rfKhz - (high ? lnb.lo2ErrorKhz : lnb.lo1ErrorKhz);
        // Placing the switch frequency 100000 kHz on the far side of the carrier makes the seen
        // frequency fall in the intended band.
        const int32_t sw = high ? int32_t(seen - 100000) : int32_t(seen + 100000);  // force the band
        SignalInfoRec r{};
        r.Snr = -10;
        ASSERT_NE(BLScan(int32_t(seen + 300), 1000, t.polarization, int32_t(lnb.lo1Khz), int32_t(lnb.lo2Khz), sw, 1000000, &r), 0);
        // Scrambled carriers, and carriers below the required Es/N0 minus 0.5 dB, must not lock.
        // Carriers within 0.3 dB above that threshold are left unchecked.
        const double threshold = modcod::requiredEsNoDb(t.system, t.modulation, t.fec, t.shortFrame) - 0.5;
        SCOPED_TRACE(t.rfKhz);
        if (t.plsGold != 0 || t.cnDb < threshold) {
            EXPECT_EQ(r.Locked, 0);
        } else if (t.cnDb > threshold + 0.3) {  // clear of the pointing loss of the power-up position
            ASSERT_NE(r.Locked, 0);
            // The tolerance is 0.0005 of the rate in kHz; for 27.5 MS/s that is 13.75 kHz.
            EXPECT_NEAR(r.FreqKhz, seen, 0.0005 * double(t.symbolRateSps) / 1000.0);
            ++locked;
        }
    }
    EXPECT_GE(locked, 30);
}

}  // namespace
