/*
 * Builds the site text from the first four characters of each coordinate.
 */
#include "common/SiteText.h"

QString siteText(const QString& latitudeText, const QString& longitudeText) {
    return latitudeText.left(4) + QStringLiteral("°N : ") + longitudeText.left(4) + QStringLiteral("°E");
}
