// The PSI/SI analyser (tsreport) on streams of our own generator: its tables, and the same report
// however the file is read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TsAnalysis.h"
#include "TsGenerator.h"

namespace {

std::vector<uint8_t> generatedStream(int packets) {
    TsCarrierInfo info;
    info.onid = 1;
    info.tsid = 1017;
    info.provider = "Sat <One>";
    info.networkName = "Sky & Co";
    info.freqKhz = 11727500;
    info.symbolRateSps = 27500000;
    info.polarization = 1;
    info.orbitalPositionTenths = 130;
    info.fecInner = 3;
    info.bitRate = 2000000;
    info.services = {{"News 24", 101, 0x100, 0x101, 0x102}, {"Radio Uno", 102, 0x110, 0x111, 0x112}};
    TsGenerator generator(info, 7);
    std::vector<uint8_t> ts(size_t(packets) * TsGenerator::kPacketSize);
    generator.generate(ts.data(), packets, 0);
    return ts;
}

// Feeds the stream in reads of `piece` bytes, the last one shorter. For example, 1000 bytes in
// pieces of 188 make five full reads and one of 60 bytes. `piece` must not be zero, or the loop
// never advances.
std::string reportOf(const std::vector<uint8_t>& ts, size_t piece) {
    TsAnalysis analysis;
    EXPECT_TRUE(analysis.ready());
    for (size_t at = 0; at < ts.size(); at += piece) analysis.feed(ts.data() + at, std::min(piece, ts.size() - at));
    return analysis.html("TS.ts");
}

}  // namespace

TEST(TsAnalysis, ReportsTheProgrammesServicesAndNetworkOfAStream) {
    // 188 * 4096 bytes is more than the 1500 * 188 bytes of the stream, so the analyser gets the
    // whole stream in a single feed.
    const std::string html = reportOf(generatedStream(1500), 188 * 4096);
    EXPECT_NE(html.find("Transport stream ID: 1017, original network ID: 1<BR>"), std::string::npos) << html;
    EXPECT_NE(html.find("<A NAME=\"pmt_101\"></A>Number: 101 <A HREF=\"#sdt_101\">News 24</A> PMT PID 0x0100 (256), "
                        "PCR PID 0x0101 (257)</DIV>"),
              std::string::npos)
        << html;
    // The provider "Sat <One>" comes out HTML-escaped, as does "Sky & Co" two lines below.
    EXPECT_NE(html.find("Service 102: <B>Radio Uno</B>, provider Sat &lt;One&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("<H3>Network (NIT)</H3>\r\nNetwork ID: "), std::string::npos) << html;
    EXPECT_NE(html.find("name: Sky &amp; Co<BR>"), std::string::npos) << html;
    // These are the carrier's raw numbers as formatted: 11727500 kHz becomes 11727.50 MHz, 130
    // tenths becomes 13.0°E, and polarization 1 becomes V.
    EXPECT_NE(html.find("Frequency: 11727.50 MHz, Orbital position: 13.0&deg;E, Polarization: V"), std::string::npos)
        << html;
    EXPECT_NE(html.find("sync losses: 0<BR>"), std::string::npos) << html;
}

TEST(TsAnalysis, TheReportDoesNotDependOnWhereTheReadsEnd) {
    // A stream with junk between packets: each run of junk is one loss of sync, also when a read
    // ends inside it.
    std::vector<uint8_t> ts = generatedStream(300);
    const std::vector<uint8_t> junk(700, 0x11);
    // The first run goes 5 bytes into packet 100. The second offset counts the 700 bytes already
    // inserted, so it lands 52 bytes into original packet 246 (47000 - 700 = 46300 = 246 * 188 +
    // 52). Both runs therefore cut a packet in two.
    ts.insert(ts.begin() + 188 * 100 + 5, junk.begin(), junk.end());
    ts.insert(ts.begin() + 188 * 250, junk.begin(), junk.end());
    const std::string whole = reportOf(ts, ts.size());
    EXPECT_NE(whole.find("sync losses: 2<BR>"), std::string::npos) << whole;
    // These piece sizes put read boundaries just before, on and just after packet edges and inside
    // the junk runs. Each report must match the single-read report byte for byte.
    for (const size_t piece : {1, 100, 187, 188, 189, 500, 4096})
        EXPECT_EQ(reportOf(ts, piece), whole) << piece;
}

// Streams built byte by byte: PSI sections (with their CRC) cut into packets, so a test holds
// exactly the tables that show a fault.
namespace {

template <size_t N>
std::string raw(const char (&bytes)[N]) {
    // N - 1 drops only the literal's terminating NUL. Embedded zero bytes such as those in "\x11"
    // "\x00" "A" survive, which a plain `const char*` constructor would cut off.
    return std::string(bytes, N - 1);
}

// MSB-first CRC-32 with polynomial 0x04C11DB7, all-ones start and no final XOR. With the result
// appended big-endian, the same CRC over the whole section comes out zero.
uint32_t mpegCrc32(const std::vector<uint8_t>& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (const uint8_t b : data) {
        crc ^= uint32_t(b) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// A long-form section (version 0, current, section 0 of 0) of `body`, its CRC appended.
std::vector<uint8_t> section(uint8_t tableId, uint16_t extension, const std::vector<uint8_t>& body) {
    // 0xC1 packs two reserved bits, version 0 and current_next_indicator 1. Both length bytes are
    // placeholders until the body is known.
    std::vector<uint8_t> s{tableId, 0, 0, uint8_t(extension >> 8), uint8_t(extension), 0xC1, 0x00, 0x00};
    s.insert(s.end(), body.begin(), body.end());
    // section_length counts the bytes after the length field plus the 4-byte CRC. For a PAT with
    // one programme: 8 + 4 = 12 bytes so far, so the length is 12 - 3 + 4 = 13.
    const size_t length = s.size() - 3 + 4;
    // 0xB0 sets the syntax indicator and the reserved bits. The length must stay below 0x1000 so
    // that its high part fits the low nibble.
    s[1] = uint8_t(0xB0 | (length >> 8));
    s[2] = uint8_t(length);
    // The CRC is computed only after the length is patched, so the length bytes are covered by it.
    const uint32_t crc = mpegCrc32(s);
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(uint8_t(crc >> shift));
    return s;
}

void put16(std::vector<uint8_t>& v, unsigned value) {
    v.push_back(uint8_t(value >> 8));
    v.push_back(uint8_t(value));
}

struct FixtureProgramme {
    // `number` becomes the PAT programme number, the PMT's table extension and the SDT service_id.
    uint16_t number, pmtPid, pcrPid;
    std::vector<std::pair<uint8_t, uint16_t>> streams;  // stream type, PID
    std::string name;                                   // the service name's bytes as sent
};

std::vector<uint8_t> patSection(uint16_t tsid, const std::vector<FixtureProgramme>& programmes) {
    std::vector<uint8_t> body;
    for (const FixtureProgramme& p : programmes) {
        put16(body, p.number);
        // The 0xE000 supplies the three reserved bits above the 13-bit PID. The same pattern is
        // used for every PID below.
        put16(body, 0xE000 | p.pmtPid);
    }
    return section(0x00, tsid, body);
}

std::vector<uint8_t> pmtSection(const FixtureProgramme& p) {
    std::vector<uint8_t> body;
    // The PCR PID is followed by program_info_length 0 with its reserved bits (0xF000); each
    // stream likewise gets an ES_info_length of 0.
    put16(body, 0xE000 | p.pcrPid);
    put16(body, 0xF000);
    for (const auto& [type, pid] : p.streams) {
        body.push_back(type);
        put16(body, 0xE000 | pid);
        put16(body, 0xF000);
    }
    // The table extension is the programme number, so programmes sharing a PMT PID still send
    // distinct sections.
    return section(0x02, p.number, body);
}

std::vector<uint8_t> sdtSection(uint16_t tsid, uint16_t onid, const std::vector<FixtureProgramme>& programmes) {
    std::vector<uint8_t> body;
    put16(body, onid);
    // 0xFF is the reserved byte that follows original_network_id in the SDT.
    body.push_back(0xFF);
    for (const FixtureProgramme& p : programmes) {
        const std::string provider = "Prov";
        // Service descriptor (tag 0x48) of service type 0x01. The length byte is filled in once
        // the names are appended.
        std::vector<uint8_t> descriptor{0x48, 0, 0x01, uint8_t(provider.size())};
        descriptor.insert(descriptor.end(), provider.begin(), provider.end());
        descriptor.push_back(uint8_t(p.name.size()));
        descriptor.insert(descriptor.end(), p.name.begin(), p.name.end());
        // A descriptor's length excludes its own tag and length bytes.
        descriptor[1] = uint8_t(descriptor.size() - 2);
        put16(body, p.number);
        // 0xFC keeps the reserved bits set and both EIT flags clear.
        body.push_back(0xFC);
        put16(body, 0x8000 | descriptor.size());  // running, free to air
        body.insert(body.end(), descriptor.begin(), descriptor.end());
    }
    return section(0x42, tsid, body);
}

// Packets of a stream, with a continuity counter per PID.
struct TsFixture {
    std::vector<uint8_t> bytes;
    // Continuity counters per PID, starting at 0 on a PID's first packet because map lookup
    // default-constructs the value.
    std::map<uint16_t, uint8_t> counters;

    void packet(uint16_t pid, bool unitStart, const uint8_t* payload, size_t size) {
        const size_t at = bytes.size();
        // Pre-filling with 0xFF makes any unused tail of the payload stuffing.
        bytes.resize(at + 188, 0xFF);
        uint8_t* p = bytes.data() + at;
        p[0] = 0x47;
        // Only the top five PID bits go into this byte, so a PID must fit in 13 bits.
        p[1] = uint8_t((unitStart ? 0x40 : 0) | (pid >> 8));
        p[2] = uint8_t(pid);
        // 0x10 means payload only, with no adaptation field. The post-increment gives each packet
        // of a PID the next counter value modulo 16.
        p[3] = uint8_t(0x10 | (counters[pid]++ & 0x0F));
        std::copy(payload, payload + std::min<size_t>(size, 184), p + 4);
    }
    // A section from the start of a packet (pointer field 0), stuffed with 0xFF.
    void table(uint16_t pid, const std::vector<uint8_t>& sec) {
        std::vector<uint8_t> data{0x00};
        data.insert(data.end(), sec.begin(), sec.end());
        // The section is split into 184-byte payloads, and only the first sets unit start. For
        // example, a 200-byte section plus the pointer byte makes packets of 184 and 17 bytes, the
        // second padded with 0xFF.
        for (size_t at = 0; at < data.size(); at += 184)
            packet(pid, at == 0, data.data() + at, std::min<size_t>(184, data.size() - at));
    }
    // PES-like payload packets of a PID (their bytes count, not their content).
    void payload(uint16_t pid, int count) {
        const std::vector<uint8_t> data(184, 0x55);
        // unitStart is false, so these packets never begin a PES header.
        for (int i = 0; i < count; ++i) packet(pid, false, data.data(), data.size());
    }
};

// The PAT, each PMT, the SDT, then a few packets of every stream, `rounds` times.
std::vector<uint8_t> fixtureStream(const std::vector<FixtureProgramme>& programmes, int rounds = 3) {
    TsFixture ts;
    for (int round = 0; round < rounds; ++round) {
        ts.table(0x0000, patSection(7, programmes));
        // Programmes sharing a PMT PID each put their own PMT on it in turn, and all those packets
        // advance one continuity counter.
        for (const FixtureProgramme& p : programmes) ts.table(p.pmtPid, pmtSection(p));
        // The SDT uses transport stream ID 7, the same as the PAT, and original network ID 318.
        ts.table(0x0011, sdtSection(7, 318, programmes));
        for (const FixtureProgramme& p : programmes)
            for (const auto& [type, pid] : p.streams) ts.payload(pid, 2);
    }
    return ts.bytes;
}

std::string pidTable(const std::string& html) {
    const size_t from = html.find("<H3>PIDs</H3>"), to = html.find("</TABLE>");
    // An empty string stands for a report without the PID table, so two such reports compare
    // equal.
    return from == std::string::npos || to == std::string::npos ? std::string() : html.substr(from, to - from);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search restarts one byte past each hit, so overlapping occurrences count. For example,
    // "aaa" occurs twice in "aaaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// ffprobe's reading of a stream written to a file: a programme's "number|PMT PID|PCR PID|name|" and
// its streams' PIDs, one a line.
std::string probe(const std::vector<uint8_t>& ts) {
    char path[] = "/tmp/tsanalysis-XXXXXX.ts";
    // The final 3 characters (".ts") are kept as the suffix; only the XXXXXX part is replaced.
    const int fd = mkstemps(path, 3);
    // An empty result never equals the expected ffprobe output, so a failure here fails the
    // comparison.
    if (fd < 0) return {};
    // A short write counts as failure, and ffprobe is then not run.
    const bool written = write(fd, ts.data(), ts.size()) == ssize_t(ts.size());
    close(fd);
    std::string out;
    if (written) {
        // With compact=p=0:nk=1, ffprobe prints bare values separated by '|', without section
        // names or keys.
        const std::string command = std::string("ffprobe -v error -show_entries "
                                                "program=program_id,pmt_pid,pcr_pid:program_tags=service_name:"
                                                "program_stream=id -of compact=p=0:nk=1 ") +
                                    path + " 2>/dev/null";
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t got; (got = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, got);
            pclose(p);
        }
    }
    // The temporary file is removed whether or not the write and ffprobe succeeded.
    unlink(path);
    return out;
}

// ffprobe counts as present only when the version command exits with status 0.
bool haveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

}  // namespace

TEST(TsAnalysis, ProgrammesSharingOnePmtPidEachGetTheirOwnStreams) {
    // Programmes 1 and 2 share PMT PID 0x100 but have different PCR PIDs and streams.
    const std::vector<FixtureProgramme> programmes = {
        {1, 0x100, 0x101, {{0x02, 0x101}, {0x04, 0x102}}, "One"},
        {2, 0x100, 0x111, {{0x1B, 0x111}, {0x0F, 0x112}}, "Two"},
        {3, 0x200, 0x201, {{0x02, 0x201}}, "Three"},
    };
    const std::vector<uint8_t> ts = fixtureStream(programmes);
    const std::string html = reportOf(ts, ts.size());
    EXPECT_EQ(html.find("no PMT found"), std::string::npos) << html;
    for (const char* line : {"Number: 1 <A HREF=\"#sdt_1\">One</A> PMT PID 0x0100 (256), PCR PID 0x0101 (257)</DIV>",
                             "Number: 2 <A HREF=\"#sdt_2\">Two</A> PMT PID 0x0100 (256), PCR PID 0x0111 (273)</DIV>",
                             "Number: 3 <A HREF=\"#sdt_3\">Three</A> PMT PID 0x0200 (512), PCR PID 0x0201 (513)</DIV>",
                             "<LI>PID 0x0112 (274): AAC audio (stream type 15)</LI>"})
        EXPECT_NE(html.find(line), std::string::npos) << line << "\n" << html;

    // ffprobe reads the same programmes, PMT PIDs, PCR PIDs and streams from the file.
    if (!haveFfprobe()) GTEST_SKIP() << "no ffprobe";
    // ffprobe prints programme numbers and PIDs in decimal and stream IDs in hex.
    EXPECT_EQ(probe(ts), "1|256|257|One|0x101\n0x102\n2|256|273|Two|0x111\n0x112\n3|512|513|Three|0x201\n");
}

TEST(TsAnalysis, GarbageBetweenPacketsAddsNoPidsPacketsOrErrors) {
    // Runs of random bytes, one in 16 a sync byte (0x47), between whole packets of a stream. A sync
    // byte a whole number of packets before the stream resumes would begin a packet in line with
    // the stream's own: the garbage has none there.
    const std::vector<uint8_t> clean = generatedStream(600);
    std::mt19937 random(21);
    std::vector<uint8_t> ts;
    int runs = 0;
    for (size_t at = 0; at < clean.size(); at += 188) {
        // A run goes before every fortieth packet except the first. Of 600 packets that is packets
        // 40, 80, ..., 560, so 14 runs.
        if (at > 0 && at % (188 * 40) == 0) {
            std::vector<uint8_t> garbage(200 + random() % 1500);
            // A sync byte uses one draw; any other byte uses a second draw for its value.
            for (uint8_t& b : garbage) b = random() % 16 == 0 ? 0x47 : uint8_t(random());
            // Every 0x47 at a multiple of 188 bytes before the run's end is cleared. For a
            // 500-byte run that means indices 312 and 124.
            for (size_t back = 188; back <= garbage.size(); back += 188)
                if (garbage[garbage.size() - back] == 0x47) garbage[garbage.size() - back] = 0x46;
            ts.insert(ts.end(), garbage.begin(), garbage.end());
            ++runs;
        }
        ts.insert(ts.end(), clean.begin() + std::ptrdiff_t(at), clean.begin() + std::ptrdiff_t(at + 188));
    }
    const std::string cleanHtml = reportOf(clean, clean.size());
    // 97-byte reads split packets and runs everywhere. 188 * 4096 bytes exceeds the whole stream
    // (at most 600 * 188 + 14 * 1699 bytes), so it is a single read.
    for (const size_t piece : {size_t(97), size_t(188 * 4096)}) {
        SCOPED_TRACE(piece);
        const std::string html = reportOf(ts, piece);
        EXPECT_EQ(pidTable(html), pidTable(cleanHtml));
        EXPECT_NE(html.find("sync losses: " + std::to_string(runs) + "<BR>"), std::string::npos) << html;
        EXPECT_EQ(count(html, "<LI>PID"), count(cleanHtml, "<LI>PID"));
    }
}

TEST(TsAnalysis, SyncNeedsSeveralPacketsInARowExceptForTheLastPacketsOfTheStream) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* packets;  // the report's count, and its sync losses
    };
    const std::vector<uint8_t> five = generatedStream(5), two = generatedStream(2), one = generatedStream(1);
    std::vector<uint8_t> lone(400, 0x00);
    // The 389 bytes after the sync byte exceed a whole packet, yet no second sync byte follows at
    // 188 bytes.
    lone[10] = 0x47;  // one sync byte with a whole packet of garbage after it
    std::vector<uint8_t> twoAfterGarbage(50, 0x11);
    twoAfterGarbage.insert(twoAfterGarbage.end(), two.begin(), two.end());
    const Case cases[] = {
        {"five packets", five, "Packets: 5,", },
        {"two packets: the whole stream", two, "Packets: 2,"},
        {"garbage, then the last two packets", twoAfterGarbage, "Packets: 2,"},
        {"one packet alone", one, "Packets: 0,"},
        {"a lone sync byte in garbage", lone, "Packets: 0,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is read a byte at a time, a packet at a time and all at once, and must give
        // the same count.
        for (const size_t piece : {size_t(1), size_t(188), c.bytes.size()}) {
            const std::string html = reportOf(c.bytes, piece);
            EXPECT_NE(html.find(c.packets), std::string::npos) << html;
        }
    }
}

TEST(TsAnalysis, TextsInEveryCharacterTableComeOutAsUtf8) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {raw("\x01" "\xB4\xDD\xF6\xDF\xE0\xDE"), "Дніпро"},                       // ISO 8859-5
        {raw("\x03" "\xC5\xD1\xD4\x20\xC5\xEB\xEB\xDC\xE4\xE1"), "ΕΡΤ Ελλάδα"},  // ISO 8859-7
        {raw("\x04" "\xF9\xEC\xE5\xED"), "שלום"},                                 // ISO 8859-8
        {raw("\x05" "T\xFCrk\xE7" "e"), "Türkçe"},                                // ISO 8859-9
        {raw("\x07" "\xE4\xB7\xC2"), "ไทย"},                                      // ISO 8859-11
        {raw("\x0B" "Prix 5 \xA4"), "Prix 5 €"},                                  // ISO 8859-15
        {raw("\x10\x00\x02" "\xC8" "esk\xE1"), "Česká"},                          // ISO 8859-2
        {raw("\x10\x00\x01" "Caf\xE9"), "Café"},                                  // ISO 8859-1
        {raw("\x11" "\x4E\x2D\x65\x87"), "中文"},                                 // two-byte Unicode
        {raw("\x12" "\xC7\xD1\xB1\xB9"), "한국"},                                 // Korean
        {raw("\x13" "\xD6\xD0\xCE\xC4"), "中文"},                                 // simplified Chinese
        {raw("\x14" "\xA4\xA4\xA4\xE5"), "中文"},                                 // traditional Chinese
        {raw("\x15" "Ελληνικά"), "Ελληνικά"},                                     // UTF-8
        {raw("Caf\xC2" "e 10 \xA4"), "Café 10 €"},  // the default table: accent before its letter
        {raw("Café"), "Café"},                      // unmarked UTF-8
        {raw("News 24"), "News 24"},
        // Control codes: emphasis dropped, a line break a blank, in every kind of table.
        {raw("\x86News\x87 24"), "News 24"},
        {raw("\x01" "A\x8A" "B"), "A B"},
        {raw("\x15" "A\xEE\x82\x8A" "B\xEE\x82\x86"), "A B"},
        {raw("\x11" "\x00" "A\xE0\x86\x00" "B"), "AB"},
        {raw("News\r\n24"), "News24"},
        // What cannot be read.
        {raw("\x11" "\x00" "A\x00"), "A\xEF\xBF\xBD"},  // half a character at the end
        {raw("\x10\x00"), ""},
        {raw("\x1F\x01" "abc"), ""},  // compressed
        {raw(""), ""},
    };
    for (const Case& c : cases) {
        // The expected UTF-8 in each case is the whole oracle; the trailing notes name the
        // character table the leading bytes select.
        const std::string text = dvbTextToUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(text, c.text) << "bytes of " << c.text;
    }
}

TEST(TsAnalysis, ServiceNamesInOtherTablesReachTheReportDecoded) {
    const std::vector<FixtureProgramme> programmes = {
        {1, 0x100, 0x101, {{0x02, 0x101}}, raw("\x01" "\xB4\xDD\xF6\xDF\xE0\xDE")},
        {2, 0x200, 0x201, {{0x02, 0x201}}, raw("\x10\x00\x02" "\xC8" "esk\xE1 <1>")},
        {3, 0x300, 0x301, {{0x02, 0x301}}, raw("\x15" "Ελληνικά")},
    };
    const std::vector<uint8_t> ts = fixtureStream(programmes);
    const std::string html = reportOf(ts, ts.size());
    for (const char* name : {"<B>Дніпро</B>", "<B>Česká &lt;1&gt;</B>", "<B>Ελληνικά</B>"})
        EXPECT_NE(html.find(name), std::string::npos) << name << "\n" << html;

    if (!haveFfprobe()) GTEST_SKIP() << "no ffprobe";
    EXPECT_EQ(probe(ts), "1|256|257|Дніпро|0x101\n2|512|513|Česká <1>|0x201\n3|768|769|Ελληνικά|0x301\n");
}
