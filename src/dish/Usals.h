// USALS: the motor angle of a DiSEqC 1.2 positioner for a satellite seen from the site, the horizon
// test and the go-to-angle message E0 31 6E with the angle in the last two bytes.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Orbital position from the satellite code (Edit1, tenths of a degree; above 1800 west, returned
// negative); a code that is not a number counts as 0.
int32_t usalsSatellitePosition(const QString& satCodeText);
// Site latitude / longitude from Edit3 / Edit7: "." is the decimal point whatever the locale; a text
// that cannot be read counts as 0.
double usalsSiteDegrees(const QString& degreesText);

struct UsalsResult {
    bool visible = false;            // false: the satellite is below the horizon, nothing is sent
    double angleDeg = 0;             // motor angle, east positive
    int degrees = 0;                 // whole degrees of |angle| (after the carry below)
    int hundredths = 0;              // hundredths of |angle|, 0..99
    QString angleStatus;             // "Corner of tumbling of motor -21.86°"
    QString positionText;            // " 21°86W"
    std::array<uint8_t, 5> bytes{};  // E0 31 6E, then the angle
    std::array<QString, 5> fields;   // the five hex field texts
};
// `satPositionTenths` as from usalsSatellitePosition. Hundredths that round to 100 carry into the
// whole degrees (0.996° is 1°00), so the fraction always fits its sixteenths nibble.
UsalsResult computeUsals(int32_t satPositionTenths, double latitudeDeg, double longitudeDeg);

QString usalsBelowHorizonStatus();                                  // " Satellite under horizon! ..."
QString usalsSendStatus(bool sent, const QString& positionText);    // " Tumbling of motor in position ..."
