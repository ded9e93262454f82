/*
 * Builds, for each LNB, band and polarization, a list of the carriers the tuner can see at IF,
 * then answers Es/N0 and RF level queries against those lists. build() must run first: it copies
 * the scenario, works out the USALS and fixed-dish angles, fills the views and resets the event
 * state. applyEvents() replays the event list from scratch whenever the number of started or
 * finished events changes. esNoDb() and levelDbm() read that state through eventFactor() and
 * through the pointing gain cached on each view.
 */
#include "SkyModel.h"

#include <algorithm>
#include <cmath>

#include "Antenna.h"

namespace {

// levelDbm integrates each carrier's spectrum over a window this wide centred on the asked IF,
// then divides by this width, so a flat top that fills the window counts as 1.
constexpr double kWindowKhz = 1000.0;  // bandwidth of one RF reading

// Integral from 0 to x (kHz) of the raised-cosine power spectrum normalised to 1 on its flat
// top; odd in x.
double spectrumIntegral(const CarrierView& c, double x) {
    // The whole one-sided integral is flatHalf + skirt/2 = Rs/2: with Rs 27500 kS/s and roll-off
    // 0.35, flatHalf is 8937.5, skirt 9625, and 8937.5 + 4812.5 = 13750 kHz.
    const double ax = std::abs(x);
    double v;
    if (ax <= c.flatHalfKhz) {
        v = ax;
    } else if (ax < c.edgeHalfKhz) {
        const double s = ax - c.flatHalfKhz;
        // Integral of 0.5(1 + cos(pi s / skirt)); at s = skirt the sine term is 0, so this joins
        // the beyond-the-edge branch without a step.
        v = c.flatHalfKhz + 0.5 * s + c.skirtKhz / (2.0 * M_PI) * std::sin(M_PI * s / c.skirtKhz);
    } else {
        v = c.flatHalfKhz + 0.5 * c.skirtKhz;
    }
    return x < 0 ? -v : v;
}

// Power spectral density of a carrier at x kHz from its centre, 1 on its flat top.
double spectrumDensity(const CarrierView& c, double x) {
    const double ax = std::abs(x);
    if (ax <= c.flatHalfKhz) return 1.0;
    if (ax >= c.edgeHalfKhz) return 0.0;
    // Falls from 1 at the flat top's end (cos 0) to 0 at the skirt's edge (cos pi).
    return 0.5 * (1.0 + std::cos(M_PI * (ax - c.flatHalfKhz) / c.skirtKhz));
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
    // No fade (factor 1) and every carrier on, matching eventsApplied_ {0, 0} so applyEvents
    // starts from a consistent state.
    fadeLin_.assign(sc_.satellites.size(), 1.0);
    carrierOn_.clear();
    for (const Satellite& s : sc_.satellites) carrierOn_.emplace_back(s.transponders.size(), char(1));
    nudgeDeg_ = 0;
    eventsApplied_ = {0, 0};
    fixedAngle_.clear();
    for (const LnbConfig& l : sc_.lnbs) {
        // Positions are in tenths of a degree, and those above 1800 wrap to negative: 3450 becomes
        // -150, that is -15.0.
        const double lon = (l.fixedPosition > 1800 ? l.fixedPosition - 3600 : l.fixedPosition) / 10.0;
        fixedAngle_.push_back(antenna::usalsAngleDeg(sc_.latitudeDeg, sc_.longitudeDeg, lon, nullptr));
    }

    // Four views per LNB, indexed (lnb * 2 + high) * 2 + pol as in view(): LNB 1, high band, pol 0
    // is index 6.
    views_.assign(sc_.lnbs.size() * 4, BandView{});
    const double apertureM = sc_.dish.apertureCm / 100.0;
    for (size_t li = 0; li < sc_.lnbs.size(); ++li) {
        const LnbConfig& lnb = sc_.lnbs[li];
        // XPD in dB to a linear power factor: 30 dB gives 0.001.
        const double crossPolarLin = std::pow(10.0, -lnb.xpdDb / 10.0);
        for (int high = 0; high < 2; ++high) {
            const double lo = trueLoKhz(int(li), high != 0);
            for (size_t si = 0; si < sc_.satellites.size(); ++si) {
                const Satellite& sat = sc_.satellites[si];
                for (size_t ti = 0; ti < sat.transponders.size(); ++ti) {
                    const Transponder& t = sat.transponders[ti];
                    // An inverted LNB has its oscillator above the RF, so IF = LO - RF; otherwise
                    // RF 11778000 with LO 9750000 gives IF 2028000 kHz.
                    const double ifKhz = lnb.inverted ? lo - double(t.rfKhz) : double(t.rfKhz) - lo;
                    CarrierView c;
                    const double rsKhz = double(t.symbolRateSps) / 1000.0;
                    c.ifKhz = ifKhz;
                    c.flatHalfKhz = (1.0 - t.rollOff) * rsKhz / 2.0;
                    c.edgeHalfKhz = (1.0 + t.rollOff) * rsKhz / 2.0;
                    c.skirtKhz = t.rollOff * rsKhz;
                    // Carriers wholly outside the tuner's input filter never reach it.
                    if (ifKhz + c.edgeHalfKhz < sc_.ifMinMhz * 1000.0 || ifKhz - c.edgeHalfKhz > sc_.ifMaxMhz * 1000.0)
                        continue;
                    c.cnLin = std::pow(10.0, t.cnDb / 10.0);
                    c.beamScale = M_PI * apertureM / (antenna::kSpeedOfLightMps / (double(t.rfKhz) * 1000.0));
                    c.satellite = int(si);
                    c.transponder = int(ti);
                    c.highBand = high != 0;
                    // Received on its own probe, and XPD weaker on the other one.
                    for (int pol = 0; pol < 2; ++pol) {
                        CarrierView seen = c;
                        seen.polarization = pol;
                        seen.crossPolar = pol != t.polarization;
                        if (seen.crossPolar) seen.cnLin *= crossPolarLin;
                        BandView& v = views_[(li * 2 + size_t(high)) * 2 + size_t(pol)];
                        v.carriers.push_back(seen);
                        // Range lookups start at ifKhz - widestEdgeKhz, so no carrier whose skirt
                        // reaches the point is skipped.
                        v.widestEdgeKhz = std::max(v.widestEdgeKhz, seen.edgeHalfKhz);
                    }
                }
            }
        }
    }
    // esNoDb and levelDbm binary-search these lists, so they must be sorted by IF; stable_sort
    // keeps build order among equal IFs.
    for (BandView& v : views_)
        std::stable_sort(v.carriers.begin(), v.carriers.end(),
                         [](const CarrierView& a, const CarrierView& b) { return a.ifKhz < b.ifKhz; });
}

void SkyModel::applyEvents(int64_t elapsedMs) {
    // The state only changes when an event starts or a fade ends.
    std::pair<size_t, size_t> applied{0, 0};
    for (const SkyEvent& e : sc_.events) {
        // Each comparison adds 1 or 0; the pair counts started events and fades that have ended.
        applied.first += e.atMs <= elapsedMs;
        applied.second += e.kind == SkyEvent::Kind::Fade && e.untilMs <= elapsedMs;
    }
    // The state depends only on these two counts, so if neither changed there is nothing to redo.
    if (applied == eventsApplied_) return;
    eventsApplied_ = applied;
    std::fill(fadeLin_.begin(), fadeLin_.end(), 1.0);
    for (auto& on : carrierOn_) std::fill(on.begin(), on.end(), char(1));
    nudgeDeg_ = 0;
    // Satellites are matched by code; -1 when none has it, and carrier and fade events then do
    // nothing.
    auto satelliteIndex = [&](int code) {
        for (size_t i = 0; i < sc_.satellites.size(); ++i)
            if (sc_.satellites[i].code == code) return int(i);
        return -1;
    };
    for (const SkyEvent& e : sc_.events) {
        // Depends on the event list being in time order: entries after the first future one are
        // never read.
        if (e.atMs > elapsedMs) break;  // in time order
        const int si = satelliteIndex(e.satellite);
        switch (e.kind) {
        case SkyEvent::Kind::CarrierOff:
        case SkyEvent::Kind::CarrierOn:
            if (si < 0) break;
            // Every transponder with that number is switched, and a later event overrides an
            // earlier one.
            for (size_t ti = 0; ti < sc_.satellites[size_t(si)].transponders.size(); ++ti)
                if (sc_.satellites[size_t(si)].transponders[ti].number == e.transponder)
                    carrierOn_[size_t(si)][ti] = e.kind == SkyEvent::Kind::CarrierOn;
            break;
        case SkyEvent::Kind::Fade:
            // A fade counts only until untilMs; its dB value becomes a power factor (3 dB about
            // 0.5), and overlapping fades on one satellite multiply.
            if (si >= 0 && elapsedMs < e.untilMs) fadeLin_[size_t(si)] *= std::pow(10.0, -e.value / 10.0);
            break;
        case SkyEvent::Kind::Nudge:
            // Nudges add up and are never undone until the next replay starts from 0.
            nudgeDeg_ += e.value;
            break;
        }
    }
}

double SkyModel::trueLoKhz(int lnb, bool highBand) const {
    const LnbConfig& l = sc_.lnbs[size_t(lnb)];
    // The true oscillator includes the LNB's error, so IFs shift against the caller's nominal
    // plan.
    return highBand ? double(l.lo2Khz + l.lo2ErrorKhz) : double(l.lo1Khz + l.lo1ErrorKhz);
}

double SkyModel::offAxisDeg(int lnb, int satellite, double motorAngleDeg) const {
    const LnbConfig& l = sc_.lnbs[size_t(lnb)];
    // A fixed LNB ignores the motor: its loss comes from the angle between the satellite and the
    // one it is fixed on.
    if (!l.onMotor) return std::abs(usals_[size_t(satellite)] - fixedAngle_[size_t(lnb)]);
    const double along = motorAngleDeg - usals_[size_t(satellite)];
    // Along-arc error and the dish's elevation error combine as a right angle: 3 and 4 degrees
    // give 5.
    return std::hypot(along, sc_.dish.elevationErrorDeg);
}

double SkyModel::pointingGain(int lnb, const CarrierView& c, double motorAngleDeg) const {
    // Exact match only; the NaN initial value never compares equal, so the first call always
    // computes.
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
    // The other polarization's carriers that overlap this one's centre add to the noise
    // (in units of the noise density, like cnLin).
    double leaked = 0.0;
    // This view holds both probes' carriers; those whose crossPolar flag differs from c's are the
    // other polarization, and spectrumDensity gives 0 for any that do not reach c's centre.
    const BandView& v = view(lnb, c.highBand, c.polarization);
    auto it = std::lower_bound(v.carriers.begin(), v.carriers.end(), c.ifKhz - v.widestEdgeKhz,
                               [](const CarrierView& o, double f) { return o.ifKhz < f; });
    for (; it != v.carriers.end() && it->ifKhz <= c.ifKhz + v.widestEdgeKhz; ++it)
        if (it->crossPolar != c.crossPolar)
            leaked += it->cnLin * eventFactor(*it) * spectrumDensity(*it, c.ifKhz - it->ifKhz) *
                      pointingGain(lnb, *it, motorAngleDeg);
    // Noise density is 1, so cnLin 100 with gain 1 and leak 1 gives 100 / 2, about 17 dB; the
    // 1e-30 floor keeps log10 finite when the carrier is off or out of sight.
    return 10.0 * std::log10(std::max(c.cnLin * eventFactor(c) * g, 1e-30) / (1.0 + leaked));
}

double SkyModel::levelDbm(int lnb, bool highBand, int polarization, double ifKhz, double motorAngleDeg) const {
    const double floor = floorDbm(ifKhz);
    // An LNB index outside the scenario reads just the noise floor.
    if (lnb < 0 || lnb >= int(sc_.lnbs.size())) return floor;
    const BandView& v = view(lnb, highBand, polarization);
    // Any carrier whose skirt touches the window lies within this distance of its centre.
    const double reach = v.widestEdgeKhz + kWindowKhz / 2.0;
    auto it = std::lower_bound(v.carriers.begin(), v.carriers.end(), ifKhz - reach,
                               [](const CarrierView& c, double f) { return c.ifKhz < f; });
    double carriers = 0.0;  // sum of carrier powers in the window, in units of the noise power
    for (; it != v.carriers.end() && it->ifKhz <= ifKhz + reach; ++it) {
        const CarrierView& c = *it;
        const double lo = ifKhz - kWindowKhz / 2.0 - c.ifKhz, hi = ifKhz + kWindowKhz / 2.0 - c.ifKhz;
        if (hi <= -c.edgeHalfKhz || lo >= c.edgeHalfKhz) continue;
        // Fraction of the window filled, relative to a flat top: a 500 kS/s carrier wholly inside
        // it gives 500 / 1000 = 0.5.
        const double share = (spectrumIntegral(c, hi) - spectrumIntegral(c, lo)) / kWindowKhz;
        carriers += c.cnLin * eventFactor(c) * share * pointingGain(lnb, c, motorAngleDeg);
    }
    // Noise (1) plus carrier power in noise units: carriers 9 reads 10 dB above the floor.
    return floor + 10.0 * std::log10(1.0 + carriers);
}
