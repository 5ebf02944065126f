#pragma once
// gradnik-osm's work: an OpenStreetMap extract in, a complete city folder out (the publisher's
// database with every table the guide opens, gradnik.ini with the password and the geographic
// reference, the icon libraries). The folder is built beside OUT_DIR and renamed into place once
// complete, so that nothing half-written is ever left at OUT_DIR.

#include "OsmExtract.h"
#include "OsmReader.h"

#include <QString>

#include <optional>

namespace osmimport {

struct ImportOptions {
    QString input;    // .osm.pbf, .osm, .osm.bz2
    QString outDir;   // must not exist
    QString name;     // the city's name; empty: the extract's largest town
    std::optional<GeoBox> box;
    QString previous; // an earlier import of the same city: its IDs, origin and password are kept
    ProgressFn progress;
};

// What was written and what was left out.
struct ImportSummary {
    OsmCounts counts;
    int64_t roads = 0, streets = 0, buildings = 0, addresses = 0, areas = 0, lines = 0, districts = 0, towns = 0, places = 0;
    int64_t mapObjects = 0;
    int64_t pois = 0, routeRelations = 0; // collected for the directory and transport sections
    int64_t transliterated = 0, addressesOffBuildings = 0, streetsOverLimit = 0, outsidePlane = 0;
};

// The settings keys of the geographic reference in gradnik.ini.
extern const char *const kProjectionKey;
extern const char *const kOriginLonKey;
extern const char *const kOriginLatKey;

// Imports the extract. False with a Russian message; OUT_DIR is then left as it was.
bool importOsm(const ImportOptions &options, ImportSummary *summary, QString *error);

// The summary as printed at the end of an import (Russian, several lines).
QString summaryText(const ImportSummary &s);

} // namespace osmimport
