#pragma once
// A city as it is known before anything is written: streets with their names, buildings with
// their addresses and heights, districts, water, green and other ground, railways, public
// transport. The demo-city generator lays a synthetic city out into it (street grid, blocks,
// corridors, landscape features); the OpenStreetMap importer fills the general parts (roads,
// areas with holes, line features, place names, the geographic reference).
//
// Units: world units = metres, X to the east, Y to the south (like the map), the city centred on
// (0, 0). Everything here is plain data; MapBuilder turns it into map objects, DatabaseWriter
// into the publisher's tables.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace democity {

enum class CitySize { Small, Default, Large };

// The knobs of one city size.
struct SizeParams {
    CitySize size = CitySize::Default;
    int columns = 0, rows = 0;        // blocks of the street grid
    double minBlock = 0, maxBlock = 0; // block side in metres
    int districtColumns = 1, districtRows = 1;
    int avenues = 0;        // diagonal avenues
    int firms = 0;          // firms of the directory, facilities included
    int routes = 0;         // transport routes
    int offers = 0;         // real-estate offers
    int agencies = 0;       // real-estate agencies
    int advertisers = 0;    // firms with an advertising row
    int logoFirms = 0;      // advertisers with a logo (fBanner), some of them on the map
    int articles = 0;       // firms with an article (Statja)
    int housePhotos = 0;    // houses with photos
    int flatPhotoOffers = 0; // offers with flat photos
};

struct Vec {
    double x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
// Positive when b lies clockwise of a on the screen (Y down), i.e. to the right of a.
inline double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec a) { return std::hypot(a.x, a.y); }
inline Vec normalized(Vec a)
{
    const double l = length(a);
    return l > 1e-12 ? a * (1.0 / l) : Vec{1, 0};
}
// The vector turned a quarter to the right on the screen (clockwise, Y down).
inline Vec rightOf(Vec a) { return {-a.y, a.x}; }

using Polygon = std::vector<Vec>;

enum class StreetClass : uint8_t { Lane, Street, Avenue, Highway };

// One drawn piece of a street: a street cut by the river is drawn as two pieces but keeps its
// name and its numbering.
struct StreetPart {
    std::vector<Vec> points;
    std::vector<double> along; // numbering coordinate at each point (metres from the street's start)
};

struct Street {
    int16_t id = 0;     // map dictionary id; the directory's Street.ADT ID is id + 1
    QString name;       // dictionary form, as the directory writes it ("Ленина", "Мира пр-т")
    QString label;      // the form on the map's labels ("улица Ленина", "проспект Мира")
    StreetClass cls = StreetClass::Street;
    double width = 14;  // carriageway with its casing, metres
    bool grid = true;   // a street of the grid (false: a diagonal avenue)
    int district = 0;   // district of the street's middle
    std::vector<StreetPart> parts;
};

enum class BlockUse : uint8_t { Historic, Residential, Private, Industrial, Park, Square, Riverside };

struct Block {
    int column = 0, row = 0;
    Polygon quad;          // the four grid nodes around it (street centrelines), clockwise on screen
    Polygon inset;         // the quad moved in from every street by half its width and a pavement;
                           // edge e lies along street edgeStreet[e]
    std::vector<Polygon> ground; // the quarter's ground: inset from the streets, corridors cut out
    BlockUse use = BlockUse::Residential;
    int district = 0;
    int edgeStreet[4] = {-1, -1, -1, -1}; // street of each side (north, east, south, west), -1 none
};

struct District {
    QString name;        // "Центральный"
    Polygon outline;     // along the street centrelines; empty for a district known by its name only
    Vec labelAt;
    QString label;       // the text on the map; empty: "<NAME> РАЙОН"
    int mailBase = 0;    // postal index of its first office
    int phonePrefix = 0; // first digit of its phone numbers
};

// A strip the blocks must leave free: the river, the railway, a diagonal avenue.
struct Corridor {
    enum Kind : uint8_t { River, Railway, Avenue } kind = River;
    std::vector<Vec> line; // centreline
    double halfWidth = 0;  // half the width that must stay free (the widest place)
};

enum class BuildingUse : uint8_t { Historic, Panel, Tower, Commercial, Public, Industrial, Private, Transport };

enum class Facility : uint8_t {
    None,
    School,
    Kindergarten,
    Polyclinic,
    Hospital,
    Administration,
    Theatre,
    Cinema,
    Museum,
    Library,
    Market,
    RailwayStation,
    Church,
    SportsPalace,
};

// The street a building is numbered on.
struct Frontage {
    int street = -1;   // index into City::streets, -1 none
    double along = 0;  // numbering coordinate of the building's front
    int side = 0;      // 1 = odd (left when walking from the street's start), 2 = even
    double depth = 0;  // distance of the building from the street's centreline
};

struct Building {
    Polygon outline;                  // footprint (courtyard buildings as one keyhole ring)
    std::vector<Polygon> annexes;     // further footprints of a site drawn as one group
    BuildingUse use = BuildingUse::Panel;
    Facility facility = Facility::None;
    QString name;                     // AddonInfo name ("Школа № 12"), empty for most
    int floors = 1;
    double height = 3;                // metres, for the 3D view
    bool wooden = false;              // a timber house (its own map category)
    int block = -1;
    int district = 0;
    Frontage front, corner;           // corner: the second street of a corner building
    QString house, house1;            // numbers on front.street and corner.street
    int town = 0;                     // town of its address: 0 the city, k > 0 City::towns[k - 1]
    int32_t objectId = 0;             // ID of its map object: set by the map builder, or kept when
                                      // the importer chose it beforehand (non-zero)
};

enum class FeatureType : uint8_t {
    Park,       // polygon, lawns and trees
    Forest,     // polygon at the edge of the city
    Square,     // paved polygon
    Pond,       // filled Bezier
    Lake,       // ellipse (4 box corners)
    Fountain,   // ellipse
    Stream,     // open Bezier
    Path,       // footpath line
    Trees,      // pixel marks
    Platform,   // railway platform polygon
    Track,      // stadium running track (ellipse)
    Pitch,      // sports pitch polygon
    Picture,    // picture object; `index` chooses the picture
    Landmark,   // note with an icon of the Default library; `index` is the icon number
    Siding,     // second railway track
};

struct Feature {
    FeatureType type = FeatureType::Park;
    std::vector<Vec> points;
    QString name; // names of parks, lakes (drawn as labels), note texts
    int index = 0;
    QByteArray picture;    // a Picture's bytes
    int pictureFormat = 0; // the map's picture format byte (0 BMP, 1 JPEG)
};

// ---- The general parts a real city is made of ------------------------------------------------

// One piece of filled ground: its outer ring and the holes cut out of it (any orientation).
struct AreaShape {
    Polygon outer;
    std::vector<Polygon> holes;
};

enum class AreaKind : uint8_t { Water, Park, Forest, Grass, Residential, Commercial, Industrial, Farmland, Cemetery, Square, Pitch, Railway };

struct Area {
    AreaKind kind = AreaKind::Park;
    std::vector<AreaShape> shapes;
    QString name; // drawn as a label in its middle when not empty
};

enum class LineKind : uint8_t { River, Stream, Railway, Tram, Subway, Path, Boundary };

struct LineFeature {
    LineKind kind = LineKind::River;
    std::vector<Vec> points;
    QString name;
    int level = 0; // +1 on a bridge, -1 in a tunnel
};

// Roads by their importance, as a real city's road network classes them.
enum class RoadClass : uint8_t { Motorway, Trunk, Primary, Secondary, Tertiary, Residential, Service, Pedestrian, Footway, Track };

// One drawn road. A named road refers to its street, which carries the name, the dictionary entry
// and the label.
struct Road {
    RoadClass cls = RoadClass::Residential;
    std::vector<Vec> points;
    int street = -1;   // index into City::streets, -1 for an unnamed road
    double width = 10; // carriageway with its casing, metres
    bool oneway = false;
    int level = 0;     // +1 on a bridge, -1 in a tunnel
};

enum class PlaceKind : uint8_t { Town, Village, Locality };

// A settlement's or locality's name shown on the map.
struct PlaceLabel {
    PlaceKind kind = PlaceKind::Town;
    QString name;
    Vec at;
};

// Where the model's plane lies on the Earth: the PROJ definition of the projection from
// longitude/latitude (degrees, WGS 84) to metres, and its origin. The model's Y is the
// projection's northing with the sign turned (the map's Y runs south).
struct GeoReference {
    QString projection; // empty: the city has no place on the Earth (the demo city)
    double originLon = 0, originLat = 0;
};

enum class TransportType : uint8_t { Bus = 1, Trolleybus = 2, Tram = 3, Minibus = 4 };

struct Stop {
    int32_t id = 0;   // = Stop.ID = its map object's ID (set by the map builder)
    QString name;     // may be blank
    Vec at;
    int street = -1;
};

struct Route {
    int32_t id = 0;      // Transport.ID
    int32_t mapId = 0;   // Transport.IdMap = the ID of its line group on the map
    TransportType type = TransportType::Bus;
    QString number;      // "12"
    QString name;        // "№ 12 Вокзал — Северный"
    std::vector<Vec> path;
    std::vector<int> stops; // indexes into City::stops, in order, each once
};

struct City {
    SizeParams params;
    uint64_t seed = 1;
    QString name;       // the town ("Новоречинск")
    std::vector<QString> towns; // further towns of the addresses (map town IDs 1, 2, ...)
    QDate published = QDate(2025, 6, 1); // the publication date of the data
    QString headerText = QStringLiteral("Gradnik demo city"); // the map stream's header text
    GeoReference geo;
    int32_t firstObjectId = 1; // the first map object ID the map builder hands out; the IDs below
                               // it are those the importer gave its buildings beforehand
    QString riverName;  // "река Быстрая"
    int gridColumns = 0, gridRows = 0; // nodes per row = columns + 1
    std::vector<Vec> nodes;            // grid nodes, row by row
    // Street of each grid segment, -1 where there is none (cut by the river): horizontal segment
    // (i, j)-(i + 1, j) at hSegment[j * columns + i], vertical (i, j)-(i, j + 1) at
    // vSegment[i * rows + j].
    std::vector<int> hSegment, vSegment;
    std::vector<Street> streets;
    std::vector<Block> blocks;
    std::vector<District> districts;
    std::vector<Corridor> corridors;
    std::vector<Building> buildings;
    std::vector<Feature> features;
    Polygon river;                     // river outline (both banks)
    std::vector<std::vector<Vec>> railways; // main line(s)
    std::vector<Stop> stops;
    std::vector<Route> routes;
    std::vector<Area> areas;
    std::vector<LineFeature> lines;
    std::vector<Road> roads;
    std::vector<PlaceLabel> places;
    double minX = 0, minY = 0, maxX = 0, maxY = 0; // extent of the city

    Vec node(int i, int j) const { return nodes[size_t(j) * size_t(gridColumns + 1) + size_t(i)]; }
    int hStreet(int i, int j) const { return hSegment[size_t(j) * size_t(gridColumns) + size_t(i)]; }
    int vStreet(int i, int j) const { return vSegment[size_t(i) * size_t(gridRows) + size_t(j)]; }
};

// ---- Geometry helpers --------------------------------------------
double distanceToSegment(Vec p, Vec a, Vec b, double *t = nullptr);
double distanceToPolyline(Vec p, const std::vector<Vec> &line);
bool pointInPolygon(Vec p, const Polygon &poly);
// Separating-axis test of two convex polygons.
bool convexOverlap(const Polygon &a, const Polygon &b);
// Intersection of the lines p + s·u and q + t·v; false when they are parallel.
bool lineIntersection(Vec p, Vec u, Vec q, Vec v, Vec &out);
double polygonArea(const Polygon &poly); // signed; positive clockwise on the screen
// The box of a run of points; an empty run gives the empty box (min above max).
struct PointBox {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};
template <typename Points>
PointBox boxOf(const Points &points)
{
    PointBox b;
    for (const Vec &v : points) {
        b.minX = std::min(b.minX, v.x);
        b.maxX = std::max(b.maxX, v.x);
        b.minY = std::min(b.minY, v.y);
        b.maxY = std::max(b.maxY, v.y);
    }
    return b;
}
Vec polygonCentre(const Polygon &poly);   // middle of the point box
// One ring that draws as the shape under the even-odd rule: every hole joined to the ring by a
// cut of zero width from its nearest vertex ("keyhole"), closed like the outer ring.
Polygon keyholeRing(const AreaShape &shape);
// Length of a polyline and the point at `distance` along it (clamped to its ends).
double polylineLength(const std::vector<Vec> &line);
Vec pointAlong(const std::vector<Vec> &line, double distance);

} // namespace democity
