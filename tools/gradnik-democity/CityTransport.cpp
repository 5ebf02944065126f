// Public transport of the demo city: routes follow the streets of the grid from one edge of the
// city to another (preferring the avenues), and stops stand on every other block side they pass,
// named after a public building nearby or the cross street.

#include "CityLayout.h"
#include "Random.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>

namespace democity {

namespace {

// Numbered institutions keep the part of their name from "№" on, so a name ending in "№ 12" gives
// "Школа № 12" for a school. A facility without a case gives an empty string, which makes stopFor
// fall back on a street name.
QString shortFacilityName(const Building &b)
{
    switch (b.facility) {
    case Facility::School: {
        const int at = b.name.indexOf(QStringLiteral("№"));
        return at >= 0 ? QStringLiteral("Школа ") + b.name.mid(at) : QStringLiteral("Школа");
    }
    case Facility::Polyclinic: {
        const int at = b.name.indexOf(QStringLiteral("№"));
        return at >= 0 ? QStringLiteral("Поликлиника ") + b.name.mid(at) : QStringLiteral("Поликлиника");
    }
    case Facility::Hospital: {
        const int at = b.name.indexOf(QStringLiteral("№"));
        return at >= 0 ? QStringLiteral("Больница ") + b.name.mid(at) : QStringLiteral("Больница");
    }
    case Facility::Administration:
        return QStringLiteral("Площадь Революции");
    case Facility::Theatre:
        return QStringLiteral("Драмтеатр");
    case Facility::RailwayStation:
        return QStringLiteral("Железнодорожный вокзал");
    case Facility::Market:
        return QStringLiteral("Центральный рынок");
    case Facility::Cinema:
    case Facility::SportsPalace:
    case Facility::Museum:
        return b.name;
    case Facility::Library:
        return QStringLiteral("Библиотека им. Пушкина");
    case Facility::Church:
        return QStringLiteral("Храм");
    default:
        return {};
    }
}

QString capitalized(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace

void layoutTransport(City &city)
{
    // Seeded from the city's seed alone, so the routes do not depend on how many random numbers
    // the layout steps used.
    Random rnd(city.seed * 7919 + 17);
    const int cols = city.gridColumns, rows = city.gridRows;
    const int nodeCount = (cols + 1) * (rows + 1);
    // Numbers the grid nodes row by row. It must match the order of city.nodes, which is indexed
    // with the same numbers below. With 4 columns, node (2, 3) is 3 * 5 + 2 = 17.
    auto nodeIndex = [cols](int i, int j) { return j * (cols + 1) + i; };

    // si and sj name the segment's start node in grid order, whichever way the edge is travelled.
    // Both directions thus carry the same coordinates and share one stop.
    struct Edge {
        int to;
        int street;
        bool horizontal;
        int si, sj; // segment coordinates
    };
    std::vector<std::vector<Edge>> graph(static_cast<size_t>(nodeCount));
    // Every segment with a street becomes two directed edges. A negative street index means there
    // is no street, and routes cannot pass there.
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < cols; ++i)
            if (const int st = city.hStreet(i, j); st >= 0) {
                graph[size_t(nodeIndex(i, j))].push_back({nodeIndex(i + 1, j), st, true, i, j});
                graph[size_t(nodeIndex(i + 1, j))].push_back({nodeIndex(i, j), st, true, i, j});
            }
    for (int i = 0; i <= cols; ++i)
        for (int j = 0; j < rows; ++j)
            if (const int st = city.vStreet(i, j); st >= 0) {
                graph[size_t(nodeIndex(i, j))].push_back({nodeIndex(i, j + 1), st, false, i, j});
                graph[size_t(nodeIndex(i, j + 1))].push_back({nodeIndex(i, j), st, false, i, j});
            }

    // Public buildings near each stop give it its name.
    constexpr double cell = 300;
    QHash<qint64, std::vector<int>> facilities;
    // The cast to uint32_t keeps a negative cy from spreading its sign bits into the half that
    // holds cx.
    auto key = [](int cx, int cy) { return (qint64(cx) << 32) ^ qint64(uint32_t(cy)); };
    for (size_t bi = 0; bi < city.buildings.size(); ++bi) {
        const Building &b = city.buildings[bi];
        if (b.facility == Facility::None || b.facility == Facility::Kindergarten)
            continue;
        const Vec c = polygonCentre(b.outline);
        facilities[key(int(std::floor(c.x / cell)), int(std::floor(c.y / cell)))].push_back(int(bi));
    }

    // One stop per segment: the first route to pass creates it and later ones reuse its index.
    // Indices stay valid because stops are only appended.
    std::map<std::tuple<bool, int, int>, int> stopOfSegment;
    auto stopFor = [&](const Edge &e) -> int {
        const auto segKey = std::make_tuple(e.horizontal, e.si, e.sj);
        if (auto it = stopOfSegment.find(segKey); it != stopOfSegment.end())
            return it->second;
        const Vec a = city.node(e.si, e.sj), b = e.horizontal ? city.node(e.si + 1, e.sj) : city.node(e.si, e.sj + 1);
        const Street &st = city.streets[size_t(e.street)];
        Stop stop;
        stop.street = e.street;
        // Sits halfway along the segment, 1 inside the edge of the street: 9 from the axis for a
        // width of 20. The direction runs from the lower to the higher grid node, so the side is
        // the same for routes both ways.
        stop.at = (a + b) * 0.5 + rightOf(normalized(b - a)) * (st.width / 2 - 1);
        // Name: a public building within 150 m, else the cross street at the nearer end.
        double best = 150;
        const int cx = int(std::floor(stop.at.x / cell)), cy = int(std::floor(stop.at.y / cell));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int bi : facilities.value(key(cx + dx, cy + dy))) {
                    const double d = length(polygonCentre(city.buildings[size_t(bi)].outline) - stop.at);
                    // best shrinks with each hit, so the closest building decides the name, not
                    // the first one found.
                    if (d < best) {
                        best = d;
                        stop.name = shortFacilityName(city.buildings[size_t(bi)]);
                    }
                }
        if (stop.name.isEmpty()) {
            const int ni = e.si, nj = e.sj;
            // Collects the cross streets at the segment's start node first, then one at its far
            // end. The bounds checks keep the lookups inside the grid along its edges.
            std::vector<int> crossing;
            if (e.horizontal) {
                if (nj < rows && city.vStreet(ni, nj) >= 0) crossing.push_back(city.vStreet(ni, nj));
                if (nj > 0 && city.vStreet(ni, nj - 1) >= 0) crossing.push_back(city.vStreet(ni, nj - 1));
                if (nj < rows && city.vStreet(ni + 1, nj) >= 0) crossing.push_back(city.vStreet(ni + 1, nj));
            } else {
                if (ni < cols && city.hStreet(ni, nj) >= 0) crossing.push_back(city.hStreet(ni, nj));
                if (ni > 0 && city.hStreet(ni - 1, nj) >= 0) crossing.push_back(city.hStreet(ni - 1, nj));
                if (ni < cols && city.hStreet(ni, nj + 1) >= 0) crossing.push_back(city.hStreet(ni, nj + 1));
            }
            for (int c : crossing)
                if (c != e.street) {
                    stop.name = capitalized(city.streets[size_t(c)].label);
                    break;
                }
            if (stop.name.isEmpty())
                stop.name = capitalized(st.label);
        }
        city.stops.push_back(stop);
        stopOfSegment[segKey] = int(city.stops.size()) - 1;
        return int(city.stops.size()) - 1;
    };

    const int wanted = city.params.routes;
    int numbers[5] = {0, 0, 0, 0, 100};
    // r advances only when a route is accepted, while each try counts as an attempt. The cap of 20
    // attempts per wanted route ends the loop on a grid where few routes work out, possibly with
    // fewer routes than wanted.
    for (int r = 0, attempts = 0; r < wanted && attempts < wanted * 20; ++attempts) {
        // From one edge of the grid to the opposite one, or from the station area outwards.
        const bool across = rnd.chance(0.5);
        int a, b;
        // Joins the first and last column, or else the first and last row, at random positions;
        // the swap below decides the direction of travel.
        if (across) {
            a = nodeIndex(0, rnd.between(0, rows));
            b = nodeIndex(cols, rnd.between(0, rows));
        } else {
            a = nodeIndex(rnd.between(0, cols), 0);
            b = nodeIndex(rnd.between(0, cols), rows);
        }
        if (rnd.chance(0.5))
            std::swap(a, b);
        // Dijkstra with avenues cheaper and a little noise per route, so routes spread out.
        const uint64_t noiseSeed = rnd.next();
        // The noise is hashed from the two nodes and a seed per attempt, so an edge costs the same
        // each time the search looks at it. A 200 long avenue segment costs 110 before noise and
        // 88 to 132 with it, against 160 to 240 for an ordinary street.
        auto weight = [&](const Edge &e, int from) {
            const Street &st = city.streets[size_t(e.street)];
            const double f = st.cls == StreetClass::Avenue ? 0.55 : st.cls == StreetClass::Highway ? 0.7 : st.cls == StreetClass::Lane ? 1.6 : 1.0;
            const uint64_t h = (uint64_t(from) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(e.to) * 0xC2B2AE3D27D4EB4Full) ^ noiseSeed;
            const double noise = 0.8 + 0.4 * double((h >> 11) % 1000) / 1000.0;
            return length(city.nodes[size_t(e.to)] - city.nodes[size_t(from)]) * f * noise;
        };
        std::vector<double> dist(size_t(nodeCount), 1e300);
        std::vector<int> prev(size_t(nodeCount), -1), prevEdge(size_t(nodeCount), -1);
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        dist[size_t(a)] = 0;
        queue.push({0, a});
        while (!queue.empty()) {
            const auto [d, n] = queue.top();
            queue.pop();
            // Improved nodes are pushed again rather than updated in the queue, so an entry worse
            // than the known distance is outdated.
            if (d > dist[size_t(n)])
                continue;
            // Costs are positive, so the distance to b is final once it leaves the queue.
            if (n == b)
                break;
            const auto &edges = graph[size_t(n)];
            for (size_t k = 0; k < edges.size(); ++k) {
                const double nd = d + weight(edges[k], n);
                if (nd < dist[size_t(edges[k].to)]) {
                    dist[size_t(edges[k].to)] = nd;
                    prev[size_t(edges[k].to)] = n;
                    prevEdge[size_t(edges[k].to)] = int(k);
                    queue.push({nd, edges[k].to});
                }
            }
        }
        if (prev[size_t(b)] < 0)
            continue;
        std::vector<std::pair<int, Edge>> steps; // node reached, edge used
        // Walks back from b to a. prevEdge is a position in the predecessor's edge list, so the
        // edge must be looked up there and not at n.
        for (int n = b; n != a; n = prev[size_t(n)])
            steps.push_back({n, graph[size_t(prev[size_t(n)])][size_t(prevEdge[size_t(n)])]});
        std::reverse(steps.begin(), steps.end());
        if (steps.size() < 3)
            continue;

        Route route;
        route.id = r + 1;
        const double u = rnd.unit();
        // The thresholds are cumulative: 45% buses, 25% minibuses, 18% trolleybuses and 12% trams.
        route.type = u < 0.45 ? TransportType::Bus : u < 0.7 ? TransportType::Minibus : u < 0.88 ? TransportType::Trolleybus : TransportType::Tram;
        // Each type counts separately, and the type with value 4 starts at 101. A route dropped
        // below for lack of stops has already used its number, while the ids stay consecutive.
        route.number = QString::number(++numbers[int(route.type)]);
        route.path.push_back(city.nodes[size_t(a)]);
        const bool everySegment = city.params.size == CitySize::Small;
        for (const auto &[n, e] : steps) {
            route.path.push_back(city.nodes[size_t(n)]);
            // In larger cities only segments with an even coordinate sum get a stop. Along a
            // straight street that is every other one: 0, 2, 4 and so on.
            if (everySegment || (e.si + e.sj) % 2 == 0) {
                const int stop = stopFor(e);
                if (std::find(route.stops.begin(), route.stops.end(), stop) == route.stops.end())
                    route.stops.push_back(stop);
            }
        }
        // The name needs two different ends, and the code below takes front() and back() of every
        // stored route without checking.
        if (route.stops.size() < 2)
            continue;
        const QString from = city.stops[size_t(route.stops.front())].name;
        const QString to = city.stops[size_t(route.stops.back())].name;
        route.name = QStringLiteral("№ %1 %2 — %3").arg(route.number, from, to).left(60);
        city.routes.push_back(route);
        ++r;
    }

    // A few stops are not named on the signs (their name stays blank).
    for (size_t k = 0; k < city.stops.size(); ++k) {
        bool terminus = false;
        // End stops keep their names because the route names already quote them.
        for (const Route &route : city.routes)
            terminus = terminus || int(k) == route.stops.front() || int(k) == route.stops.back();
        if (!terminus && rnd.chance(0.04))
            city.stops[k].name.clear();
    }
    // If chance blanked no stop, the first one that ends no route gets a name of three spaces.
    // Such a name is blank but not empty, so isEmpty() does not find it.
    if (!city.stops.empty() && std::none_of(city.stops.begin(), city.stops.end(), [](const Stop &s) { return s.name.isEmpty(); })) {
        for (size_t k = 0; k < city.stops.size(); ++k) {
            bool terminus = false;
            for (const Route &route : city.routes)
                terminus = terminus || int(k) == route.stops.front() || int(k) == route.stops.back();
            if (!terminus) {
                city.stops[k].name = QStringLiteral("   ");
                break;
            }
        }
    }
}

} // namespace democity
