#pragma once
// MapViewport: where a view lies on the world plane and how large the world is drawn there. A
// value class: the control keeps one for the screen, and the overview picture and every printed
// page are drawn through viewports of their own made from it.
//
// Spaces:
//   world units     float, X to the right, Y downwards (not flipped); everything the model stores.
//   screen pixels   pixels of the map control; Scale 100 = one world unit per screen pixel.
//   device pixels   pixels of the surface being drawn: screen pixels while OutputFactor is 1,
//                   printer pixels while a page is printed (ZoomFactor = paper millimetres per
//                   world unit, OutputFactor = printer pixels per millimetre), overview pixels
//                   for the overview picture.
//   overview pixels pixels of the overview picture, a viewport fitted around the map's extent.
//   printer pixels  pixels of a printed page; see pageView.
//
// Scale is the decision value (category ranges, label, note and 3D thresholds): the screen's own
// scale, or for a printed page the screen scale that shows the world at the page's size;
// ZoomFactor is what drawing multiplies by and is Scale / 100 on the screen.

#include <QPoint>
#include <QRectF>
#include <QSize>

struct TXemPoint;

class MapViewport
{
public:
    // Scale in percent; also sets ZoomFactor = scale * 0.01. Callers keep it positive.
    double scale() const { return m_scale; }
    void setScale(double scale)
    {
        m_scale = scale;
        m_zoomFactor = scale * 0.01;
    }
    // Device pixels per world unit before OutputFactor (paper mm per world unit while printing).
    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double zoom) { m_zoomFactor = zoom; }
    float outputFactor() const { return m_outputFactor; }
    void setOutputFactor(float factor) { m_outputFactor = factor; }
    // World point at the view's top-left corner.
    float xWind() const { return m_xWind; }
    float yWind() const { return m_yWind; }
    void setWindow(float x, float y)
    {
        m_xWind = x;
        m_yWind = y;
    }
    void setXWind(float x) { m_xWind = x; }
    void setYWind(float y) { m_yWind = y; }
    // Size of the view in screen pixels (the control's size).
    QSize size() const { return m_size; }
    void setSize(QSize size) { m_size = size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }

    // Device pixels per world unit in single precision: float(ZoomFactor * OutputFactor). Every
    // world -> device conversion multiplies by exactly this value.
    float deviceScale() const { return float(m_zoomFactor * m_outputFactor); }
    // World units per screen pixel: 100 / Scale.
    double worldPerPixel() const { return 100.0 / m_scale; }

    // World -> device pixels, fractional: ((x - XWind) * k, (y - YWind) * k), k = deviceScale().
    void worldToDevice(float &x, float &y) const
    {
        const float k = deviceScale();
        x = (x - m_xWind) * k;
        y = (y - m_yWind) * k;
    }
    // Screen pixels -> world: x * float(100 / Scale) + XWind (OutputFactor is not applied).
    void screenToWorld(float &x, float &y) const
    {
        const float k = float(100.0 / m_scale);
        x = x * k + m_xWind;
        y = y * k + m_yWind;
    }
    // World size of the view: screen size * 100 / Scale.
    float viewWidth() const { return float(m_size.width() * 100.0 / m_scale); }
    float viewHeight() const { return float(m_size.height() * 100.0 / m_scale); }
    // World point at the centre of the view.
    void centre(float &x, float &y) const
    {
        x = m_xWind + viewWidth() / 2;
        y = m_yWind + viewHeight() / 2;
    }
    // Screen rectangle -> the world rectangle under it (minX, minY, maxX, maxY).
    QRectF screenRectToWorld(const QRect &screen) const;

    // Polyline conversion world -> device pixels into `out` (room for `count` points). The
    // simplifying flavour drops points within one pixel of the last kept one (only for more
    // than 10 points); the plain flavour keeps every point. Both return the number of points
    // written, or -1 when a coordinate cannot be turned into a pixel (not finite, or beyond the
    // integer range).
    int polylineToDevice(int count, const TXemPoint *points, QPoint *out) const;
    int polylineToDevicePlain(int count, const TXemPoint *points, QPoint *out) const;

    // A viewport that shows the world rectangle (minX, minY)-(maxX, maxY) whole and centred in
    // a picture of `pixels` (the overview picture): zoom = the smaller of the two fits, the
    // window centred on the rectangle. A picture side below one pixel counts as one.
    static MapViewport fitted(double minX, double minY, double maxX, double maxY, QSize pixels);
    // A printed page: Scale = decisionScale (the screen scale whose rules the page follows) with
    // the window at world (x1, y1), ZoomFactor = paper millimetres per world unit, OutputFactor =
    // printer pixels per mm.
    MapViewport pageView(float x1, float y1, double mmPerUnit, float pixelsPerMm, double decisionScale) const;

private:
    double m_scale = 100;
    double m_zoomFactor = 1;
    float m_outputFactor = 1.0f;
    float m_xWind = 0;
    float m_yWind = 0;
    QSize m_size;
};
