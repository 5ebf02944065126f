// Route relations to routes: kinds, names, stops from stop and platform members in order (a stop
// position and its platform one stop), directions of a route_master kept apart but sharing their
// stops, older relations without roles, and what the summary counts.

#include "OsmRoutes.h"

#include "OsmTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace osmdir;

using osmtest::tagsOf;
using osmtest::u8;

namespace {

OsmElementRef node(int64_t id)
{
    return { OsmElementType::Node, id };
}

OsmElementRef way(int64_t id)
{
    return { OsmElementType::Way, id };
}

// A small street: stops "Вокзал" (platforms on either side, 30 m apart, and a stop position),
// "Рынок", "Школа" here and another "Школа" 2 km away, one unnamed pole; nodes 1..; ways 100..
class Network
{
public:
    Network()
    {
        add(node(1), { { "public_transport", "stop_position" }, { "name", "Вокзал" } }, 0, 0);
        add(node(2), { { "public_transport", "platform" }, { "name", "Вокзал" } }, 5, 10);
        add(node(3), { { "public_transport", "platform" }, { "name", "Вокзал" } }, 5, -20);
        add(node(4), { { "public_transport", "stop_position" }, { "name", "Рынок" } }, 500, 0);
        add(way(5), { { "public_transport", "platform" }, { "name", "Рынок" } }, 505, 8);
        add(node(6), { { "public_transport", "platform" }, { "name", "Школа" }, { "name:ru", "Школа № 3" } }, 1000, 0);
        add(node(7), { { "public_transport", "platform" }, { "name:ru", "Школа № 3" } }, 3000, 0);
        add(node(8), { { "public_transport", "platform" } }, 1500, 0);
        add(node(9), { { "highway", "bus_stop" }, { "name", "Рынок" } }, 510, -15);
        add(node(10), { { "railway", "tram_stop" }, { "name", "Вокзал" } }, 2, 2);
        add(node(11), { { "public_transport", "stop_position" }, { "name", "Депо" } }, 800, 0);
        for (int64_t w : { 100, 101, 102 })
            add(way(w), { { "highway", "primary" } }, 0, 0);
    }

    const OsmElement *find(const OsmElementRef &ref) const
    {
        const auto it = m_elements.find({ int(ref.type), ref.id });
        return it == m_elements.end() ? nullptr : &it->second;
    }
    OsmElementLookup lookup() const
    {
        return [this](const OsmElementRef &ref) { return find(ref); };
    }

private:
    void add(OsmElementRef ref, osmtest::TagList tags, double x, double y)
    {
        m_elements[{ int(ref.type), ref.id }] = { tagsOf(tags), true, x, y };
    }
    std::map<std::pair<int, int64_t>, OsmElement> m_elements;
};

OsmRelation relation(int64_t id, osmtest::TagList tags,
    std::initializer_list<std::pair<OsmElementRef, const char *>> members)
{
    OsmRelation r { id, tagsOf(tags), {} };
    for (const auto &[ref, role] : members)
        r.members.push_back({ ref, u8(role) });
    return r;
}

QStringList stopNames(const OsmTransport &t, const TransitRoute &route)
{
    QStringList names;
    for (int s : route.stops)
        names << t.stops[size_t(s)].name;
    return names;
}

TEST(OsmRoutes, KindsComeFromTheRouteTag)
{
    const std::pair<const char *, std::optional<TransportKind>> cases[] = {
        { "bus", TransportKind::Bus }, { "trolleybus", TransportKind::Trolleybus }, { "tram", TransportKind::Tram },
        { "share_taxi", TransportKind::Minibus }, { "minibus", TransportKind::Minibus }, { "subway", TransportKind::Subway },
        { "light_rail", TransportKind::LightRail }, { "train", TransportKind::Train }, { " Bus ", TransportKind::Bus },
        { "hiking", std::nullopt }, { "road", std::nullopt }, { "", std::nullopt },
    };
    for (const auto &[value, kind] : cases)
        EXPECT_EQ(transportKindOf(u8(value)), kind) << value;
    EXPECT_EQ(transportKindName(TransportKind::Minibus), u8("Маршрутное такси"));
    for (int k = 1; k <= 7; ++k)
        EXPECT_LE(transportKindName(TransportKind(k)).size(), 20); // the type table's name field
}

TEST(OsmRoutes, NamesComeFromRefWithFromAndToElseName)
{
    struct NameCase {
        osmtest::TagList tags;
        const char *name;
    };
    const NameCase cases[] = {
        { { { "ref", "12" }, { "from", "Вокзал" }, { "to", "Северный" }, { "name", "Автобус 12" } }, "№ 12 Вокзал — Северный" },
        { { { "ref", "12" }, { "from", "Вокзал" }, { "name", "Автобус 12: Вокзал" } }, "Автобус 12: Вокзал" },
        { { { "name", "Bus 5" }, { "name:ru", "Автобус 5" } }, "Автобус 5" },
        { { { "ref", "5" } }, "№ 5" },
        { { { "from", "Вокзал" }, { "to", "Депо" } }, "Вокзал — Депо" },
        { {}, "" },
    };
    for (const auto &[tags, name] : cases) {
        OsmRelation r = relation(1, { { "type", "route" }, { "route", "bus" } }, {});
        r.tags.insert(tagsOf(tags));
        const OsmTransport t = buildTransport({ r }, {});
        ASSERT_EQ(t.routes.size(), 1u);
        EXPECT_EQ(t.routes[0].name, u8(name));
    }
}

TEST(OsmRoutes, StopsFollowMemberOrderWithStopPositionAndPlatformAsOne)
{
    const Network net;
    const OsmTransport t = buildTransport(
        { relation(10, { { "type", "route" }, { "route", "bus" }, { "ref", "3" }, { "from", "Вокзал" }, { "to", "Школа" } },
            { { node(1), "stop" }, { node(2), "platform" }, { way(100), "" }, { node(4), "stop_entry_only" },
                { way(5), "platform_entry_only" }, { way(101), "forward" }, { node(11), "stop" }, { node(9), "platform" },
                { node(6), "platform_exit_only" }, { way(102), "backward" }, { node(6), "platform" } }) },
        net.lookup());
    ASSERT_EQ(t.routes.size(), 1u);
    const TransitRoute &r = t.routes[0];
    EXPECT_EQ(r.kind, TransportKind::Bus);
    EXPECT_EQ(r.ref, u8("3"));
    EXPECT_EQ(r.name, u8("№ 3 Вокзал — Школа"));
    // "Депо" and the "Рынок" pole next to it differ in name: two stops; the "Рынок" pole is the
    // same stop as the platform way 5 (same name, 25 m apart); a stop met twice is listed once.
    EXPECT_EQ(stopNames(t, r), (QStringList { u8("Вокзал"), u8("Рынок"), u8("Депо"), u8("Школа № 3") }));
    EXPECT_EQ(r.ways, (std::vector<int64_t> { 100, 101, 102 }));
    // The stop stands where its platform is.
    const TransitStop &station = t.stops[size_t(r.stops[0])];
    EXPECT_EQ(station.x, 5);
    EXPECT_EQ(station.y, 10);
    EXPECT_EQ(station.elements, (std::vector<OsmElementRef> { node(1), node(2) }));
    EXPECT_EQ(t.summary.stops, 4);
    EXPECT_EQ(t.summary.stopsWithoutName, 0);
}

TEST(OsmRoutes, DirectionsOfARouteMasterStaySeparateAndShareTheirStops)
{
    const Network net;
    const std::vector<OsmRelation> relations = {
        relation(20, { { "type", "route_master" }, { "route_master", "tram" }, { "route", "tram" }, { "ref", "7" } },
            { { { OsmElementType::Relation, 21 }, "" }, { { OsmElementType::Relation, 22 }, "" } }),
        relation(21, { { "type", "route" }, { "from", "Вокзал" }, { "to", "Рынок" } },
            { { node(10), "stop" }, { node(2), "platform" }, { node(4), "stop" } }),
        // The other direction stops at the platform across the street and at the far "Школа".
        relation(22, { { "type", "route" }, { "route", "tram" }, { "from", "Рынок" }, { "to", "Вокзал" } },
            { { node(4), "stop" }, { node(7), "platform" }, { node(6), "platform" }, { node(3), "platform" } }),
    };
    const OsmTransport t = buildTransport(relations, net.lookup());
    ASSERT_EQ(t.routes.size(), 2u);
    EXPECT_EQ(t.routes[0].relation, 21);
    EXPECT_EQ(t.routes[0].kind, TransportKind::Tram); // from its route_master
    EXPECT_EQ(t.routes[0].name, u8("№ 7 Вокзал — Рынок"));
    EXPECT_EQ(t.routes[1].name, u8("№ 7 Рынок — Вокзал"));
    // "Рынок" is the same stop position; the two "Вокзал" platforms 30 m apart are one stop; the
    // two "Школа № 3" 2 km apart are two.
    EXPECT_EQ(t.routes[1].stops.front(), t.routes[0].stops.back());
    EXPECT_EQ(t.routes[1].stops.back(), t.routes[0].stops.front());
    EXPECT_EQ(stopNames(t, t.routes[1]), (QStringList { u8("Рынок"), u8("Школа № 3"), u8("Школа № 3"), u8("Вокзал") }));
    EXPECT_NE(t.routes[1].stops[1], t.routes[1].stops[2]);
    EXPECT_EQ(t.summary.routes, 2);
    EXPECT_EQ(t.summary.stops, 4);
}

TEST(OsmRoutes, TheSummaryCountsWhatCouldNotBeTaken)
{
    const Network net;
    const std::vector<OsmRelation> relations = {
        // An unnamed pole, a member outside the extract, an older relation's roleless stop node.
        relation(30, { { "type", "route" }, { "route", "share_taxi" }, { "ref", "41" } },
            { { node(8), "platform" }, { node(999), "platform" }, { node(9), "" }, { way(100), "" } }),
        relation(31, { { "type", "route" }, { "route", "bus" }, { "ref", "9" } }, { { way(100), "" } }),
        relation(32, { { "type", "route" }, { "route", "hiking" }, { "name", "Тропа" } }, { { node(1), "" } }),
        relation(33, { { "type", "multipolygon" } }, { { way(100), "outer" } }),
    };
    const OsmTransport t = buildTransport(relations, net.lookup());
    ASSERT_EQ(t.routes.size(), 2u);
    EXPECT_EQ(t.routes[0].kind, TransportKind::Minibus);
    EXPECT_EQ(stopNames(t, t.routes[0]), (QStringList { QString(), u8("Рынок") }));
    EXPECT_TRUE(t.routes[1].stops.empty());
    EXPECT_EQ(t.summary.routes, 2);
    EXPECT_EQ(t.summary.routesWithoutStops, 1);
    EXPECT_EQ(t.summary.stops, 2);
    EXPECT_EQ(t.summary.stopsWithoutName, 1);
    EXPECT_EQ(t.summary.missingMembers, 1);
}

} // namespace
