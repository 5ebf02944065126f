#pragma once
// Turns what the reader took from an extract into the city model: projects it onto the city's
// plane, makes the street and town dictionaries, gives buildings their addresses and districts,
// and hands out map object IDs that stay with their OSM objects from one import to the next.

#include "CityModel.h"
#include "OsmExtract.h"

#include <QHash>
#include <QString>

#include <optional>

namespace osmimport {

// IDs an earlier import gave: buildings by OSM key ("w123", "r45"), streets by their upper-case
// dictionary name.
struct IdMemory {
    QHash<QString, int32_t> buildings;
    QHash<QString, int16_t> streets;
    std::optional<std::pair<double, double>> origin; // longitude, latitude of the earlier plane
};

struct CityBuildStats {
    int64_t transliterated = 0;   // names CP1251 could not hold, turned into letters it can
    int64_t addressesOffBuildings = 0; // address points on no building (kept out of the map)
    int64_t streetsOverLimit = 0;  // names beyond the dictionary's 32767 streets
    int64_t outsidePlane = 0;      // objects farther from the centre than the map reaches
};

// The key text of an OSM object ("w123").
QString keyText(const OsmKey &key);

// Fills `city` from the extract (its points are projected in place; afterwards its buildings are
// those of the city, in the same order). `name` is the city's name
// (empty: the largest town of the extract). False with a message when the plane cannot be made.
bool buildCity(OsmExtract &extract, const QString &name, const IdMemory &previous, democity::City &city, CityBuildStats &stats,
               QString *error);

// Half the side of the square around the centre that the map holds, metres.
constexpr double kPlaneHalfSize = 60000;

// The first map object ID of what is not a building: building IDs stay below it.
constexpr int32_t kFirstOtherObjectId = 2000000;

} // namespace osmimport
