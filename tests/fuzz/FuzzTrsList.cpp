// Fuzz harness: a satellite's previous transponder list (.trs), compared with a new list at Save.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/Cp1251.h"
#include "tables/TransponderList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList previous = splitTextLines(decodeCp1251(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    // Two rows as the list builder writes them (11000 MHz V, 11727.5 MHz H).
    const QStringList rows = {
        QStringLiteral("   11000  V 27500 3/4   8PSK    9.1   1.2 On  Off  37.1  63.5   0.2  DVB-S2 ACM    Long   Off  Off  TS[0] "),
        QStringLiteral(" 11727.5  H 27500 2/3   QPSK   12.3   4.4 Off Off  37.1  40.1  0.35  DVB-S2 CCM    Long   Off  Off  TS[0] ")};
    std::vector<int32_t> change, unreadable;
    int32_t matches = 0;
    QString error;
    (void)compareWithPreviousList(rows, previous, change, matches, &error, &unreadable);
    (void)compareWithPreviousList(previous.mid(6), previous, change, matches, &error, &unreadable);
    return 0;
}
