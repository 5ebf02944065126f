// The transport section's map operations (see TransportMap.h).

#include "TransportMap.h"

#include "GuideServices.h"
#include "Kartoid.h"
#include "MapObjects.h"
#include "TransportNetwork.h"

#include <algorithm>
#include <cmath>

namespace transportmap {

// Two below the fitting scale, but never above findScale. With findScale 5, a fitting scale of 9
// gives 5 (7 is capped) and one of 6 gives 4.
double routeScale(double fittingScale, double findScale)
{
    const double scale = fittingScale - 2;
    return scale > findScale ? findScale : scale;
}

// A findScale below 2 gives -1, meaning no scale of its own: 2 stays 2, 1.5 becomes -1. showStop
// tests for that negative value.
double stopScale(double findScale)
{
    return findScale >= 2 ? findScale : -1;
}

// Lets the map work out the scale itself: the objects are really shown with -1 as the scale, the
// resulting scale is read, and the earlier view is put back. The reading must come before
// setScale.
double fittingScale(TKartoid &map, const std::vector<int> &indexes)
{
    map.LockPaint();
    const double scale = map.Scale();
    const float x = map.XWind(), y = map.YWind();
    map.ShowObjects(indexes, int(indexes.size()) - 1, -1);
    const double fit = map.Scale();
    map.setScale(scale);
    // The window position is written after the scale, so the saved x and y stand whatever setScale
    // does to the window.
    map.setXWind(x);
    map.setYWind(y);
    map.UnlockPaint();
    return fit;
}

// Midpoint of corners 0 and 2, taken as opposite: (10, 20) and (30, 60) give (20, 40). An index
// without an object yields a default Point, so callers check first.
Point boxCentre(TKartoid &map, int index)
{
    const TXemMapObjectMem *object = map.Object(index);
    if (!object)
        return {};
    const double x0 = object->Corners[0].X, y0 = object->Corners[0].Y;
    const double x2 = object->Corners[2].X, y2 = object->Corners[2].Y;
    return { x0 + (x2 - x0) / 2, y0 + (y2 - y0) / 2 };
}

// Projects the point onto each segment and returns the length walked to the nearest projection.
// For the line (0,0), (10,0), (10,10) and the point (12,4), the second segment is nearer (2
// against about 4.47), giving 10 + 4 = 14.
double positionAlong(const std::vector<Point> &line, double x, double y)
{
    double best = -1, bestDistance = 0, walked = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Point a = line[i], b = line[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        // The clamp keeps the projection on the segment; a zero-length segment uses its start
        // point, which avoids dividing by zero.
        const double t
            = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (length * length), 0.0, 1.0) : 0.0;
        const double distance = std::hypot(a.x + t * dx - x, a.y + t * dy - y);
        // The strict comparison keeps the earlier passage when the line comes equally near twice.
        if (best < 0 || distance < bestDistance) {
            best = walked + t * length;
            bestDistance = distance;
        }
        walked += length;
    }
    // With fewer than two points no segment is measured and best is still -1; the result is then
    // 0.
    return std::max(best, 0.0);
}

// Joins three sources: a route's IdMap finds its line, its ID finds its stops in the route index,
// and the stop IDs find their centres. A route lacking a line or an index entry is left out, and
// stopListItems then uses the index order.
transportnames::TravelOrder travelOrder(TKartoid &map, const TransportNetwork &network)
{
    // One walk over the map: stop centres by stop ID, route lines by their object ID.
    QHash<int, Point> stopAt;
    QHash<int, std::vector<Point>> lines;
    for (int i = 0, n = map.ObjectCount(); i < n; ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        if (!object)
            continue;
        if (object->Category == kStopCategory && !stopAt.contains(object->ID)) {
            stopAt.insert(object->ID, boxCentre(map, i));
        } else if (object->Category == kRouteCategory && !lines.contains(object->ID)) {
            const TXemPoint *points = xem::points(*object);
            // Nothing is stored for such an object, so a later one with the same ID can still
            // supply the line.
            if (!points || object->PointCount < 2)
                continue;
            std::vector<Point> line;
            line.reserve(size_t(object->PointCount));
            for (int k = 0; k < object->PointCount; ++k)
                line.push_back({ points[k].X, points[k].Y });
            lines.insert(object->ID, std::move(line));
        }
    }

    transportnames::TravelOrder order;
    for (const TransportRoute &route : network.routes()) {
        const auto line = lines.constFind(route.IdMap);
        if (line == lines.constEnd() || order.contains(route.ID))
            continue;
        const auto entry = std::find_if(network.routeIndex().begin(), network.routeIndex().end(),
            [&route](const TMarshrut &m) { return m.ID == route.ID; });
        if (entry == network.routeIndex().end())
            continue;
        std::vector<std::pair<double, int>> placed; // position along the line, stop ID
        std::vector<int> unplaced;
        for (const int stop : entry->Ostanov) {
            // A stop without a map object has no position to sort by; it is kept aside rather than
            // lost.
            if (const auto at = stopAt.constFind(stop); at != stopAt.constEnd())
                placed.emplace_back(positionAlong(line.value(), at->x, at->y), stop);
            else
                unplaced.push_back(stop);
        }
        // Stability matters for equal positions: stops projecting before the line's start all get
        // 0 and keep their index order.
        std::stable_sort(placed.begin(), placed.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<int> stops;
        stops.reserve(entry->Ostanov.size());
        for (const auto &entry : placed)
            stops.push_back(entry.second);
        stops.insert(stops.end(), unplaced.begin(), unplaced.end());
        order.insert(route.ID, std::move(stops));
    }
    return order;
}

// Returns a map object index, not a stop ID, or -1 when no stop qualifies. Stops on the map
// without a network record are passed over, so the result can be looked up by its object's ID.
int nearestStop(TKartoid &map, const TransportNetwork &network, double x, double y)
{
    int best = -1;
    double bestDistance = 1e12;
    for (int i = 0; i < map.ObjectCount(); ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        if (!object || object->Category != kStopCategory || !network.stop(object->ID))
            continue;
        const Point c = boxCentre(map, i);
        const double distance = std::hypot(c.x - x, c.y - y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

namespace {

    void moveTo(GuideServices &services, int index, double scale)
    {
        // ShowObjects takes the index of the last list element, as in fittingScale; for this
        // single object that is 0.
        const std::vector<int> one { index };
        if (services.flyEnabled())
            services.FlyToObjects(one, scale);
        else
            services.map()->ShowObjects(one, 0, scale);
    }

} // namespace

void showRoute(GuideServices &services, int mapId, double findScale)
{
    TKartoid *map = services.map();
    // A missing map counts as an object not found, and either case returns before the current
    // blinking is touched.
    const int index = map ? map->FindById(mapId, false) : -1;
    if (index < 0)
        return;
    services.stopBlinking();
    map->EditObject(index);
    // fittingScale restores the view before moveTo runs, so the move starts from where the user
    // was.
    moveTo(services, index, routeScale(fittingScale(*map, { index }), findScale));
}

void showStop(GuideServices &services, int mapId, double findScale)
{
    TKartoid *map = services.map();
    const int index = map ? map->FindById(mapId, false) : -1;
    if (index < 0)
        return;
    services.stopBlinking();
    double scale = stopScale(findScale);
    // A flight needs a real target scale.
    if (scale < 0 && services.flyEnabled())
        scale = fittingScale(*map, { index });
    // Without flight a scale of -1 goes through unchanged, and ShowObjects gets the same value
    // fittingScale passes it.
    moveTo(services, index, scale);
    map->EditObject(index);
    services.blinkObjects({ index });
}

} // namespace transportmap
