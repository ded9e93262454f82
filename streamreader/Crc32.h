// CRC-32 of MPEG-2 sections (ISO/IEC 13818-1 annex A): polynomial 0x04C11DB7, initial value
// 0xFFFFFFFF, bits taken most significant first, no final inversion. A whole section including
// its own CRC field gives 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mpeg {

inline constexpr std::array<uint32_t, 256> kCrc32Table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    return table;
}();

inline uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ kCrc32Table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

}  // namespace mpeg
