// The transport stream a locked carrier carries, described for the generator from the scenario.
#include "CarrierInfo.h"

#include <algorithm>

#include "Modcod.h"

namespace {

// Cap on the services of one stream: longer lists are cut after the first 16.
constexpr size_t kMaxServices = 16;

// Splits at each sep and trims spaces around every item. Empty items are kept, so "a;;b" gives
// three items and an empty string gives one empty item.
std::vector<std::string> splitList(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t pos = s.find(sep, start);
        std::string item = s.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        const size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        out.push_back(b == std::string::npos ? std::string() : item.substr(b, e - b + 1));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return out;
}

// FEC_inner of the satellite delivery system descriptor (EN 300 468) for a signal-record FEC code.
int fecInner(int fec) {
    // Maps the record's FEC numbering onto the descriptor's, e.g. record 4 (4/5) becomes 8 and
    // record 13 (3/5) becomes 7.
    switch (fec) {
    case 1: return 1;   // 1/2
    case 2: return 2;   // 2/3
    case 3: return 3;   // 3/4
    case 5: return 4;   // 5/6
    case 7: return 5;   // 7/8
    case 8: return 6;   // 8/9
    case 13: return 7;  // 3/5
    case 4: return 8;   // 4/5
    case 9: return 9;   // 9/10
    default: return 0;  // not defined
    }
}

int descriptorModulation(Modulation m) {
    // Descriptor modulation_type: QPSK gives 1, the 8-point schemes 2, 16-point APSK 3, and every
    // other scheme 4.
    switch (m) {
    case Modulation::Qpsk: return 1;
    case Modulation::Psk8:
    case Modulation::Apsk8L: return 2;
    case Modulation::Apsk16:
    case Modulation::Apsk16L: return 3;
    default: return 4;
    }
}

}  // namespace

TsCarrierInfo describeCarrier(const SkyModel& sky, const CarrierView& c, uint8_t streamId, TestCardLibrary* cards) {
    const Transponder& t = sky.transponder(c);
    const Satellite& sat = sky.satellite(c);
    TsCarrierInfo info;
    const int mhz = int(t.rfKhz / 1000);
    const auto streamIt = std::find(t.inputStreams.begin(), t.inputStreams.end(), streamId);
    // A stream id not among the carrier's input streams, or a carrier with none, counts as index
    // 0.
    const size_t streamIndex = streamIt == t.inputStreams.end() ? 0 : size_t(streamIt - t.inputStreams.begin());

    // Without a scenario onid, the id is 0x0100 plus the satellite index, so each satellite gets
    // its own network id.
    info.onid = uint16_t(t.onid >= 0 ? t.onid : 0x0100 + c.satellite);
    // Uses the scenario tsid or the frequency in MHz, plus the stream index. For example, 11778000
    // kHz at stream index 2 gives 11780.
    info.tsid = uint16_t((t.tsid >= 0 ? t.tsid : mhz) + streamIndex);
    info.provider = t.provider.empty() ? "Skalvion Uplink" : t.provider;

    // Services: "|" separates the groups of the input streams; a list without groups serves
    // every stream, told apart by the stream id.
    const std::vector<std::string> groups = splitList(t.services, '|');
    std::vector<std::string> names;
    const bool grouped = groups.size() > 1;
    // A stream index past the last group takes the last group, and an empty service string leaves
    // the list empty.
    if (!t.services.empty()) names = splitList(groups[std::min(streamIndex, groups.size() - 1)], ';');
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    // Fallback of three names built from the frequency and polarization, e.g. "11778 V Programme
    // 1" when polarization is non-zero.
    if (names.empty())
        for (int k = 1; k <= 3; ++k)
            names.push_back(std::to_string(mhz) + (t.polarization ? " V " : " H ") + "Programme " + std::to_string(k));
    if (names.size() > kMaxServices) names.resize(kMaxServices);
    for (size_t k = 0; k < names.size(); ++k) {
        TsService s;
        s.name = names[k];
        if (cards) s.card = cards->find(s.name);
        // On a multistream carrier with one shared list, the stream id tells the copies apart. The
        // test card was looked up by the plain name just before.
        if (!t.inputStreams.empty() && !grouped) s.name += " (" + std::to_string(streamId) + ")";
        // Example: tsid 11780 gives 380 * 100 + 1 = 38001 for the first service, and the largest
        // possible id, 59916, still fits 16 bits.
        s.serviceId = uint16_t(info.tsid % 600 * 100 + k + 1);
        // Each service gets a 16-PID block from 0x100: the PMT at the block start, with video and
        // audio right after it. The second service uses 0x110, 0x111 and 0x112.
        s.pmtPid = uint16_t(0x100 + 0x10 * k);
        s.videoPid = uint16_t(s.pmtPid + 1);
        s.audioPid = uint16_t(s.pmtPid + 2);
        info.services.push_back(s);
    }

    // Codes above 1800 are read as west and mirrored, so code 3300 becomes 300 tenths west.
    info.west = sat.code > 1800;
    info.orbitalPositionTenths = uint16_t(info.west ? 3600 - sat.code : sat.code);
    info.freqKhz = uint32_t(t.rfKhz);
    info.symbolRateSps = uint32_t(t.symbolRateSps);
    info.polarization = t.polarization;
    info.modulationSystem = t.system == DvbSystem::S ? 0 : 1;
    info.modulationType = descriptorModulation(t.modulation);
    // Examples: 0.35 gives 0, 0.25 gives 1 and 0.20 gives 2.
    info.rollOffCode = t.rollOff > 0.3 ? 0 : (t.rollOff > 0.22 ? 1 : 2);
    info.fecInner = fecInner(t.fec);
    const double total =
        modcod::usefulBitRate(t.system, t.modulation, t.fec, double(t.symbolRateSps), t.shortFrame, t.pilots);
    // The input streams of a multistream carrier share its capacity.
    info.bitRate = uint32_t(total / double(std::max<size_t>(1, t.inputStreams.size())));
    // A carrier without input streams reports stream id 0, whatever id was asked for.
    info.inputStreamId = t.inputStreams.empty() ? 0 : streamId;
    info.networkName = sat.name;
    return info;
}
