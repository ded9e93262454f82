#include "TsAnalysis.h"

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/dr_0a.h>
#include <dvbpsi/dr_40.h>
#include <dvbpsi/dr_43.h>
#include <dvbpsi/dr_48.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr int kPacket = 188;
constexpr uint16_t kPatPid = 0x0000, kNitPid = 0x0010, kSdtPid = 0x0011, kNullPid = 0x1FFF;

struct Es {
    uint8_t type = 0;
    uint16_t pid = 0;
    std::string language;
};
struct Programme {
    uint16_t number = 0, pmtPid = 0, pcrPid = 0x1FFF;
    bool pmtSeen = false;
    std::vector<Es> streams;
};
struct Service {
    uint16_t id = 0;
    std::string name, provider;
    int type = -1;
    bool scrambled = false;
    int running = 0;
};
struct Transport {
    uint16_t tsid = 0, onid = 0;
    std::optional<dvbpsi_sat_deliv_sys_dr_t> satellite;
};
struct PidStats {
    uint64_t packets = 0;
    uint64_t ccErrors = 0;
    int lastCc = -1;
    bool scrambled = false;
};

struct Report {
    uint16_t tsid = 0;
    bool patSeen = false;
    std::map<uint16_t, Programme> programmes;  // by programme number
    std::map<uint16_t, Service> services;      // by service id
    uint16_t sdtOnid = 0;
    bool nitSeen = false;
    uint16_t networkId = 0;
    std::string networkName;
    std::vector<Transport> transports;
    std::map<uint16_t, PidStats> pids;
    uint64_t packets = 0, syncLosses = 0;
    // Duration from the PCR of the first PID that carries one.
    int pcrPid = -1;
    uint64_t firstPcr = 0, lastPcr = 0, pcrSpan = 0;
    bool pcrStarted = false;
    // One PMT decoder per programme, by (PMT PID, programme number): programmes may share a PMT PID,
    // each with its own section on it.
    std::map<std::pair<uint16_t, uint16_t>, dvbpsi_t*> pmtDecoders;
};

std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool validUtf8(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= n + (extra == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((p[i + size_t(k)] & 0xC0) != 0x80) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD, for a byte the table does not hold

// Bytes in `charset` (an iconv name) as UTF-8. A byte sequence the table does not hold becomes
// U+FFFD and the conversion goes on `unit` bytes later (2 for a two-byte table).
std::string convert(const char* charset, const uint8_t* p, size_t n, size_t unit = 1) {
    std::string out;
    if (n == 0) return out;
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1)) return kReplacement;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t left = n;
    char buffer[512];
    while (left > 0) {
        char* o = buffer;
        size_t room = sizeof buffer;
        const size_t done = iconv(cd, &in, &left, &o, &room);
        out.append(buffer, size_t(o - buffer));
        if (done != size_t(-1) || errno == E2BIG) continue;
        // EILSEQ (not in the table) or EINVAL (cut off at the end).
        out += kReplacement;
        const size_t skip = std::min(unit, left);
        in += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// The code points of valid UTF-8 (what convert() returns).
void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Drops the control codes from decoded text: C0 and C1 controls and DEL, and the text's own
// control codes U+E080..U+E09F (emphasis on/off and the like), except that a line break (0x8A
// in a one-byte table, U+E08A in the others) becomes a blank, so a text stays on one line.
std::string withoutControls(const std::string& utf8) {
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + size_t(k) < n; ++k) cp = (cp << 6) | (p[i + size_t(k)] & 0x3F);
        i += size_t(extra) + 1;
        if (cp == 0x8A || cp == 0xE08A) out += ' ';
        else if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && !(cp >= 0xE080 && cp < 0xE0A0))
            appendCodePoint(out, cp);
    }
    return out;
}

// The default table: ISO/IEC 6937 with the euro sign at 0xA4 (which iconv's 6937 lacks).
std::string defaultTable(const uint8_t* p, size_t n) {
    std::string out;
    size_t run = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && p[i] != 0xA4) continue;
        out += convert("ISO_6937", p + run, i - run);
        if (i < n) out += "\xE2\x82\xAC";
        run = i + 1;
    }
    return out;
}

// A one-byte table's control bytes (0x00..0x1F, 0x80..0x9F) taken out before the table is read, a
// line break (0x8A) kept as a blank.
std::vector<uint8_t> withoutControlBytes(const uint8_t* p, size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == 0x8A) out.push_back(' ');
        else if (p[i] >= 0x20 && !(p[i] >= 0x80 && p[i] < 0xA0)) out.push_back(p[i]);
    }
    return out;
}

// A text without a table prefix: valid UTF-8 is taken as such (broadcasters send it unmarked),
// anything else is the default table.
std::string unmarkedText(const uint8_t* p, size_t n) {
    if (validUtf8(p, n)) return withoutControls(convert("UTF-8", p, n));
    const std::vector<uint8_t> bytes = withoutControlBytes(p, n);
    return withoutControls(defaultTable(bytes.data(), bytes.size()));
}

}  // namespace

std::string dvbTextToUtf8(const uint8_t* p, size_t n) {
    if (n == 0 || p[0] >= 0x20) return unmarkedText(p, n);
    // One-byte tables chosen by the first byte: 0x01..0x0B are ISO/IEC 8859-5 .. -15 (0x08 is
    // reserved), 0x10 0x00 N is ISO/IEC 8859-N.
    static const char* const byFirstByte[] = {nullptr,      "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",
                                              "ISO-8859-8", "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11",
                                              nullptr,      "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};
    static const char* const byPart[] = {nullptr,       "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",
                                         "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",
                                         "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11",
                                         nullptr,       "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};
    const uint8_t table = p[0];
    const char* oneByte = nullptr;
    size_t prefix = 1;
    if (table <= 0x0B) {
        oneByte = byFirstByte[table];
    } else if (table == 0x10) {
        prefix = 3;
        if (n < 3) return std::string();
        if (p[1] == 0x00 && p[2] < 16) oneByte = byPart[p[2]];
    }
    if (oneByte) {
        const std::vector<uint8_t> bytes = withoutControlBytes(p + prefix, n - prefix);
        return withoutControls(convert(oneByte, bytes.data(), bytes.size()));
    }
    // Tables of several bytes a character: the control codes are taken out after decoding.
    switch (table) {
    case 0x11: return withoutControls(convert("UCS-2BE", p + 1, n - 1, 2));
    case 0x12: return withoutControls(convert("EUC-KR", p + 1, n - 1));
    case 0x13: return withoutControls(convert("GB2312", p + 1, n - 1));
    case 0x14: return withoutControls(convert("BIG5", p + 1, n - 1));
    case 0x15: return withoutControls(convert("UTF-8", p + 1, n - 1));
    case 0x1F: return std::string();  // compressed text (an encoding_type_id follows): not decoded
    default: break;
    }
    // A reserved table: the rest read as an unmarked text.
    return unmarkedText(p + std::min(prefix, n), n - std::min(prefix, n));
}

namespace {

std::string dvbText(const uint8_t* p, size_t n) { return dvbTextToUtf8(p, n); }

const char* streamTypeText(uint8_t type) {
    switch (type) {
    case 0x01: return "MPEG-1 video";
    case 0x02: return "MPEG-2 video";
    case 0x03: return "MPEG-1 audio";
    case 0x04: return "MPEG-2 audio";
    case 0x05: return "private sections";
    case 0x06: return "private data (PES)";
    case 0x0B: return "DSM-CC";
    case 0x0F: return "AAC audio";
    case 0x10: return "MPEG-4 video";
    case 0x11: return "AAC (LATM) audio";
    case 0x1B: return "H.264 video";
    case 0x24: return "HEVC video";
    case 0x81: return "AC-3 audio";
    case 0x87: return "E-AC-3 audio";
    default: return "other";
    }
}

const char* serviceTypeText(int type) {
    switch (type) {
    case 0x01: return "digital television";
    case 0x02: return "digital radio";
    case 0x0C: return "data broadcast";
    case 0x11: return "MPEG-2 HD television";
    case 0x16: return "H.264 SD television";
    case 0x19: return "H.264 HD television";
    case 0x1F: return "HEVC television";
    default: return "other";
    }
}

unsigned bcd(uint32_t v, int digits) {
    unsigned out = 0;
    for (int i = digits - 1; i >= 0; --i) out = out * 10 + ((v >> (4 * i)) & 0xF);
    return out;
}

std::string formatRate(double bitsPerSecond) {
    char buf[64];
    if (bitsPerSecond >= 1e6)
        std::snprintf(buf, sizeof buf, "%.3f Mbit/s", bitsPerSecond / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.1f kbit/s", bitsPerSecond / 1e3);
    return buf;
}

std::string pidText(unsigned pid) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04X (%u)", pid, pid);
    return buf;
}

void message(dvbpsi_t*, const dvbpsi_msg_level_t, const char*) {}

void onPmt(void* data, dvbpsi_pmt_t* pmt) {
    auto* r = static_cast<Report*>(data);
    Programme& prog = r->programmes[pmt->i_program_number];
    prog.number = pmt->i_program_number;
    prog.pcrPid = pmt->i_pcr_pid;
    prog.pmtSeen = true;
    prog.streams.clear();
    for (dvbpsi_pmt_es_t* es = pmt->p_first_es; es; es = es->p_next) {
        Es e;
        e.type = es->i_type;
        e.pid = es->i_pid;
        for (dvbpsi_descriptor_t* d = es->p_first_descriptor; d; d = d->p_next) {
            if (d->i_tag != 0x0A) continue;
            if (dvbpsi_iso639_dr_t* lang = dvbpsi_DecodeISO639Dr(d); lang && lang->i_code_count > 0)
                e.language = dvbText(lang->code[0].iso_639_code, 3);
        }
        prog.streams.push_back(e);
    }
    dvbpsi_pmt_delete(pmt);
}

void onPat(void* data, dvbpsi_pat_t* pat) {
    auto* r = static_cast<Report*>(data);
    r->patSeen = true;
    r->tsid = pat->i_ts_id;
    for (dvbpsi_pat_program_t* p = pat->p_first_program; p; p = p->p_next) {
        if (p->i_number == 0) continue;  // the network PID
        Programme& prog = r->programmes[p->i_number];
        prog.number = p->i_number;
        prog.pmtPid = p->i_pid;
        const std::pair<uint16_t, uint16_t> key(p->i_pid, p->i_number);
        if (!r->pmtDecoders.count(key)) {
            dvbpsi_t* d = dvbpsi_new(&message, DVBPSI_MSG_NONE);
            if (d && dvbpsi_pmt_attach(d, p->i_number, &onPmt, r)) r->pmtDecoders[key] = d;
            else if (d) dvbpsi_delete(d);
        }
    }
    dvbpsi_pat_delete(pat);
}

void onSdt(void* data, dvbpsi_sdt_t* sdt) {
    auto* r = static_cast<Report*>(data);
    if (sdt->i_table_id == 0x42) {
        r->sdtOnid = sdt->i_network_id;
        for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) {
            Service& svc = r->services[s->i_service_id];
            svc.id = s->i_service_id;
            svc.scrambled = s->b_free_ca;
            svc.running = s->i_running_status;
            for (dvbpsi_descriptor_t* d = s->p_first_descriptor; d; d = d->p_next) {
                if (d->i_tag != 0x48) continue;
                if (dvbpsi_service_dr_t* sd = dvbpsi_DecodeServiceDr(d)) {
                    svc.type = sd->i_service_type;
                    svc.name = dvbText(sd->i_service_name, sd->i_service_name_length);
                    svc.provider = dvbText(sd->i_service_provider_name, sd->i_service_provider_name_length);
                }
            }
        }
    }
    dvbpsi_sdt_delete(sdt);
}

void onNit(void* data, dvbpsi_nit_t* nit) {
    auto* r = static_cast<Report*>(data);
    if (nit->i_table_id == 0x40) {
        r->nitSeen = true;
        r->networkId = nit->i_network_id;
        for (dvbpsi_descriptor_t* d = nit->p_first_descriptor; d; d = d->p_next)
            if (d->i_tag == 0x40)
                if (dvbpsi_network_name_dr_t* n = dvbpsi_DecodeNetworkNameDr(d))
                    r->networkName = dvbText(n->i_name_byte, n->i_name_length);
        for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) {
            Transport t;
            t.tsid = ts->i_ts_id;
            t.onid = ts->i_orig_network_id;
            for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next)
                if (d->i_tag == 0x43)
                    if (dvbpsi_sat_deliv_sys_dr_t* s = dvbpsi_DecodeSatDelivSysDr(d)) t.satellite = *s;
            bool known = false;
            for (Transport& old : r->transports)
                if (old.tsid == t.tsid && old.onid == t.onid) {
                    old = t;
                    known = true;
                }
            if (!known) r->transports.push_back(t);
        }
    }
    dvbpsi_nit_delete(nit);
}

void onSubtable(dvbpsi_t* handle, uint8_t tableId, uint16_t extension, void* data) {
    if (tableId == 0x42) dvbpsi_sdt_attach(handle, tableId, extension, &onSdt, data);
    if (tableId == 0x40) dvbpsi_nit_attach(handle, tableId, extension, &onNit, data);
}

void countPacket(Report& r, const uint8_t* p) {
    const uint16_t pid = uint16_t(((p[1] & 0x1F) << 8) | p[2]);
    PidStats& st = r.pids[pid];
    ++st.packets;
    if ((p[3] & 0xC0) != 0) st.scrambled = true;
    const bool payload = (p[3] & 0x10) != 0;
    const bool adaptation = (p[3] & 0x20) != 0;
    const int cc = p[3] & 0x0F;
    const bool discontinuity = adaptation && p[4] > 0 && (p[5] & 0x80);
    if (pid != kNullPid && payload) {
        // A repeated packet keeps its counter once; anything else but the next value is an error.
        if (st.lastCc >= 0 && !discontinuity && cc != ((st.lastCc + 1) & 0x0F) && cc != st.lastCc) ++st.ccErrors;
        st.lastCc = cc;
    }
    // PCR: the first PID that carries one gives the stream's duration.
    if (adaptation && p[4] >= 7 && (p[5] & 0x10)) {
        if (r.pcrPid < 0) r.pcrPid = pid;
        if (pid == r.pcrPid) {
            const uint64_t base = (uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) |
                                  (uint64_t(p[9]) << 1) | (p[10] >> 7);
            const uint64_t ext = (uint64_t(p[10] & 1) << 8) | p[11];
            const uint64_t pcr = base * 300 + ext;
            constexpr uint64_t kWrap = (uint64_t(1) << 33) * 300;
            if (!r.pcrStarted) {
                r.firstPcr = r.lastPcr = pcr;
                r.pcrStarted = true;
            } else {
                const uint64_t step = (pcr + kWrap - r.lastPcr) % kWrap;
                // A jump of more than 10 s is a discontinuity, not elapsed time.
                if (step < 27000000ull * 10) r.pcrSpan += step;
                r.lastPcr = pcr;
            }
        }
    }
}

std::string satelliteText(const dvbpsi_sat_deliv_sys_dr_t& s) {
    static const char* pols[] = {"H", "V", "L", "R"};
    static const char* rolloffs[] = {"0.35", "0.25", "0.20", "reserved"};
    static const char* modulations[] = {"auto", "QPSK", "8PSK", "16QAM"};
    static const char* fecs[] = {"not defined", "1/2", "2/3", "3/4", "5/6", "7/8", "8/9", "3/5", "4/5", "9/10"};
    const unsigned freq10kHz = bcd(s.i_frequency, 8);
    const unsigned orbit = bcd(s.i_orbital_position, 4);
    const unsigned rate100 = bcd(s.i_symbol_rate, 7);
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "Frequency: %u.%02u MHz, Orbital position: %u.%u&deg;%s, Polarization: %s, Symbol rate: %u.%u kS/s, "
                  "Modulation: %s %s, FEC: %s, Roll-off: %s",
                  freq10kHz / 100, freq10kHz % 100, orbit / 10, orbit % 10, s.i_west_east_flag ? "E" : "W",
                  pols[s.i_polarization & 3], rate100 / 10, rate100 % 10, s.i_modulation_system ? "DVB-S2" : "DVB-S",
                  modulations[s.i_modulation_type & 3], s.i_fec_inner < 10 ? fecs[s.i_fec_inner] : "none",
                  s.i_modulation_system ? rolloffs[s.i_roll_off & 3] : "0.35");
    return buf;
}

std::string reportHtml(const Report& r, const std::string& inputName) {
    std::string out;
    auto line = [&out](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    const double seconds = r.pcrSpan / 27e6;

    line("<HTML>");
    line("<HEAD><META charset=\"utf-8\"><TITLE>PSI/SI report of " + escapeHtml(inputName) + "</TITLE></HEAD>");
    line("<BODY>");
    line("<H2>Transport stream " + escapeHtml(inputName) + "</H2>");
    {
        char buf[300];
        std::snprintf(buf, sizeof buf, "Packets: %llu, duration: %.3f s, total bit rate: %s, sync losses: %llu<BR>",
                      (unsigned long long)r.packets, seconds,
                      seconds > 0 ? formatRate(r.packets * kPacket * 8 / seconds).c_str() : "unknown",
                      (unsigned long long)r.syncLosses);
        line(buf);
    }
    line("Transport stream ID: " + std::to_string(r.tsid) + (r.patSeen ? "" : " (no PAT found)") +
         ", original network ID: " + std::to_string(r.sdtOnid) + "<BR>");

    line("<H3>Programs (PAT / PMT)</H3>");
    for (const auto& [number, prog] : r.programmes) {
        const auto svc = r.services.find(number);
        const std::string name = svc != r.services.end() ? svc->second.name : std::string();
        // Each programme line is a block of its own: after an empty anchor, a browser would run the
        // line on from the block before it (the heading, or the last stream of the previous programme).
        line("<DIV>");
        line("<A NAME=\"pmt_" + std::to_string(number) + "\"></A>Number: " + std::to_string(number) +
             " <A HREF=\"#sdt_" + std::to_string(number) + "\">" + escapeHtml(name) + "</A> PMT PID " +
             pidText(prog.pmtPid) + ", PCR PID " + (prog.pmtSeen ? pidText(prog.pcrPid) : std::string("unknown")) +
             "</DIV>");
        line("<UL>");
        for (const Es& e : prog.streams) {
            std::string text = "<LI>PID " + pidText(e.pid) + ": " + streamTypeText(e.type) + " (stream type " +
                               std::to_string(e.type) + ")";
            if (!e.language.empty()) text += ", language " + escapeHtml(e.language);
            line(text + "</LI>");
        }
        if (!prog.pmtSeen) line("<LI>no PMT found</LI>");
        line("</UL>");
    }

    line("<H3>Services (SDT)</H3>");
    for (const auto& [id, svc] : r.services) {
        line("<DIV>");
        line("<A NAME=\"sdt_" + std::to_string(id) + "\"></A>Service " + std::to_string(id) + ": <B>" +
             escapeHtml(svc.name) + "</B>, provider " + escapeHtml(svc.provider) + ", type " +
             (svc.type >= 0 ? std::string(serviceTypeText(svc.type)) + " (" + std::to_string(svc.type) + ")"
                            : std::string("unknown")) +
             ", " + (svc.scrambled ? "scrambled" : "free to air") + "</DIV>");
    }

    line("<H3>PIDs</H3>");
    line("<TABLE BORDER=\"1\" CELLPADDING=\"2\">");
    line("<TR><TH>PID</TH><TH>Packets</TH><TH>Bit rate</TH><TH>Continuity errors</TH><TH>Scrambled</TH></TR>");
    for (const auto& [pid, st] : r.pids) {
        line("<TR><TD>" + pidText(pid) + "</TD><TD>" + std::to_string(st.packets) + "</TD><TD>" +
             (seconds > 0 ? formatRate(st.packets * kPacket * 8 / seconds) : std::string("unknown")) + "</TD><TD>" +
             std::to_string(st.ccErrors) + "</TD><TD>" + (st.scrambled ? "yes" : "no") + "</TD></TR>");
    }
    line("</TABLE>");

    line("<H3>Network (NIT)</H3>");
    if (!r.nitSeen) {
        line("No NIT found<BR>");
    } else {
        line("Network ID: " + std::to_string(r.networkId) + ", name: " + escapeHtml(r.networkName) + "<BR>");
        for (const Transport& t : r.transports) {
            line("Transport stream " + std::to_string(t.tsid) + ", original network " + std::to_string(t.onid) +
                 (t.satellite ? ": " + satelliteText(*t.satellite) : std::string(": no satellite delivery descriptor")) +
                 "<BR>");
        }
    }
    line("</BODY>");
    line("</HTML>");
    return out;
}

}  // namespace

struct TsAnalysis::State {
    Report report;
    dvbpsi_t* pat = nullptr;
    dvbpsi_t* sdt = nullptr;
    dvbpsi_t* nit = nullptr;
    bool ready = false;
    // Bytes the next piece completes: the rest of a packet, or the packets that decide where the
    // stream is in sync again. Whether the packets follow each other at 188 bytes (in sync), and
    // whether bytes were skipped since sync was lost (the loss is counted once, wherever the pieces
    // end); whether the stream has ended.
    std::vector<uint8_t> pending;
    bool inSync = false;
    bool searchingSync = false;
    bool ended = false;

    void packet(uint8_t* p);
    void process(bool atEnd);
};

TsAnalysis::TsAnalysis() : s_(std::make_unique<State>()) {
    s_->pat = dvbpsi_new(&message, DVBPSI_MSG_NONE);
    s_->sdt = dvbpsi_new(&message, DVBPSI_MSG_NONE);
    s_->nit = dvbpsi_new(&message, DVBPSI_MSG_NONE);
    Report* r = &s_->report;
    s_->ready = s_->pat && s_->sdt && s_->nit && dvbpsi_pat_attach(s_->pat, &onPat, r) &&
                dvbpsi_AttachDemux(s_->sdt, &onSubtable, r) && dvbpsi_AttachDemux(s_->nit, &onSubtable, r);
}

TsAnalysis::~TsAnalysis() {
    if (s_->pat) {
        if (s_->pat->p_decoder) dvbpsi_pat_detach(s_->pat);
        dvbpsi_delete(s_->pat);
    }
    for (dvbpsi_t* demux : {s_->sdt, s_->nit}) {
        if (!demux) continue;
        if (demux->p_decoder) dvbpsi_DetachDemux(demux);
        dvbpsi_delete(demux);
    }
    for (auto& [key, d] : s_->report.pmtDecoders) {
        dvbpsi_pmt_detach(d);
        dvbpsi_delete(d);
    }
}

bool TsAnalysis::ready() const { return s_->ready; }

namespace {

// Sync is found again (or first) where this many packets in a row start with the sync byte: a
// single 0x47 in garbage is no packet.
constexpr size_t kSyncPackets = 5;
enum class SyncAt { Yes, No, Undecided };

// Whether the stream is in sync at `pos` of data[0..size): every packet start from there on within
// kSyncPackets packets holds the sync byte. Where the data ends before, the answer waits for more;
// at the end of the stream at least two whole packets, all in sync, decide it.
SyncAt syncAt(const uint8_t* data, size_t size, size_t pos, bool atEnd) {
    for (size_t k = 0; k < kSyncPackets; ++k) {
        const size_t at = pos + k * kPacket;
        if (at >= size) return !atEnd ? SyncAt::Undecided : (size - pos) / kPacket >= 2 ? SyncAt::Yes : SyncAt::No;
        if (data[at] != 0x47) return SyncAt::No;
    }
    return SyncAt::Yes;
}

}  // namespace

void TsAnalysis::State::packet(uint8_t* p) {
    Report& r = report;
    ++r.packets;
    countPacket(r, p);
    const uint16_t pid = uint16_t(((p[1] & 0x1F) << 8) | p[2]);
    if (pid == kPatPid) dvbpsi_packet_push(pat, p);
    else if (pid == kSdtPid) dvbpsi_packet_push(sdt, p);
    else if (pid == kNitPid) dvbpsi_packet_push(nit, p);
    // Every programme's decoder on this PID (only the PAT's decoder adds decoders).
    const auto key = [](const auto& entry) { return entry.first.first; };
    for (auto it = r.pmtDecoders.lower_bound({pid, 0}); it != r.pmtDecoders.end() && key(*it) == pid; ++it)
        dvbpsi_packet_push(it->second, p);
}

void TsAnalysis::State::process(bool atEnd) {
    std::vector<uint8_t>& buffer = pending;
    const size_t have = buffer.size();
    size_t pos = 0;
    while (have - pos >= size_t(kPacket)) {
        uint8_t* p = buffer.data() + pos;
        if (inSync && p[0] == 0x47) {
            packet(p);
            pos += kPacket;
            continue;
        }
        inSync = false;
        const SyncAt sync = syncAt(buffer.data(), have, pos, atEnd);
        if (sync == SyncAt::Undecided) break;
        if (sync == SyncAt::Yes) {
            inSync = true;
            searchingSync = false;
            continue;
        }
        // Not in sync here: the byte is skipped, the first of a run counted as a loss of sync.
        if (!searchingSync) ++report.syncLosses;
        searchingSync = true;
        ++pos;
    }
    buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(pos));
}

void TsAnalysis::feed(const uint8_t* data, size_t size) {
    if (!s_->ready || s_->ended) return;
    s_->pending.insert(s_->pending.end(), data, data + size);
    s_->process(false);
}

std::string TsAnalysis::html(const std::string& inputName) {
    if (s_->ready && !s_->ended) {
        s_->ended = true;
        s_->process(true);
    }
    return reportHtml(s_->report, inputName);
}
