/*
 * Computes two things for the dish. usalsAngleDeg finds the positioner angle toward a
 * geostationary satellite and reports whether the satellite is below the horizon. beamGain gives
 * the relative power pattern of a tapered circular aperture, with a floor under the far sidelobes.
 */
#include "Antenna.h"

#include <cmath>

namespace antenna {
namespace {
constexpr double kEarthRadiusKm = 6378.0;
constexpr double kOrbitRadiusKm = 42164.0;
constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;
constexpr double kPedestal = 0.3;
constexpr double kFloor = 3.1622776601683795e-5;  // -45 dB
}  // namespace

double usalsAngleDeg(double latitudeDeg, double longitudeDeg, double satelliteLongitudeDeg, bool* belowHorizon) {
    const double a = (90.0 - latitudeDeg) * kDegToRad;  // co-latitude
    const double d = (satelliteLongitudeDeg - longitudeDeg) * kDegToRad;
    // The test compares the satellite's orbit radius projected on the site's meridian with the
    // site's distance from the Earth axis. At latitude 0 the cutoff is cos(d) = 6378 / 42164,
    // about 0.151, so d is about 81.3 degrees.
    if (belowHorizon) *belowHorizon = std::cos(d) * kOrbitRadiusKm <= std::sin(a) * kEarthRadiusKm;
    // For a satellite due south or north (d = 0) the angle is 0, and its sign follows d.
    return std::atan2(kOrbitRadiusKm * std::sin(d), kOrbitRadiusKm * std::cos(d) - kEarthRadiusKm * std::sin(a)) *
           kRadToDeg;
}

double beamGain(double offAxisDeg, double apertureM, double wavelengthM) {
    const double u = M_PI * apertureM / wavelengthM * std::sin(std::abs(offAxisDeg) * kDegToRad);
    // Near the axis both Bessel ratios become 0/0, so the on-axis gain of 1 is returned directly.
    if (u < 1e-6) return 1.0;
    // Far-field amplitude of the pedestal + (1 - r^2) illumination: a mix of the uniform
    // (2 J1(u)/u) and the parabolic (8 J2(u)/u^2) patterns, normalised to 1 on the axis.
    const double uniform = 2.0 * std::cyl_bessel_j(1.0, u) / u;
    const double parabolic = 8.0 * std::cyl_bessel_j(2.0, u) / (u * u);
    const double amplitude =
        (kPedestal * uniform + (1.0 - kPedestal) / 2.0 * parabolic) / (kPedestal + (1.0 - kPedestal) / 2.0);
    const double power = amplitude * amplitude;
    // The power is clamped here, so nulls and far sidelobes never go below -45 dB.
    return power > kFloor ? power : kFloor;
}

}  // namespace antenna
