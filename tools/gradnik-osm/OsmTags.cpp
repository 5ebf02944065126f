/*
 * Sorts the tags of an OpenStreetMap object into the classes the import works with: roads, lines,
 * ground, buildings, districts and boundaries. Each function reads only the tag list it is given
 * and keeps nothing between calls. Where several tags compete, the first matching test decides, so
 * the order of the tests is part of the result. Unknown road, line and ground values give an empty
 * result, while an unknown building value still gives a building.
 */
#include "OsmTags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace osmimport {

namespace {

// A missing tag is a null pointer and matches nothing, so callers can pass tags[...] unchecked.
bool is(const char *value, std::string_view word) { return value && word == value; }

// N is deduced from the list, so words can be added without a count or end marker.
template<size_t N>
bool oneOf(const char *value, const char *const (&words)[N])
{
    if (!value)
        return false;
    for (const char *w : words)
        if (std::strcmp(value, w) == 0)
            return true;
    return false;
}

bool yes(const char *value) { return value && (is(value, "yes") || is(value, "true") || is(value, "1")); }

} // namespace

// area=yes is left to areaKind, which turns a pedestrian area into a square.
std::optional<RoadClass> roadClass(const osmium::TagList &tags)
{
    const char *h = tags["highway"];
    if (!h || yes(tags["area"]))
        return std::nullopt;
    // Slip roads take the class of their main road: motorway_link has 13 characters, and without
    // the last 5 it reads motorway.
    std::string_view v(h);
    if (v.size() > 5 && v.substr(v.size() - 5) == "_link")
        v = v.substr(0, v.size() - 5);
    if (v == "motorway")
        return RoadClass::Motorway;
    if (v == "trunk")
        return RoadClass::Trunk;
    if (v == "primary")
        return RoadClass::Primary;
    if (v == "secondary")
        return RoadClass::Secondary;
    if (v == "tertiary")
        return RoadClass::Tertiary;
    if (v == "residential" || v == "unclassified" || v == "living_street" || v == "road")
        return RoadClass::Residential;
    if (v == "service")
        return RoadClass::Service;
    if (v == "pedestrian")
        return RoadClass::Pedestrian;
    if (v == "footway" || v == "path" || v == "cycleway" || v == "steps" || v == "bridleway")
        return RoadClass::Footway;
    if (v == "track")
        return RoadClass::Track;
    return std::nullopt;
}

double roadWidth(RoadClass cls)
{
    switch (cls) {
    case RoadClass::Motorway:
        return 24;
    case RoadClass::Trunk:
        return 22;
    case RoadClass::Primary:
        return 20;
    case RoadClass::Secondary:
        return 17;
    case RoadClass::Tertiary:
        return 14;
    case RoadClass::Residential:
        return 11;
    case RoadClass::Service:
        return 7;
    case RoadClass::Pedestrian:
        return 9;
    case RoadClass::Footway:
        return 2;
    case RoadClass::Track:
        return 2.5;
    }
    // Reached only by a value without a case above, so a new class needs its own width there.
    return 10;
}

// Gives 1 for above, 0 for on and -1 for below ground. bridge wins over tunnel, and both win over
// layer. Any value except no counts, so bridge=viaduct gives 1.
int roadLevel(const osmium::TagList &tags)
{
    const char *bridge = tags["bridge"];
    if (bridge && !is(bridge, "no"))
        return 1;
    const char *tunnel = tags["tunnel"];
    if (tunnel && !is(tunnel, "no"))
        return -1;
    if (const char *layer = tags["layer"]) {
        // Only the sign of layer is used: 3 gives 1, -2 gives -1, and text that is not a number
        // gives 0.
        const int l = std::atoi(layer);
        return l > 0 ? 1 : l < 0 ? -1 : 0;
    }
    return 0;
}

bool isOneway(const osmium::TagList &tags)
{
    const char *o = tags["oneway"];
    return yes(o) || is(o, "-1");
}

// Values outside the lists, such as railway=abandoned, give no line. Railways are tested first, so
// they win over a waterway on the same way.
std::optional<LineKind> lineKind(const osmium::TagList &tags)
{
    static const char *const rails[] = {"rail", "light_rail", "narrow_gauge", "preserved", "monorail", "funicular"};
    const char *r = tags["railway"];
    if (oneOf(r, rails))
        return LineKind::Railway;
    if (is(r, "tram"))
        return LineKind::Tram;
    if (is(r, "subway"))
        return LineKind::Subway;
    const char *w = tags["waterway"];
    if (is(w, "river") || is(w, "canal"))
        return LineKind::River;
    static const char *const streams[] = {"stream", "ditch", "drain", "brook"};
    if (oneOf(w, streams))
        return LineKind::Stream;
    return std::nullopt;
}

// The order settles conflicts: leisure=park with landuse=residential becomes a park, because the
// broad landuse classes are tested later. Water comes first and takes any object with a water key,
// whatever its value.
std::optional<AreaKind> areaKind(const osmium::TagList &tags)
{
    const char *natural = tags["natural"], *landuse = tags["landuse"], *leisure = tags["leisure"];
    if (is(natural, "water") || tags["water"] || is(landuse, "reservoir") || is(landuse, "basin") || is(tags["waterway"], "riverbank") ||
        is(tags["waterway"], "dock"))
        return AreaKind::Water;
    static const char *const parks[] = {"park", "garden", "playground", "dog_park", "nature_reserve"};
    if (oneOf(leisure, parks))
        return AreaKind::Park;
    if (is(landuse, "forest") || is(natural, "wood"))
        return AreaKind::Forest;
    static const char *const grass[] = {"grass", "meadow", "village_green", "recreation_ground", "greenfield", "flowerbed"};
    if (oneOf(landuse, grass) || is(leisure, "common") || is(natural, "grassland") || is(natural, "scrub") || is(natural, "heath"))
        return AreaKind::Grass;
    static const char *const pitches[] = {"pitch", "sports_centre", "stadium", "track", "golf_course"};
    if (oneOf(leisure, pitches))
        return AreaKind::Pitch;
    if (is(landuse, "cemetery") || is(tags["amenity"], "grave_yard"))
        return AreaKind::Cemetery;
    if (is(landuse, "residential"))
        return AreaKind::Residential;
    if (is(landuse, "commercial") || is(landuse, "retail"))
        return AreaKind::Commercial;
    static const char *const industry[] = {"industrial", "construction", "garages", "brownfield", "quarry", "landfill"};
    if (oneOf(landuse, industry))
        return AreaKind::Industrial;
    static const char *const farms[] = {"farmland", "farmyard", "orchard", "vineyard", "allotments", "plant_nursery"};
    if (oneOf(landuse, farms))
        return AreaKind::Farmland;
    if (is(landuse, "railway"))
        return AreaKind::Railway;
    // The counterpart of roadClass, which refuses area=yes. A closed pedestrian street without
    // that tag stays a road, and is a square only if place=square says so.
    if ((is(tags["highway"], "pedestrian") && yes(tags["area"])) || is(tags["place"], "square"))
        return AreaKind::Square;
    return std::nullopt;
}

// Takes a number alone, in metres or in feet: 12 and 12 m give 12, and 40 ft gives 40 * 0.3048 =
// 12.192.
std::optional<double> parseMetres(const char *text)
{
    if (!text)
        return std::nullopt;
    std::string s(text);
    for (char &c : s)
        if (c == ',')
            c = '.';
    char *end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The limit applies to the number as written, before feet are converted. isfinite() is needed
    // because strtod also accepts nan, which would pass both comparisons.
    if (end == s.c_str() || !std::isfinite(v) || v <= 0 || v > 1000)
        return std::nullopt;
    while (*end == ' ')
        ++end;
    if (*end == '\'' || std::strncmp(end, "ft", 2) == 0)
        return v * 0.3048;
    // Another unit or a trailing word rejects the whole value, so 12 storeys gives nothing.
    if (*end != '\0' && *end != 'm')
        return std::nullopt;
    return v;
}

// The use comes from the building value, the facility from further tags, and floors and height
// from their tags, from each other or from a default. A value in none of the lists, such as yes,
// keeps the initial use and two floors.
std::optional<BuildingInfo> buildingInfo(const osmium::TagList &tags)
{
    const char *b = tags["building"];
    if (!b || is(b, "no"))
        return std::nullopt;
    BuildingInfo info;
    int defaultFloors = 2;
    static const char *const houses[] = {"house", "detached", "semidetached_house", "terrace", "bungalow", "farm", "cabin", "hut", "static_caravan"};
    static const char *const small[] = {"garage", "garages", "shed", "kiosk", "roof", "carport", "hut", "toilets", "service", "greenhouse"};
    static const char *const flats[] = {"apartments", "residential", "dormitory"};
    static const char *const trade[] = {"commercial", "retail", "office", "hotel", "supermarket"};
    static const char *const industry[] = {"industrial", "warehouse", "manufacture", "factory", "storage_tank"};
    static const char *const worship[] = {"church", "cathedral", "chapel", "mosque", "synagogue", "temple"};
    static const char *const publicUse[] = {"public", "civic", "government", "school", "university", "college", "hospital", "kindergarten"};
    // The first list that matches wins. hut is in both small and houses, so it gets one floor.
    if (oneOf(b, small)) {
        info.use = BuildingUse::Private;
        defaultFloors = 1;
    } else if (oneOf(b, houses)) {
        info.use = BuildingUse::Private;
        info.wooden = is(b, "cabin") || is(tags["building:material"], "wood");
    } else if (oneOf(b, flats)) {
        info.use = BuildingUse::Panel;
        defaultFloors = 5;
    } else if (oneOf(b, trade)) {
        info.use = BuildingUse::Commercial;
        defaultFloors = 4;
    } else if (oneOf(b, industry)) {
        info.use = BuildingUse::Industrial;
        defaultFloors = 3;
    } else if (oneOf(b, worship)) {
        info.use = BuildingUse::Public;
        info.facility = Facility::Church;
        defaultFloors = 5;
    } else if (oneOf(b, publicUse)) {
        info.use = BuildingUse::Public;
        defaultFloors = 3;
    } else if (is(b, "train_station") || is(b, "transportation")) {
        info.use = BuildingUse::Transport;
        info.facility = Facility::RailwayStation;
        defaultFloors = 2;
    }
    // Institutions by the building's own tags.
    const char *amenity = tags["amenity"];
    // A match here replaces a facility set above: building=church with amenity=school becomes a
    // school. Without a match the church or station stays.
    if (is(b, "school") || is(amenity, "school"))
        info.facility = Facility::School;
    else if (is(b, "kindergarten") || is(amenity, "kindergarten"))
        info.facility = Facility::Kindergarten;
    else if (is(b, "hospital") || is(amenity, "hospital"))
        info.facility = Facility::Hospital;
    else if (is(amenity, "clinic") || is(amenity, "doctors"))
        info.facility = Facility::Polyclinic;
    else if (is(amenity, "townhall"))
        info.facility = Facility::Administration;
    else if (is(amenity, "theatre"))
        info.facility = Facility::Theatre;
    else if (is(amenity, "cinema"))
        info.facility = Facility::Cinema;
    else if (is(amenity, "library"))
        info.facility = Facility::Library;
    else if (is(amenity, "marketplace"))
        info.facility = Facility::Market;
    else if (is(amenity, "place_of_worship"))
        info.facility = Facility::Church;
    else if (is(tags["tourism"], "museum"))
        info.facility = Facility::Museum;
    // A facility makes the building public: apartments with amenity=library change their use but
    // keep the default of 5 floors. Stations stay Transport.
    if (info.facility != Facility::None && info.use != BuildingUse::Transport)
        info.use = BuildingUse::Public;

    const std::optional<double> height = parseMetres(tags["height"]);
    const char *levelsText = tags["building:levels"];
    const int levels = levelsText ? std::atoi(levelsText) : 0;
    // Levels from 1 to 199 are taken as given. Otherwise the height is divided by 3 m a floor: 10
    // gives 3 floors, while 1 rounds to 0 and is raised to 1.
    if (levels > 0 && levels < 200)
        info.floors = levels;
    else
        info.floors = height ? std::max(1, int(std::lround(*height / 3.0))) : defaultFloors;
    // A tagged height is kept even if it disagrees with the levels; without one, 5 floors give 15.
    info.height = height ? *height : info.floors * 3.0;
    return info;
}

// Administrative levels 9 and 10 are districts, while isOuterBoundary takes 4 to 8. A place tag
// alone is enough here, so both can hold for one object, and Collector::area then lets the
// district win.
bool isDistrict(const osmium::TagList &tags)
{
    const char *place = tags["place"];
    if (is(place, "suburb") || is(place, "quarter") || is(place, "neighbourhood"))
        return true;
    if (!is(tags["boundary"], "administrative"))
        return false;
    const char *level = tags["admin_level"];
    return is(level, "9") || is(level, "10");
}

bool isOuterBoundary(const osmium::TagList &tags)
{
    if (!is(tags["boundary"], "administrative"))
        return false;
    // The null test must come before atoi, which cannot take null. Text that is not a number gives
    // 0 and falls outside the range.
    const char *level = tags["admin_level"];
    return level && std::atoi(level) >= 4 && std::atoi(level) <= 8;
}

} // namespace osmimport
