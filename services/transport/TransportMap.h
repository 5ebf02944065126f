#pragma once
// What the transport section does on the map: showing a route line or a stop, and finding the
// stop nearest to a point. Positions are world units; scales are percent.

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

// ShowRouteOnMap: moves the view to the object with that ID (by a flight when the main window
// flies) at routeScale; blinking stops. Nothing when the map has no such object.
void showRoute(GuideServices &services, int mapId, double findScale);
// ShowStopOnMap: moves the view to the object at stopScale (a flight's target being the
// fitting scale when stopScale is automatic) and lets it blink for the blink time.
void showStop(GuideServices &services, int mapId, double findScale);

} // namespace transportmap
