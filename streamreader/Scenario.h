// The scenario of the simulated sky: devices, site, dish and positioner, the LNBs behind the
// DiSEqC switches and the satellites with their transponders, as read from Sky.ini.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Modcod.h"

enum class CodingMode { Ccm, Acm, Vcm };

struct ModcodShare {
    Modulation modulation = Modulation::Qpsk;
    int fec = 1;  // FEC code of the signal record
    double weight = 1.0;
};

struct Transponder {
    int number = 0;  // of its key, T<number>
    int64_t rfKhz = 0;
    int polarization = 0;  // 0 H/L, 1 V/R
    int64_t symbolRateSps = 0;
    DvbSystem system = DvbSystem::S;
    Modulation modulation = Modulation::Qpsk;
    int fec = 1;  // FEC code of the signal record
    double rollOff = 0.35;
    bool pilots = false;
    bool shortFrame = false;
    double cnDb = 0;  // Es/N0 with the dish on the satellite
    std::vector<uint8_t> inputStreams;  // ISI list; empty = single stream
    int plsGold = 0;                    // scrambling sequence as a gold code (0 = none)
    CodingMode mode = CodingMode::Ccm;
    // Null-packet deletion in the baseband header: what an ACM uplink uses (its useful rate varies
    // with the MODCOD), so on by default for ACM and off otherwise.
    bool nullPacketDeletion = false;
    std::vector<ModcodShare> modcods;  // token mix of ACM / VCM carriers
    // Programme names; "|" separates the groups of the input streams of a multistream carrier.
    std::string services;
    int onid = -1, tsid = -1;  // -1: derived
    std::string provider;
};

struct Satellite {
    int code = 0;  // position code in tenths of a degree, above 1800 = west
    std::string name;
    std::vector<Transponder> transponders;
    // Orbital longitude in degrees, east positive.
    double longitudeDeg() const { return (code > 1800 ? code - 3600 : code) / 10.0; }
};

struct LnbConfig {
    int committed = 0;    // DiSEqC 1.0 port 1..4, 0 = no committed switch
    int uncommitted = 0;  // DiSEqC 1.1 port 1..16, 0 = none
    bool onMotor = true;
    int fixedPosition = 0;  // position code of a fixed dish's satellite
    int64_t lo1Khz = 9750000, lo2Khz = 10600000, switchKhz = 11700000;
    int64_t lo1ErrorKhz = 0, lo2ErrorKhz = 0;
    bool inverted = false;
    double noiseFigureDb = 0.3;
    // Cross-polar discrimination, dB: the other polarization's carriers reach the tuner this much weaker.
    double xpdDb = 25.0;
};

struct DeviceConfig {
    std::string name;
    int32_t caps = 0;
};

struct DishConfig {
    double apertureCm = 84;
    double efficiency = 0.70;
    double motorAngleDeg = 0;
    double stepsPerDegree = 72.5;
    double speedDegPerS = 1.6;
    double elevationErrorDeg = 0;
    double limitDeg = 75;
};

// Input range (IF, MHz) of a current satellite tuner: the L band of 950 to 2150 MHz with 25 MHz
// to spare at each end, so that an LNB whose oscillator is a few MHz off still reaches its band edges.
constexpr double kDefaultIfMinMhz = 925, kDefaultIfMaxMhz = 2175;

// A timed change of the sky; times in ms of the library's clock from the scenario's start.
struct SkyEvent {
    enum class Kind { CarrierOff, CarrierOn, Fade, Nudge };
    Kind kind = Kind::CarrierOff;
    int64_t atMs = 0;
    int64_t untilMs = 0;    // Fade: end of the fade
    int satellite = 0;      // position code (CarrierOff/On, Fade)
    int transponder = 0;    // T number (CarrierOff/On)
    double value = 0;       // Fade: dB of attenuation; Nudge: degrees the dish turns (east positive)
};

struct Scenario {
    uint64_t seed = 1;
    std::vector<DeviceConfig> devices;
    double noiseFloorDbm = -50.0;
    double tiltDbPerGhz = -3.0;
    double levelJitterDb = 0.15;
    // What the calls cost, as on a current PCIe DVB-S2X card (ms of the library's clock).
    int readMs = 15;              // one RFScan level reading, tuning and settling included
    int searchMs = 150;           // a blind search that finds nothing, plus searchMsPerMhz of its band
    double searchMsPerMhz = 1.0;
    int lockMs = 250;             // a search that locks: loops, frame and FEC sync on top of the search,
    int lockMaxMs = 600;          // plus 16 PL frames of the carrier; the whole search at most this
    int tuneMs = 100;             // SetChannelExEx: tuning and lock
    int signalMs = 5;             // a status reading (SNR, BER, signal record, PLS/MIS selection)
    int iqMs = 20;                // an IQ capture: this plus the points' own time at the symbol rate
    // The tuner's input range (IF), MHz: calls outside it fail.
    double ifMinMhz = kDefaultIfMinMhz, ifMaxMhz = kDefaultIfMaxMhz;
    double latitudeDeg = 50.5, longitudeDeg = 30.5;
    DishConfig dish;
    std::vector<LnbConfig> lnbs;
    std::vector<Satellite> satellites;
    std::vector<SkyEvent> events;  // in time order
};

// The LNB that the DiSEqC switches' ports select: the first whose committed and uncommitted ports
// match (0: no switch, any port); -1 when none does.
int lnbOnPorts(const Scenario& scenario, int committedPort, int uncommittedPort);

// The two tuners listed when the scenario names none.
std::vector<DeviceConfig> defaultDevices();

// Parses a scenario. Unknown keys are ignored; a bad line is reported once on err as
// "<sourceName>:<line>: <reason>" and skipped.
Scenario parseScenario(std::istream& in, const std::string& sourceName, std::ostream& err);

// Parses one event line of [Events] ("120,Off,0049,5", "30,Fade,0049,6.0,45", "60,Nudge,0.3").
bool parseEvent(const std::string& text, SkyEvent& out, std::string& reason);

// Parses one transponder line ("11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=11.5,...").
// Returns false with a reason when the line is not usable.
bool parseTransponder(const std::string& text, Transponder& out, std::string& reason);
