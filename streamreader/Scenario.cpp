/*
 * Reads a scenario from an INI-style text: a section header picks where the following key=value
 * lines go, each value is parsed and range-checked, and a failing line is reported to err as
 * source:line with its reason and skipped. The range-checked helpers write their output only on
 * success, so a skipped line leaves the default or earlier value. LNB, satellite and device
 * entries collect in maps keyed by their number and are flattened in ascending order at the end;
 * events are then checked against the satellites and sorted by time.
 */
#include "Scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <optional>
#include <ostream>

#include "PlsCode.h"

namespace {

// An all-blank string gives ""; the unsigned char cast keeps std::isspace defined for bytes above
// 127.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Used for keys, section names and keywords, which makes them all case-insensitive.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes a trailing comment: ";" or "#" at the start or after white space, outside quotes.
std::string stripComment(const std::string& line) {
    // Each quote toggles the state, so ";" inside "..." stays; "#" glued to text, as in "a#1", is
    // kept because it must start the line or follow white space.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ';' || c == '#') &&
            (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

// Only a value that both starts and ends with a quote loses them; a lone quote stays.
std::string unquote(const std::string& v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

bool toDouble(const std::string& text, double& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars accepts neither a leading '+' nor white space, hence the trim and this skip.
    if (*b == '+') ++b;
    // "nan" and "inf" parse as numbers but are no physical value: reported like any bad value. A
    // rejected text leaves out as it was, so a skipped line keeps the default.
    double v = 0;
    auto r = std::from_chars(b, e, v);
    // A partial parse fails too: "1.5x" stops before the end and is rejected.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Decimal with an optional sign, or hexadecimal after "0x", e.g. "0x1F" gives 31; "-0x10" and a
// bare "0x" fail, as do values beyond int64.
bool toInt64(const std::string& text, int64_t& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        b += 2;
        base = 16;
    } else if (*b == '+') {
        ++b;
    }
    auto r = std::from_chars(b, e, out, base);
    return r.ec == std::errc() && r.ptr == e;
}

bool toInt(const std::string& text, int& out, int lo, int hi) {
    int64_t v;
    // The range is checked in 64 bits before narrowing, so "5000000000" is rejected instead of
    // wrapping.
    if (!toInt64(text, v) || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Plausible ranges: radio and oscillator frequencies up to 100 GHz, oscillator errors up to 10 MHz.
// Values outside are reported like any bad value, and every product of them stays far from overflow.
constexpr int64_t kMaxRfKhz = 100'000'000;
constexpr int64_t kMaxLoErrorKhz = 10'000;

bool toInt64In(const std::string& text, int64_t& out, int64_t lo, int64_t hi) {
    int64_t v;
    if (!toInt64(text, v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool toDoubleIn(const std::string& text, double& out, double lo, double hi) {
    double v;
    if (!toDouble(text, v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Empty parts are kept: "a;;b" gives "a", "", "b", and "" gives one empty part.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

// Each ';'-separated entry is "MODULATION FEC:weight", e.g. "8PSK 3/4:2.5": the first space ends
// the modulation, the last colon starts the weight, which must be at least 0. Blank entries are
// skipped.
bool parseModcodList(const std::string& text, std::vector<ModcodShare>& out) {
    for (const std::string& item : split(text, ';')) {
        const std::string entry = trim(item);
        if (entry.empty()) continue;
        const size_t colon = entry.rfind(':');
        const size_t space = entry.find(' ');
        if (colon == std::string::npos || space == std::string::npos || space > colon) return false;
        ModcodShare share;
        const auto m = modcod::parseModulation(trim(entry.substr(0, space)));
        const auto f = modcod::parseFec(trim(entry.substr(space + 1, colon - space - 1)));
        if (!m || !f || !toDouble(entry.substr(colon + 1), share.weight) || share.weight < 0) return false;
        share.modulation = *m;
        share.fec = *f;
        // Shares are appended; when the result is false the caller rejects the whole transponder,
        // and the shares go with it.
        out.push_back(share);
    }
    // A list of only blank entries gives false.
    return !out.empty();
}

// Unknown takes the keys of unrecognised or malformed headers without a report; None reports keys
// that come before any header.
enum class Section { None, Sky, Site, Dish, Lnb, Sat, Events, Unknown };

// Seconds of an event time, 0 to 10^7 s (about four months), as ms.
bool toEventMs(const std::string& text, int64_t& out) {
    // E.g. "12.3456" gives 12346 ms.
    double seconds;
    if (!toDouble(text, seconds) || seconds < 0 || seconds > 1e7) return false;
    out = int64_t(std::llround(seconds * 1000.0));
    return true;
}

}  // namespace

// Used only when the Sky section sets neither Devices nor any DeviceN or CapsN key.
std::vector<DeviceConfig> defaultDevices() {
    // Capability bits: SIGNALEX 8, DISEQC10 32, DISEQC1X 64, DISEQC2X 128, RFSCAN 256, BLSCAN 512,
    // IQSCAN 1024, MISSEL 2048, SIGINFO 8192, SIGINFO2 16384, RFSCAN2 65536, BLSCAN2 131072,
    // PLSSEL 262144.
    return {{"Skalvion SkyTuner S2X", 8 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 8192 | 16384 | 65536 | 131072 |
                                          262144},
            {"Skalvion SkyTuner S2 Lite", 8 | 32 | 64 | 256 | 512 | 8192}};
}

// "reason = ..., false" sets the reason and returns false. Forms: "12.5, Off, 192, 3" switches
// transponder 3 of position 192 off at 12500 ms; "10, Fade, 192, 6, 40" fades position 192 by 6 dB
// from 10 s to 40 s; "5, Nudge, -1.5" carries the angle −1.5. On failure e may be half filled; the
// caller drops it.
bool parseEvent(const std::string& text, SkyEvent& e, std::string& reason) {
    const std::vector<std::string> f = split(text, ',');
    if (f.size() < 3) return reason = "an event needs a time, a kind and its values", false;
    if (!toEventMs(f[0], e.atMs)) return reason = "bad event time (seconds, 0 to 10000000)", false;
    const std::string kind = lower(trim(f[1]));
    if (kind == "off" || kind == "on") {
        e.kind = kind == "off" ? SkyEvent::Kind::CarrierOff : SkyEvent::Kind::CarrierOn;
        // Whether the satellite and transponder exist is checked later, in parseScenario.
        if (f.size() != 4 || !toInt(f[2], e.satellite, 0, 3599) || !toInt(f[3], e.transponder, 0, 1000000))
            return reason = "Off/On needs a satellite position code and a transponder number", false;
    } else if (kind == "fade") {
        e.kind = SkyEvent::Kind::Fade;
        if (f.size() != 5 || !toInt(f[2], e.satellite, 0, 3599) || !toDouble(f[3], e.value) || e.value < 0 ||
            e.value > 60 || !toEventMs(f[4], e.untilMs) || e.untilMs <= e.atMs)
            return reason = "Fade needs a satellite, 0 to 60 dB and an end time after its start", false;
    } else if (kind == "nudge") {
        e.kind = SkyEvent::Kind::Nudge;
        if (f.size() != 3 || !toDouble(f[2], e.value) || std::abs(e.value) > 10)
            return reason = "Nudge needs an angle of at most 10 degrees", false;
    } else {
        return reason = "event kind must be Off, On, Fade or Nudge", false;
    }
    return true;
}

// Nine fixed fields come first, e.g. "11778000, V, 27500000, DVB-S2, 8PSK, 3/4, 0.20, on, long,
// CN=9.5" (frequency in kHz, symbol rate in symbols per second); key=value fields follow in any
// order, and unknown keys are ignored. t is written as fields pass, so on failure the caller
// discards it.
bool parseTransponder(const std::string& text, Transponder& t, std::string& reason) {
    const std::vector<std::string> f = split(text, ',');
    if (f.size() < 9) {
        reason = "a transponder needs frequency, polarization, symbol rate, system, modulation, FEC, "
                 "roll-off, pilots and frame";
        return false;
    }
    int64_t freq, rate;
    if (!toInt64(f[0], freq) || freq <= 0 || freq > kMaxRfKhz) return reason = "bad frequency", false;
    const std::string pol = lower(trim(f[1]));
    // H and L give 0, V and R give 1.
    if (pol == "h" || pol == "l") t.polarization = 0;
    else if (pol == "v" || pol == "r") t.polarization = 1;
    else return reason = "bad polarization", false;
    if (!toInt64(f[2], rate) || rate < 100000 || rate > 100000000) return reason = "bad symbol rate", false;
    const auto system = modcod::parseSystem(trim(f[3]));
    if (!system) return reason = "bad system", false;
    const auto mod = modcod::parseModulation(trim(f[4]));
    if (!mod) return reason = "bad modulation", false;
    const auto fec = modcod::parseFec(trim(f[5]));
    if (!fec) return reason = "bad FEC", false;
    double rollOff;
    static constexpr double kRollOffs[] = {0.35, 0.25, 0.20, 0.15, 0.10, 0.05};
    if (!toDouble(f[6], rollOff) ||
        std::none_of(std::begin(kRollOffs), std::end(kRollOffs),
                     [&](double r) { return std::abs(r - rollOff) < 1e-9; }))
        return reason = "bad roll-off", false;
    const std::string pilots = lower(trim(f[7])), frame = lower(trim(f[8]));
    if (pilots != "on" && pilots != "off") return reason = "pilots must be on or off", false;
    if (frame != "long" && frame != "short") return reason = "frame must be long or short", false;
    // Checked before the optional fields; the DVB-S rules that depend on them run after the loop.
    if (*system == DvbSystem::S && *mod != Modulation::Qpsk) return reason = "DVB-S carries QPSK only", false;

    t.rfKhz = freq;
    t.symbolRateSps = rate;
    t.system = *system;
    t.modulation = *mod;
    t.fec = *fec;
    t.rollOff = rollOff;
    t.pilots = pilots == "on";
    t.shortFrame = frame == "short";

    bool haveCn = false;
    std::optional<bool> npd;
    // Optional fields start at index 9; empty ones, as after a trailing comma, are skipped.
    for (size_t i = 9; i < f.size(); ++i) {
        const std::string field = trim(f[i]);
        if (field.empty()) continue;
        const size_t eq = field.find('=');
        if (eq == std::string::npos) return reason = "optional field without '=': " + field, false;
        const std::string key = lower(trim(field.substr(0, eq)));
        const std::string value = trim(field.substr(eq + 1));
        if (key == "cn") {
            if (!toDoubleIn(value, t.cnDb, -30, 100)) return reason = "bad CN", false;
            haveCn = true;
        } else if (key == "isi") {
            // "1;2;5" gives three streams; the limit of 16 is checked once the list is appended.
            for (const std::string& id : split(value, ';')) {
                int v;
                if (!toInt(id, v, 0, 255)) return reason = "bad ISI", false;
                t.inputStreams.push_back(uint8_t(v));
            }
            if (t.inputStreams.size() > 16) return reason = "at most 16 input streams", false;
        } else if (key == "pls") {
            const size_t colon = value.find(':');
            int code;
            // "gold:N" takes N directly; "root:N" maps through plsRootToGold, whose −1 for a root
            // the sequence never reaches is rejected below. Both accept N from 0 to 262143 only.
            if (colon == std::string::npos || !toInt(value.substr(colon + 1), code, 0, 262143))
                return reason = "bad PLS", false;
            const std::string kind = lower(value.substr(0, colon));
            if (kind == "gold") t.plsGold = code;
            else if (kind == "root") t.plsGold = plsRootToGold(code);
            else return reason = "PLS must be root:N or gold:N", false;
            if (t.plsGold < 0) return reason = "PLS root code outside the sequence", false;
        } else if (key == "mode") {
            const std::string m = lower(value);
            if (m == "ccm") t.mode = CodingMode::Ccm;
            else if (m == "acm") t.mode = CodingMode::Acm;
            else if (m == "vcm") t.mode = CodingMode::Vcm;
            else return reason = "bad Mode", false;
        } else if (key == "npd") {
            const std::string v = lower(value);
            if (v != "on" && v != "off") return reason = "NPD must be on or off", false;
            // Kept optional so an absent NPD can default by mode after the loop.
            npd = v == "on";
        } else if (key == "modcods") {
            // A second Modcods field appends to the list of the first.
            if (!parseModcodList(value, t.modcods)) return reason = "bad Modcods", false;
        } else if (key == "services") {
            t.services = value;
        } else if (key == "onid") {
            if (!toInt(value, t.onid, 0, 65535)) return reason = "bad ONID", false;
        } else if (key == "tsid") {
            if (!toInt(value, t.tsid, 0, 65535)) return reason = "bad TSID", false;
        } else if (key == "provider") {
            t.provider = value;
        }
    }
    if (!haveCn) return reason = "CN is required", false;
    // Without an NPD field, null-packet deletion is on for ACM only; CCM and VCM get off.
    t.nullPacketDeletion = npd.value_or(t.mode == CodingMode::Acm);
    // These checks come last because ISI, Mode and NPD may appear in any order.
    if (t.system == DvbSystem::S && (!t.inputStreams.empty() || t.mode != CodingMode::Ccm))
        return reason = "DVB-S has no input streams and no ACM/VCM", false;
    if (t.system == DvbSystem::S && t.nullPacketDeletion) return reason = "DVB-S has no null-packet deletion", false;
    return true;
}

Scenario parseScenario(std::istream& in, const std::string& sourceName, std::ostream& err) {
    Scenario sc;
    std::map<int, DeviceConfig> devices;
    // −1 means Devices was not given, unlike an explicit Devices=0, which yields no devices.
    int deviceCount = -1;
    std::map<int, LnbConfig> lnbs;
    std::map<int, Satellite> sats;
    Section section = Section::None;
    int sectionNumber = 0;

    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(stripComment(raw));
        if (line.empty()) continue;
        auto bad = [&](const std::string& why) { err << sourceName << ":" << lineNo << ": " << why << ", line skipped\n"; };

        if (line.front() == '[') {
            // Switching to Unknown keeps the following keys out of the previous section.
            if (line.back() != ']') {
                bad("unclosed section header");
                section = Section::Unknown;
                continue;
            }
            const std::string name = trim(line.substr(1, line.size() - 2));
            const std::string low = lower(name);
            section = Section::Unknown;
            if (low == "sky") section = Section::Sky;
            else if (low == "site") section = Section::Site;
            else if (low == "dish") section = Section::Dish;
            else if (low == "events") section = Section::Events;
            else if (low.rfind("lnb", 0) == 0 && toInt(name.substr(3), sectionNumber, 0, 1000000)) {
                section = Section::Lnb;
                // operator[] creates the entry, so a header without keys still yields a default
                // LNB.
                lnbs[sectionNumber];
            } else if (low.rfind("sat", 0) == 0 && name.size() == 7 && toInt(name.substr(3), sectionNumber, 0, 3599)) {
                section = Section::Sat;
                sats[sectionNumber].code = sectionNumber;
            }
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            bad("not a key=value line");
            continue;
        }
        const std::string key = lower(trim(line.substr(0, eq)));
        // Keys compare lower-cased; values keep their case but lose one pair of enclosing quotes.
        const std::string value = unquote(trim(line.substr(eq + 1)));
        bool ok = true;
        double d;
        int64_t n;
        switch (section) {
        case Section::Sky:
            // Any int64, hexadecimal included, is stored as its 64-bit pattern, so a negative seed
            // wraps to a large unsigned value.
            if (key == "seed") ok = toInt64(value, n) && (sc.seed = uint64_t(n), true);
            else if (key == "devices") ok = toInt(value, deviceCount, 0, 16);
            else if (key.rfind("device", 0) == 0 && toInt64(key.substr(6), n) && n >= 0 && n < 16)
                devices[int(n)].name = value;
            else if (key.rfind("caps", 0) == 0 && toInt64(key.substr(4), n) && n >= 0 && n < 16) {
                int64_t caps;
                // Values up to 0xFFFFFFFF are stored as the int32 bit pattern, so 0x80000000
                // becomes negative.
                ok = toInt64(value, caps) && caps >= 0 && caps <= 0xFFFFFFFFll;
                if (ok) devices[int(n)].caps = int32_t(uint32_t(caps));
            } else if (key == "noisefloordbm") ok = toDoubleIn(value, sc.noiseFloorDbm, -200, 50);
            else if (key == "tiltdbperghz") ok = toDoubleIn(value, sc.tiltDbPerGhz, -100, 100);
            else if (key == "leveljitterdb") ok = toDoubleIn(value, sc.levelJitterDb, 0, 30);
            else if (key == "readms") ok = toInt(value, sc.readMs, 0, 60000);
            else if (key == "searchms") ok = toInt(value, sc.searchMs, 0, 600000);
            else if (key == "searchmspermhz")
                ok = toDouble(value, d) && d >= 0 && d <= 1000 && (sc.searchMsPerMhz = d, true);
            else if (key == "lockms") ok = toInt(value, sc.lockMs, 0, 600000);
            else if (key == "lockmaxms") ok = toInt(value, sc.lockMaxMs, 0, 600000);
            else if (key == "tunems") ok = toInt(value, sc.tuneMs, 0, 60000);
            else if (key == "signalms") ok = toInt(value, sc.signalMs, 0, 60000);
            else if (key == "iqms") ok = toInt(value, sc.iqMs, 0, 60000);
            else if (key == "ifminmhz") ok = toDouble(value, d) && d >= 1 && d <= 10000 && (sc.ifMinMhz = d, true);
            else if (key == "ifmaxmhz") ok = toDouble(value, d) && d >= 1 && d <= 10000 && (sc.ifMaxMhz = d, true);
            break;
        case Section::Site:
            if (key == "latitude") ok = toDouble(value, d) && std::abs(d) <= 90 && (sc.latitudeDeg = d, true);
            else if (key == "longitude") ok = toDouble(value, d) && std::abs(d) <= 180 && (sc.longitudeDeg = d, true);
            break;
        case Section::Dish: {
            DishConfig& dc = sc.dish;
            // The comma expression assigns only after every range test passes, so a rejected value
            // leaves the default.
            if (key == "aperturecm") ok = toDouble(value, d) && d > 1 && d <= 10000 && (dc.apertureCm = d, true);
            else if (key == "efficiency") ok = toDouble(value, d) && d > 0 && d <= 1 && (dc.efficiency = d, true);
            else if (key == "motorangledeg") ok = toDoubleIn(value, dc.motorAngleDeg, -180, 180);
            else if (key == "stepsperdegree") ok = toDouble(value, d) && d > 0 && d <= 1e6 && (dc.stepsPerDegree = d, true);
            else if (key == "speeddegpers") ok = toDouble(value, d) && d > 0 && d <= 360 && (dc.speedDegPerS = d, true);
            else if (key == "elevationerrordeg") ok = toDoubleIn(value, dc.elevationErrorDeg, -90, 90);
            else if (key == "limitdeg") ok = toDouble(value, d) && d > 0 && d <= 90 && (dc.limitDeg = d, true);
            break;
        }
        case Section::Lnb: {
            // sectionNumber still holds the number of the last LNB header.
            LnbConfig& l = lnbs[sectionNumber];
            if (key == "committed") ok = toInt(value, l.committed, 0, 4);
            else if (key == "uncommitted") ok = toInt(value, l.uncommitted, 0, 16);
            else if (key == "dish") {
                // "motor" in any case puts the LNB on the motor; a number from 0 to 3599 is a
                // fixed position and clears onMotor, and a failed number leaves both unchanged.
                if (lower(value) == "motor") l.onMotor = true;
                else ok = toInt(value, l.fixedPosition, 0, 3599) && (l.onMotor = false, true);
            } else if (key == "lo1khz") ok = toInt64In(value, l.lo1Khz, 1, kMaxRfKhz);
            else if (key == "lo2khz") ok = toInt64In(value, l.lo2Khz, 1, kMaxRfKhz);
            else if (key == "switchkhz") ok = toInt64In(value, l.switchKhz, 0, kMaxRfKhz);
            else if (key == "lo1errorkhz") ok = toInt64In(value, l.lo1ErrorKhz, -kMaxLoErrorKhz, kMaxLoErrorKhz);
            else if (key == "lo2errorkhz") ok = toInt64In(value, l.lo2ErrorKhz, -kMaxLoErrorKhz, kMaxLoErrorKhz);
            else if (key == "inverted") ok = toInt64(value, n) && (l.inverted = n != 0, true);
            else if (key == "noisefiguredb") ok = toDoubleIn(value, l.noiseFigureDb, 0, 30);
            else if (key == "xpddb") ok = toDouble(value, d) && d >= 0 && d <= 60 && (l.xpdDb = d, true);
            break;
        }
        case Section::Sat: {
            Satellite& s = sats[sectionNumber];
            if (key == "name") {
                s.name = value;
            } else if (key.size() > 1 && key[0] == 't' && toInt64(key.substr(1), n)) {
                // "T12" adds transponder 12; a repeated number adds a second entry. A 't' key
                // without a number falls to break and is ignored.
                Transponder t;
                std::string reason;
                if (n < 0 || n > 1000000) bad("bad transponder number");
                else if (parseTransponder(value, t, reason)) {
                    t.number = int(n);
                    s.transponders.push_back(std::move(t));
                } else bad(reason);
                // Skips the generic report below: the line is stored or already reported.
                continue;
            }
            break;
        }
        case Section::Events: {
            // Every key in Events is an event and its name is unused, so "E1 = ..." and "x = ..."
            // behave alike.
            SkyEvent e;
            std::string reason;
            if (parseEvent(value, e, reason)) sc.events.push_back(e);
            else bad(reason);
            continue;
        }
        case Section::None:
            bad("key outside a section");
            continue;
        case Section::Unknown:
            // Keys in an Unknown section are accepted without a report.
            break;
        }
        // The key is quoted as written, with its original case.
        if (!ok) bad("bad value for " + trim(line.substr(0, eq)));
    }

    // Equal bounds are invalid too; both reset so the pair stays consistent.
    if (sc.ifMinMhz >= sc.ifMaxMhz) {
        err << sourceName << ": IfMinMhz " << sc.ifMinMhz << " is not below IfMaxMhz " << sc.ifMaxMhz
            << ", the tuner's input range stays " << kDefaultIfMinMhz << " to " << kDefaultIfMaxMhz << " MHz\n";
        sc.ifMinMhz = Scenario{}.ifMinMhz;
        sc.ifMaxMhz = Scenario{}.ifMaxMhz;
    }
    if (devices.empty() && deviceCount < 0) {
        sc.devices = defaultDevices();
    } else {
        // A given Devices count wins, otherwise the highest index plus one: Device0 and Caps3
        // alone give four devices with 1 and 2 defaulted, and Devices=2 drops a Device5.
        const int count = deviceCount >= 0 ? deviceCount : (devices.empty() ? 0 : devices.rbegin()->first + 1);
        for (int i = 0; i < count; ++i) {
            DeviceConfig dev = devices.count(i) ? devices[i] : DeviceConfig{};
            // The generated name ends with the device index.
            if (dev.name.empty()) dev.name = "Skalvion SkyTuner " + std::to_string(i);
            sc.devices.push_back(dev);
        }
    }
    // Flattened in ascending section number, so the vector index is the rank: [LNB3] and [LNB7]
    // become 0 and 1, the indices lnbOnPorts returns.
    for (auto& [number, lnb] : lnbs) sc.lnbs.push_back(lnb);
    for (auto& [code, sat] : sats) sc.satellites.push_back(std::move(sat));
    // An event must name a satellite (and a transponder) of the scenario.
    std::erase_if(sc.events, [&](const SkyEvent& e) {
        if (e.kind == SkyEvent::Kind::Nudge) return false;
        const auto sat = std::find_if(sc.satellites.begin(), sc.satellites.end(),
                                      [&](const Satellite& s) { return s.code == e.satellite; });
        bool known = sat != sc.satellites.end();
        if (known && e.kind != SkyEvent::Kind::Fade)
            known = std::any_of(sat->transponders.begin(), sat->transponders.end(),
                                [&](const Transponder& t) { return t.number == e.transponder; });
        if (!known)
            err << sourceName << ": the event at " << double(e.atMs) / 1000.0 << " s names no "
                << (e.kind == SkyEvent::Kind::Fade ? "satellite" : "transponder") << " of the sky, event skipped\n";
        return !known;
    });
    // Stable, so events of equal time keep their order in the file.
    std::stable_sort(sc.events.begin(), sc.events.end(),
                     [](const SkyEvent& a, const SkyEvent& b) { return a.atMs < b.atMs; });
    return sc;
}

// Returns the index of the first LNB whose ports match, a 0 in its config matching any port:
// committed 0, uncommitted 2 matches ports (3, 2). −1 when none matches.
int lnbOnPorts(const Scenario& scenario, int committedPort, int uncommittedPort) {
    const auto& lnbs = scenario.lnbs;
    for (size_t i = 0; i < lnbs.size(); ++i) {
        const LnbConfig& l = lnbs[i];
        if ((l.committed == 0 || l.committed == committedPort) && (l.uncommitted == 0 || l.uncommitted == uncommittedPort))
            return int(i);
    }
    return -1;
}
