#pragma once
// What the reader takes from an OpenStreetMap extract, before projection: every geometry in
// degrees (Vec x = longitude, y = latitude), names as OSM spells them, and the counts of what was
// read and skipped. Points of interest and route relations are collected as they are for the
// directory and the transport sections, which read them from here.

#include "CityModel.h"
#include "OsmTags.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace osmimport {

using democity::AreaShape;
using democity::PlaceKind;
using democity::Polygon;
using democity::Vec;

// An OSM object's identity: its type letter ('n', 'w', 'r'; areas from ways 'w', from
// relations 'r') and its ID.
struct OsmKey {
    char type = 'n';
    int64_t id = 0;
    bool operator==(const OsmKey &) const = default;
};

using OsmTagPairs = std::vector<std::pair<std::string, std::string>>;

struct OsmAddress {
    QString house;  // addr:housenumber
    QString street; // addr:street, else addr:place
    QString city;   // addr:city
};

struct RawRoad {
    OsmKey key;
    RoadClass cls = RoadClass::Residential;
    bool oneway = false;
    int level = 0;
    std::vector<Vec> points;
    QString name;
};

struct RawLine {
    OsmKey key;
    LineKind kind = LineKind::River;
    int level = 0;
    std::vector<Vec> points;
    QString name;
};

struct RawArea {
    OsmKey key;
    AreaKind kind = AreaKind::Park;
    std::vector<AreaShape> shapes;
    QString name;
};

struct RawBuilding {
    OsmKey key;
    BuildingInfo info;
    std::vector<AreaShape> shapes;
    OsmAddress address;
    QString name;
};

struct RawDistrict {
    OsmKey key;
    QString name;
    Polygon outline; // empty for a place point
    Vec at;
};

struct RawPlace {
    OsmKey key;
    PlaceKind kind = PlaceKind::Town;
    bool city = false; // place=city|town: a candidate for the city's name
    long population = 0;
    QString name;
    Vec at;
};

// A standalone address (a node with addr:housenumber).
struct RawAddressPoint {
    OsmKey key;
    OsmAddress address;
    Vec at;
};

// A point or area of interest (amenity, shop, office, ...), with all its tags, at its position
// (an area's middle). The directory of organisations is made from these.
struct OsmPoi {
    OsmKey key;
    Vec at;
    OsmTagPairs tags;
};

// A route relation (type=route) with its members in order; the transport section is made from
// these. Member positions are looked up in `OsmExtract::memberNodes`.
struct OsmRouteRelation {
    int64_t id = 0;
    OsmTagPairs tags;
    struct Member {
        char type = 'n';
        int64_t ref = 0;
        std::string role;
    };
    std::vector<Member> members;
};

// Why objects were left out, and how much was read.
struct OsmCounts {
    int64_t nodes = 0, ways = 0, relations = 0;
    int64_t brokenAreas = 0;       // a multipolygon or closed way whose rings do not close
    int64_t incompleteRelations = 0; // a multipolygon with members missing from the extract
    int64_t missingNodeWays = 0;   // a way with nodes missing from the extract (kept when enough remain)
    int64_t droppedWays = 0;       // of those, ways with too few nodes left to draw
    int64_t outsideBox = 0;        // objects wholly outside --bbox
    int64_t damaged = 0;           // objects that could not be read
};

struct OsmExtract {
    std::vector<RawRoad> roads;
    std::vector<RawLine> lines;
    std::vector<RawArea> areas;
    std::vector<RawBuilding> buildings;
    std::vector<RawDistrict> districts;
    std::vector<RawPlace> places;
    std::vector<RawAddressPoint> addressPoints;
    std::vector<OsmPoi> pois;
    std::vector<OsmRouteRelation> routes;
    OsmCounts counts;
    QDate newest;             // the newest object's date, invalid when the file has no timestamps
    bool hasHeaderBox = false; // the file's header names its bounding box
    double boxMinLon = 0, boxMinLat = 0, boxMaxLon = 0, boxMaxLat = 0; // header box, else the data's
};

// The geographic box of --bbox.
struct GeoBox {
    double minLon = -180, minLat = -90, maxLon = 180, maxLat = 90;
    bool contains(double lon, double lat) const { return lon >= minLon && lon <= maxLon && lat >= minLat && lat <= maxLat; }
};

} // namespace osmimport
