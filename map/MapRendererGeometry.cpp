// The geometry step of drawing an object: one function per kind turns the record into device
// pixels of the view and says which device rows the drawing can reach (the band test reads
// them, and measuring adds them up).

#include "MapRendererShape.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool finitePoint(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 2.0e9f && std::fabs(y) < 2.0e9f;
}

} // namespace

template <typename Point>
MapRenderer::Rows MapRenderer::Rows::ofPoints(const Point *points, int count, int pad)
{
    Q_ASSERT(pad >= 0);
    if (count <= 0)
        return Rows{};
    auto top = points[0].y(), bottom = top; // whole or real, as the points are
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return Rows{int(std::floor(top)) - pad, int(std::ceil(bottom)) + pad};
}

int MapRenderer::buildingPixels(float height, double k)
{
    return roundEven(std::min(double(height) * k, 1.0e6));
}

bool MapRenderer::shapeObject(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    Q_ASSERT(m_view);
    const int kind = rec.Kind;
    if (isPointKind(kind) && (rec.PointCount < 0 || (rec.PointCount > 0 && !xem::points(rec))))
        return false;
    bool ok = true;
    switch (kind) {
    case cPolygon:
        ok = shapePolygon(rec, style, out);
        break;
    case cLine:
        ok = shapeLine(rec, style, out);
        break;
    case cPixel:
        ok = shapePixels(rec, style, out);
        break;
    case cText:
        ok = shapeText(rec, style, out);
        break;
    case cBitmap:
        ok = shapeBitmap(rec, out);
        break;
    case cBezier:
    case cBezierFill:
        ok = shapeCurve(rec, style, out);
        break;
    case cEllipse:
        ok = shapeEllipse(rec, style, out);
        break;
    case cZametka:
        ok = shapeNote(rec, out);
        break;
    default:
        break; // an unknown kind draws nothing
    }
    // Whatever draws says where: a form without rows would vanish from banded drawing.
    Q_ASSERT(!ok || out.form == ObjectShape::Nothing || !out.rows.empty());
    return ok;
}

int MapRenderer::devicePoints(const TXemMapObjectMem &rec, bool plain)
{
    const int count = std::min<int>(rec.PointCount, PointBufferSize - 1);
    QPoint *buffer = m_points.data() + 1; // slot 0 stays reserved
    return plain ? m_view->polylineToDevicePlain(count, xem::points(rec), buffer)
                 : m_view->polylineToDevice(count, xem::points(rec), buffer);
}

int MapRenderer::pointsShape(const TXemMapObjectMem &rec, int pad, ObjectShape &out)
{
    const int n = devicePoints(rec, true);
    if (n > 0) {
        out.points = m_points.data() + 1;
        out.count = n;
        out.rows = Rows::ofPoints(out.points, n, pad);
    }
    return n;
}

bool MapRenderer::shapePolygon(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    const QPoint *buffer = m_points.data() + 1;
    const int n = devicePoints(rec, false);
    if (n < 0)
        return false;
    if (n < 2)
        return true;
    // Walls and roof reach as far from the footprint as the building is high in pixels.
    const int hp = style.height > 0 ? buildingPixels(style.height, style.k) : 0;
    out.form = hp != 0 ? ObjectShape::Building : ObjectShape::Polygon;
    out.points = buffer;
    out.count = n;
    out.size = hp;
    if (hp != 0) // the house number sits on the roof
        out.roofShift = roofOffset(hp, s.options->View3DAngle());
    out.rows = Rows::ofPoints(buffer, n, style.pad + std::abs(hp));
    return true;
}

bool MapRenderer::shapeLine(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    const QPoint *buffer = m_points.data() + 1;
    const int n = devicePoints(rec, false);
    if (n < 0)
        return false;
    if (rec.Pen.Flags == -1 && s.events->OnPixelLineEvent) {
        // The handler draws what it likes at every pixel of the segments: any row.
        out.form = ObjectShape::PixelLine;
        out.points = buffer;
        out.count = n;
        out.rows = Rows{INT_MIN, INT_MAX};
        out.labelled = false;
        return true;
    }
    if (n < 2)
        return true;
    int lineStyle = xemLineStandart;
    const QPoint *line = buffer;
    int count = n;
    if (s.events->OnPaintPolyLineEvent) {
        m_eventPoints.assign(buffer, buffer + n);
        s.events->OnPaintPolyLineEvent(rec, lineStyle, m_eventPoints);
        line = m_eventPoints.data();
        count = int(m_eventPoints.size());
    }
    if (count <= 0)
        return true;
    int reach = style.pad;
    if (lineStyle == xemLineRailRoad) {
        // Both rail pens reach beyond the record's own pen width (emitRailway).
        double rail = std::min(std::max(double(rec.Pen.Width), 0.0) * m_view->zoomFactor(),
                               double(ObjectStyle::MaxPenPixels));
        if (!(rail >= 0))
            rail = ObjectStyle::MaxPenPixels;
        reach += int((rail + 6) * std::max(1.0, double(m_view->outputFactor()))) + 1;
    }
    out.form = lineStyle == xemLineRailRoad ? ObjectShape::Railway : ObjectShape::Polyline;
    out.points = line;
    out.count = count;
    out.rows = Rows::ofPoints(line, count, reach);
    return true;
}

bool MapRenderer::shapePixels(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    const int radius = roundEven(std::min(double(pointRadius) * style.k, 1.0e6));
    const int n = pointsShape(rec, style.pad + std::abs(radius), out);
    if (n > 0) {
        out.form = ObjectShape::Dots;
        out.size = radius;
    }
    return n >= 0;
}

bool MapRenderer::shapeText(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    // The stored record: anchor X, Y at 0 and 4, the size (float) at 13, characters from 21.
    if (!rec.ShapeData || rec.PointCount < kTextRecordOverhead - 1)
        return false;
    float storedSize = 0;
    std::memcpy(&storedSize, static_cast<const char *>(rec.ShapeData) + 13, sizeof(storedSize));
    const double size = double(storedSize) * style.k;
    if (!std::isfinite(size) || std::fabs(size) >= 2.0e9)
        return false;
    const int pixels = roundEven(size);
    if (pixels <= 4)
        return true; // too small to read: the characters are not even decoded
    const TXemMapText text = xem::decodeText(rec);
    if (!finitePoint(text.X, text.Y))
        return false;
    float ax = text.X, ay = text.Y;
    m_view->worldToDevice(ax, ay);
    if (!finitePoint(ax, ay))
        return false;
    out.form = ObjectShape::Text;
    out.anchor = QPoint(roundEven(ax), roundEven(ay));
    out.size = std::min(pixels, ObjectStyle::MaxPenPixels);
    out.text = text.Text;
    out.angle = text.Angle;
    // The text's box is measured in its font, which stays set for emitting it.
    const QString &face = text.FontIndex == 1 ? s.options->FontSystem1() : s.options->FontSystem();
    m_draw.setTextObjectFont(face, out.size, style.pen.Color);
    // Turned about its top-left corner, the text stays within its box's diagonal of it.
    const int reach = m_draw.textReach(out.text) + out.size + 4;
    out.rows = Rows{roundEven(ay) - reach, roundEven(ay) + reach};
    return true;
}

bool MapRenderer::shapeBitmap(const TXemMapObjectMem &rec, ObjectShape &out)
{
    const TXemMapBitmap *bmp = xem::bitmap(rec);
    if (!bmp)
        return false;
    for (int i = 0; i < 4; ++i) {
        float x = bmp->Corners[i].X, y = bmp->Corners[i].Y;
        m_view->worldToDevice(x, y);
        if (!finitePoint(x, y))
            return false;
        out.corner[i] = QPointF(x, y);
    }
    // The picture fills the parallelogram of the first three corners; a placeholder for a
    // picture that cannot be shown is drawn through all four stored corners.
    const QPointF reach[5] = {out.corner[0], out.corner[1], out.corner[2], out.corner[3],
                              out.corner[0] + out.corner[2] - out.corner[1]};
    out.form = ObjectShape::Picture;
    out.bitmap = bmp;
    out.rows = Rows::ofPoints(reach, 5, 4);
    return true;
}

bool MapRenderer::shapeCurve(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    // A Bezier curve stays inside the hull of its points.
    const int n = pointsShape(rec, style.pad, out);
    if (n > 0)
        out.form = rec.Kind == cBezierFill ? ObjectShape::ClosedCurve : ObjectShape::Curve;
    return n >= 0;
}

bool MapRenderer::shapeEllipse(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out)
{
    if (rec.PointCount < 4)
        return false;
    const TXemPoint *pts = xem::points(rec);
    QPointF c[4];
    for (int i = 0; i < 4; ++i) {
        float x = pts[i].X, y = pts[i].Y;
        m_view->worldToDevice(x, y);
        if (!finitePoint(x, y))
            return false;
        c[i] = QPointF(x, y);
    }
    // The ellipse inscribed in the quadrilateral: four Bezier arcs through the side midpoints,
    // control points 0.2761423749154 of the side length away from each midpoint. The curve
    // stays inside the quadrilateral.
    constexpr double kappa = 0.2761423749154;
    QPointF mid[4], side[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF a = c[i], b = c[(i + 1) % 4];
        mid[i] = (a + b) / 2;
        side[i] = b - a;
    }
    auto at = [](const QPointF &p) { return QPoint(roundEven(p.x()), roundEven(p.y())); };
    out.curve[0] = at(mid[0]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        out.curve[1 + 3 * i] = at(mid[i] + side[i] * kappa);
        out.curve[2 + 3 * i] = at(mid[j] - side[j] * kappa);
        out.curve[3 + 3 * i] = at(mid[j]);
    }
    out.form = ObjectShape::ClosedCurve;
    out.points = out.curve;
    out.count = 13;
    out.rows = Rows::ofPoints(c, 4, style.pad);
    return true;
}

bool MapRenderer::shapeNote(const TXemMapObjectMem &rec, ObjectShape &out)
{
    float nx = 0, ny = 0;
    if (!xem::noteAnchor(rec, nx, ny))
        return false;
    m_notePicture = notePicture(rec);
    m_view->worldToDevice(nx, ny);
    if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1.0e9f || std::fabs(ny) > 1.0e9f)
        return false;
    const double factor = double(m_view->outputFactor()) * (printing ? printPixelSize : 1.0);
    const int w = roundEven(m_notePicture.width() * factor), h = roundEven(m_notePicture.height() * factor);
    out.form = ObjectShape::Note;
    out.image = &m_notePicture;
    out.target = QRect(roundEven(nx - w / 2.0), roundEven(ny - h / 2.0), w, h);
    out.rows = Rows{out.target.top() - 2, out.target.bottom() + 2};
    out.labelled = false;
    return true;
}

void MapRenderer::shapeVertexMarks(const TXemMapObjectMem &rec, ObjectShape &out)
{
    if (!s.showPoints || (rec.Kind != cPolygon && rec.Kind != cLine) || !xem::points(rec))
        return;
    // Squares of 2 pixels around each point, outlined with a one-pixel pen.
    if (pointsShape(rec, 4, out) > 0)
        out.form = ObjectShape::VertexMarks;
    out.labelled = false;
}
