#include "MapViewport.h"

#include "MapTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// Converted coordinates are clamped to this many pixels so that the raster engine's fixed-point
// arithmetic never overflows; only far-off vertices of a shape move, by less than a pixel where
// the shape crosses the view.
constexpr float kPixelClamp = 4.0e6f;
// Beyond this a coordinate does not fit the integer pixel type: the object cannot be drawn.
constexpr float kPixelRange = 2.0e9f;

inline bool toPixel(float v, int &out)
{
    if (!(std::fabs(v) < kPixelRange))
        return false; // also NaN
    v = std::clamp(v, -kPixelClamp, kPixelClamp);
    out = int(std::lrintf(v)); // the default rounding mode: to nearest, ties to even
    return true;
}

} // namespace

QRectF MapViewport::screenRectToWorld(const QRect &screen) const
{
    const double unit = worldPerPixel();
    const float x0 = float(m_xWind + screen.left() * unit);
    const float y0 = float(m_yWind + screen.top() * unit);
    const float x1 = float(m_xWind + (screen.right() + 1) * unit);
    const float y1 = float(m_yWind + (screen.bottom() + 1) * unit);
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

int MapViewport::polylineToDevicePlain(int count, const TXemPoint *points, QPoint *out) const
{
    if (count <= 0 || !points || !out)
        return 0;
    const float k = deviceScale();
    const float xw = m_xWind, yw = m_yWind;
    for (int i = 0; i < count; ++i) {
        int px, py;
        if (!toPixel((points[i].X - xw) * k, px) || !toPixel((points[i].Y - yw) * k, py))
            return -1;
        out[i] = QPoint(px, py);
    }
    return count;
}

int MapViewport::polylineToDevice(int count, const TXemPoint *points, QPoint *out) const
{
    if (count <= 10)
        return polylineToDevicePlain(count, points, out);
    if (!points || !out)
        return 0;
    const float k = deviceScale();
    const float xw = m_xWind, yw = m_yWind;
    int px, py;
    if (!toPixel((points[0].X - xw) * k, px) || !toPixel((points[0].Y - yw) * k, py))
        return -1;
    out[0] = QPoint(px, py);
    int lastX = px, lastY = py;
    int written = 1; // the slot the next point goes to; points within a pixel are overwritten
    for (int i = 1; i < count; ++i) {
        if (!toPixel((points[i].X - xw) * k, px) || !toPixel((points[i].Y - yw) * k, py))
            return -1;
        out[written] = QPoint(px, py);
        if (std::abs(px - lastX) + std::abs(py - lastY) > 1) {
            lastX = px;
            lastY = py;
            ++written;
        }
    }
    return written;
}

MapViewport MapViewport::fitted(double minX, double minY, double maxX, double maxY, QSize pixels)
{
    const double w = std::max(pixels.width(), 1), h = std::max(pixels.height(), 1);
    // A rectangle without width or height counts as one world unit on that side.
    const double ew = maxX - minX == 0 ? 1 : std::fabs(maxX - minX), eh = maxY - minY == 0 ? 1 : std::fabs(maxY - minY);
    // Percent scale at which the rectangle fills the picture on its tighter axis.
    const double m = std::min(100.0 / (ew / w), 100.0 / (eh / h));
    MapViewport view;
    view.setSize(pixels);
    view.setScale(m);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    view.setWindow(float(cx - w * 100.0 / m / 2), float(cy - h * 100.0 / m / 2));
    return view;
}

MapViewport MapViewport::pageView(float x1, float y1, double mmPerUnit, float pixelsPerMm, double decisionScale) const
{
    MapViewport page = *this;
    page.m_scale = decisionScale;
    page.setWindow(x1, y1);
    page.setZoomFactor(mmPerUnit);
    page.setOutputFactor(pixelsPerMm);
    return page;
}
