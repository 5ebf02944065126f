// The 3D view of the map control: which polygons are raised, their heights, the depth line that
// orders them, and the oblique geometry of one building for the current view (Building3D.h
// holds the geometry itself; the renderer and hit-testing both take it from here).

#include "KartoidRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <algorithm>
#include <cmath>

bool TKartoid::view3DActive() const
{
    return m_options.View3D() && m_scale >= m_options.MinScale3D();
}

const TDepthLine &TKartoid::DepthLine() const
{
    return m_render->depthLine;
}

float TKartoid::objectHeight(const TXemMapObjectMem &object)
{
    float height = object.HeightObject;
    if (OnHeightObject)
        OnHeightObject(object, height);
    return std::isfinite(height) ? height : 0.0f;
}

bool TKartoid::buildingGeometry(const TXemMapObjectMem &object, TBuilding3D &out)
{
    out.clear();
    if (object.Kind != cPolygon || !view3DActive())
        return false;
    const float height = objectHeight(object);
    if (!(height > 0.000001f))
        return false;
    const TXemPoint *pts = xem::points(object);
    if (!pts)
        return false;
    syncOptions();
    const double k = double(float(m_zoomFactor * m_outputFactor));
    const int hp = roundEven(std::min(double(height) * k, 1.0e6));
    QPoint *buffer = PointBuffer() + 1;
    const int n = PolylineToScreen(std::min<int>(object.PointCount, PointBufferSize - 1), pts, buffer);
    if (n < 2)
        return false;
    return out.build(buffer, n, hp, m_options.View3DAngle(), m_render->depthLine);
}

