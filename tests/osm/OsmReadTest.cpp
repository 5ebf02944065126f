// The importer's own work on small hand-written extracts: areas with holes, the box, addresses
// and points of interest in buildings, names CP1251 cannot hold, broken objects, heights.

#include "OsmCityBuilder.h"
#include "OsmNames.h"
#include "OsmReader.h"
#include "OsmTags.h"

#include <osmium/builder/attr.hpp>
#include <osmium/memory/buffer.hpp>

#include <QFile>

#include <gtest/gtest.h>

#include <proj.h>

// Runs small OSM extracts through the reader and the city builder and compares the resulting city,
// counts and points of interest with known values. The extracts come from fixture files or are
// written in the test, and importXml takes them through readOsmXml and then buildCity, in that
// order, since the builder works on what the reader filled in. Building heights and the spelling
// of names are also tested directly, without an import. PrintTo is global so that GoogleTest finds
// it by the type of its argument.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace osmimport;

// The test data folder is a string literal given at build time and joined to the slash by the
// compiler. A file that does not open gives a failure and empty bytes, which the reader then
// refuses.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(GRADNIK_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Reads a fixture and builds the city from it.
struct Imported {
    OsmExtract extract;
    democity::City city;
    CityBuildStats stats;
    std::vector<OsmPoi> pois;
};

// Without a box the whole extract is read. The checks are EXPECTs because ASSERT cannot be used in
// a function that returns a value, so after a failure the caller gets a partly filled result.
Imported importXml(const QByteArray &xml, std::optional<GeoBox> box = std::nullopt)
{
    Imported r;
    QString error;
    EXPECT_TRUE(readOsmXml(xml, box, r.extract, &error)) << error.toStdString();
    EXPECT_TRUE(buildCity(r.extract, QStringLiteral("Тест"), {}, r.city, r.stats, &error)) << error.toStdString();
    r.pois = r.extract.pois; // projected with the rest
    return r;
}

Imported import(const char *name, std::optional<GeoBox> box = std::nullopt) { return importXml(fixture(name), box); }

// Returns the index in city.streets, or -1. A building's front.street counts the same way, so the
// two can be compared directly.
int streetNamed(const democity::City &city, const QString &name)
{
    for (size_t i = 0; i < city.streets.size(); ++i)
        if (city.streets[i].name == name)
            return int(i);
    return -1;
}

TEST(OsmRead, MultipolygonKeepsItsHoleAndDrawsAsOneRing)
{
    const Imported r = import("multipolygon_holes.osm");
    // The sizes are asserted before front() is used, as front() of an empty list is undefined.
    ASSERT_EQ(r.city.areas.size(), 1u);
    const democity::Area &lake = r.city.areas.front();
    EXPECT_EQ(lake.kind, democity::AreaKind::Water);
    EXPECT_EQ(lake.name, QStringLiteral("Lake Round"));
    ASSERT_EQ(lake.shapes.size(), 1u);
    ASSERT_EQ(lake.shapes.front().holes.size(), 1u);
    // The joined ring holds the water but not the island (the map fills it by the even-odd rule).
    const democity::Polygon ring = democity::keyholeRing(lake.shapes.front());
    const democity::Vec island = democity::polygonCentre(lake.shapes.front().holes.front());
    // Halfway between a corner of the shore and the middle of the island, a point that lies in the
    // water.
    const democity::Vec water = (lake.shapes.front().outer[1] + island) * 0.5;
    EXPECT_FALSE(democity::pointInPolygon(island, ring));
    EXPECT_TRUE(democity::pointInPolygon(water, ring));
    // The lake is about 640 m across, east to west, and its middle is the plane's origin.
    const democity::Vec c = democity::polygonCentre(lake.shapes.front().outer);
    EXPECT_NEAR(c.x, 0, 1);
    EXPECT_NEAR(c.y, 0, 1);
    EXPECT_EQ(r.extract.counts.brokenAreas, 0);
}

TEST(OsmRead, BoxKeepsAWayThatCrossesItWholeAndDropsOneOutside)
{
    const Imported r = import("bbox_crossing.osm", GeoBox{37.0, 55.0, 37.01, 55.01});
    ASSERT_EQ(r.city.roads.size(), 1u);
    // All three points must be there: a way that crosses the box is not clipped at its edge.
    EXPECT_EQ(r.city.roads.front().points.size(), 3u);
    EXPECT_GE(streetNamed(r.city, QStringLiteral("Crossing Street")), 0);
    EXPECT_LT(streetNamed(r.city, QStringLiteral("Outside Street")), 0);
    EXPECT_EQ(r.extract.counts.outsideBox, 1);
}

TEST(OsmRead, BuildingsTakeTheirAddressesAndPoisStayForTheDirectory)
{
    const Imported r = import("building_poi.osm");
    ASSERT_EQ(r.city.buildings.size(), 2u);
    const int mira = streetNamed(r.city, QStringLiteral("улица Мира"));
    ASSERT_GE(mira, 0);
    const democity::Building &flats = r.city.buildings[0];
    EXPECT_EQ(flats.house, QStringLiteral("5"));
    EXPECT_EQ(flats.front.street, mira);
    EXPECT_EQ(flats.floors, 9);
    // 27.0 agrees with the 9 floors at 3 m each.
    EXPECT_DOUBLE_EQ(flats.height, 27.0);
    ASSERT_EQ(r.city.towns.size(), 1u); // addr:city other than the city
    EXPECT_EQ(r.city.towns.front(), QStringLiteral("Заречье"));
    // Town numbers count from 1, so towns.front() is town 1.
    EXPECT_EQ(flats.town, 1);
    // The address node inside the second house gives it its address.
    const democity::Building &house = r.city.buildings[1];
    EXPECT_EQ(house.house, QStringLiteral("7а"));
    EXPECT_EQ(house.front.street, mira);
    EXPECT_DOUBLE_EQ(house.height, 7.5);
    // The address node lies inside a house, so no address may be counted as belonging to no
    // building.
    EXPECT_EQ(r.stats.addressesOffBuildings, 0);
    // The shop stays a point of interest inside the first building, with its tags.
    ASSERT_EQ(r.pois.size(), 1u);
    EXPECT_TRUE(democity::pointInPolygon(r.pois.front().at, flats.outline));
    bool hours = false;
    // The tags may come in any order, so they are searched for the pair.
    for (const auto &[k, v] : r.pois.front().tags)
        hours = hours || (k == "opening_hours" && v == "Mo-Fr 08:00-20:00");
    EXPECT_TRUE(hours);
}

TEST(OsmRead, NamesCp1251CannotHoldAreSpeltInLettersItCanAndCounted)
{
    const Imported r = import("names_cp1251.osm");
    EXPECT_GE(streetNamed(r.city, QStringLiteral("Kaiserstrasse")), 0);
    EXPECT_GE(streetNamed(r.city, QStringLiteral("Odos Athinas")), 0);
    // Characters with no spelling in letters are written as their code points, one after another
    // without a separator; here there are three.
    EXPECT_GE(streetNamed(r.city, QStringLiteral("U+4E2DU+5C71U+8DEF")), 0);
    EXPECT_GE(streetNamed(r.city, QStringLiteral("Главная улица")), 0); // name:ru over name
    // The three names above this one's "Главная улица" were respelt; that one fits CP1251 as it is
    // and does not count.
    EXPECT_EQ(r.stats.transliterated, 3);
    for (const democity::Street &s : r.city.streets)
        EXPECT_TRUE(fitsCp1251(s.name)) << s.name.toStdString();
}

TEST(OsmRead, BrokenMultipolygonAndMissingNodesAreSkippedAndCounted)
{
    const Imported r = import("broken.osm");
    EXPECT_TRUE(r.city.areas.empty());
    EXPECT_EQ(r.extract.counts.brokenAreas, 1);
    // Lacking nodes does not by itself drop a way: two ways are counted as lacking them, but just
    // one way as dropped.
    EXPECT_EQ(r.extract.counts.missingNodeWays, 2);
    EXPECT_EQ(r.extract.counts.droppedWays, 1);
    ASSERT_EQ(r.city.roads.size(), 1u); // the street with a gap keeps its two known nodes
    EXPECT_EQ(r.city.roads.front().points.size(), 2u);
}

TEST(OsmRead, NotOsmIsRefusedWithAMessage)
{
    // Plain text, XML that breaks off inside an attribute, and no bytes at all must each be
    // refused with a message.
    for (const QByteArray &bad : {QByteArray("hello"), QByteArray("<osm version=\"0.6\"><node id=\"1\" lat=\"5"), QByteArray()}) {
        OsmExtract e;
        QString error;
        EXPECT_FALSE(readOsmXml(bad, std::nullopt, e, &error)) << bad.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(OsmTags, BuildingHeightFromHeightThenLevelsThenType)
{
    using namespace osmium::builder::attr;
    struct Case {
        std::vector<std::pair<const char *, const char *>> tags;
        double height;
        int floors;
    };
    // A usable height wins, and levels still set the floors: 12.5 with 3 levels. Height alone
    // gives floors at about 3 m each: 12.5 / 3 is 4.17, so 4. Levels alone give 9 * 3 = 27. In
    // feet, 40 * 0.3048 = 12.192. A height of "high" or -2 levels is ignored, and the default of 6
    // m and 2 floors applies.
    const Case cases[] = {
        {{{"building", "yes"}, {"height", "12.5"}, {"building:levels", "3"}}, 12.5, 3},
        {{{"building", "yes"}, {"height", "12,5 m"}}, 12.5, 4},
        {{{"building", "yes"}, {"height", "40'"}}, 12.192, 4},
        {{{"building", "apartments"}, {"building:levels", "9"}}, 27, 9},
        {{{"building", "apartments"}}, 15, 5},
        {{{"building", "house"}}, 6, 2},
        {{{"building", "garage"}}, 3, 1},
        {{{"building", "yes"}, {"height", "high"}}, 6, 2},
        {{{"building", "yes"}, {"building:levels", "-2"}}, 6, 2},
    };
    for (const Case &c : cases) {
        // buildingInfo looks at tags alone, so a node will do in place of a way. Each case has a
        // new buffer, which puts its node at offset 0.
        osmium::memory::Buffer buffer{1024, osmium::memory::Buffer::auto_grow::yes};
        osmium::builder::add_node(buffer, _id(1), _tags(c.tags));
        const auto info = buildingInfo(buffer.get<osmium::Node>(0).tags());
        // The result is optional, so it has to be asserted before it is read.
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->height, c.height, 1e-9) << c.tags.back().second;
        EXPECT_EQ(info->floors, c.floors) << c.tags.back().second;
    }
    osmium::memory::Buffer buffer{1024, osmium::memory::Buffer::auto_grow::yes};
    osmium::builder::add_node(buffer, _id(1), _tag("building", "no"));
    EXPECT_FALSE(buildingInfo(buffer.get<osmium::Node>(0).tags()));
}

TEST(OsmPlane, RulerLengthIsTheGeodesicLengthWithinOnePercent)
{
    // A straight street of some 4 km running north-east, about 10 km from the plane's origin.
    const QByteArray xml = "<osm version=\"0.6\">"
                           "<node id=\"1\" lat=\"55.2000\" lon=\"37.4000\"/><node id=\"2\" lat=\"55.2300\" lon=\"37.4500\"/>"
                           "<node id=\"3\" lat=\"55.0000\" lon=\"37.0000\"/><node id=\"4\" lat=\"55.0001\" lon=\"37.0000\"/>"
                           "<way id=\"1\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"primary\"/></way>"
                           "<way id=\"2\"><nd ref=\"3\"/><nd ref=\"4\"/><tag k=\"highway\" v=\"service\"/></way></osm>";
    // The short second way pulls the middle of the data away from the street, which would
    // otherwise lie at the plane's origin, where distortion is hardest to notice.
    const Imported r = importXml(xml);
    const democity::City &city = r.city;
    ASSERT_EQ(city.roads.size(), 2u);
    const auto &pts = city.roads.front().points;
    const double model = democity::length(pts[1] - pts[0]);
    PJ_CONTEXT *ctx = proj_context_create();
    // PROJ is used here as an independent measure: proj_lp_dist gives the distance in metres on
    // the WGS84 ellipsoid. It takes radians with longitude first, hence proj_torad and 37.40
    // before 55.20.
    PJ *geod = proj_create(ctx, "+proj=longlat +ellps=WGS84");
    ASSERT_NE(geod, nullptr);
    const PJ_COORD a = proj_coord(proj_torad(37.40), proj_torad(55.20), 0, 0), b = proj_coord(proj_torad(37.45), proj_torad(55.23), 0, 0);
    const double truth = proj_lp_dist(geod, a, b);
    // Destroyed before the context it was created in.
    proj_destroy(geod);
    proj_context_destroy(ctx);
    // Makes sure the reference itself is sensible before dividing by it. For a street of 4600 m,
    // the one percent below allows 46 m.
    EXPECT_GT(truth, 3000);
    EXPECT_NEAR(model / truth, 1.0, 0.01);
    // North is up: the street's end to the north-east lies right of and above its start.
    EXPECT_GT(pts[1].x, pts[0].x);
    // The plane's y grows downwards, so the northern end has the smaller y.
    EXPECT_LT(pts[1].y, pts[0].y);
}

TEST(OsmPlane, ObjectsBeyondTheMapsReachAreLeftOutAndCounted)
{
    // Two streets some 75 km east and west of the middle, one in the middle.
    const QByteArray xml = "<osm version=\"0.6\">"
                           "<node id=\"1\" lat=\"55.0\" lon=\"37.00\"/><node id=\"2\" lat=\"55.001\" lon=\"37.00\"/>"
                           "<node id=\"3\" lat=\"55.0\" lon=\"38.20\"/><node id=\"4\" lat=\"55.001\" lon=\"38.20\"/>"
                           "<node id=\"5\" lat=\"55.0\" lon=\"39.40\"/><node id=\"6\" lat=\"55.001\" lon=\"39.40\"/>"
                           "<way id=\"1\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"service\"/></way>"
                           "<way id=\"2\"><nd ref=\"3\"/><nd ref=\"4\"/><tag k=\"highway\" v=\"service\"/></way>"
                           "<way id=\"3\"><nd ref=\"5\"/><nd ref=\"6\"/><tag k=\"highway\" v=\"service\"/></way></osm>";
    const Imported r = importXml(xml);
    const democity::City &city = r.city;
    const CityBuildStats &stats = r.stats;
    ASSERT_EQ(city.roads.size(), 1u);
    // The middle of the three streets is at (37.00 + 39.40) / 2 = 38.20 degrees, so the remaining
    // street lies at x = 0. The origin thus takes the two distant streets into account, although
    // they are then left out.
    EXPECT_NEAR(city.roads.front().points.front().x, 0, 1);
    EXPECT_EQ(stats.outsidePlane, 2);
}

TEST(OsmNames, TextsCp1251HoldsStayAsTheyAre)
{
    // Starts as true, so that the false expected below proves the function sets the flag even when
    // it changes nothing.
    bool changed = true;
    EXPECT_EQ(toCp1251Letters(QStringLiteral("улица Ёлкина, 5 «Б» №2"), &changed), QStringLiteral("улица Ёлкина, 5 «Б» №2"));
    EXPECT_FALSE(changed);
    // Ł, ó, ź and é are not in CP1251 and lose their marks, while the letter case stays.
    EXPECT_EQ(toCp1251Letters(QStringLiteral("Łódź Café"), &changed), QStringLiteral("Lodz Cafe"));
    EXPECT_TRUE(changed);
}

} // namespace
