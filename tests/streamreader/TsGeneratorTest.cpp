// The generated transport stream, read back by libdvbpsi and by an independent packet reader.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "TestCard.h"
#include "TestCardClip.h"
#include "TsCaptureCheck.h"
#include "TsGenerator.h"

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/tot.h>
#include <dvbpsi/dr_40.h>
#include <dvbpsi/dr_43.h>
#include <dvbpsi/dr_48.h>
}

namespace {

// Reads the low `digits` nibbles of raw as decimal digits, most significant first, and does not
// reject nibbles above 9. For example, bcdValue(0x01103400, 8) walks 0,1,1,0,3,4,0,0 and returns
// 1103400.
uint32_t bcdValue(uint32_t raw, int digits) {
    uint32_t value = 0;
    for (int i = digits - 1; i >= 0; --i) value = value * 10 + ((raw >> (4 * i)) & 0xF);
    return value;
}

// One carrier to generate and the satellite delivery descriptor fields it must decode to. seconds
// is how much stream time analyse generates, and nowMs is the wall-clock start in milliseconds
// that is handed to every generate call.
struct Case {
    const char* label;
    TsCarrierInfo info;
    double seconds;
    int64_t nowMs;
    // Expected satellite_delivery_system_descriptor fields
    uint32_t freq10Khz, orbitalTenths;
    int westEast, polarization, rollOff, system, modulation;
    uint32_t symbolRate100Sps;
    int fec;
};

// Sets only the bit rate and the services. Every other TsCarrierInfo field keeps its default until
// the caller assigns it.
TsCarrierInfo carrier(uint32_t bitRate, std::vector<TsService> services) {
    TsCarrierInfo info;
    info.bitRate = bitRate;
    info.services = std::move(services);
    return info;
}

// Builds a fresh list on each call. reportFor caches reports by index, so the order of these cases
// must not change while tests run.
std::vector<Case> cases() {
    std::vector<Case> out;
    {
        TsCarrierInfo i = carrier(61000000, {{"News 24", 101, 0x100, 0x101, 0x102},
                                             {"Sport 1", 102, 0x110, 0x111, 0x112},
                                             {"Music", 103, 0x120, 0x121, 0x122}});
        i.onid = 1;
        i.tsid = 1030;
        i.provider = "Skalvion Sat";
        i.networkName = "Skalvion 13E";
        i.orbitalPositionTenths = 130;
        i.freqKhz = 11034000;
        i.symbolRateSps = 27500000;
        i.polarization = 0;
        i.modulationSystem = 1;
        i.modulationType = 2;
        i.rollOffCode = 2;
        i.fecInner = 3;
        // Expected numbers are derived from the inputs: 11034000 kHz / 10 gives 1103400, 27500000
        // sps / 100 gives 275000, and west is left unset, so westEast is 0.
        out.push_back({"61 Mbit/s DVB-S2 8PSK, three services", i, 6.0, 1234567, 1103400, 130, 1, 0, 2, 1, 2, 275000, 3});
    }
    {
        TsCarrierInfo i = carrier(950000, {{"Radio Uno", 1, 0x1000, 0x1001, 0x1002},
                                           {"Radio Due", 2, 0x1010, 0x1011, 0x1012},
                                           {"Radio Tre", 3, 0x1020, 0x1021, 0x1022}});
        i.onid = 0x22;
        i.tsid = 7;
        i.provider = "Low Rate";
        i.orbitalPositionTenths = 50;
        i.west = true;
        i.freqKhz = 10971250;
        i.symbolRateSps = 1000000;
        i.polarization = 1;
        i.modulationSystem = 0;
        i.modulationType = 1;
        i.rollOffCode = 2;  // not signalled for DVB-S
        i.fecInner = 1;
        // With DVB-S (system 0), the expected roll-off is 0 even though rollOffCode is 2. West
        // gives westEast 1, and 10971250 kHz / 10 gives 1097125.
        out.push_back({"0.95 Mbit/s DVB-S QPSK west, three services", i, 20.0, 0, 1097125, 50, 0, 1, 0, 0, 1, 10000, 1});
    }
    {
        TsCarrierInfo i = carrier(8000000, {{"M\xC3\xA9t\xC3\xA9o", 4001, 0x200, 0x201, 0x202}});
        i.onid = 0x3F;
        i.tsid = 2;
        i.provider = "Ciel";
        i.orbitalPositionTenths = 1920;
        i.freqKhz = 12130000;
        i.symbolRateSps = 7200000;
        i.polarization = 3;
        i.modulationSystem = 1;
        i.modulationType = 3;  // 16APSK: no code in the two-bit field
        i.rollOffCode = 1;
        i.fecInner = 9;
        i.inputStreamId = 5;
        // 16APSK is expected to decode as modulation 0. Input stream 5 must also produce the raw
        // S2 descriptor checked in PsiSiDecodeWithLibdvbpsi. nowMs 86399500 is 500 ms before a
        // full day of 86400000 ms, so the TDT test crosses a day boundary.
        out.push_back({"8 Mbit/s DVB-S2 16APSK multistream, one service", i, 6.0, 86399500, 1213000, 1920, 1, 3, 1, 1, 0, 72000, 9});
    }
    {
        // The first service loops a clip of 12 pictures (a GOP): 6 s play it 12 times over.
        TsCarrierInfo i = carrier(5000000, {{"Card", 11, 0x300, 0x301, 0x302}, {"Grey", 12, 0x310, 0x311, 0x312}});
        // The parsed card is copied into a shared const object, so the generator's service refers
        // to it after the temporary is gone.
        i.services[0].card = std::make_shared<const TestCard>(*TestCard::parse(testclip::clip(12, 12, 1500)));
        i.onid = 0x40;
        i.tsid = 3;
        i.provider = "Looped";
        i.orbitalPositionTenths = 90;
        i.freqKhz = 11727000;
        i.symbolRateSps = 3333000;
        i.polarization = 1;
        i.modulationSystem = 1;
        i.modulationType = 1;
        i.rollOffCode = 0;
        i.fecInner = 2;
        // 3333000 sps / 100 gives the expected 33330, and rollOffCode 0 is expected back unchanged
        // as roll-off 0.
        out.push_back({"5 Mbit/s DVB-S2 QPSK, a test card and a grey service", i, 6.0, 5000, 1172700, 90, 1, 1, 0, 1, 1, 33330, 2});
    }
    return out;
}

// Sink for every libdvbpsi callback of one analysis. Each handle points at it through p_sys, and
// each decoder receives it as callback data.
struct Decoded {
    // errors counts error-level messages, and firstError keeps only the text of the first one for
    // the failure message.
    int errors = 0;
    std::string firstError;
    bool patSeen = false;
    uint16_t patTsid = 0;
    // Program number to PID, including program 0, which carries the network PID.
    std::map<uint16_t, uint16_t> patPrograms;
    struct Pmt {
        uint16_t pcrPid;
        std::vector<std::pair<uint8_t, uint16_t>> streams;  // (stream_type, PID)
    };
    // Keyed by program number. A later PMT for the same program replaces the earlier entry.
    std::map<uint16_t, Pmt> pmts;
    bool sdtSeen = false;
    uint16_t sdtTsid = 0, sdtOnid = 0;
    struct Service {
        int type;
        std::string provider, name;
        int running;
    };
    std::map<uint16_t, Service> sdtServices;
    bool nitSeen = false;
    uint16_t nitNetworkId = 0;
    std::string networkName;
    struct NitTs {
        uint16_t tsid = 0, onid = 0;
        bool hasSat = false;
        dvbpsi_sat_deliv_sys_dr_t sat{};
        // Raw payload bytes of descriptor tag 0x79, kept undecoded so the test can read its flag
        // byte and stream id directly.
        std::vector<uint8_t> s2;  // raw S2 delivery descriptor, if any
        std::vector<uint16_t> serviceList;
    };
    std::vector<NitTs> nitTs;
    // One entry per TDT delivered, holding the 40-bit value exactly as libdvbpsi stores it in
    // i_utc_time.
    std::vector<uint64_t> tdtTimes;  // 40-bit MJD + BCD time
};

// Drops every message below error level. Handles are created with p_sys set to the Decoded, which
// is why the cast here is needed.
void onMessage(dvbpsi_t* handle, const dvbpsi_msg_level_t level, const char* msg) {
    if (level != DVBPSI_MSG_ERROR) return;
    auto* d = static_cast<Decoded*>(handle->p_sys);
    if (d->errors++ == 0) d->firstError = msg;
}

// Each callback receives ownership of the decoded table and must delete it. Programs from a later
// PAT overwrite entries by number but never remove old ones.
void onPat(void* data, dvbpsi_pat_t* pat) {
    auto* d = static_cast<Decoded*>(data);
    d->patSeen = true;
    d->patTsid = pat->i_ts_id;
    for (dvbpsi_pat_program_t* p = pat->p_first_program; p; p = p->p_next) d->patPrograms[p->i_number] = p->i_pid;
    dvbpsi_pat_delete(pat);
}

void onPmt(void* data, dvbpsi_pmt_t* pmt) {
    auto* d = static_cast<Decoded*>(data);
    Decoded::Pmt out{pmt->i_pcr_pid, {}};
    for (dvbpsi_pmt_es_t* es = pmt->p_first_es; es; es = es->p_next) out.streams.emplace_back(es->i_type, es->i_pid);
    d->pmts[pmt->i_program_number] = out;
    dvbpsi_pmt_delete(pmt);
}

// Copies the bytes as they are, with no character set conversion. This is why an SDT name keeps
// its leading 0x15 marker byte.
std::string text(const uint8_t* p, int n) { return std::string(reinterpret_cast<const char*>(p), size_t(n)); }

// For an SDT, i_extension is the transport_stream_id. Only service descriptors (tag 0x48) are
// read, so a service without one is never recorded.
void onSdt(void* data, dvbpsi_sdt_t* sdt) {
    auto* d = static_cast<Decoded*>(data);
    d->sdtSeen = true;
    d->sdtTsid = sdt->i_extension;
    d->sdtOnid = sdt->i_network_id;
    for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next)
        for (dvbpsi_descriptor_t* dr = s->p_first_descriptor; dr; dr = dr->p_next)
            if (dr->i_tag == 0x48) {
                dvbpsi_service_dr_t* sd = dvbpsi_DecodeServiceDr(dr);
                // A descriptor that fails to decode is skipped instead of recording empty strings.
                if (!sd) continue;
                d->sdtServices[s->i_service_id] = {
                    sd->i_service_type, text(sd->i_service_provider_name, sd->i_service_provider_name_length),
                    text(sd->i_service_name, sd->i_service_name_length), s->i_running_status};
            }
    dvbpsi_sdt_delete(sdt);
}

void onNit(void* data, dvbpsi_nit_t* nit) {
    auto* d = static_cast<Decoded*>(data);
    d->nitSeen = true;
    d->nitNetworkId = nit->i_network_id;
    // Tag 0x40 is the network name descriptor in the first NIT loop.
    for (dvbpsi_descriptor_t* dr = nit->p_first_descriptor; dr; dr = dr->p_next)
        if (dr->i_tag == 0x40)
            if (dvbpsi_network_name_dr_t* nn = dvbpsi_DecodeNetworkNameDr(dr))
                d->networkName = text(nn->i_name_byte, nn->i_name_length);
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) {
        Decoded::NitTs out;
        out.tsid = ts->i_ts_id;
        out.onid = ts->i_orig_network_id;
        for (dvbpsi_descriptor_t* dr = ts->p_first_descriptor; dr; dr = dr->p_next) {
            if (dr->i_tag == 0x43) {
                // The decoded struct belongs to the descriptor, which is freed with the table at
                // the end. It is copied by value so it can be read later.
                if (dvbpsi_sat_deliv_sys_dr_t* sat = dvbpsi_DecodeSatDelivSysDr(dr)) {
                    out.hasSat = true;
                    out.sat = *sat;
                }
            } else if (dr->i_tag == 0x79) {
                out.s2.assign(dr->p_data, dr->p_data + dr->i_length);
            } else if (dr->i_tag == 0x41) {
                for (int i = 0; i + 2 < dr->i_length; i += 3)
                    out.serviceList.push_back(uint16_t(dr->p_data[i] << 8 | dr->p_data[i + 1]));
            }
        }
        // Appends one entry per transport stream for every NIT delivered. The test's check of
        // exactly one entry therefore also limits how many NITs reach this callback.
        d->nitTs.push_back(out);
    }
    dvbpsi_nit_delete(nit);
}

void onTot(void* data, dvbpsi_tot_t* tot) {
    // The TDT has table id 0x70 and is decoded through libdvbpsi's TOT decoder.
    static_cast<Decoded*>(data)->tdtTimes.push_back(tot->i_utc_time);
    dvbpsi_tot_delete(tot);
}

// The demux calls this for each new (table_id, extension) seen on its PID. It attaches the
// SDT-actual, NIT-actual or TDT decoder as needed, and other table ids are left undecoded.
void onNewSubtable(dvbpsi_t* handle, uint8_t tableId, uint16_t extension, void* data) {
    if (tableId == 0x42) dvbpsi_sdt_attach(handle, tableId, extension, onSdt, data);
    if (tableId == 0x40) dvbpsi_nit_attach(handle, tableId, extension, onNit, data);
    if (tableId == 0x70) dvbpsi_tot_attach(handle, tableId, extension, onTot, data);
}

// Pairs the independent packet checker with the libdvbpsi results. It is heap-allocated so the
// Decoded address given to the handles stays fixed.
struct Report {
    Report(std::set<uint16_t> psi, std::set<uint16_t> pes) : check(std::move(psi), std::move(pes)) {}
    tscheck::CaptureCheck check;
    Decoded decoded;
};

// Runs a generator for the case's stream time and reads everything back.
std::unique_ptr<Report> analyse(const Case& c, uint64_t seed) {
    const TsCarrierInfo& info = c.info;
    // PIDs 0x00, 0x10, 0x11 and 0x14 (PAT, NIT, SDT, TDT) plus every PMT PID are given to the
    // checker as section PIDs. Video and audio PIDs are given as PES PIDs.
    std::set<uint16_t> psi{0x00, 0x10, 0x11, 0x14}, pes;
    for (const TsService& s : info.services) {
        psi.insert(s.pmtPid);
        pes.insert(s.videoPid);
        pes.insert(s.audioPid);
    }
    auto report = std::make_unique<Report>(psi, pes);
    Decoded* d = &report->decoded;

    // Every handle reports its errors into the same Decoded.
    auto handle = [d] {
        dvbpsi_t* h = dvbpsi_new(onMessage, DVBPSI_MSG_ERROR);
        h->p_sys = d;
        return h;
    };
    dvbpsi_t* pat = handle();
    dvbpsi_pat_attach(pat, onPat, d);
    std::map<uint16_t, dvbpsi_t*> pmt;
    for (const TsService& s : info.services) {
        pmt[s.pmtPid] = handle();
        // The program number passed here is the service id, so each PMT decoder accepts only its
        // own program.
        dvbpsi_pmt_attach(pmt[s.pmtPid], s.serviceId, onPmt, d);
    }
    std::map<uint16_t, dvbpsi_t*> demux;
    for (uint16_t pid : {0x10, 0x11, 0x14}) {
        demux[pid] = handle();
        dvbpsi_AttachDemux(demux[pid], onNewSubtable, d);
    }

    TsGenerator generator(info, seed);
    const int chunk = 512;
    std::vector<uint8_t> buf(size_t(chunk) * 188);
    // Stream time is converted into whole 188-byte packets. For 6 s at 61 Mbit/s this is 366e6 /
    // 1504, giving 243351 packets. The loop works in 512-packet chunks, so it produces 476 chunks
    // (243712 packets), which is slightly more.
    const uint64_t total = uint64_t(c.seconds * info.bitRate / (188 * 8));
    for (uint64_t done = 0; done < total; done += chunk) {
        // The same nowMs goes into every call, so the generator itself must advance time from the
        // packets it has produced.
        generator.generate(buf.data(), chunk, c.nowMs);
        report->check.feed(buf.data(), buf.size());
        for (int k = 0; k < chunk; ++k) {
            uint8_t* p = buf.data() + size_t(k) * 188;
            // The PID is the low 5 bits of byte 1 and all of byte 2.
            const uint16_t pid = uint16_t((p[1] & 0x1F) << 8 | p[2]);
            if (pid == 0) dvbpsi_packet_push(pat, p);
            if (pmt.count(pid)) dvbpsi_packet_push(pmt[pid], p);
            if (demux.count(pid)) dvbpsi_packet_push(demux[pid], p);
        }
    }

    // Each decoder is detached before its handle is deleted.
    dvbpsi_pat_detach(pat);
    dvbpsi_delete(pat);
    for (auto& [pid, h] : pmt) {
        dvbpsi_pmt_detach(h);
        dvbpsi_delete(h);
    }
    for (auto& [pid, h] : demux) {
        dvbpsi_DetachDemux(h);
        dvbpsi_delete(h);
    }
    return report;
}

// Each case is analysed once and shared by the tests below.
const Report& reportFor(size_t index) {
    // Function-local cache: each case is analysed once per process with seed 42. The returned
    // references stay valid because the map owns the reports.
    static std::map<size_t, std::unique_ptr<Report>> reports;
    auto& r = reports[index];
    if (!r) r = analyse(cases()[index], 42);
    return *r;
}

double secondsPerPacket(const TsCarrierInfo& info) { return 188.0 * 8 / info.bitRate; }

TEST(TsGenerator, PsiSiDecodeWithLibdvbpsi) {
    const auto all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        SCOPED_TRACE(c.label);
        const Decoded& d = reportFor(i).decoded;
        EXPECT_EQ(d.errors, 0) << d.firstError;

        ASSERT_TRUE(d.patSeen);
        EXPECT_EQ(d.patTsid, c.info.tsid);
        // The extra PAT entry is program 0, the network PID.
        EXPECT_EQ(d.patPrograms.size(), c.info.services.size() + 1);
        EXPECT_EQ(d.patPrograms.at(0), 0x10) << "network PID";
        for (const TsService& s : c.info.services) {
            EXPECT_EQ(d.patPrograms.at(s.serviceId), s.pmtPid);
            ASSERT_TRUE(d.pmts.count(s.serviceId)) << s.name;
            const Decoded::Pmt& pmt = d.pmts.at(s.serviceId);
            EXPECT_EQ(pmt.pcrPid, s.videoPid);
            // Stream type 0x01 is MPEG-1 video and 0x03 is MPEG-1 audio. The PCR is expected on
            // the video PID.
            const std::vector<std::pair<uint8_t, uint16_t>> streams{{0x01, s.videoPid}, {0x03, s.audioPid}};
            EXPECT_EQ(pmt.streams, streams);
        }

        ASSERT_TRUE(d.sdtSeen);
        EXPECT_EQ(d.sdtTsid, c.info.tsid);
        EXPECT_EQ(d.sdtOnid, c.info.onid);
        ASSERT_EQ(d.sdtServices.size(), c.info.services.size());
        for (const TsService& s : c.info.services) {
            const Decoded::Service& got = d.sdtServices.at(s.serviceId);
            // Names outside ASCII carry the UTF-8 marker byte 0x15 of EN 300 468 annex A.
            const bool ascii = std::all_of(s.name.begin(), s.name.end(), [](char ch) { return (ch & 0x80) == 0; });
            EXPECT_EQ(got.name, ascii ? s.name : "\x15" + s.name);
            EXPECT_EQ(got.provider, c.info.provider);
            // Service type 0x01 is digital television, and running status 4 means running.
            EXPECT_EQ(got.type, 0x01);
            EXPECT_EQ(got.running, 4);
        }

        ASSERT_TRUE(d.nitSeen);
        EXPECT_EQ(d.nitNetworkId, c.info.onid);
        // When networkName is empty, the network name falls back to the provider, as in the last
        // three cases.
        EXPECT_EQ(d.networkName, c.info.networkName.empty() ? c.info.provider : c.info.networkName);
        ASSERT_EQ(d.nitTs.size(), 1u);
        const Decoded::NitTs& ts = d.nitTs[0];
        EXPECT_EQ(ts.tsid, c.info.tsid);
        EXPECT_EQ(ts.onid, c.info.onid);
        std::vector<uint16_t> ids;
        for (const TsService& s : c.info.services) ids.push_back(s.serviceId);
        EXPECT_EQ(ts.serviceList, ids);

        ASSERT_TRUE(ts.hasSat);
        // The descriptor stores frequency as 8 BCD digits, orbital position as 4 and symbol rate
        // as 7, so each value is decoded before it is compared.
        EXPECT_EQ(bcdValue(ts.sat.i_frequency, 8), c.freq10Khz);
        EXPECT_EQ(bcdValue(ts.sat.i_orbital_position, 4), c.orbitalTenths);
        EXPECT_EQ(ts.sat.i_west_east_flag, c.westEast);
        EXPECT_EQ(ts.sat.i_polarization, c.polarization);
        EXPECT_EQ(ts.sat.i_roll_off, c.rollOff);
        EXPECT_EQ(ts.sat.i_modulation_system, c.system);
        EXPECT_EQ(ts.sat.i_modulation_type, c.modulation);
        EXPECT_EQ(bcdValue(ts.sat.i_symbol_rate, 7), c.symbolRate100Sps);
        EXPECT_EQ(ts.sat.i_fec_inner, c.fec);
        // The S2 descriptor appears only for a nonzero input stream id. Its two bytes are a flag
        // byte with multiple_input_stream_flag (0x40) and the stream id.
        if (c.info.inputStreamId != 0) {
            ASSERT_EQ(ts.s2.size(), 2u);
            EXPECT_EQ(ts.s2[0] & 0x40, 0x40) << "multiple_input_stream_flag";
            EXPECT_EQ(ts.s2[1], c.info.inputStreamId);
        } else {
            EXPECT_TRUE(ts.s2.empty());
        }
        EXPECT_FALSE(d.tdtTimes.empty());
    }
}

TEST(TsGenerator, LongCaptureHasNoContinuityOrCrcErrorAndTablesRepeatInTime) {
    const auto all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        SCOPED_TRACE(c.label);
        const tscheck::CaptureCheck& check = reportFor(i).check;
        EXPECT_EQ(check.syncErrors, 0u);
        EXPECT_EQ(check.continuityErrors, 0u);
        EXPECT_GT(check.sections, 0u);
        EXPECT_EQ(check.crcErrors, 0u);

        const double dt = secondsPerPacket(c.info);
        // (PID, table_id, extension) -> longest allowed gap between two sections, s
        std::vector<std::tuple<uint16_t, uint8_t, uint16_t, double>> tables{
            {0x00, 0x00, c.info.tsid, 0.1}, {0x11, 0x42, c.info.tsid, 2.0}, {0x10, 0x40, c.info.onid, 2.0},
            {0x14, 0x70, 0, 1.5}};
        // PMTs use table id 0x02, with the program number as their extension.
        for (const TsService& s : c.info.services) tables.emplace_back(s.pmtPid, 0x02, s.serviceId, 0.1);
        for (const auto& [pid, tableId, extension, maxGap] : tables) {
            SCOPED_TRACE(testing::Message() << "PID " << pid << " table " << int(tableId));
            const auto it = check.sectionStarts.find({pid, tableId, extension});
            ASSERT_NE(it, check.sectionStarts.end());
            const std::vector<uint64_t>& starts = it->second;
            EXPECT_LE(starts.front() * dt, maxGap);
            double longest = 0;
            for (size_t k = 1; k < starts.size(); ++k) longest = std::max(longest, (starts[k] - starts[k - 1]) * dt);
            EXPECT_LE(longest, maxGap);
            // A lower bound on repetitions. For example, 6 s with a 0.1 s limit needs at least 60
            // PAT sections.
            EXPECT_GE(double(starts.size()), c.seconds / maxGap);
        }
    }
}

TEST(TsGenerator, PcrFollowsPacketCountAtTheBitRate) {
    const auto all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        SCOPED_TRACE(c.label);
        const tscheck::CaptureCheck& check = reportFor(i).check;
        // PCR runs at 27 MHz. At 61 Mbit/s one packet spans about 665.8 ticks.
        const double ticksPerPacket = 27e6 * secondsPerPacket(c.info);
        double offset = 0;  // PCR - packet * ticksPerPacket, the same on every PCR PID
        bool haveOffset = false;
        for (const TsService& s : c.info.services) {
            SCOPED_TRACE(s.name);
            const auto it = check.pcr.find(s.videoPid);
            ASSERT_NE(it, check.pcr.end());
            const auto& samples = it->second;
            ASSERT_GE(samples.size(), 2u);
            // As many PCR PIDs as services means no PCR appears outside the video PIDs.
            EXPECT_EQ(check.pcr.size(), c.info.services.size()) << "PCR only on the PCR PIDs";
            double longestGap = 0;
            for (size_t k = 1; k < samples.size(); ++k) {
                // Each sample is (packet index, PCR in 27 MHz ticks). The packet distance over the
                // PCR distance gives the rate actually carried.
                const double gap = double(samples[k].second - samples[k - 1].second) / 27e6;
                longestGap = std::max(longestGap, gap);
                const double rate = (samples[k].first - samples[k - 1].first) * 188.0 * 8 / gap;
                ASSERT_NEAR(rate, c.info.bitRate, c.info.bitRate * 0.01) << "between PCR " << k - 1 << " and " << k;
            }
            EXPECT_LE(longestGap, 0.040);
            const double firstToLast = (samples.back().first - samples.front().first) * 188.0 * 8 /
                                       (double(samples.back().second - samples.front().second) / 27e6);
            // Over the whole capture the rate must match within 0.01%, which is much tighter than
            // the 1% allowed between neighbouring PCRs.
            EXPECT_NEAR(firstToLast, c.info.bitRate, c.info.bitRate * 1e-4);
            for (const auto& [packet, pcr] : samples) {
                // PCR minus its packet position times ticksPerPacket must be one constant within 2
                // ticks across all PCR PIDs. This ties every PCR to its packet position.
                const double o = double(pcr) - packet * ticksPerPacket;
                if (!haveOffset) {
                    offset = o;
                    haveOffset = true;
                }
                ASSERT_NEAR(o, offset, 2.0) << "packet " << packet;
            }
        }
    }
}

TEST(TsGenerator, EveryVideoAndAudioPidCarriesTimedPesAndNullsFillTheRest) {
    const auto all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        SCOPED_TRACE(c.label);
        const tscheck::CaptureCheck& check = reportFor(i).check;
        // The first PCR of the first service is the time base. pcrHere below extrapolates it to
        // any packet index at the nominal rate.
        const auto& firstPcr = check.pcr.at(c.info.services[0].videoPid).front();
        const double ticksPerPacket = 27e6 * secondsPerPacket(c.info);
        for (const TsService& s : c.info.services) {
            for (const bool video : {true, false}) {
                const uint16_t pid = video ? s.videoPid : s.audioPid;
                SCOPED_TRACE(testing::Message() << s.name << (video ? " video" : " audio"));
                ASSERT_TRUE(check.pes.count(pid));
                const std::vector<tscheck::PesStart>& starts = check.pes.at(pid);
                // Video runs at 25 frames/s. Audio frames last 24 ms, which matches the 2160-tick
                // PTS step at 90 kHz; the video step is 3600 ticks, or 40 ms.
                const double perSecond = video ? 25.0 : 1000.0 / 24;
                const double seconds = double(check.packets) * secondsPerPacket(c.info);
                // The last frames may still wait in the multiplex when the capture ends.
                EXPECT_GE(double(starts.size()), (seconds - 1.0) * perSecond);
                // No more PES packets than frames in the captured time, with one frame of margin.
                EXPECT_LE(double(starts.size()), seconds * perSecond + 1);
                for (size_t k = 0; k < starts.size(); ++k) {
                    const tscheck::PesStart& p = starts[k];
                    ASSERT_TRUE(p.headerValid) << "PES " << k;
                    // 0xE0 and 0xC0 are the first MPEG video and audio stream ids.
                    EXPECT_EQ(p.streamId, video ? 0xE0 : 0xC0);
                    if (video) {
                        // A sequence header opens every GOP of 12 pictures, a picture start code the others.
                        EXPECT_TRUE(p.es[0] == 0 && p.es[1] == 0 && p.es[2] == 1 && p.es[3] == (k % 12 == 0 ? 0xB3 : 0x00));
                    } else {
                        // Masking the protection bit leaves the remaining sync bits, ID 1 (MPEG-1)
                        // and layer bits 10 (Layer II).
                        EXPECT_TRUE(p.es[0] == 0xFF && (p.es[1] & 0xFE) == 0xFC) << "MPEG-1 Layer II sync";
                    }
                    if (k > 0) {
                        EXPECT_EQ(p.pts - starts[k - 1].pts, video ? 3600u : 2160u);
                    }
                    // Presented after it arrives, within a second.
                    const double pcrHere = double(firstPcr.second) + (double(p.packet) - double(firstPcr.first)) * ticksPerPacket;
                    // PTS counts at 90 kHz, so times 300 gives 27 MHz ticks. The lead must be
                    // positive and under 27e6 ticks, which is one second.
                    const double lead = double(p.pts) * 300 - pcrHere;
                    EXPECT_GT(lead, 0.0);
                    EXPECT_LT(lead, 27e6);
                }
            }
        }
        // The null PID 0x1FFF must fill between 1% and 25% of all packets. A missing null PID
        // counts as 0.
        const double nullShare = double(check.packetsPerPid.count(0x1FFF) ? check.packetsPerPid.at(0x1FFF) : 0) /
                                 double(check.packets);
        EXPECT_GT(nullShare, 0.01);
        EXPECT_LT(nullShare, 0.25);
    }
}

TEST(TsGenerator, TdtCountsFromTheEpochPlusNowAndFollowsStreamTime) {
    const auto all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        SCOPED_TRACE(c.label);
        const Report& r = reportFor(i);
        ASSERT_FALSE(r.check.tdtSections.empty());
        const auto& starts = r.check.sectionStarts.at({0x14, 0x70, 0});
        ASSERT_EQ(starts.size(), r.check.tdtSections.size());
        for (size_t k = 0; k < starts.size(); ++k) {
            const std::vector<uint8_t>& s = r.check.tdtSections[k];
            // A TDT section is a 3-byte header plus the 5-byte UTC_time. It carries no CRC.
            ASSERT_EQ(s.size(), 8u);
            // The 16-bit MJD is followed by hours, minutes and seconds as two BCD digits each.
            const int64_t mjd = s[3] << 8 | s[4];
            const int64_t seconds = bcdValue(s[5], 2) * 3600 + bcdValue(s[6], 2) * 60 + bcdValue(s[7], 2);
            // 2026-01-01 00:00:00 UTC is MJD 61041.
            const double shown = double(mjd - 61041) * 86400 + double(seconds);
            // Expected time is nowMs plus the packet start time, in seconds. For case one, packet
            // 0 expects 1234.567, so the shown time must be 1234: it is truncated and never ahead.
            const double expected = (c.nowMs + starts[k] * secondsPerPacket(c.info) * 1000) / 1000;
            EXPECT_GT(shown, expected - 1.0);
            EXPECT_LE(shown, expected);
        }
        // libdvbpsi reads the same time.
        ASSERT_FALSE(r.decoded.tdtTimes.empty());
        const std::vector<uint8_t>& first = r.check.tdtSections.front();
        uint64_t raw = 0;
        // The 5 time bytes are read big-endian into 40 bits, the form libdvbpsi is expected to
        // report.
        for (int b = 3; b < 8; ++b) raw = raw << 8 | first[size_t(b)];
        EXPECT_EQ(r.decoded.tdtTimes.front(), raw);
    }
}

TEST(TsGenerator, SameSeedSameStream) {
    const Case c = cases()[0];
    auto capture = [&](uint64_t seed) {
        TsGenerator g(c.info, seed);
        std::vector<uint8_t> out(size_t(3000) * 188);
        // Three calls of 1000 packets each. The one-by-one run below must produce the same bytes.
        for (int part = 0; part < 3; ++part) g.generate(out.data() + size_t(part) * 1000 * 188, 1000, c.nowMs);
        return out;
    };
    const std::vector<uint8_t> a = capture(7), b = capture(7), other = capture(8);
    EXPECT_TRUE(a == b);
    // A different seed must change some byte of the stream.
    EXPECT_FALSE(a == other);
    // Whatever the chunking, the stream is the same.
    TsGenerator g(c.info, 7);
    std::vector<uint8_t> oneByOne(a.size());
    for (size_t k = 0; k < 3000; ++k) g.generate(oneByOne.data() + k * 188, 1, c.nowMs);
    EXPECT_TRUE(oneByOne == a);
}

TEST(TsGenerator, ManyServicesSpreadTheSdtOverSectionsOfAtMost1024Bytes) {
    std::vector<TsService> services;
    for (uint16_t k = 0; k < 60; ++k)
        services.push_back({"Service number " + std::to_string(k) + " with a long name", uint16_t(1000 + k),
                            uint16_t(0x100 + 16 * k), uint16_t(0x101 + 16 * k), uint16_t(0x102 + 16 * k)});
    // A name too long for the descriptor is cut before the first character that does not fit whole.
    std::string longName, cutName = "\x15";
    // longName is 60 two-byte characters. The expected result keeps the 0x15 marker plus 49 whole
    // characters, 99 bytes in all, and never half of a character.
    for (int k = 0; k < 60; ++k) longName += "\xC3\xA9";
    for (int k = 0; k < 49; ++k) cutName += "\xC3\xA9";
    services[0].name = longName;
    // Only info and seconds matter here, so the expected descriptor fields are zero.
    Case c{"60 services", carrier(80000000, services), 3.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    c.info.tsid = 5;
    c.info.provider = "Skalvion Satellite Broadcasting";
    const std::unique_ptr<Report> r = analyse(c, 1);
    EXPECT_EQ(r->decoded.errors, 0) << r->decoded.firstError;
    EXPECT_EQ(r->check.crcErrors, 0u);
    EXPECT_EQ(r->check.continuityErrors, 0u);
    // No section of any table may exceed 1024 bytes.
    EXPECT_LE(r->check.longestSection, 1024u);
    EXPECT_EQ(r->decoded.patPrograms.size(), 61u);
    EXPECT_EQ(r->decoded.pmts.size(), 60u);
    ASSERT_EQ(r->decoded.sdtServices.size(), 60u);
    EXPECT_EQ(r->decoded.sdtServices.at(services[0].serviceId).name, cutName);
    for (size_t k = 1; k < services.size(); ++k)
        EXPECT_EQ(r->decoded.sdtServices.at(services[k].serviceId).name, services[k].name);
    // Several SDT sections per repetition, all repeated in time.
    const auto& sdt = r->check.sectionStarts.at({0x11, 0x42, 5});
    // At least two SDT sections per second of stream, which is 6 for 3 s.
    EXPECT_GE(double(sdt.size()), 2 * c.seconds);
}

// Two edge cases are covered: a carrier with no services, and three services with a zero bit rate.
// Both must still produce valid PSI and PCR.
TEST(TsGenerator, StarvedCarriersStillCarryValidTablesAndPcr) {
    struct Row {
        const char* label;
        uint32_t bitRate;
        int services;
    };
    const Row rows[] = {{"no services", 2000000, 0}, {"zero bit rate, three services", 0, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<TsService> services;
        for (int k = 0; k < row.services; ++k)
            services.push_back({"S", uint16_t(k + 1), uint16_t(0x100 + 16 * k), uint16_t(0x101 + 16 * k),
                                uint16_t(0x102 + 16 * k)});
        TsCarrierInfo info = carrier(row.bitRate, services);
        info.tsid = 9;
        TsGenerator g(info, 1);
        // No PES PIDs are given, so only sections, continuity and PCR are checked.
        tscheck::CaptureCheck check({0x00, 0x10, 0x11, 0x14}, {});
        // Two seconds of packets at the rate the generator reports for itself.
        const int packets = int(g.packetsPerSecond() * 2);
        std::vector<uint8_t> buf(size_t(packets) * 188);
        g.generate(buf.data(), packets, 0);
        check.feed(buf.data(), buf.size());
        EXPECT_EQ(check.continuityErrors, 0u);
        EXPECT_EQ(check.crcErrors, 0u);
        // operator[] creates an empty entry when the key is missing, so a missing PAT counts as
        // zero instead of throwing.
        EXPECT_GE((check.sectionStarts[{0x00, 0x00, 9}].size()), 10u);
        for (const TsService& s : services) EXPECT_GE(check.pcr[s.videoPid].size(), 20u) << s.videoPid;
        if (services.empty()) {
            // Without services, more than 90% of the packets must be null packets.
            EXPECT_GT(double(check.packetsPerPid[0x1FFF]), 0.9 * packets);
        }
    }
}

}  // namespace
