// What the receiver sees through each LNB: the carriers of every satellite converted to the
// tuner's IF with the LNB's true oscillator, sorted by IF, with the constants that the RF power
// of a 1 MHz reading and the pointing loss need. Built once per scenario; read-only afterwards.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "Scenario.h"

// One transponder as seen through one LNB band (22 kHz off: LO1, on: LO2) and polarization.
struct CarrierView {
    double ifKhz = 0;          // centre IF with the true oscillator
    double flatHalfKhz = 0;    // (1 - roll-off) * Rs / 2: end of the flat top
    double edgeHalfKhz = 0;    // (1 + roll-off) * Rs / 2: end of the skirt
    double skirtKhz = 0;       // roll-off * Rs
    double cnLin = 0;          // Es/N0 on the satellite, linear: flat top over the noise density
    double beamScale = 0;      // pi * D / lambda, for the aperture pattern
    int satellite = 0, transponder = 0;
    bool highBand = false;
    int polarization = 0;      // of the view: the LNB probe this carrier is received on
    bool crossPolar = false;   // the other polarization's carrier, leaked through the LNB's XPD
    // Gain at the last motor angle asked for: a sweep reads many frequencies per dish position.
    mutable double cachedMotorDeg = std::nan("");
    mutable double cachedGain = 0;
};

struct BandView {
    std::vector<CarrierView> carriers;  // sorted by ifKhz
    double widestEdgeKhz = 0;           // largest edgeHalfKhz of the list
};

class SkyModel {
public:
    // The usual tuner input range (IF, kHz); a scenario may set another.
    static constexpr double kIfMinKhz = kDefaultIfMinMhz * 1000, kIfMaxKhz = kDefaultIfMaxMhz * 1000;

    // Whether an IF (kHz) lies in the tuner's input range.
    bool inInputRange(double ifKhz) const {
        return ifKhz >= sc_.ifMinMhz * 1000.0 && ifKhz <= sc_.ifMaxMhz * 1000.0;
    }

    void build(const Scenario& scenario);

    const Scenario& scenario() const { return sc_; }
    const BandView& view(int lnb, bool highBand, int polarization) const {
        return views_[(size_t(lnb) * 2 + (highBand ? 1 : 0)) * 2 + size_t(polarization & 1)];
    }
    const Transponder& transponder(const CarrierView& c) const {
        return sc_.satellites[size_t(c.satellite)].transponders[size_t(c.transponder)];
    }
    const Satellite& satellite(const CarrierView& c) const { return sc_.satellites[size_t(c.satellite)]; }
    // True oscillator of an LNB band, kHz.
    double trueLoKhz(int lnb, bool highBand) const;

    // Off-axis angle (degrees) of a satellite for an LNB, the motorised dish at motorAngleDeg.
    double offAxisDeg(int lnb, int satellite, double motorAngleDeg) const;
    // Power gain of the dish for a carrier (1 on the axis); 0 when the satellite is below the horizon.
    double pointingGain(int lnb, const CarrierView& c, double motorAngleDeg) const;
    // Es/N0 (dB) of a carrier with the dish where it is: its power over the noise and over the
    // other polarization's carriers that leak onto its band.
    double esNoDb(int lnb, const CarrierView& c, double motorAngleDeg) const;

    double floorDbm(double ifKhz) const { return sc_.noiseFloorDbm + sc_.tiltDbPerGhz * (ifKhz / 1e6 - 1.0); }
    // RF power (dBm, without reading jitter) in the 1 MHz window centred on ifKhz; lnb < 0: no LNB.
    double levelDbm(int lnb, bool highBand, int polarization, double ifKhz, double motorAngleDeg) const;

    // Applies the scenario's events up to elapsedMs (ms since the scenario started): carriers
    // switched off or on, fades, the dish nudged.
    void applyEvents(int64_t elapsedMs);
    // Degrees the dish has been nudged off its positioner's angle by the events so far.
    double nudgeDeg() const { return nudgeDeg_; }
    // Power factor of a carrier by the events: 0 when switched off, the fade of its satellite.
    double eventFactor(const CarrierView& c) const {
        return carrierOn_[size_t(c.satellite)][size_t(c.transponder)] ? fadeLin_[size_t(c.satellite)] : 0.0;
    }

    // Positioner angle that points at a satellite (degrees, east positive).
    double usalsAngleDeg(int satellite) const { return usals_[size_t(satellite)]; }

private:
    Scenario sc_;
    std::vector<BandView> views_;
    std::vector<double> usals_;
    std::vector<char> belowHorizon_;
    std::vector<double> fixedAngle_;  // per LNB: positioner angle of a fixed dish's satellite
    // Event state: per satellite the fade (linear power factor) and per transponder on/off.
    std::vector<double> fadeLin_;
    std::vector<std::vector<char>> carrierOn_;
    double nudgeDeg_ = 0;
    std::pair<size_t, size_t> eventsApplied_{0, 0};  // started and finished events of the state
};
