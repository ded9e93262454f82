// Fuzz harness: a recorded transport stream as the PSI/SI analyser (tsreport) reads it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TsAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TsAnalysis whole;
    whole.feed(data, size);
    const std::string report = whole.html("TS.ts");

    // The file is read in pieces; where they end must not change the report. Pieces of 1 to 377
    // bytes, the size taken from the input's length, split packets and sync searches everywhere.
    TsAnalysis pieces;
    const size_t step = 1 + size % 377;
    for (size_t at = 0; at < size; at += step) pieces.feed(data + at, std::min(step, size - at));
    if (pieces.html("TS.ts") != report) {
        std::fprintf(stderr, "the report of the stream read in pieces of %zu bytes differs\n", step);
        std::abort();
    }
    return 0;
}
