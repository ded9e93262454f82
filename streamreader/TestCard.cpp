/*
 * Loads an MPEG-1 video clip, checks that it can be looped, cuts it into picture units and
 * rewrites its rate fields in place. TestCardLibrary reads index.txt on the first find, maps
 * service names to file names, and parses each file at most once. A file that fails to parse is
 * cached as null. readIndex and clip are called only from find, with the mutex held.
 */
#include "TestCard.h"

#include <fstream>
#include <iterator>

namespace {

constexpr uint8_t kPictureStart = 0x00, kSequenceHeader = 0xB3, kGroupStart = 0xB8, kSequenceEnd = 0xB7;
constexpr int kPictureI = 1, kPictureB = 3;

}  // namespace

std::optional<TestCard> TestCard::parse(std::vector<uint8_t> es) {
    TestCard card;
    const size_t size = es.size();
    // The clip must hold at least 12 bytes and open with the start code 00 00 01 B3.
    if (size < 12 || es[0] != 0 || es[1] != 0 || es[2] != 1 || es[3] != kSequenceHeader) return std::nullopt;

    size_t unitStart = 0, end = size;
    bool unitHasPicture = false;
    for (size_t i = 0; i + 3 < size; ++i) {
        if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1) continue;
        const uint8_t code = es[i + 3];
        if (code == kSequenceEnd) {
            end = i;
            break;
        }
        const bool opensUnit = code == kSequenceHeader || code == kGroupStart || code == kPictureStart;
        // A header or picture start closes the current unit only once that unit holds a picture.
        // So for B3 B8 00 … 00, the sequence header, GOP header and first picture form one unit,
        // and the second 00 starts the next.
        if (opensUnit && unitHasPicture) {
            card.units.push_back({uint32_t(unitStart), uint32_t(i - unitStart)});
            unitStart = i;
            unitHasPicture = false;
        }
        if (code == kSequenceHeader) {
            // The sequence header needs 4 start-code bytes plus the 8 bytes h[0..7] read below.
            if (i + 12 > size) return std::nullopt;
            uint8_t* h = es.data() + i + 4;
            // Width and height are 12 bits each. For example, h = 16 02 40 gives 0x160 = 352 and
            // 0x240 = 576.
            const int width = h[0] << 4 | h[1] >> 4, height = (h[1] & 0x0F) << 8 | h[2];
            if ((h[3] & 0x0F) != kFrameRateCode || width == 0 || height == 0) return std::nullopt;
            if (card.width == 0) {
                card.width = width;
                card.height = height;
            }
            // bit_rate 0x3FFFF (variable), marker, vbv_buffer_size 1023; constrained flag and
            // the quantiser matrix flags kept.
            h[4] = 0xFF;
            h[5] = 0xFF;
            h[6] = 0xFF;
            h[7] = uint8_t(0xF8 | (h[7] & 0x07));
        } else if (code == kPictureStart) {
            if (i + 8 > size) return std::nullopt;
            uint8_t* h = es.data() + i + 4;
            // picture_coding_type is the 3 bits after the 10-bit temporal_reference, which means
            // bits 5..3 of h[1].
            const int type = (h[1] >> 3) & 0x07;
            // units stays empty until a second picture closes the first unit, so this test applies
            // to the first picture only.
            if (type == kPictureB || (card.units.empty() && type != kPictureI)) return std::nullopt;
            // vbv_delay 0xFFFF: the decoder does not model the buffer of a variable-rate stream.
            h[1] |= 0x07;
            h[2] = 0xFF;
            h[3] |= 0xF8;
            unitHasPicture = true;
        }
    }
    // The last unit runs to the sequence end code, or to the end of the data.
    if (unitHasPicture) card.units.push_back({uint32_t(unitStart), uint32_t(end - unitStart)});
    if (card.units.empty()) return std::nullopt;
    es.resize(end);
    card.bytes = std::move(es);
    return card;
}

std::optional<TestCard> TestCard::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(std::move(bytes));
}

void TestCardLibrary::readIndex() {
    indexRead_ = true;
    std::ifstream in(folder_ + "index.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR of CRLF line endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) continue;
        const std::string file = line.substr(0, tab);
        // The index names files of its own folder only.
        if (file.find('/') != std::string::npos || file == "." || file == "..") continue;
        // emplace keeps the first line when a service name is repeated.
        files_.emplace(line.substr(tab + 1), file);
    }
}

std::shared_ptr<const TestCard> TestCardLibrary::clip(const std::string& file) {
    auto it = clips_.find(file);
    if (it != clips_.end()) return it->second;
    std::shared_ptr<const TestCard> card;
    if (std::optional<TestCard> loaded = TestCard::load(folder_ + file))
        card = std::make_shared<const TestCard>(std::move(*loaded));
    // Caching the null result stops an unusable file from being reread on later finds.
    clips_.emplace(file, card);
    return card;
}

std::shared_ptr<const TestCard> TestCardLibrary::find(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!indexRead_) readIndex();
    // If the named clip's file fails to parse, the "*" clip is tried next.
    for (const std::string& key : {name, std::string("*")}) {
        auto it = files_.find(key);
        if (it == files_.end()) continue;
        if (std::shared_ptr<const TestCard> card = clip(it->second)) return card;
    }
    return nullptr;
}
