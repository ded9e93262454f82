// PSI/SI analyser of a recorded transport stream: reads a TS file and writes an HTML report of its
// tables and PIDs (see TsAnalysis.h).
//
//   tsreport -s TSReader_File -H report.htm TS.ts
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TsAnalysis.h"

namespace {

// Prints the one accepted command form and returns exit status 2, the same status main uses for an
// unsupported source.
int usage() {
    std::fprintf(stderr, "usage: tsreport -s TSReader_File -H REPORT.htm FILE.ts\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = "TSReader_File", htmlPath, input;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given as the last argument has no value, so it falls through to the dash test
        // and ends in usage; of several plain arguments, the last becomes the input.
        if (a == "-s" && i + 1 < argc) source = argv[++i];
        else if (a == "-H" && i + 1 < argc) htmlPath = argv[++i];
        else if (!a.empty() && a[0] == '-') return usage();
        else input = a;
    }
    // The source is checked before the required arguments, so a wrong source is reported even when
    // -H or the file is missing.
    if (source != "TSReader_File") {
        std::fprintf(stderr, "tsreport: only a recorded file can be analysed (source %s)\n", source.c_str());
        return 2;
    }
    if (htmlPath.empty() || input.empty()) return usage();

    FILE* in = std::fopen(input.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "tsreport: cannot open %s: %s\n", input.c_str(), std::strerror(errno));
        return 1;
    }
    TsAnalysis analysis;
    if (!analysis.ready()) {
        std::fclose(in);
        std::fprintf(stderr, "tsreport: cannot set up the table decoders\n");
        return 1;
    }
    // The buffer holds a whole number of 188-byte packets (770048 bytes), though a short fread can
    // hand feed a partial count.
    std::vector<uint8_t> buffer(188 * 4096);
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got == 0) break;
        analysis.feed(buffer.data(), got);
    }
    // fread returning 0 means either end of file or failure; ferror tells them apart.
    const bool readError = std::ferror(in);
    std::fclose(in);
    if (readError) {
        std::fprintf(stderr, "tsreport: read error in %s\n", input.c_str());
        return 1;
    }

    // Written beside the report and renamed over it: a reader never sees half a report.
    const size_t slash = input.find_last_of('/');
    // The report is titled with the input's base name, e.g. "/rec/TS.ts" gives "TS.ts".
    const std::string html = analysis.html(slash == std::string::npos ? input : input.substr(slash + 1));
    const std::string tmp = htmlPath + ".part";
    bool ok = false;
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
        ok = std::fwrite(html.data(), 1, html.size(), f) == html.size();
        // fflush is checked as well, so a failure while flushing buffered output also counts as a
        // failed write.
        ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
        std::fclose(f);
        if (!ok || std::rename(tmp.c_str(), htmlPath.c_str()) != 0) {
            std::remove(tmp.c_str());
            ok = false;
        }
    }
    // ok also stays false when the temporary file cannot be opened.
    if (!ok) {
        std::fprintf(stderr, "tsreport: cannot write %s\n", htmlPath.c_str());
        return 1;
    }
    return 0;
}
