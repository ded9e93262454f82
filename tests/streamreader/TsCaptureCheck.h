// An independent reader of a transport stream capture for the stream tests: sync bytes,
// continuity counters, PCR samples, PSI/SI sections with their CRC, PES headers with PTS.
// Written from ISO/IEC 13818-1 and EN 300 468, sharing no code with the generator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace tscheck {

inline uint32_t crc32Bitwise(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const bool feedback = ((crc >> 31) ^ (data[i] >> bit)) & 1;
            crc <<= 1;
            if (feedback) crc ^= 0x04C11DB7u;
        }
    return crc;
}

inline uint64_t readPts(const uint8_t* p) {
    return (uint64_t(p[0] >> 1) & 7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 | uint64_t(p[3]) << 7 |
           uint64_t(p[4] >> 1);
}

struct PesStart {
    uint64_t packet;  // index of the packet that starts the PES
    uint8_t streamId;
    uint64_t pts;
    bool headerValid;  // start code, '10' marker, PTS flag and PTS marker bits
    uint8_t es[4];     // first bytes of the elementary stream
};

class CaptureCheck {
public:
    // psiPids: PIDs whose payload is reassembled into sections; pesPids: PIDs carrying PES.
    CaptureCheck(std::set<uint16_t> psiPids, std::set<uint16_t> pesPids)
        : psiPids_(std::move(psiPids)), pesPids_(std::move(pesPids)) {}

    uint64_t packets = 0, syncErrors = 0, continuityErrors = 0, sizeErrors = 0;
    uint64_t sections = 0, crcErrors = 0;
    size_t longestSection = 0;  // bytes, header and CRC included
    std::map<uint16_t, uint64_t> packetsPerPid;
    std::map<uint16_t, std::vector<std::pair<uint64_t, uint64_t>>> pcr;  // PID -> (packet, PCR 27 MHz)
    // (PID, table_id, table_id_extension) -> packet indices where a section of it began
    std::map<std::tuple<uint16_t, uint8_t, uint16_t>, std::vector<uint64_t>> sectionStarts;
    std::vector<std::vector<uint8_t>> tdtSections;
    std::map<uint16_t, std::vector<PesStart>> pes;
    // Elementary stream bytes (PES payloads joined) of the PIDs named in esPids.
    std::set<uint16_t> esPids;
    std::map<uint16_t, std::vector<uint8_t>> es;

    void feed(const uint8_t* data, size_t size) {
        if (size % 188 != 0) ++sizeErrors;
        for (size_t off = 0; off + 188 <= size; off += 188) packet(data + off);
    }

private:
    struct SectionBuffer {
        std::vector<uint8_t> bytes;
        uint64_t startPacket = 0;
        bool active = false;
    };

    void packet(const uint8_t* p) {
        const uint64_t index = packets++;
        if (p[0] != 0x47) {
            ++syncErrors;
            return;
        }
        const uint16_t pid = uint16_t((p[1] & 0x1F) << 8 | p[2]);
        ++packetsPerPid[pid];
        if (pid == 0x1FFF) return;
        const bool pusi = p[1] & 0x40;
        const int afc = (p[3] >> 4) & 3;
        const int cc = p[3] & 0x0F;
        const bool hasPayload = afc & 1;
        auto last = lastCc_.find(pid);
        if (last != lastCc_.end()) {
            const int expected = hasPayload ? (last->second + 1) & 0x0F : last->second;
            if (cc != expected) ++continuityErrors;
        }
        lastCc_[pid] = cc;

        int at = 4;
        if (afc & 2) {
            const int length = p[4];
            if (length > 0 && (p[5] & 0x10) && length >= 7) {
                const uint64_t base = uint64_t(p[6]) << 25 | uint64_t(p[7]) << 17 | uint64_t(p[8]) << 9 |
                                      uint64_t(p[9]) << 1 | uint64_t(p[10] >> 7);
                const uint64_t ext = uint64_t(p[10] & 1) << 8 | p[11];
                pcr[pid].emplace_back(index, base * 300 + ext);
            }
            at = 5 + length;
        }
        if (!hasPayload || at >= 188) return;
        if (psiPids_.count(pid)) psiPayload(pid, index, p + at, 188 - at, pusi);
        if (pesPids_.count(pid) && pusi) pesHeader(pid, index, p + at, 188 - at);
        if (esPids.count(pid)) {
            int from = at;
            if (pusi) {
                if (at + 9 > 188) return;
                from = at + 9 + p[at + 8];
            }
            if (from < 188) es[pid].insert(es[pid].end(), p + from, p + 188);
        }
    }

    void psiPayload(uint16_t pid, uint64_t index, const uint8_t* d, int n, bool pusi) {
        SectionBuffer& buf = sectionBuffers_[pid];
        int pos = 0;
        if (pusi) {
            const int pointer = d[0];
            pos = 1;
            if (buf.active) append(pid, buf, d + pos, std::min(pointer, n - pos));
            pos += pointer;
            buf.active = false;
            while (pos < n && d[pos] != 0xFF) {
                buf.bytes.clear();
                buf.active = true;
                buf.startPacket = index;
                const int used = append(pid, buf, d + pos, n - pos);
                if (buf.active) break;  // section goes on in the next packet
                pos += used;
            }
        } else if (buf.active) {
            append(pid, buf, d, n);
        }
    }

    // Appends up to n bytes; completes the section when its length is reached. Returns bytes used.
    int append(uint16_t pid, SectionBuffer& buf, const uint8_t* d, int n) {
        int used = 0;
        while (used < n) {
            buf.bytes.push_back(d[used++]);
            if (buf.bytes.size() >= 3) {
                const size_t total = 3 + ((buf.bytes[1] & 0x0F) << 8 | buf.bytes[2]);
                if (buf.bytes.size() == total) {
                    complete(pid, buf);
                    buf.active = false;
                    break;
                }
            }
        }
        return used;
    }

    void complete(uint16_t pid, const SectionBuffer& buf) {
        ++sections;
        const std::vector<uint8_t>& s = buf.bytes;
        longestSection = std::max(longestSection, s.size());
        const bool syntax = s[1] & 0x80;
        uint16_t extension = 0;
        if (syntax) {
            if (s.size() < 12 || crc32Bitwise(s.data(), s.size()) != 0) ++crcErrors;
            if (s.size() >= 5) extension = uint16_t(s[3] << 8 | s[4]);
        }
        sectionStarts[{pid, s[0], extension}].push_back(buf.startPacket);
        if (s[0] == 0x70) tdtSections.push_back(s);
    }

    void pesHeader(uint16_t pid, uint64_t index, const uint8_t* d, int n) {
        PesStart start{index, 0, 0, false, {0, 0, 0, 0}};
        if (n >= 18 && d[0] == 0 && d[1] == 0 && d[2] == 1) {
            start.streamId = d[3];
            const bool marker = (d[6] & 0xC0) == 0x80;
            const bool ptsOnly = (d[7] & 0xC0) == 0x80 && d[8] >= 5;
            const bool ptsMarkers = (d[9] & 0xF1) == 0x21 && (d[11] & 1) && (d[13] & 1);
            start.headerValid = marker && ptsOnly && ptsMarkers;
            start.pts = readPts(d + 9);
            const int es = 9 + d[8];
            for (int i = 0; i < 4 && es + i < n; ++i) start.es[i] = d[es + i];
        }
        pes[pid].push_back(start);
    }

    std::set<uint16_t> psiPids_, pesPids_;
    std::map<uint16_t, int> lastCc_;
    std::map<uint16_t, SectionBuffer> sectionBuffers_;
};

}  // namespace tscheck
