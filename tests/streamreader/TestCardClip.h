// A hand-made MPEG-1 video clip for the test card tests: a sequence header and GOP header before
// the first picture, I then P pictures, each picture one slice whose bytes name the picture
// (0x40 + index), so that a reader can tell which picture of the clip it is looking at.
#pragma once

#include <cstdint>
#include <vector>

namespace testclip {

inline void append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void sequenceHeader(std::vector<uint8_t>& out, int width, int height, int rateCode) {
    // bit_rate 0x048D1 (7 456 x 400 bit/s), marker, vbv_buffer_size 0x159, constrained 0, no matrices
    append(out, {0x00, 0x00, 0x01, 0xB3, uint8_t(width >> 4), uint8_t((width & 0x0F) << 4 | height >> 8),
                 uint8_t(height), uint8_t(0x10 | rateCode), 0x12, 0x34, 0x65, 0x78});
}

inline void gopHeader(std::vector<uint8_t>& out) { append(out, {0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x40}); }

// type: 1 I, 2 P, 3 B; vbv_delay 0x1234.
inline void picture(std::vector<uint8_t>& out, int temporalReference, int type, int index, int sliceBytes) {
    append(out, {0x00, 0x00, 0x01, 0x00, uint8_t(temporalReference >> 2),
                 uint8_t((temporalReference & 3) << 6 | type << 3 | 0x00), 0x24, 0x68});
    append(out, {0x00, 0x00, 0x01, 0x01});
    out.insert(out.end(), size_t(sliceBytes), uint8_t(0x40 + index));
}

// pictures pictures at 25 pictures/s, a sequence and GOP header every gop pictures.
inline std::vector<uint8_t> clip(int pictures, int gop, int sliceBytes, int rateCode = 3) {
    std::vector<uint8_t> out;
    for (int k = 0; k < pictures; ++k) {
        if (k % gop == 0) {
            sequenceHeader(out, 352, 288, rateCode);
            gopHeader(out);
        }
        picture(out, k % gop, k % gop == 0 ? 1 : 2, k, sliceBytes);
    }
    return out;
}

}  // namespace testclip
