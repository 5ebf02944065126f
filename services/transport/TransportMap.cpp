// The transport section's map operations (see TransportMap.h).

#include "TransportMap.h"

#include "GuideServices.h"
#include "Kartoid.h"
#include "TransportNetwork.h"

#include <cmath>

namespace transportmap {

double routeScale(double fittingScale, double findScale)
{
    const double scale = fittingScale - 2;
    return scale > findScale ? findScale : scale;
}

double stopScale(double findScale)
{
    return findScale >= 2 ? findScale : -1;
}

double fittingScale(TKartoid &map, const std::vector<int> &indexes)
{
    map.LockPaint();
    const double scale = map.Scale();
    const float x = map.XWind(), y = map.YWind();
    map.ShowObjects(indexes, int(indexes.size()) - 1, -1);
    const double fit = map.Scale();
    map.setScale(scale);
    map.setXWind(x);
    map.setYWind(y);
    map.UnlockPaint();
    return fit;
}

Point boxCentre(TKartoid &map, int index)
{
    const TXemMapObjectMem *object = map.Object(index);
    if (!object)
        return {};
    const double x0 = object->Corners[0].X, y0 = object->Corners[0].Y;
    const double x2 = object->Corners[2].X, y2 = object->Corners[2].Y;
    return { x0 + (x2 - x0) / 2, y0 + (y2 - y0) / 2 };
}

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
    const int index = map ? map->FindById(mapId, false) : -1;
    if (index < 0)
        return;
    services.stopBlinking();
    map->EditObject(index);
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
    moveTo(services, index, scale);
    map->EditObject(index);
    services.blinkObjects({ index });
}

} // namespace transportmap
