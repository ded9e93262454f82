// Modulation and coding of a simulated carrier: names, the codes the signal record reports,
// the Es/N0 a demodulator needs, the useful bit rate and the MODCOD number of the PL header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class DvbSystem { S, S2, S2X };

enum class Modulation {
    Qpsk, Psk8, Apsk16, Apsk32,                 // DVB-S / DVB-S2
    Apsk8L, Apsk16L, Apsk32L, Apsk64, Apsk64L,  // DVB-S2X
    Apsk128, Apsk256, Apsk256L
};

namespace modcod {

// "QPSK", "8PSK", "16APSK", ... "8APSK_L" (case-insensitive).
std::optional<Modulation> parseModulation(const std::string& text);
std::optional<DvbSystem> parseSystem(const std::string& text);
// "3/4" -> FEC code of the signal record (1 = 1/2 ... 27 = 77/90); nullopt when unknown.
std::optional<int> parseFec(const std::string& text);

int bitsPerSymbol(Modulation m);
double codeRate(int fecCode);
// Modulation code of the signal record: 1 QPSK (DVB-S), 5 QPSK2 (DVB-S2 QPSK), 2 8PSK, 3 16APSK,
// 4 32APSK, 26..33 for the DVB-S2X families.
int recordModulation(DvbSystem system, Modulation m);
// Standard code of the signal record: 1 DVB-S, 2 DVB-S2 (also for S2X carriers).
inline int recordStandard(DvbSystem system) { return system == DvbSystem::S ? 1 : 2; }

// Es/N0 (dB) at which the decoder reaches quasi-error-free output (ideal receiver, long frames;
// short frames cost 0.3 dB).
double requiredEsNoDb(DvbSystem system, Modulation m, int fecCode, bool shortFrame);

// PL-header MODCOD 1..28 of DVB-S2; 0 when the pair is not a DVB-S2 MODCOD.
int dvbs2Modcod(Modulation m, int fecCode);
// Column of the MODCOD token: the DVB-S2 MODCOD, for DVB-S the code rate column
// (1/2 0, 2/3 1, 3/4 2, 5/6 3, 7/8 5), 29 for a DVB-S2X MODCOD without a DVB-S2 number.
int tokenColumn(DvbSystem system, Modulation m, int fecCode);

// Useful (transport stream) bit rate in bit/s.
double usefulBitRate(DvbSystem system, Modulation m, int fecCode, double symbolRateSps, bool shortFrame,
                     bool pilots);

// Bit error rate before the FEC, from Es/N0 (dB), for the modulation (nearest-neighbour bound).
double channelBer(Modulation m, double esNoDb);
// Bit error rate after the FEC from the margin over the required Es/N0 (dB): the waterfall.
double decodedBer(double marginDb);

}  // namespace modcod
