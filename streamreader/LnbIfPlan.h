// How a tuning call's frequency reaches the demodulator through the LNB, shared by every back-end
// of the C interface: the band (the 22 kHz tone and the second oscillator from the switch
// frequency up), the oscillator, and the intermediate frequency the tuner is set to.
#pragma once

#include <cstdint>

template <typename IfKhz>
struct LnbIfPlan {
    bool highBand = false;
    int64_t lofKhz = 0;  // the oscillator of the band
    int sign = 1;        // +1: RF = LOF + IF; -1: RF = LOF - IF (oscillator above the band: mirrored)
    IfKhz ifKhz{};       // intermediate frequency, kHz
    int polarization = 0;
    // The caller's frequency of an intermediate frequency in this band.
    int32_t rfKhz(int64_t ifKhzValue) const { return int32_t(lofKhz + sign * ifKhzValue); }
};

// The plan of a call's frequency and oscillator arguments (kHz). A caller may hand the mirrored plan
// of an inverted LNB (an oscillator above the band, as in C band): the IF is then LOF - RF.
template <typename IfKhz>
LnbIfPlan<IfKhz> resolveLnbIf(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                              int32_t lofSwitchKhz) {
    LnbIfPlan<IfKhz> p;
    p.highBand = freqKhz >= lofSwitchKhz;
    p.lofKhz = p.highBand ? lof2Khz : lof1Khz;
    const int64_t diff = int64_t(freqKhz) - p.lofKhz;
    p.sign = diff >= 0 ? 1 : -1;
    p.ifKhz = IfKhz(diff >= 0 ? diff : -diff);
    p.polarization = polarization & 1;
    return p;
}
