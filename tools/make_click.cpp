// Writes the short camera-click sound the program plays when a registration, a scan or a screenshot
// ends: 16-bit mono PCM WAV, 44.1 kHz, a 60 ms decaying noise burst with a second, softer one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
void put32(std::FILE* f, uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(int((v >> (8 * i)) & 0xFF), f);
}
void put16(std::FILE* f, uint16_t v) {
    std::fputc(v & 0xFF, f);
    std::fputc(v >> 8, f);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_click OUTPUT.wav\n");
        return 2;
    }
    constexpr int kRate = 44100;
    std::vector<int16_t> samples(kRate * 12 / 100);   // 120 ms
    uint32_t noise = 12345;                            // fixed seed: the same file every build
    for (size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double white = (int32_t(noise >> 8) / double(1 << 23)) - 1.0;
        const double t = double(i) / kRate;
        // Shutter opening at 0 ms, closing at 55 ms, each a few milliseconds of decaying noise.
        double envelope = std::exp(-t / 0.006);
        if (t > 0.055) envelope += 0.6 * std::exp(-(t - 0.055) / 0.008);
        samples[i] = int16_t(std::lround(white * envelope * 20000.0));
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);          // PCM
    put16(f, 1);          // mono
    put32(f, kRate);
    put32(f, kRate * 2);  // bytes per second
    put16(f, 2);          // block align
    put16(f, 16);         // bits per sample
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (int16_t s : samples) put16(f, uint16_t(s));
    return std::fclose(f) == 0 ? 0 : 1;
}
