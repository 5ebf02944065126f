// The journey search on the hand-made network (TransportTestSupport.h): the indexes read from the
// tables, and the rows of each search, compared with the expected rows and with the plain
// search that rebuilds its indexes from the tables every time.

#include "TransportTestSupport.h"
#include "transport/TransportNetwork.h"
#include "transport/TransportSearchLiteral.h"

#include <gtest/gtest.h>

// Variants print as (boarded, change, ridden) in failure messages.
inline std::ostream &operator<<(std::ostream &out, const TPeresadka &p)
{
    // The operator stands outside the unnamed namespace, beside TPeresadka, because gtest finds a
    // printer by argument-dependent lookup.
    return out << "(" << p.Marshrut1 << "," << p.Ostanov << "," << p.Marshrut2 << ")";
}

namespace {

using namespace transporttest;

// Both result lists are compared as vectors, so the order of rows and their repeats are part of
// what is expected.
struct SearchCase {
    const char *what;
    int from, to;
    std::vector<int> direct;
    std::vector<TPeresadka> transfers;
};

class TransportSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

// Rows follow the first stop's routes, and within each of them the last stop's routes. From 1 to
// 5, stop 1 has 30 10 10 and stop 5 has 20 40 50: route 30 meets 40 at stop 4, then route 10 meets
// 20 at stop 3 and both 40 and 50 at stop 2, and its second link repeats those three. Direct
// routes repeat by the first stop's links, so 1 to 2 lists route 10 twice and 2 to 1 only once.
const std::vector<SearchCase> kCases = {
    { "no direct route; the twice-linked route 10 doubles its variants; a change at a blank stop; route 50 without "
      "a row still pairs",
        1, 5, {}, { { 30, 4, 40 }, { 10, 3, 20 }, { 10, 2, 40 }, { 10, 2, 50 }, { 10, 3, 20 }, { 10, 2, 40 }, { 10, 2, 50 } } },
    { "direct route listed twice; it also pairs with the other routes, changing at the first or the last stop; "
      "identical pairs skipped",
        1, 2, { 10, 10 }, { { 30, 1, 10 }, { 30, 4, 40 }, { 10, 2, 40 }, { 10, 2, 50 }, { 10, 2, 40 }, { 10, 2, 50 } } },
    { "the other way round", 2, 1, { 10 },
        { { 10, 1, 30 }, { 40, 4, 30 }, { 40, 2, 10 }, { 40, 2, 10 }, { 50, 2, 10 }, { 50, 2, 10 } } },
    { "the same stop as first and last", 3, 3, {}, {} },
    { "routes without a common stop", 6, 1, {}, {} },
    { "a stop without routes", 7, 1, {}, {} },
    { "a stop the tables do not hold", 1, 99, {}, {} },
};

TEST_P(TransportSearchTest, IndexedAndPlainSearchGiveTheExpectedRows)
{
    const SearchCase &c = GetParam();
    NetworkInstallation installation;
    TDM &dm = *installation.dm;
    TransportNetwork network;
    network.loadRoutes(dm);
    network.loadStops(dm);

    const TransportSearchResult indexed = network.search(c.from, c.to);
    EXPECT_EQ(indexed.DirectRoutes, c.direct) << c.what;
    EXPECT_EQ(indexed.Transfers, c.transfers) << c.what;
    // The indexed result was just compared with the expected rows, so equality here holds the
    // plain search to the same rows.
    EXPECT_EQ(literalSearchRoutes(dm, c.from, c.to), indexed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(HandMadeNetwork, TransportSearchTest, ::testing::ValuesIn(kCases));

TEST(TransportNetworkTest, IndexesFollowTableAndLinkOrder)
{
    NetworkInstallation installation;
    TransportNetwork network;
    network.loadRoutes(*installation.dm);
    network.loadStops(*installation.dm);

    std::vector<std::pair<int, std::vector<int>>> stops;
    for (const TOstanov &stop : network.stops())
        stops.emplace_back(stop.ID, stop.Marshrut);
    // A stop keeps its routes in link order with repeats, so stop 1 has route 10 twice; stop 7
    // stays in the list with no routes.
    const std::vector<std::pair<int, std::vector<int>>> expectedStops { { 3, { 10, 20 } }, { 1, { 30, 10, 10 } },
        { 2, { 10, 40, 50 } }, { 4, { 30, 40 } }, { 5, { 20, 40, 50 } }, { 6, { 60 } }, { 7, {} } };
    EXPECT_EQ(stops, expectedStops);

    std::vector<std::pair<int, std::vector<int>>> routes;
    for (const TMarshrut &route : network.routeIndex())
        routes.emplace_back(route.ID, route.Ostanov);
    // A route's stops follow the stop table and appear once each: route 10 is linked to 1, 2, 3
    // and 1 again, yet holds 3 1 2.
    const std::vector<std::pair<int, std::vector<int>>> expectedRoutes { { 10, { 3, 1, 2 } }, { 20, { 3, 5 } },
        { 30, { 1, 4 } }, { 40, { 2, 4, 5 } }, { 50, { 2, 5 } }, { 60, { 6 } } };
    EXPECT_EQ(routes, expectedRoutes);

    ASSERT_NE(network.route(20), nullptr);
    EXPECT_EQ(network.route(20)->TypeStr, "Трамвай");
    EXPECT_EQ(network.route(20)->IdMap, 9020);
    // Route 50 is in the index because links name it, but it has no row to return, so callers of
    // route() have to expect null.
    EXPECT_EQ(network.route(50), nullptr);
    EXPECT_EQ(network.stop(4)->Name, "   ");
}

TEST(TransportNetworkTest, ReloadingFollowsChangedData)
{
    NetworkInstallation installation;
    TDM &dm = *installation.dm;
    TransportNetwork network;
    network.loadRoutes(dm);
    network.loadStops(dm);
    ASSERT_TRUE(network.search(6, 3).Transfers.empty());

    // Route 60 now also calls at the station: a variant via route 20 to the park appears.
    addRow(dm, "StopMarch.ADT", { { "ID", 900 }, { "LinkStop", 3 }, { "March_ID", 60 } });
    EXPECT_TRUE(network.search(6, 5).Transfers.empty()) << "the indexes are kept until the next load";
    network.loadStops(dm);
    // Loading the stops again is enough, since the links are read with them. Route 60 now calls at
    // stops 3 and 6, and of the routes at stop 5 only 20 also calls at 3.
    EXPECT_EQ(network.search(6, 5).Transfers, (std::vector<TPeresadka> { { 60, 3, 20 } }));
    EXPECT_EQ(literalSearchRoutes(dm, 6, 5), network.search(6, 5));
}

} // namespace
