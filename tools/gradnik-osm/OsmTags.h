#pragma once
// What an OpenStreetMap object is, read from its tags: a road of some class, a railway or a
// river, a building of some use and height, a piece of water, green or other ground, a district
// or a place. Pure functions of the tags.

#include "CityModel.h"

#include <osmium/osm/tag.hpp>

#include <optional>

namespace osmimport {

using democity::AreaKind;
using democity::BuildingUse;
using democity::Facility;
using democity::LineKind;
using democity::RoadClass;

// The road class of a `highway` value; nothing for what is not a road drawn on the map.
std::optional<RoadClass> roadClass(const osmium::TagList &tags);
// Width of a road of this class, metres (carriageway with its casing).
double roadWidth(RoadClass cls);
// +1 on a bridge, -1 in a tunnel, 0 on the ground.
int roadLevel(const osmium::TagList &tags);
bool isOneway(const osmium::TagList &tags);

// A railway, tram line or watercourse drawn as a line.
std::optional<LineKind> lineKind(const osmium::TagList &tags);

// Ground drawn as an area (water, park, forest, land use...); nothing for the rest.
std::optional<AreaKind> areaKind(const osmium::TagList &tags);

// A building: its use, institution, floors and height in metres.
struct BuildingInfo {
    BuildingUse use = BuildingUse::Panel;
    Facility facility = Facility::None;
    bool wooden = false;
    int floors = 1;
    double height = 3;
};
// Nothing when the object is no building (`building` missing or "no").
std::optional<BuildingInfo> buildingInfo(const osmium::TagList &tags);

// A length such as "12", "12.5 m", "12,5", "40'"; nothing when it is no length.
std::optional<double> parseMetres(const char *text);

// An administrative district (admin_level 9 or 10) or place=suburb|quarter|neighbourhood.
bool isDistrict(const osmium::TagList &tags);
// The boundary of the city or of a larger territory (admin_level 4 to 8), drawn as a line.
bool isOuterBoundary(const osmium::TagList &tags);

} // namespace osmimport
