// The PSI/SI analyser (tsreport) on streams of our own generator: its tables, and the same report
// however the file is read.
#include <gtest/gtest.h>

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

std::string reportOf(const std::vector<uint8_t>& ts, size_t piece) {
    TsAnalysis analysis;
    EXPECT_TRUE(analysis.ready());
    for (size_t at = 0; at < ts.size(); at += piece) analysis.feed(ts.data() + at, std::min(piece, ts.size() - at));
    return analysis.html("TS.ts");
}

}  // namespace

TEST(TsAnalysis, ReportsTheProgrammesServicesAndNetworkOfAStream) {
    const std::string html = reportOf(generatedStream(1500), 188 * 4096);
    EXPECT_NE(html.find("Transport stream ID: 1017, original network ID: 1<BR>"), std::string::npos) << html;
    EXPECT_NE(html.find("<A NAME=\"pmt_101\"></A>Number: 101 <A HREF=\"#sdt_101\">News 24</A> PMT PID 0x0100 (256), "
                        "PCR PID 0x0101 (257)<BR>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Service 102: <B>Radio Uno</B>, provider Sat &lt;One&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("<H3>Network (NIT)</H3>\r\nNetwork ID: "), std::string::npos) << html;
    EXPECT_NE(html.find("name: Sky &amp; Co<BR>"), std::string::npos) << html;
    EXPECT_NE(html.find("Frequency: 11727.50 MHz, Orbital position: 13.0&deg;E, Polarization: V"), std::string::npos)
        << html;
    EXPECT_NE(html.find("sync losses: 0<BR>"), std::string::npos) << html;
}

TEST(TsAnalysis, TheReportDoesNotDependOnWhereTheReadsEnd) {
    // A stream with junk between packets: each run of junk is one loss of sync, also when a read
    // ends inside it.
    std::vector<uint8_t> ts = generatedStream(300);
    const std::vector<uint8_t> junk(700, 0x11);
    ts.insert(ts.begin() + 188 * 100 + 5, junk.begin(), junk.end());
    ts.insert(ts.begin() + 188 * 250, junk.begin(), junk.end());
    const std::string whole = reportOf(ts, ts.size());
    EXPECT_NE(whole.find("sync losses: 2<BR>"), std::string::npos) << whole;
    for (const size_t piece : {1, 100, 187, 188, 189, 500, 4096})
        EXPECT_EQ(reportOf(ts, piece), whole) << piece;
}
