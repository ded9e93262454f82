// Fuzz harness: a spectrum file (.rfs) as "Load" reads it.
#include <cstddef>
#include <cstdint>

#include "config/Cp1251.h"
#include "spectrum/SpectrumFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = splitTextLines(decodeCp1251(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    RfsHeader header;
    SpecArray view{};
    const RfsLoadReport report = parseRfsLines(lines, header, view);
    (void)rfsLoadStatus(report, header.Caption);
    // A loaded spectrum is written out again by "Save".
    (void)rfsLines(header, view);
    return 0;
}
