#include "SkyModel.h"

#include <algorithm>
#include <cmath>

#include "Antenna.h"

namespace {

constexpr double kWindowKhz = 1000.0;  // bandwidth of one RF reading

// Integral from 0 to x (kHz) of the raised-cosine power spectrum normalised to 1 on its flat
// top; odd in x.
double spectrumIntegral(const CarrierView& c, double x) {
    const double ax = std::abs(x);
    double v;
    if (ax <= c.flatHalfKhz) {
        v = ax;
    } else if (ax < c.edgeHalfKhz) {
        const double s = ax - c.flatHalfKhz;
        v = c.flatHalfKhz + 0.5 * s + c.skirtKhz / (2.0 * M_PI) * std::sin(M_PI * s / c.skirtKhz);
    } else {
        v = c.flatHalfKhz + 0.5 * c.skirtKhz;
    }
    return x < 0 ? -v : v;
}

}  // namespace

void SkyModel::build(const Scenario& scenario) {
    sc_ = scenario;
    usals_.clear();
    belowHorizon_.clear();
    for (const Satellite& s : sc_.satellites) {
        bool below = false;
        usals_.push_back(antenna::usalsAngleDeg(sc_.latitudeDeg, sc_.longitudeDeg, s.longitudeDeg(), &below));
        belowHorizon_.push_back(below);
    }
    fixedAngle_.clear();
    for (const LnbConfig& l : sc_.lnbs) {
        const double lon = (l.fixedPosition > 1800 ? l.fixedPosition - 3600 : l.fixedPosition) / 10.0;
        fixedAngle_.push_back(antenna::usalsAngleDeg(sc_.latitudeDeg, sc_.longitudeDeg, lon, nullptr));
    }

    views_.assign(sc_.lnbs.size() * 4, BandView{});
    const double apertureM = sc_.dish.apertureCm / 100.0;
    for (size_t li = 0; li < sc_.lnbs.size(); ++li) {
        const LnbConfig& lnb = sc_.lnbs[li];
        for (int high = 0; high < 2; ++high) {
            const double lo = trueLoKhz(int(li), high != 0);
            for (size_t si = 0; si < sc_.satellites.size(); ++si) {
                const Satellite& sat = sc_.satellites[si];
                for (size_t ti = 0; ti < sat.transponders.size(); ++ti) {
                    const Transponder& t = sat.transponders[ti];
                    const double ifKhz = lnb.inverted ? lo - double(t.rfKhz) : double(t.rfKhz) - lo;
                    if (ifKhz < kIfMinKhz || ifKhz > kIfMaxKhz) continue;
                    CarrierView c;
                    const double rsKhz = double(t.symbolRateSps) / 1000.0;
                    c.ifKhz = ifKhz;
                    c.flatHalfKhz = (1.0 - t.rollOff) * rsKhz / 2.0;
                    c.edgeHalfKhz = (1.0 + t.rollOff) * rsKhz / 2.0;
                    c.skirtKhz = t.rollOff * rsKhz;
                    c.cnLin = std::pow(10.0, t.cnDb / 10.0);
                    c.beamScale = M_PI * apertureM / (antenna::kSpeedOfLightMps / (double(t.rfKhz) * 1000.0));
                    c.satellite = int(si);
                    c.transponder = int(ti);
                    BandView& v = views_[(li * 2 + size_t(high)) * 2 + size_t(t.polarization)];
                    v.carriers.push_back(c);
                    v.widestEdgeKhz = std::max(v.widestEdgeKhz, c.edgeHalfKhz);
                }
            }
        }
    }
    for (BandView& v : views_)
        std::stable_sort(v.carriers.begin(), v.carriers.end(),
                         [](const CarrierView& a, const CarrierView& b) { return a.ifKhz < b.ifKhz; });
}

double SkyModel::trueLoKhz(int lnb, bool highBand) const {
    const LnbConfig& l = sc_.lnbs[size_t(lnb)];
    return highBand ? double(l.lo2Khz + l.lo2ErrorKhz) : double(l.lo1Khz + l.lo1ErrorKhz);
}

double SkyModel::offAxisDeg(int lnb, int satellite, double motorAngleDeg) const {
    const LnbConfig& l = sc_.lnbs[size_t(lnb)];
    if (!l.onMotor) return std::abs(usals_[size_t(satellite)] - fixedAngle_[size_t(lnb)]);
    const double along = motorAngleDeg - usals_[size_t(satellite)];
    return std::hypot(along, sc_.dish.elevationErrorDeg);
}

double SkyModel::pointingGain(int lnb, const CarrierView& c, double motorAngleDeg) const {
    if (c.cachedMotorDeg == motorAngleDeg) return c.cachedGain;
    double gain = 0.0;
    if (!belowHorizon_[size_t(c.satellite)]) {
        const double theta = offAxisDeg(lnb, c.satellite, motorAngleDeg);
        // beamScale holds pi * D / lambda: the pattern takes D in wavelengths.
        gain = antenna::beamGain(theta, c.beamScale / M_PI, 1.0);
    }
    c.cachedMotorDeg = motorAngleDeg;
    c.cachedGain = gain;
    return gain;
}

double SkyModel::esNoDb(int lnb, const CarrierView& c, double motorAngleDeg) const {
    const double g = pointingGain(lnb, c, motorAngleDeg);
    return 10.0 * std::log10(c.cnLin * std::max(g, 1e-30));
}

double SkyModel::levelDbm(int lnb, bool highBand, int polarization, double ifKhz, double motorAngleDeg) const {
    const double floor = floorDbm(ifKhz);
    if (lnb < 0 || lnb >= int(sc_.lnbs.size())) return floor;
    const BandView& v = view(lnb, highBand, polarization);
    const double reach = v.widestEdgeKhz + kWindowKhz / 2.0;
    auto it = std::lower_bound(v.carriers.begin(), v.carriers.end(), ifKhz - reach,
                               [](const CarrierView& c, double f) { return c.ifKhz < f; });
    double carriers = 0.0;  // sum of carrier powers in the window, in units of the noise power
    for (; it != v.carriers.end() && it->ifKhz <= ifKhz + reach; ++it) {
        const CarrierView& c = *it;
        const double lo = ifKhz - kWindowKhz / 2.0 - c.ifKhz, hi = ifKhz + kWindowKhz / 2.0 - c.ifKhz;
        if (hi <= -c.edgeHalfKhz || lo >= c.edgeHalfKhz) continue;
        const double share = (spectrumIntegral(c, hi) - spectrumIntegral(c, lo)) / kWindowKhz;
        carriers += c.cnLin * share * pointingGain(lnb, c, motorAngleDeg);
    }
    return floor + 10.0 * std::log10(1.0 + carriers);
}
