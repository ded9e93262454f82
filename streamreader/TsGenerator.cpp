#include "TsGenerator.h"

#include <algorithm>
#include <cstring>

#include "Crc32.h"
#include "TestCard.h"

namespace {

constexpr int kPayloadSize = 184;
constexpr uint64_t kTicksPerPacketNumerator = uint64_t(TsGenerator::kPacketSize) * 8 * 27000000;  // / bitRate
constexpr uint64_t kPcrWrap = (uint64_t(1) << 33) * 300;
constexpr uint64_t kPtsMask = (uint64_t(1) << 33) - 1;
constexpr int64_t kTicksPerMs = 27000;
constexpr int kPesHeaderBytes = 14;  // start code, stream id, length, flags, header length, PTS
constexpr int kVideoFps = 25;
constexpr int kGopLength = 12;
constexpr int kAudioFrameMs = 24;  // 1152 samples at 48 kHz
constexpr int kPcrPrecedenceMs = 10;
constexpr int64_t kMjdOfUnixEpoch = 40587;
// Layer II bit rates (kbit/s) by bitrate_index, 1..14.
constexpr int kLayer2Kbps[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};

void put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

// DVB text: plain when ASCII, otherwise marked as UTF-8 (character table 0x15).
std::vector<uint8_t> dvbText(const std::string& s, size_t maxBytes) {
    std::vector<uint8_t> out;
    const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) out.push_back(0x15);
    for (char c : s) {
        if (out.size() >= maxBytes) {
            // Cut before the character that no longer fits whole.
            while (!ascii && (out.back() & 0xC0) == 0x80) out.pop_back();
            if (!ascii && out.back() >= 0xC0) out.pop_back();
            break;
        }
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

uint32_t bcd(uint32_t value, int digits) {
    uint32_t out = 0;
    for (int i = 0; i < digits; ++i) {
        out |= (value % 10) << (4 * i);
        value /= 10;
    }
    return out;
}

struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t bits = 0;
    int count = 0;
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1);
            if (++count == 8) {
                out.push_back(uint8_t(bits));
                bits = 0;
                count = 0;
            }
        }
    }
    void align() {
        while (count != 0) put(0, 1);
    }
};

// The slices of an MPEG-1 intra picture of flat grey: every macroblock intra, every block with a
// DC difference of 0 (the predictor's 128) and no AC coefficient.
std::vector<uint8_t> greyIntraSlices(int width, int height) {
    std::vector<uint8_t> out;
    BitWriter w{out};
    for (int row = 0; row < height / 16; ++row) {
        const uint8_t start[] = {0x00, 0x00, 0x01, uint8_t(row + 1)};
        out.insert(out.end(), std::begin(start), std::end(start));
        w.put(8, 5);  // quantiser_scale
        w.put(0, 1);  // extra_bit_slice
        for (int column = 0; column < width / 16; ++column) {
            w.put(1, 1);  // macroblock_address_increment 1
            w.put(1, 1);  // macroblock_type: intra
            for (int block = 0; block < 4; ++block) {
                w.put(0b100, 3);  // dct_dc_size_luminance 0
                w.put(0b10, 2);   // end_of_block
            }
            for (int block = 0; block < 2; ++block) {
                w.put(0b00, 2);  // dct_dc_size_chrominance 0
                w.put(0b10, 2);  // end_of_block
            }
        }
        w.align();
    }
    return out;
}

// Sequence and GOP headers (key frames only) and the picture header of frame `index`.
// scratch keeps its capacity from frame to frame.
int videoHeaders(uint8_t* out, std::vector<uint8_t>& scratch, bool key, uint32_t index, int width, int height,
                 int gopLength, int fps) {
    std::vector<uint8_t>& v = scratch;
    v.clear();
    BitWriter w{v};
    if (key) {
        w.put(0x000001B3, 32);
        w.put(uint32_t(width), 12);
        w.put(uint32_t(height), 12);
        w.put(1, 4);        // square pixels
        w.put(3, 4);        // 25 pictures/s
        w.put(0x3FFFF, 18); // variable bit rate
        w.put(1, 1);        // marker
        w.put(1023, 10);    // VBV buffer: the largest, 1023 * 16 kbit
        w.put(0, 3);        // not constrained, default quantiser matrices
        const uint32_t seconds = index / uint32_t(fps);
        w.put(0x000001B8, 32);
        w.put(0, 1);  // drop_frame_flag
        w.put(seconds / 3600 % 24, 5);
        w.put(seconds / 60 % 60, 6);
        w.put(1, 1);
        w.put(seconds % 60, 6);
        w.put(index % uint32_t(fps), 6);
        w.put(1, 1);  // closed GOP
        w.put(0, 6);  // broken_link, reserved
    }
    w.put(0x00000100, 32);
    w.put(index % uint32_t(gopLength), 10);  // temporal_reference
    w.put(1, 3);                             // I picture
    w.put(0xFFFF, 16);                       // vbv_delay: variable
    w.put(0, 1);                             // extra_bit_picture
    w.align();
    std::memcpy(out, v.data(), v.size());
    return int(v.size());
}

// A section with the long header (section_syntax_indicator 1), version 0, current.
// reservedFutureUse is the bit after the syntax indicator: 0 in PAT/PMT, 1 in DVB SI tables.
std::vector<uint8_t> longSection(uint8_t tableId, bool reservedFutureUse, uint16_t extension,
                                 const std::vector<uint8_t>& body, uint8_t number = 0, uint8_t lastNumber = 0) {
    const unsigned length = unsigned(5 + body.size() + 4);
    std::vector<uint8_t> s;
    s.reserve(3 + length);
    s.push_back(tableId);
    s.push_back(uint8_t((reservedFutureUse ? 0xF0 : 0xB0) | ((length >> 8) & 0x0F)));
    s.push_back(uint8_t(length));
    put16(s, extension);
    s.push_back(0xC1);  // reserved '11', version 0, current_next_indicator 1
    s.push_back(number);
    s.push_back(lastNumber);
    s.insert(s.end(), body.begin(), body.end());
    const uint32_t crc = mpeg::crc32(s.data(), s.size());
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(uint8_t(crc >> shift));
    return s;
}

// Sections are at most 1024 bytes: header 8, CRC 4, the rest for the body.
constexpr size_t kMaxSiBody = 1024 - 3 - 5 - 4;

std::vector<uint8_t> patSection(const TsCarrierInfo& info) {
    std::vector<uint8_t> body;
    put16(body, 0);  // program 0: the network PID
    put16(body, 0xE000 | TsGenerator::kNitPid);
    for (const TsService& s : info.services) {
        if (body.size() + 4 > kMaxSiBody) break;
        put16(body, s.serviceId);
        put16(body, 0xE000 | (s.pmtPid & 0x1FFF));
    }
    return longSection(0x00, false, info.tsid, body);
}

std::vector<uint8_t> pmtSection(const TsService& s) {
    std::vector<uint8_t> body;
    put16(body, 0xE000 | (s.videoPid & 0x1FFF));  // PCR on the service's video PID
    put16(body, 0xF000);                           // no programme descriptors
    body.push_back(0x01);                          // MPEG-1 video
    put16(body, 0xE000 | (s.videoPid & 0x1FFF));
    put16(body, 0xF000);
    body.push_back(0x03);  // MPEG-1 audio
    put16(body, 0xE000 | (s.audioPid & 0x1FFF));
    put16(body, 0xF000 | 6);
    const uint8_t language[] = {0x0A, 4, 'e', 'n', 'g', 0x00};  // ISO 639 language, undefined type
    body.insert(body.end(), std::begin(language), std::end(language));
    return longSection(0x02, false, s.serviceId, body);
}

// The SDT in as many sections as its services need.
std::vector<std::vector<uint8_t>> sdtSections(const TsCarrierInfo& info) {
    std::vector<std::vector<uint8_t>> bodies;
    const std::vector<uint8_t> provider = dvbText(info.provider, 100);
    for (const TsService& s : info.services) {
        const std::vector<uint8_t> name = dvbText(s.name, 100);
        const size_t descriptorBytes = 2 + 3 + provider.size() + name.size();
        if (bodies.empty() || bodies.back().size() + 5 + descriptorBytes > kMaxSiBody) {
            if (bodies.size() == 256) break;
            bodies.emplace_back();
            put16(bodies.back(), info.onid);
            bodies.back().push_back(0xFF);
        }
        std::vector<uint8_t>& body = bodies.back();
        put16(body, s.serviceId);
        body.push_back(0xFC);  // reserved, no EIT schedule, no EIT present/following
        put16(body, 0x8000 | unsigned(descriptorBytes));  // running, free to air
        body.push_back(0x48);                             // service_descriptor
        body.push_back(uint8_t(descriptorBytes - 2));
        body.push_back(0x01);  // digital television service
        body.push_back(uint8_t(provider.size()));
        body.insert(body.end(), provider.begin(), provider.end());
        body.push_back(uint8_t(name.size()));
        body.insert(body.end(), name.begin(), name.end());
    }
    if (bodies.empty()) {
        bodies.emplace_back();
        put16(bodies.back(), info.onid);
        bodies.back().push_back(0xFF);
    }
    std::vector<std::vector<uint8_t>> sections;
    for (size_t i = 0; i < bodies.size(); ++i)
        sections.push_back(longSection(0x42, true, info.tsid, bodies[i], uint8_t(i), uint8_t(bodies.size() - 1)));
    return sections;
}

std::vector<uint8_t> nitSection(const TsCarrierInfo& info) {
    std::vector<uint8_t> network;
    const std::vector<uint8_t> name = dvbText(info.networkName.empty() ? info.provider : info.networkName, 100);
    network.push_back(0x40);  // network_name_descriptor
    network.push_back(uint8_t(name.size()));
    network.insert(network.end(), name.begin(), name.end());

    std::vector<uint8_t> ts;
    // satellite_delivery_system_descriptor
    ts.push_back(0x43);
    ts.push_back(11);
    const uint32_t frequency = bcd(info.freqKhz / 10, 8);  // GHz with 5 decimals, 10 kHz units
    for (int shift = 24; shift >= 0; shift -= 8) ts.push_back(uint8_t(frequency >> shift));
    put16(ts, bcd(info.orbitalPositionTenths % 10000, 4));
    const bool s2 = info.modulationSystem == 1;
    // modulation_type has two bits: 1 QPSK, 2 8PSK; APSK has no code and is sent as 0 (auto).
    const int modulation = (info.modulationType == 1 || info.modulationType == 2) ? info.modulationType : 0;
    ts.push_back(uint8_t((info.west ? 0 : 0x80) | ((info.polarization & 3) << 5) |
                         ((s2 ? (info.rollOffCode & 3) : 0) << 3) | (s2 ? 0x04 : 0) | modulation));
    const uint32_t symbolRate = (bcd((info.symbolRateSps / 100) % 10000000, 7) << 4) | (info.fecInner & 0x0F);
    for (int shift = 24; shift >= 0; shift -= 8) ts.push_back(uint8_t(symbolRate >> shift));
    if (s2 && info.inputStreamId != 0) {
        // S2_satellite_delivery_system_descriptor: multiple input streams, this stream's id.
        const uint8_t s2Descriptor[] = {0x79, 2, 0x5F, info.inputStreamId};
        ts.insert(ts.end(), std::begin(s2Descriptor), std::end(s2Descriptor));
    }
    std::vector<uint8_t> serviceList;
    for (const TsService& s : info.services) {
        if (network.size() + ts.size() + serviceList.size() + 2 + 3 + 12 > kMaxSiBody || serviceList.size() + 3 > 255)
            break;
        put16(serviceList, s.serviceId);
        serviceList.push_back(0x01);
    }
    if (!serviceList.empty()) {
        ts.push_back(0x41);  // service_list_descriptor
        ts.push_back(uint8_t(serviceList.size()));
        ts.insert(ts.end(), serviceList.begin(), serviceList.end());
    }

    std::vector<uint8_t> body;
    put16(body, 0xF000 | unsigned(network.size()));
    body.insert(body.end(), network.begin(), network.end());
    put16(body, 0xF000 | unsigned(6 + ts.size()));
    put16(body, info.tsid);
    put16(body, info.onid);
    put16(body, 0xF000 | unsigned(ts.size()));
    body.insert(body.end(), ts.begin(), ts.end());
    return longSection(0x40, true, info.onid, body);
}

// Cuts a section into TS packets: pointer_field 0 in the first, 0xFF stuffing after the end.
std::vector<uint8_t> packetize(uint16_t pid, const std::vector<uint8_t>& section) {
    std::vector<uint8_t> out;
    size_t pos = 0;
    bool first = true;
    while (pos < section.size() || first) {
        uint8_t p[TsGenerator::kPacketSize];
        std::memset(p, 0xFF, sizeof p);
        p[0] = 0x47;
        p[1] = uint8_t((first ? 0x40 : 0) | (pid >> 8));
        p[2] = uint8_t(pid);
        p[3] = 0x10;  // payload only; continuity counter set when sent
        int at = 4;
        if (first) p[at++] = 0;
        const size_t n = std::min(section.size() - pos, size_t(TsGenerator::kPacketSize - at));
        std::memcpy(p + at, section.data() + pos, n);
        pos += n;
        first = false;
        out.insert(out.end(), p, p + sizeof p);
    }
    return out;
}

int64_t msToTicks(int64_t ms) { return ms * kTicksPerMs; }

}  // namespace

TsGenerator::TsGenerator(TsCarrierInfo info, uint64_t seed)
    : info_(std::move(info)), bitRate_(std::max(info_.bitRate, kMinBitRate)), rng_(seed) {
    stepQuotient_ = kTicksPerPacketNumerator / bitRate_;
    stepRemainder_ = kTicksPerPacketNumerator % bitRate_;
    pcrBase_ = nextRandom() % (kPcrWrap / 2);
    std::memset(cc_, 0x0F, sizeof cc_);  // the first packet of every PID carries counter 0

    scratch_.reserve(64);
    buildTables();

    // Share of the capacity: tables and PCR first, then about 30 % of the rest for audio and
    // the remainder for video, leaving some 7 % of null packets as a real multiplex would.
    const double pps = packetsPerSecond();
    const int n = int(info_.services.size());
    double tablePps = 0;
    for (const Table& t : tables_) tablePps += (t.packets.size() / kPacketSize) * 1000.0 / (t.periodTicks / kTicksPerMs);
    const double available = pps * 0.93 - tablePps - n * 1000.0 / kPcrPeriodMs;
    if (n == 0) return;
    const bool room = available > 0;  // else the services carry PCR only

    const double audioBudget = available * 0.3 / n;
    double audioPps = 0;
    for (int index = 14; index >= 1; --index) {
        const int kbps = kLayer2Kbps[index];
        const int packets = (kPesHeaderBytes + 3 * kbps + kPayloadSize - 1) / kPayloadSize;
        audioPps = packets * 1000.0 / kAudioFrameMs;
        audioBitrateIndex_ = index;
        if (index <= 10 && audioPps <= audioBudget) break;  // at most 192 kbit/s
    }
    const double videoPps = available / n - audioPps;
    // Per frame: the PES header and on average half a packet of stuffing at its end.
    const double videoFrameBytes = videoPps * kPayloadSize / kVideoFps - kPesHeaderBytes - kPayloadSize / 2;

    // The picture size follows the share: 720x576, 352x288 or 176x144.
    const int width = videoFrameBytes >= 16000 ? 720 : videoFrameBytes >= 4000 ? 352 : 176;
    const int height = width == 720 ? 576 : width == 352 ? 288 : 144;
    const std::vector<uint8_t> slices = greyIntraSlices(width, height);

    for (int i = 0; i < n; ++i) {
        const TsService& s = info_.services[i];
        Es video;
        // A clip plays where its pictures fit the share on average and its largest picture
        // enters the multiplex well within the decoder delay.
        const TestCard* card = s.card.get();
        const bool cardFits = card && room && !card->units.empty() && videoFrameBytes >= card->averageBytes() &&
                              std::all_of(card->units.begin(), card->units.end(), [&](const TestCard::Unit& u) {
                                  return u.size <= videoFrameBytes * kPtsDelayMs / (2 * 1000 / kVideoFps);
                              });
        if (cardFits) {
            video.card = s.card;
            video.cardPadding = int32_t(videoFrameBytes - card->averageBytes());
            video.width = card->width;
            video.height = card->height;
        } else {
            video.grey = slices;
            video.width = width;
            video.height = height;
        }
        video.pid = s.videoPid & 0x1FFF;
        video.streamId = 0xE0;
        video.video = true;
        video.service = i;
        video.intervalTicks = msToTicks(1000 / kVideoFps);
        video.nextFrameTicks = msToTicks(7 * i);
        video.averageBytes = room && videoFrameBytes > 0 ? int32_t(videoFrameBytes) : 0;
        Es audio;
        audio.pid = s.audioPid & 0x1FFF;
        audio.streamId = 0xC0;
        audio.service = i;
        audio.intervalTicks = msToTicks(kAudioFrameMs);
        audio.nextFrameTicks = msToTicks(5 + 3 * i);
        audio.averageBytes = room ? 3 * kLayer2Kbps[audioBitrateIndex_] : 0;  // 144 * rate / 48 kHz
        es_.push_back(video);
        es_.push_back(audio);
        nextPcrTicks_.push_back(msToTicks(i));
    }
}

bool TsGenerator::playsCard(int service) const {
    return service >= 0 && size_t(2 * service) < es_.size() && es_[size_t(2 * service)].card != nullptr;
}

uint64_t TsGenerator::nextRandom() {
    // splitmix64
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void TsGenerator::addTable(uint16_t pid, const std::vector<std::vector<uint8_t>>& sections, int periodMs, bool isTdt) {
    Table t;
    t.pid = pid;
    for (const std::vector<uint8_t>& section : sections) {
        const std::vector<uint8_t> packets = packetize(pid, section);
        t.packets.insert(t.packets.end(), packets.begin(), packets.end());
    }
    t.periodTicks = msToTicks(periodMs);
    t.isTdt = isTdt;
    tables_.push_back(std::move(t));
}

void TsGenerator::buildTables() {
    addTable(kPatPid, {patSection(info_)}, kPatPmtPeriodMs);
    for (const TsService& s : info_.services) addTable(s.pmtPid & 0x1FFF, {pmtSection(s)}, kPatPmtPeriodMs);
    addTable(kSdtPid, sdtSections(info_), kSdtNitPeriodMs);
    addTable(kNitPid, {nitSection(info_)}, kSdtNitPeriodMs);
    addTable(kTdtPid, {std::vector<uint8_t>(8, 0)}, kTdtPeriodMs, true);  // written when sent
}

void TsGenerator::writeTdt(uint8_t* p, int64_t streamTicks) const {
    const int64_t unixSeconds = (kEpochUnixMs + anchorMs_ + streamTicks / kTicksPerMs) / 1000;
    const int64_t days = unixSeconds / 86400;
    const int64_t secondOfDay = unixSeconds % 86400;
    const uint32_t mjd = uint32_t(kMjdOfUnixEpoch + days);
    uint8_t* s = p + 5;  // after the header and pointer_field
    s[0] = 0x70;         // time_date_section
    s[1] = 0x70;         // no syntax indicator, reserved bits, length 5
    s[2] = 0x05;
    s[3] = uint8_t(mjd >> 8);
    s[4] = uint8_t(mjd);
    s[5] = uint8_t(bcd(uint32_t(secondOfDay / 3600), 2));
    s[6] = uint8_t(bcd(uint32_t(secondOfDay / 60 % 60), 2));
    s[7] = uint8_t(bcd(uint32_t(secondOfDay % 60), 2));
}

void TsGenerator::queueFrames(Es& es, int64_t now) {
    while (es.nextFrameTicks <= now) {
        if (es.count < kFrameRing) {
            Frame f;
            f.enterTicks = es.nextFrameTicks;
            f.index = es.frameIndex;
            f.key = es.video && es.frameIndex % kGopLength == 0;
            if (es.card) {
                // The clip's own picture sizes, padded up to the share.
                const TestCard::Unit& u = es.card->units[es.frameIndex % es.card->units.size()];
                f.size = int32_t(u.size) + es.cardPadding;
            } else if (es.video) {
                // An I frame is three times the average; the others share the rest of the GOP.
                const double gopShare = f.key ? 3.0 : (kGopLength - 3.0) / (kGopLength - 1);
                const double jitter = 0.85 + 0.3 * double(nextRandom() >> 11) / double(1ull << 53);
                // Never less than the coded picture: the rest is zero stuffing before the next start code.
                f.size = std::max(int32_t(es.averageBytes * gopShare * jitter), int32_t(28 + es.grey.size()));
            } else {
                f.size = es.averageBytes;
            }
            es.ring[(es.head + es.count) % kFrameRing] = f;
            ++es.count;
        }  // else the multiplex is overloaded and the frame is lost, as an encoder would drop it
        ++es.frameIndex;
        es.nextFrameTicks += es.intervalTicks;
    }
}

void TsGenerator::writePcr(uint8_t* f, uint64_t pcr) const {
    const uint64_t base = pcr / 300, extension = pcr % 300;
    f[0] = uint8_t(base >> 25);
    f[1] = uint8_t(base >> 17);
    f[2] = uint8_t(base >> 9);
    f[3] = uint8_t(base >> 1);
    f[4] = uint8_t(((base & 1) << 7) | 0x7E | (extension >> 8));
    f[5] = uint8_t(extension);
}

void TsGenerator::startFrame(Es& es) {
    const Frame& f = es.ring[es.head];
    const uint64_t pts = ((pcrBase_ + uint64_t(f.enterTicks)) / 300 + kPtsDelayMs * 90) & kPtsMask;
    const int pesLength = 8 + f.size <= 0xFFFF ? 8 + f.size : 0;  // 0: unbounded (video only)
    const uint8_t header[kPesHeaderBytes] = {0x00, 0x00, 0x01, es.streamId, uint8_t(pesLength >> 8),
                                             uint8_t(pesLength), 0x84,  // data aligned
                                             0x80,                      // PTS only
                                             0x05, uint8_t(0x21 | ((pts >> 29) & 0x0E)), uint8_t(pts >> 22),
                                             uint8_t((pts >> 14) | 1), uint8_t(pts >> 7), uint8_t((pts << 1) | 1)};
    std::memcpy(es.headers, header, sizeof header);
    es.headersLength = kPesHeaderBytes;
    es.body = nullptr;
    es.bodySize = 0;
    if (es.card) {
        // The clip's picture carries its own sequence, GOP and picture headers.
        const TestCard::Unit& u = es.card->units[f.index % es.card->units.size()];
        es.body = es.card->bytes.data() + u.offset;
        es.bodySize = int(u.size);
    } else if (es.video) {
        es.body = es.grey.data();
        es.bodySize = int(es.grey.size());
        es.headersLength += videoHeaders(es.headers + kPesHeaderBytes, scratch_, f.key, f.index, es.width, es.height, kGopLength,
                                      kVideoFps);
    } else {
        // MPEG-1 Layer II, no CRC, 48 kHz, stereo, original; every bit allocation zero (silence).
        const uint8_t sync[] = {0xFF, 0xFD, uint8_t((audioBitrateIndex_ << 4) | 0x04), 0x04};
        std::memcpy(es.headers + kPesHeaderBytes, sync, sizeof sync);
        es.headersLength += int(sizeof sync);
    }
}

void TsGenerator::writePesPacket(uint8_t* p, Es& es, bool withPcr, int64_t now) {
    Frame& f = es.ring[es.head];
    const int total = kPesHeaderBytes + f.size;
    const int remaining = total - es.sentOfHead;
    const bool start = es.sentOfHead == 0;
    const int payload = std::min(kPayloadSize - (withPcr ? 8 : 0), remaining);
    const int adaptation = kPayloadSize - payload;  // adaptation field bytes, length byte included
    if (start) startFrame(es);

    p[0] = 0x47;
    p[1] = uint8_t((start ? 0x40 : 0) | (es.pid >> 8));
    p[2] = uint8_t(es.pid);
    p[3] = uint8_t((adaptation > 0 ? 0x30 : 0x10) | nextCc(es.pid));
    uint8_t* at = p + 4;
    if (adaptation > 0) {
        at[0] = uint8_t(adaptation - 1);
        if (adaptation > 1) {
            at[1] = withPcr ? 0x10 : 0x00;
            int used = 2;
            if (withPcr) {
                writePcr(at + 2, (pcrBase_ + uint64_t(now)) % kPcrWrap);
                used += 6;
            }
            std::memset(at + used, 0xFF, size_t(adaptation - used));
        }
        at += adaptation;
    }

    // Bytes [sentOfHead, sentOfHead + payload) of: headers, body, zeros.
    int offset = es.sentOfHead;
    int left = payload;
    auto copy = [&](const uint8_t* from, int size) {
        if (left > 0 && offset < size) {
            const int n = std::min(left, size - offset);
            std::memcpy(at, from + offset, size_t(n));
            at += n;
            left -= n;
            offset += n;
        }
        offset -= size;
    };
    copy(es.headers, es.headersLength);
    copy(es.body, es.bodySize);
    if (left > 0) std::memset(at, 0, size_t(left));

    es.sentOfHead += payload;
    if (es.sentOfHead >= total) {
        es.head = (es.head + 1) % kFrameRing;
        --es.count;
        es.sentOfHead = 0;
    }
}

void TsGenerator::writeAdaptationOnly(uint8_t* p, uint16_t pid, uint64_t pcr) {
    p[0] = 0x47;
    p[1] = uint8_t(pid >> 8);
    p[2] = uint8_t(pid);
    p[3] = uint8_t(0x20 | cc_[pid]);  // no payload: the counter does not advance
    p[4] = 183;
    p[5] = 0x10;
    writePcr(p + 6, pcr);
    std::memset(p + 12, 0xFF, kPacketSize - 12);
}

void TsGenerator::writeNull(uint8_t* p) {
    p[0] = 0x47;
    p[1] = 0x1F;
    p[2] = 0xFF;
    p[3] = 0x10;
    std::memset(p + 4, 0xFF, kPayloadSize);
}

void TsGenerator::generate(uint8_t* out, int packetCount, int64_t nowMs) {
    if (!anchored_) {
        anchorMs_ = nowMs;
        anchored_ = true;
    }
    for (int k = 0; k < packetCount; ++k, out += kPacketSize) {
        const int64_t now = ticks_;
        for (Es& es : es_)
            if (es.averageBytes > 0) queueFrames(es, now);

        // What is due goes out earliest due first, PCR counted as 10 ms earlier than it is (its
        // jitter matters most) without starving the tables; then the elementary streams.
        int pcrService = -1;
        for (size_t i = 0; i < nextPcrTicks_.size(); ++i)
            if (nextPcrTicks_[i] <= now && (pcrService < 0 || nextPcrTicks_[i] < nextPcrTicks_[size_t(pcrService)]))
                pcrService = int(i);
        Table* table = nullptr;
        for (Table& t : tables_)
            if (t.nextDue <= now && (!table || t.nextDue < table->nextDue)) table = &t;
        if (pcrService >= 0 && table) {
            if (nextPcrTicks_[size_t(pcrService)] - msToTicks(kPcrPrecedenceMs) <= table->nextDue)
                table = nullptr;
            else
                pcrService = -1;
        }

        if (pcrService >= 0) {
            Es& video = es_[size_t(2 * pcrService)];
            if (video.count > 0)
                writePesPacket(out, video, true, now);
            else
                writeAdaptationOnly(out, video.pid, (pcrBase_ + uint64_t(now)) % kPcrWrap);
            int64_t& next = nextPcrTicks_[size_t(pcrService)];
            next += msToTicks(kPcrPeriodMs);
            if (next <= now) next = now + msToTicks(kPcrPeriodMs);
        } else if (table) {
            std::memcpy(out, table->packets.data() + size_t(table->sent) * kPacketSize, kPacketSize);
            if (table->isTdt) writeTdt(out, now);
            out[3] = uint8_t((out[3] & 0xF0) | nextCc(table->pid));
            if (++table->sent * kPacketSize >= int(table->packets.size())) {
                table->sent = 0;
                table->nextDue += table->periodTicks;
                if (table->nextDue <= now) table->nextDue = now + table->periodTicks;  // far behind: no burst
            }
        } else {
            // Earliest frame first among the elementary streams with data waiting.
            Es* pick = nullptr;
            for (Es& es : es_)
                if (es.count > 0 && (!pick || es.ring[es.head].enterTicks < pick->ring[pick->head].enterTicks))
                    pick = &es;
            if (pick)
                writePesPacket(out, *pick, false, now);
            else
                writeNull(out);
        }

        ++packetIndex_;
        ticks_ += int64_t(stepQuotient_);
        ticksRemainder_ += stepRemainder_;
        if (ticksRemainder_ >= bitRate_) {
            ticksRemainder_ -= bitRate_;
            ++ticks_;
        }
    }
}
