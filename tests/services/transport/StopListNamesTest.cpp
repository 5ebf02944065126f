// The stop lists' texts: stops that share a name told apart by the next stop in the direction of
// travel, unique names kept as stored; and the travel order read from the route lines on the map.

#include "Kartoid.h"
#include "transport/StopListNames.h"
#include "transport/TransportMap.h"
#include "transport/TransportNetwork.h"

#include <gtest/gtest.h>

namespace {

using transportnames::stopListItems;
using transportnames::TravelOrder;

QStringList texts(const std::vector<std::pair<QString, int>> &items)
{
    QStringList out;
    for (const auto &[text, id] : items)
        out << QStringLiteral("%1=%2").arg(text).arg(id);
    return out;
}

// Two routes run along one avenue in opposite directions, a stop "Алтайский проспект" on each
// side; route 1 goes on to "Бульвар Писарева", route 2 to "Рынок". Stop 9 bears a name shared
// with no other stop, with blanks that stay; stop 8 has a blank name and is left out.
TransportNetwork avenue()
{
    TransportNetwork network;
    network.setRoutes({ { 1, QStringLiteral("№ 1"), QStringLiteral("Автобус"), 901 },
        { 2, QStringLiteral("№ 2"), QStringLiteral("Автобус"), 902 } });
    network.setStops({
        { 5, QStringLiteral("Рынок"), { 2 } },
        { 3, QStringLiteral("Алтайский проспект"), { 2 } },
        { 8, QStringLiteral("   "), { 1, 2 } },
        { 4, QStringLiteral("Алтайский проспект "), { 1 } },
        { 6, QStringLiteral("Бульвар Писарева"), { 1 } },
        { 7, QStringLiteral("Вокзал"), { 1, 2 } },
        { 9, QStringLiteral(" Школа "), {} },
    });
    return network;
}

} // namespace

TEST(StopListNames, SharedNamesAreToldApartByTheNextStop)
{
    const TransportNetwork network = avenue();
    const struct {
        const char *name;
        TravelOrder order;
        QStringList expected;
    } cases[] = {
        { "travel order from the map: the blank stop between is passed over",
            { { 1, { 7, 4, 8, 6 } }, { 2, { 6, 3, 8, 5, 7 } } },
            { "Рынок=5", "Алтайский проспект → Рынок=3", "Алтайский проспект → Бульвар Писарева=4",
                "Бульвар Писарева=6", "Вокзал=7", " Школа =9" } },
        { "no line on the map: the order of the stop table",
            {},
            // route 1 serves 8 4 6 7, route 2 serves 5 3 8 7 in table order
            { "Рынок=5", "Алтайский проспект → Вокзал=3", "Алтайский проспект → Бульвар Писарева=4",
                "Бульвар Писарева=6", "Вокзал=7", " Школа =9" } },
        { "a stop ending its routes is the terminus; repeating texts are numbered",
            { { 1, { 7, 6, 4 } }, { 2, { 7, 5, 3 } } },
            { "Рынок=5", "Алтайский проспект (конечная) (1)=3", "Алтайский проспект (конечная) (2)=4",
                "Бульвар Писарева=6", "Вокзал=7", " Школа =9" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(stopListItems(network, c.order)), c.expected) << c.name;
}

TEST(StopListNames, UniqueNamesStayAsStored)
{
    TransportNetwork network;
    network.setStops({ { 1, QStringLiteral("Школа"), {} }, { 2, QStringLiteral("школа"), {} },
        { 3, QStringLiteral("Парк "), {} } });
    EXPECT_EQ(texts(stopListItems(network, {})), QStringList({ "Школа=1", "школа=2", "Парк =3" }));
}

// The line of a route is drawn from its first stop to its last: the stops follow it, whichever
// way the line runs, and stops without an object on the map come last.
TEST(StopListNames, TravelOrderFollowsTheRouteLine)
{
    EXPECT_DOUBLE_EQ(transportmap::positionAlong({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, 12, 4), 14);
    EXPECT_DOUBLE_EQ(transportmap::positionAlong({ { 0, 0 }, { 10, 0 } }, -5, 1), 0);
    EXPECT_DOUBLE_EQ(transportmap::positionAlong({ { 3, 3 } }, 5, 5), 0);

    TKartoid map;
    map.resize(400, 300);
    map.setInstrument(iPolygon);
    auto object = [&map](int category, int id, const std::vector<std::pair<float, float>> &points) {
        map.NewObject();
        map.BufferObject().ID = id;
        map.BufferObject().Category = category;
        for (size_t k = 0; k < points.size(); ++k)
            map.SetPoint(int(k), points[k].first, points[k].second);
        map.PostObject();
    };
    for (const auto &[id, x] : std::vector<std::pair<int, float>> { { 1, 700 }, { 2, 300 }, { 3, 500 } })
        object(68, id, { { x - 2, 96 }, { x + 2, 96 }, { x + 2, 100 }, { x - 2, 100 } });
    // Route 10 runs from right to left; route 20 has no line on the map.
    object(69, 910, { { 900, 100 }, { 100, 100 }, { 100, 104 }, { 900, 104 } });

    TransportNetwork network;
    network.setRoutes({ { 10, QStringLiteral("№ 10"), QStringLiteral("Автобус"), 910 },
        { 20, QStringLiteral("№ 20"), QStringLiteral("Автобус"), 920 } });
    network.setStops({ { 4, QStringLiteral("Депо"), { 10 } }, { 1, QStringLiteral("А"), { 10, 20 } },
        { 2, QStringLiteral("Б"), { 10, 20 } }, { 3, QStringLiteral("В"), { 10 } } });
    const TravelOrder order = transportmap::travelOrder(map, network);
    EXPECT_EQ(order.value(10), std::vector<int>({ 1, 3, 2, 4 }));
    EXPECT_FALSE(order.contains(20));
}
