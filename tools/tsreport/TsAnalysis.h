// PSI/SI analysis of a recorded transport stream: its tables (PAT, PMT, SDT, NIT) and its PIDs
// (packets, bit rates, continuity errors), reported as HTML.
//
// The report's programme lines carry fixed markers that the program reads back:
//   <A NAME="pmt_N"></A>Number: N <A HREF="#sdt_N">NAME</A> PMT PID ..., PCR PID ...</DIV>
// (each programme and each service is a block, opened by a "<DIV>" line of its own)
// and the network part starts with a line that begins "<H3>Net". Every text taken from the stream
// is HTML-escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A DVB text (EN 300 468 annex A) as UTF-8. Its first byte may choose the character table:
// 0x01..0x0B ISO/IEC 8859-5 .. -15, 0x10 0x00 N ISO/IEC 8859-N, 0x11 two-byte Unicode (BMP),
// 0x12 Korean, 0x13 simplified and 0x14 traditional Chinese, 0x15 UTF-8. Without one it is the
// default table (ISO/IEC 6937 with the euro sign), or UTF-8 where the bytes are valid UTF-8.
// Control codes are dropped (a line break becomes a blank), a byte the table does not hold becomes
// U+FFFD, compressed text (0x1F) gives an empty text.
std::string dvbTextToUtf8(const uint8_t* text, size_t size);

class TsAnalysis {
public:
    TsAnalysis();
    ~TsAnalysis();
    TsAnalysis(const TsAnalysis&) = delete;
    TsAnalysis& operator=(const TsAnalysis&) = delete;

    // False when the table decoders could not be set up; feed() then reads nothing.
    bool ready() const;
    // The next bytes of the stream, in pieces of any size: a packet may straddle two pieces. The
    // stream is in sync where five packets in a row (at the end of the stream: all its whole
    // packets, at least two) start with the sync byte 0x47; bytes skipped to get there count as one
    // loss of sync. What is left of a packet at the end of the stream is not counted.
    void feed(const uint8_t* data, size_t size);
    // Ends the stream (what feed() still held back is decided as its end; later feeds are ignored)
    // and returns the report of all that was fed, titled with the stream's file name; lines end in
    // CR LF.
    std::string html(const std::string& inputName);

private:
    struct State;
    std::unique_ptr<State> s_;
};
