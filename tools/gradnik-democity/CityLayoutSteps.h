#pragma once
// The steps of the city layout and the state they share (internal to the generator).

#include "CityLayout.h"
#include "Random.h"

namespace democity {

// The river's course: a smooth curve y(x) across the city with a slowly changing width.
struct RiverShape {
    double y0 = 0, a1 = 0, l1 = 1, p1 = 0, a2 = 0, l2 = 1, p2 = 0, base = 50, l3 = 1, p3 = 0;
    double y(double x) const;
    double halfWidth(double x) const;
    // True when p lies in the water or within `margin` of it.
    bool wet(Vec p, double margin) const;
    // Both banks between two X, widened by `margin`, as one closed outline.
    Polygon outline(double fromX, double toX, double step, double margin) const;
};

struct LayoutState {
    City &city;
    Random rnd;
    RiverShape river;
    int centreBlock = 0;
    int stationBlock = -1;
};

// A strip of the given half width around a polyline, as one closed outline.
Polygon bufferPolyline(const std::vector<Vec> &line, double halfWidth);

void layoutGrid(LayoutState &s);
void layoutCorridors(LayoutState &s);
void layoutStreets(LayoutState &s);
void layoutBlocks(LayoutState &s);
void layoutDistricts(LayoutState &s);
void layoutBuildings(LayoutState &s);
void numberBuildings(City &city);
void layoutLandscape(LayoutState &s);

} // namespace democity
