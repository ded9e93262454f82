/*
 * Turns satellite orbital positions, given in tenths of a degree, and dish site texts into display
 * strings. Every position first passes through positionInRange, so the east/west choice, the
 * degree text and the title padding all work on one normalised value.
 */
#include "common/PlaceText.h"

#include <QChar>
#include <QLatin1String>

namespace {
int32_t positionInRange(int32_t satPosition) {
    // Values 0..3600 pass unchanged, so 3600 stays as it is and prints as west. Others wrap into
    // 0..3599: -5 gives (-5 + 3600) % 3600 = 3595.
    if (satPosition < 0 || satPosition > 3600) return ((satPosition % 3600) + 3600) % 3600;
    return satPosition;
}
}  // namespace

bool isWestPosition(int32_t satPosition) { return positionInRange(satPosition) > 1800; }

QString orbitalPositionText(int32_t satPosition) {
    const int32_t x = positionInRange(satPosition);
    const bool east = x <= 1800;
    // West positions count back from 3600: 3595 gives v = 5, written as "0°5W".
    const int32_t v = east ? x : 3600 - x;
    return QString::number(v / 10) + QChar(0x00B0) + QString::number(v % 10) + QLatin1String(east ? "E" : "W");
}

QString titlePositionText(int32_t satPosition) {
    const int32_t x = positionInRange(satPosition);
    QString text = orbitalPositionText(x) + QLatin1Char(' ');
    // Padding depends on the text's width: 130 (13°0E) gets two blanks, 50 (5°0E) four, 1300
    // (130°0E) none; the west side mirrors this from 2501 and 3501.
    if (x < 1000 || x > 2500) text.prepend(QStringLiteral("  "));
    if (x < 100 || x > 3500) text.prepend(QStringLiteral("  "));
    return text;
}

QString siteText(const QString& latitude, const QString& longitude, int digits) {
    // A `digits` of 0 or less keeps each text whole; a text shorter than `digits` is kept as it
    // is.
    const auto cut = [digits](const QString& s) { return digits > 0 ? s.left(digits) : s; };
    return cut(latitude) + QStringLiteral("°N : ") + cut(longitude) + QStringLiteral("°E");
}

QString pictureSiteLine(const QString& latitude, const QString& longitude, const QString& antenna) {
    // The 13 blanks are a fixed gap, not padding to a column.
    return QStringLiteral("  ") + siteText(latitude, longitude, 4) + QLatin1Char(' ') + QString(13, QLatin1Char(' ')) +
           antenna;
}
