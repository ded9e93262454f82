// The texts of places: the satellite's orbital position and the site of the dish, as every caption,
// title, list, picture and folder name writes them.
#pragma once

#include <QString>
#include <cstdint>

// An orbital position in tenths of a degree: 0..1800 east ("13°0E", "180°0E"), above that west as
// 3600 - x ("179°9W" for 1801, "0°0W" for 3600). Positions outside 0..3600 are first brought into
// 0..3599 (-5 is "0°5W", 3605 is "0°5E").
QString orbitalPositionText(int32_t satPosition);
// True when orbitalPositionText writes the position as west.
bool isWestPosition(int32_t satPosition);
// The position as picture and report titles start: orbitalPositionText + " ", with two blanks in front
// below 100°E or from 110°W on (short texts), and two more below 10°E or from 10°W on, so that the
// titles of different satellites line up.
QString titlePositionText(int32_t satPosition);

// The site of the dish: latitude + "°N : " + longitude + "°E", the two texts as the site boxes hold
// them; with `digits` > 0 only that many characters of each.
QString siteText(const QString& latitude, const QString& longitude, int digits = 0);
// The site line of the saved pictures' header: "  " + siteText(.., 4) + " ", 13 blanks, the antenna.
QString pictureSiteLine(const QString& latitude, const QString& longitude, const QString& antenna);
