// The site of the dish as the program prints it on pictures, lists and reports: the first four
// characters of the latitude and the longitude texts ("50.5°N : 30.5°E").
#pragma once

#include <QString>

QString siteText(const QString& latitudeText, const QString& longitudeText);
