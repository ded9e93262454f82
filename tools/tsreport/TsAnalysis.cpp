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

#include <algorithm>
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
    std::map<uint16_t, dvbpsi_t*> pmtDecoders;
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

// A DVB text (EN 300 468 annex A) as UTF-8: an 0x15 prefix or valid UTF-8 is kept, other bytes are
// read as Latin-1; the character-table prefix and the control codes 0x80..0x9F are dropped.
std::string dvbText(const uint8_t* p, size_t n) {
    if (n > 0 && p[0] < 0x20) {
        const size_t skip = p[0] == 0x10 ? 3 : p[0] == 0x1F ? 2 : 1;
        const bool utf8 = p[0] == 0x15;
        p += std::min(skip, n);
        n -= std::min(skip, n);
        if (utf8) return std::string(reinterpret_cast<const char*>(p), n);
    }
    if (validUtf8(p, n)) return std::string(reinterpret_cast<const char*>(p), n);
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (c < 0x20 || (c >= 0x80 && c < 0xA0)) continue;
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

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
        if (!r->pmtDecoders.count(p->i_pid)) {
            dvbpsi_t* d = dvbpsi_new(&message, DVBPSI_MSG_NONE);
            if (d && dvbpsi_pmt_attach(d, p->i_number, &onPmt, r)) r->pmtDecoders[p->i_pid] = d;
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
        line("<A NAME=\"pmt_" + std::to_string(number) + "\"></A>Number: " + std::to_string(number) +
             " <A HREF=\"#sdt_" + std::to_string(number) + "\">" + escapeHtml(name) + "</A> PMT PID " +
             pidText(prog.pmtPid) + ", PCR PID " + (prog.pmtSeen ? pidText(prog.pcrPid) : std::string("unknown")) +
             "<BR>");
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
        line("<A NAME=\"sdt_" + std::to_string(id) + "\"></A>Service " + std::to_string(id) + ": <B>" +
             escapeHtml(svc.name) + "</B>, provider " + escapeHtml(svc.provider) + ", type " +
             (svc.type >= 0 ? std::string(serviceTypeText(svc.type)) + " (" + std::to_string(svc.type) + ")"
                            : std::string("unknown")) +
             ", " + (svc.scrambled ? "scrambled" : "free to air") + "<BR>");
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
    // Bytes of a packet that the next piece completes; whether a search for the sync byte ran off
    // the end of the previous piece (the loss is counted once, wherever the pieces end).
    std::vector<uint8_t> pending;
    bool searchingSync = false;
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
    for (auto& [pid, d] : s_->report.pmtDecoders) {
        dvbpsi_pmt_detach(d);
        dvbpsi_delete(d);
    }
}

bool TsAnalysis::ready() const { return s_->ready; }

void TsAnalysis::feed(const uint8_t* data, size_t size) {
    if (!s_->ready) return;
    std::vector<uint8_t>& buffer = s_->pending;
    buffer.insert(buffer.end(), data, data + size);
    Report& r = s_->report;
    const size_t have = buffer.size();
    size_t pos = 0;
    while (have - pos >= size_t(kPacket)) {
        uint8_t* p = buffer.data() + pos;
        if (p[0] != 0x47) {  // lost sync: look for the next sync byte
            if (!s_->searchingSync) ++r.syncLosses;
            s_->searchingSync = true;
            while (pos < have && buffer[pos] != 0x47) ++pos;
            continue;
        }
        s_->searchingSync = false;
        ++r.packets;
        countPacket(r, p);
        const uint16_t pid = uint16_t(((p[1] & 0x1F) << 8) | p[2]);
        if (pid == kPatPid) dvbpsi_packet_push(s_->pat, p);
        else if (pid == kSdtPid) dvbpsi_packet_push(s_->sdt, p);
        else if (pid == kNitPid) dvbpsi_packet_push(s_->nit, p);
        else if (auto it = r.pmtDecoders.find(pid); it != r.pmtDecoders.end()) dvbpsi_packet_push(it->second, p);
        pos += kPacket;
    }
    buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(pos));
}

std::string TsAnalysis::html(const std::string& inputName) const { return reportHtml(s_->report, inputName); }
