// PSI/SI analysis of a recorded transport stream: its tables (PAT, PMT, SDT, NIT) and its PIDs
// (packets, bit rates, continuity errors), reported as HTML.
//
// The report's programme lines carry fixed markers that the program reads back:
//   <A NAME="pmt_N"></A>Number: N <A HREF="#sdt_N">NAME</A> PCR PID ...
// and the network part starts with a line that begins "<H3>Net". Every text taken from the stream
// is HTML-escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TsAnalysis {
public:
    TsAnalysis();
    ~TsAnalysis();
    TsAnalysis(const TsAnalysis&) = delete;
    TsAnalysis& operator=(const TsAnalysis&) = delete;

    // False when the table decoders could not be set up; feed() then reads nothing.
    bool ready() const;
    // The next bytes of the stream, in pieces of any size: a packet may straddle two pieces, and
    // bytes before a sync byte (0x47) are skipped as one loss of sync. What is left of a packet at
    // the end of the stream is not counted.
    void feed(const uint8_t* data, size_t size);
    // The report of all that was fed, titled with the stream's file name; lines end in CR LF.
    std::string html(const std::string& inputName) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
