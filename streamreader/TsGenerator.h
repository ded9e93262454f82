// The live MPEG transport stream of a locked carrier: PSI/SI tables, PCR, PES on every service's
// video and audio PIDs and null packets, packet by packet at the carrier's useful bit rate.
// Video is MPEG-1 video at 25 frames/s: a service's test card clip looped (when it has one that
// fits its share of the carrier), else intra pictures of flat grey; audio MPEG-1 Layer II
// silence at 48 kHz: decodable by any player, and padded with zero bytes up to the share of
// the bit rate each stream gets.
//
// Stream time is the packet count: packet n starts n * 188 * 8 / bitRate seconds after the first.
// PCR, PTS and the TDT follow that time, so the content is the same however fast it is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TestCard;

struct TsService {
    std::string name;
    uint16_t serviceId = 0, pmtPid = 0, videoPid = 0, audioPid = 0;
    // The clip looped as this service's video; null: flat grey pictures.
    std::shared_ptr<const TestCard> card = nullptr;
};

struct TsCarrierInfo {
    uint16_t onid = 0, tsid = 0;
    std::string provider;
    std::vector<TsService> services;
    uint16_t orbitalPositionTenths = 0;
    bool west = false;
    uint32_t freqKhz = 0;
    uint32_t symbolRateSps = 0;
    int polarization = 0;      // 0 H, 1 V, 2 L, 3 R
    int modulationSystem = 0;  // 0 DVB-S, 1 DVB-S2
    int modulationType = 1;    // 1 QPSK, 2 8PSK, 3 16APSK, 4 32APSK
    int rollOffCode = 0;       // 0 = 0.35, 1 = 0.25, 2 = 0.20
    int fecInner = 0;          // FEC_inner code of the satellite delivery system descriptor
    uint32_t bitRate = 0;      // useful bit rate, bit/s
    uint8_t inputStreamId = 0; // non-zero on a DVB-S2 multistream carrier: announced in the NIT
    std::string networkName;   // NIT network_name; empty: the provider's name
};

class TsGenerator {
public:
    static constexpr int kPacketSize = 188;
    static constexpr uint16_t kPatPid = 0x0000, kNitPid = 0x0010, kSdtPid = 0x0011, kTdtPid = 0x0014,
                              kNullPid = 0x1FFF;
    // nowMs counts milliseconds from this epoch, 2026-01-01 00:00:00 UTC (in Unix milliseconds).
    // The TDT shows that epoch + nowMs of the first generate() call + the stream time since.
    static constexpr int64_t kEpochUnixMs = 1767225600000;
    // Lowest bit rate used: a zero or tiny rate would stall the clock arithmetic.
    static constexpr uint32_t kMinBitRate = 100000;

    // Repetition periods in stream time, ms.
    static constexpr int kPatPmtPeriodMs = 80;
    static constexpr int kSdtNitPeriodMs = 1000;
    static constexpr int kTdtPeriodMs = 1000;
    static constexpr int kPcrPeriodMs = 30;
    // PTS lies this far after the time the frame enters the multiplex (decoder buffer delay).
    static constexpr int kPtsDelayMs = 500;

    explicit TsGenerator(TsCarrierInfo info, uint64_t seed);

    // Whether the service's video is its test card (false: flat grey, as when it has none or
    // the clip needs more than the service's share of the carrier).
    bool playsCard(int service) const;

    // Writes packetCount whole 188-byte packets to out.
    void generate(uint8_t* out, int packetCount, int64_t nowMs);

    const TsCarrierInfo& info() const { return info_; }
    uint32_t bitRate() const { return bitRate_; }
    double packetsPerSecond() const { return bitRate_ / double(kPacketSize * 8); }
    uint64_t packetCount() const { return packetIndex_; }

private:
    struct Table {
        uint16_t pid = 0;
        std::vector<uint8_t> packets;  // whole TS packets, continuity counter patched when sent
        int64_t periodTicks = 0;
        int64_t nextDue = 0;
        int sent = 0;  // packets of the current repetition already sent
        bool isTdt = false;
    };
    struct Frame {
        int64_t enterTicks;  // stream time at which the frame is ready to enter the multiplex
        int32_t size;        // elementary stream bytes
        uint32_t index;      // frame number in the elementary stream
        bool key;
    };
    static constexpr int kFrameRing = 64;
    struct Es {
        uint16_t pid = 0;
        uint8_t streamId = 0;
        bool video = false;
        int service = 0;
        int64_t intervalTicks = 0;
        int64_t nextFrameTicks = 0;
        uint32_t frameIndex = 0;
        int32_t averageBytes = 0;
        Frame ring[kFrameRing];
        int head = 0, count = 0;
        int32_t sentOfHead = 0;  // bytes of the head frame's PES (header included) already sent
        // PES header and the frame's headers, built when the frame starts; then the coded body
        // (video: the slices of a grey picture, or a whole picture of the clip), then zero bytes
        // up to the frame's size.
        uint8_t headers[64];
        int headersLength = 0;
        const uint8_t* body = nullptr;
        int bodySize = 0;
        std::vector<uint8_t> grey;  // slices of the flat grey picture
        std::shared_ptr<const TestCard> card;  // the looped clip, else grey pictures
        int32_t cardPadding = 0;  // zero bytes after each clip picture, up to the share
        int width = 0, height = 0;  // video picture size
    };

    void buildTables();
    void addTable(uint16_t pid, const std::vector<std::vector<uint8_t>>& sections, int periodMs, bool isTdt = false);
    void writeTdt(uint8_t* packet, int64_t streamTicks) const;
    void queueFrames(Es& es, int64_t now);
    void startFrame(Es& es);
    void writePesPacket(uint8_t* p, Es& es, bool withPcr, int64_t now);
    void writeAdaptationOnly(uint8_t* p, uint16_t pid, uint64_t pcr);
    void writeNull(uint8_t* p);
    void writePcr(uint8_t* field, uint64_t pcr) const;
    uint8_t nextCc(uint16_t pid) { return cc_[pid] = uint8_t((cc_[pid] + 1) & 0x0F); }
    uint64_t nextRandom();

    TsCarrierInfo info_;
    uint32_t bitRate_;
    uint64_t rng_;
    uint64_t pcrBase_;
    int64_t anchorMs_ = 0;
    bool anchored_ = false;

    // Stream time of the current packet in 27 MHz ticks, kept exact as quotient + remainder of
    // packetIndex * 188 * 8 * 27e6 / bitRate.
    uint64_t packetIndex_ = 0;
    int64_t ticks_ = 0;
    uint64_t ticksRemainder_ = 0;
    uint64_t stepQuotient_ = 0, stepRemainder_ = 0;

    std::vector<Table> tables_;
    std::vector<Es> es_;                 // per service: video at 2 i, audio at 2 i + 1
    std::vector<int64_t> nextPcrTicks_;  // per service
    int audioBitrateIndex_ = 10;         // MPEG-1 Layer II bitrate index of the audio frames
    uint8_t cc_[8192];
    std::vector<uint8_t> scratch_;  // picture headers under construction
};
