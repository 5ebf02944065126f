#pragma once
// What the transport section does on the map: showing a route line or a stop, and finding the
// stop nearest to a point. Positions are world units; scales are percent.

#include "StopListNames.h"

#include <vector>

class GuideServices;
class TKartoid;
class TransportNetwork;

namespace transportmap {

// Map category of stop objects (object ID = stop ID) and of route lines (object ID = IdMap).
constexpr int kStopCategory = 68;
constexpr int kRouteCategory = 69;

// The scale a route is shown at: the fitting scale less 2, but no more than FindScale.
double routeScale(double fittingScale, double findScale);
// The scale a stop is shown at: FindScale when it is at least 2, else a negative value (the
// automatic fitting scale).
double stopScale(double findScale);

// The scale at which the objects would just fit into the view, worked out with drawing
// suspended; the view is left as it was.
double fittingScale(TKartoid &map, const std::vector<int> &indexes);

// The centre of an object's bounding rectangle.
struct Point {
    double x = 0, y = 0;
};
Point boxCentre(TKartoid &map, int index);

// The index of the stop object (map category 68 with a stop in the network) whose box centre is
// nearest to (x, y); of equal distances the first in object order wins. -1 when there is none.
int nearestStop(TKartoid &map, const TransportNetwork &network, double x, double y);

// Where a stop lies along a line given by its points: the length of the line from its first
// point to the point of the line nearest to (x, y) (world units; the first nearest point wins).
double positionAlong(const std::vector<Point> &line, double x, double y);

// Every route's stops in the order of travel, as its line on the map runs (a line is drawn from
// the first stop to the last): each stop taken where its object's box centre meets the line.
// Stops without an object come last, in the route index's order; routes without a line on the
// map are left out.
transportnames::TravelOrder travelOrder(TKartoid &map, const TransportNetwork &network);

// ShowRouteOnMap: moves the view to the object with that ID (by a flight when the main window
// flies) at routeScale; blinking stops. Nothing when the map has no such object.
void showRoute(GuideServices &services, int mapId, double findScale);
// ShowStopOnMap: moves the view to the object at stopScale (a flight's target being the
// fitting scale when stopScale is automatic) and lets it blink for the blink time.
void showStop(GuideServices &services, int mapId, double findScale);

} // namespace transportmap
