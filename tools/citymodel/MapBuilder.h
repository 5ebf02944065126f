#pragma once
// Turns the city model into the map: one object record per district, quarter, street or road,
// building, stop, route, area and landscape feature, with the labels along the streets, in a
// coherent palette; writes the version-14 map stream. Object IDs are handed out here and written back
// into the city (buildings, stops, routes), so that the directory can refer to them.

#include "CityModel.h"

#include <QByteArray>

#include <vector>

namespace democity {

// Map categories of the demo city's map (the `Category` of every object).
namespace mapcat {
constexpr int Street = 1; // avenues and highways
constexpr int District = 2;
constexpr int MinorStreet = 3; // streets and lanes
constexpr int RoadOverview = 4; // the main roads as thin lines of the whole-city view
constexpr int Footway = 5; // footpaths and tracks (a real city's)
constexpr int OneWay = 6; // one-way arrows (a real city's)
constexpr int Transport = 7;
constexpr int Commerce = 8;
constexpr int Industry = 9;
constexpr int Park = 10;
constexpr int Government = 11;
constexpr int Medicine = 12;
constexpr int Concrete = 13;
constexpr int Timber = 14;
constexpr int Quarter = 15;
constexpr int Water = 16;
constexpr int Landmark = 17;
constexpr int Trees = 18;
constexpr int PrivateHouse = 19;
constexpr int DistrictName = 30;
constexpr int StreetName = 31;
constexpr int PlaceName = 32;
constexpr int StopName = 33;
constexpr int Railway = 49;
constexpr int Stop = 68;
constexpr int RouteLine = 69;
constexpr int Education = 114;
constexpr int Culture = 116;
} // namespace mapcat

// Display settings of one map category (a MapKateg.ADT row).
struct MapCategoryInfo {
    int id = 0;
    const char *name = "";
    double minScale = 0, maxScale = 0; // percent; maxScale 0 = no upper limit
    bool visible = true;
    bool pickable = true;
    int colour = 0, lineColour = 0, layer = 0;
};
// Every category the map uses, in ascending order. The scale ranges follow the city's size: the
// whole-city view shows the main roads, the river, the parks and the district names; streets and
// their names, small houses and trees come in as the view closes in.
std::vector<MapCategoryInfo> mapCategories(const City &city);

// The scale (percent) at which the whole city fits a view about 1100 pixels wide.
double wholeCityScale(const City &city);

// Map category of a building by its use and institution.
int buildingCategory(const Building &b);

struct MapStats {
    int objects = 0;        // top-level objects
    int records = 0;        // records including group members
    int kinds[10] = {};     // top-level objects per kind
    std::vector<int> categories; // distinct categories used, ascending
};

// Builds the map of the city (IDs are written into city.buildings, stops and routes) and returns
// it as a version-14 map stream.
QByteArray buildMapStream(City &city, MapStats *stats = nullptr);

// TColor ($00BBGGRR) of an RGB colour.
constexpr int tcolor(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The map's background colour (the project record's ColorBackground).
constexpr int kMapBackground = tcolor(240, 237, 229);

} // namespace democity
