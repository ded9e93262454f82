// The demodulator's sample port: symbols of the true constellation with Gaussian noise at the
// carrier's Es/N0, or, at input point 24, the MODCOD tokens of the received PL headers.
#include <algorithm>
#include <cmath>

#include "Simulator.h"

namespace {

constexpr int kTokenInputPoint = 24;
// Noise of an unlocked demodulator, per axis in sample units: most samples land outside the
// central square of the constellation analysis.
constexpr double kUnlockedSigma = 100.0;

struct Ring {
    int points;
    double radius;  // relative
    double phaseDeg;
};

double apsk16Gamma(int fec) {
    switch (fec) {
    case 2: return 3.15;
    case 3: return 2.85;
    case 4: return 2.75;
    case 5: return 2.70;
    case 8: return 2.60;
    case 9: return 2.57;
    default: return 2.70;
    }
}

void apsk32Gammas(int fec, double& g1, double& g2) {
    switch (fec) {
    case 3: g1 = 2.84, g2 = 5.27; break;
    case 4: g1 = 2.72, g2 = 4.87; break;
    case 5: g1 = 2.64, g2 = 4.64; break;
    case 8: g1 = 2.54, g2 = 4.33; break;
    case 9: g1 = 2.53, g2 = 4.30; break;
    default: g1 = 2.70, g2 = 4.70; break;
    }
}

// Rings of each constellation (DVB-S2 geometry; the DVB-S2X families as ring approximations)
// and the radius of the outer ring in sample units.
std::vector<Ring> rings(Modulation m, int fec, double& outerRadius) {
    switch (m) {
    case Modulation::Qpsk:
        outerRadius = 55;
        return {{4, 1.0, 45}};
    case Modulation::Psk8:
        outerRadius = 55;
        return {{8, 1.0, 0}};
    case Modulation::Apsk8L:
        outerRadius = 55;
        return {{4, 1.0, 45}, {4, 2.2, 0}};
    case Modulation::Apsk16:
    case Modulation::Apsk16L:
        outerRadius = 64;
        return {{4, 1.0, 45}, {12, apsk16Gamma(fec), 15}};
    case Modulation::Apsk32:
    case Modulation::Apsk32L: {
        outerRadius = 73;
        double g1, g2;
        apsk32Gammas(fec, g1, g2);
        return {{4, 1.0, 45}, {12, g1, 15}, {16, g2, 0}};
    }
    case Modulation::Apsk64:
        outerRadius = 73;
        return {{4, 1.0, 45}, {12, 2.4, 15}, {20, 4.3, 9}, {28, 7.0, 0}};
    case Modulation::Apsk64L:
        outerRadius = 73;
        return {{16, 1.0, 11.25}, {16, 1.9, 0}, {16, 2.7, 11.25}, {16, 3.5, 0}};
    case Modulation::Apsk128:
        outerRadius = 73;
        return {{16, 1.0, 11.25}, {16, 1.7, 0}, {16, 2.4, 11.25}, {16, 3.1, 0}, {16, 3.8, 11.25}, {48, 4.6, 0}};
    case Modulation::Apsk256:
    case Modulation::Apsk256L:
        outerRadius = 73;
        return {{32, 1.0, 5.625}, {32, 1.6, 0}, {32, 2.2, 5.625}, {32, 2.8, 0}, {64, 3.5, 2.8125}, {64, 4.2, 0}};
    }
    outerRadius = 55;
    return {{4, 1.0, 45}};
}

uint8_t toSample(double v) { return uint8_t(int8_t(std::clamp(std::lround(v), -128L, 127L))); }

}  // namespace

void Simulator::prepareConstellation() {
    const CarrierView* c = tunedCarrier();
    constellation_.clear();
    tokenWeights_.clear();
    tokenColumns_.clear();
    if (!c) return;
    const Transponder& t = sky_.transponder(*c);

    double outer = 55;
    const std::vector<Ring> rs = rings(t.modulation, t.fec, outer);
    const double largest = rs.back().radius;
    double energy = 0;
    for (const Ring& r : rs)
        for (int k = 0; k < r.points; ++k) {
            const double a = (r.phaseDeg + 360.0 * k / r.points) * M_PI / 180.0;
            const double radius = outer * r.radius / largest;
            constellation_.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)));
            energy += radius * radius;
        }
    constellationEnergy_ = energy / double(constellation_.size());

    // Token mix: the Modcods weights of an ACM / VCM carrier, else its one MODCOD.
    double sum = 0;
    if (t.mode != CodingMode::Ccm && !t.modcods.empty()) {
        for (const ModcodShare& s : t.modcods) {
            sum += s.weight;
            tokenWeights_.push_back(sum);
            tokenColumns_.push_back(modcod::tokenColumn(t.system, s.modulation, s.fec));
        }
    }
    if (sum <= 0) {
        tokenWeights_.assign(1, 1.0);
        tokenColumns_.assign(1, modcod::tokenColumn(t.system, t.modulation, t.fec));
    }
    tokenRow_ = t.system == DvbSystem::S ? 0 : 1 + 2 * (t.shortFrame ? 1 : 0) + (t.pilots ? 1 : 0);
}

void Simulator::writeSymbols(uint8_t* samples, int32_t count, double esNoDb) {
    // Es/N0 = mean |s|^2 / N0, N0 split evenly between I and Q.
    const double sigma = std::sqrt(constellationEnergy_ / (2.0 * std::pow(10.0, esNoDb / 10.0)));
    const uint32_t points = uint32_t(constellation_.size());
    for (int32_t i = 0; i < count; ++i) {
        const auto& s = constellation_[iqRng_.below(points)];
        samples[2 * i] = toSample(s.first + sigma * iqRng_.gaussian());
        samples[2 * i + 1] = toSample(s.second + sigma * iqRng_.gaussian());
    }
}

void Simulator::writeTokens(uint8_t* samples, int32_t count) {
    const double total = tokenWeights_.back();
    for (int32_t i = 0; i < count; ++i) {
        const double pick = tokenRng_.uniform() * total;
        const size_t k = size_t(std::upper_bound(tokenWeights_.begin(), tokenWeights_.end(), pick) - tokenWeights_.begin());
        const int column = tokenColumns_[std::min(k, tokenColumns_.size() - 1)];
        samples[2 * i] = uint8_t(8 * column + int(tokenRng_.below(8)));
        samples[2 * i + 1] = uint8_t(8 * tokenRow_ + 32 + int(tokenRng_.below(8)));
    }
}

void Simulator::writeNoise(uint8_t* samples, int32_t count) {
    for (int32_t i = 0; i < 2 * count; ++i) samples[i] = toSample(kUnlockedSigma * iqRng_.gaussian());
}

int32_t Simulator::iqScan(int32_t inputPoint, uint8_t* samples, int32_t count) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !(deviceCaps() & kCapIqScan) || !samples || count <= 0) return 0;
    // The capture itself lasts count symbols at the tuned carrier's rate (the rate asked for
    // when nothing is tuned).
    double rateSps = 0;
    if (const CarrierView* c = tunedCarrier()) rateSps = double(sky_.transponder(*c).symbolRateSps);
    else if (tuned_.active) rateSps = double(tuned_.symbolRateSps);
    const double captureMs = rateSps > 0 ? count / rateSps * 1000.0 : 0.0;
    const int64_t now = spend(sky_.scenario().iqMs + int(std::lround(captureMs)));
    if (!tuned_.active || !refreshLock(now) || constellation_.empty()) {
        writeNoise(samples, count);
        return 1;
    }
    if (inputPoint == kTokenInputPoint) {
        writeTokens(samples, count);
    } else {
        writeSymbols(samples, count, sky_.esNoDb(tuned_.lnb, *tunedCarrier(), motorAngle(now)));
    }
    return 1;
}
