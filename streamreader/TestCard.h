// A short MPEG-1 video clip (an elementary stream of I and P pictures at 25 pictures/s, made at
// build time) that the stream generator loops as a service's video. The clip is cut into access
// units (sequence and GOP headers with the picture that follows them); the generator sends them in
// a loop with its own PTS and PCR, so the timestamps run on without a jump at the loop point.
//
// TestCardLibrary finds the clip of a service by name in a folder holding index.txt: one line per
// clip, "<file name><TAB><service name>", the name "*" marking the clip for any other service.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TestCard {
    static constexpr int kFrameRateCode = 3;  // 25 pictures/s, the generator's video rate

    std::vector<uint8_t> bytes;  // the elementary stream, sequence_end_code removed
    struct Unit {
        uint32_t offset, size;
    };
    std::vector<Unit> units;  // one per picture, in coded order (= display order: no B pictures)
    int width = 0, height = 0;

    // Average coded bytes per picture.
    double averageBytes() const { return units.empty() ? 0.0 : double(bytes.size()) / double(units.size()); }

    // Cuts an MPEG-1 video elementary stream into pictures. Accepted: the clip starts with a
    // sequence header at 25 pictures/s, has no B picture and its first picture is an I picture,
    // so that it can be played from its start again after its last picture. The sequence
    // headers are rewritten to announce a variable bit rate with the largest buffer and every
    // picture's vbv_delay to "variable": the generator pads pictures with zero bytes up to the
    // service's share of the carrier. nullopt when the stream is not such a clip.
    static std::optional<TestCard> parse(std::vector<uint8_t> es);
    static std::optional<TestCard> load(const std::string& path);
};

class TestCardLibrary {
public:
    explicit TestCardLibrary(std::string folder) : folder_(std::move(folder)) {}

    // The clip of the service called name, else the clip for any service, else null (the
    // generator then sends its flat grey pictures). Clips are read once and shared.
    std::shared_ptr<const TestCard> find(const std::string& name);

private:
    std::shared_ptr<const TestCard> clip(const std::string& file);
    void readIndex();

    std::string folder_;
    std::mutex mutex_;
    bool indexRead_ = false;
    std::map<std::string, std::string> files_;  // service name -> file
    std::map<std::string, std::shared_ptr<const TestCard>> clips_;  // file -> clip (null: unusable)
};
