// Geometry and gain of the receiving dish: the positioner angle that points it at a satellite
// and the power pattern of its tapered circular aperture.
#pragma once

namespace antenna {

// Positioner (USALS) angle in degrees, east positive, for a site (degrees, north and east
// positive) and a satellite's orbital longitude (degrees, east positive). Sets belowHorizon when
// the satellite cannot be seen from the site.
double usalsAngleDeg(double latitudeDeg, double longitudeDeg, double satelliteLongitudeDeg, bool* belowHorizon);

// Relative power gain (1 on the axis) of the aperture at offAxisDeg for the aperture diameter
// and wavelength (both in metres). The illumination is a parabolic taper on a pedestal of 0.3
// (about -10.5 dB at the rim): -3 dB beam width 65.4 lambda/D, first sidelobe -22.4 dB. Far
// sidelobes do not drop below -45 dB (spill-over and scattering).
double beamGain(double offAxisDeg, double apertureM, double wavelengthM);

constexpr double kSpeedOfLightMps = 299792458.0;

}  // namespace antenna
