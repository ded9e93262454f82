/*
 * Turns the form's satellite and site texts into numbers and computes the USALS motor angle for
 * that satellite. It rejects satellites below the site's horizon and packs the angle into the
 * five-byte go-to-angle message, with its hex field texts and status wording. A result that is not
 * visible keeps only its defaults.
 */
#include "dish/Usals.h"

#include <cmath>

#include "common/NumberText.h"
#include "dish/Diseqc.h"
#include "common/ShortestText.h"

namespace {
constexpr double kEarthRadiusKm = 6378;
constexpr double kGeoOrbitRadiusKm = 42164;
constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;
}  // namespace

int32_t usalsSatellitePosition(const QString& satCodeText) {
    int32_t p = strToIntDef(satCodeText.trimmed(), 0);
    // Codes above 1800 wrap to the west: 1900 becomes -1700, that is 170.0° west.
    if (p > 1800) p -= 3600;
    return p;
}

double usalsSiteDegrees(const QString& degreesText) {
    return decimalOrDefault(degreesText, 0.0);
}

UsalsResult computeUsals(int32_t satPositionTenths, double latitudeDeg, double longitudeDeg) {
    UsalsResult r;
    const double a = (90 - latitudeDeg) * kDegToRad;                        // co-latitude
    const double d = (satPositionTenths / 10.0 - longitudeDeg) * kDegToRad;  // satellite minus site longitude
    // The satellite must stand above the plane tangent to the earth at the site.
    if (std::cos(d) * kGeoOrbitRadiusKm <= std::sin(a) * kEarthRadiusKm) return r;
    r.visible = true;
    // The denominator is positive once the horizon test has passed, so the sign comes from sin(d).
    // A satellite east of the site's longitude gives a positive angle.
    const double A = std::atan2(kGeoOrbitRadiusKm * std::sin(d),
                                kGeoOrbitRadiusKm * std::cos(d) - kEarthRadiusKm * std::sin(a)) * kRadToDeg;
    r.angleDeg = A;
    r.angleStatus = QStringLiteral("Corner of tumbling of motor ") + shortestText(std::nearbyint(A * 100) / 100) +
                    QStringLiteral("°");
    int g = int(std::fabs(std::trunc(A)));
    int h = int(std::nearbyint(std::fabs(A - std::trunc(A)) * 100));
    if (h == 100) {  // e.g. 20.996°: 21°00, not 20° with a sixteenths value of 16
        ++g;
        h = 0;
    }
    r.degrees = g;
    r.hundredths = h;
    const bool east = A >= 0;
    r.positionText = QStringLiteral(" ") + (g < 10 ? QStringLiteral(" ") : QString()) + QString::number(g) +
                     QStringLiteral("°") + (h < 10 ? QStringLiteral("0") : QString()) + QString::number(h) +
                     (east ? QStringLiteral("E") : QStringLiteral("W"));
    // In the fourth byte the high nibble is E for east or D for west, and the low nibble is the
    // sixteens of the degrees. In the fifth byte the remaining degrees come first, then the
    // hundredths in sixteenths (h * 100 / 625, truncated). For 21.86° west the bytes are D1 5D.
    r.bytes = {0xE0, 0x31, 0x6E, uint8_t((east ? 0xE0 : 0xD0) | ((g / 16) & 0x0F)),
               uint8_t(((g % 16) << 4) | (h * 100 / 625))};
    for (size_t i = 0; i < r.bytes.size(); ++i) r.fields[i] = hexByte(r.bytes[i]);
    return r;
}

QString usalsBelowHorizonStatus() { return QStringLiteral(" Satellite under horizon! Adjustment impossible "); }

QString usalsSendStatus(bool sent, const QString& positionText) {
    return (sent ? QStringLiteral(" Tumbling of motor in position ") : QStringLiteral(" Not tumbling in position ")) +
           positionText;
}
