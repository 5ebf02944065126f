#pragma once
// The demo city as an OpenStreetMap file: its streets with names, buildings with addresses,
// levels and heights, water, parks, forest, railways and districts, placed on the Earth by the
// inverse of a transverse Mercator plane around a fixed origin. Importing the file gives back a
// city whose truth is known.

#include "CityLayout.h"

#include <QString>

namespace democity {

// Where the demo city lies on the Earth (degrees).
constexpr double kDemoOriginLon = 92.87;
constexpr double kDemoOriginLat = 56.01;

struct OsmWriteReport {
    int64_t nodes = 0, ways = 0, relations = 0;
};

// Writes the laid-out city to `fileName` (.osm.pbf, .osm or .osm.bz2; it must not exist). False
// with a message.
bool writeCityOsm(const City &city, const QString &fileName, OsmWriteReport *report, QString *error);

} // namespace democity
