// The map renderer: full renders of a device rectangle, the per-layer draw lists, the two passes
// and the building pass, and drawing of every object kind.

#include "MapRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"
#include "platform/JpegDecoder.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxGroupDepth = 64;  // deeper nesting is treated as damaged data
constexpr int kMaxPenPixels = 4096; // wider pens are drawn this wide
constexpr int kPictureCacheSize = 32;

// Wall colour of a raised building: red, green and blue of the fill times 0.75.
int32_t wallColour(int32_t color)
{
    const QColor c = colorFromTColor(color);
    return int32_t(roundEven(c.red() * 0.75)) | int32_t(roundEven(c.green() * 0.75)) << 8
        | int32_t(roundEven(c.blue() * 0.75)) << 16;
}

bool finitePoint(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 2.0e9f && std::fabs(y) < 2.0e9f;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

MapRenderer::MapRenderer()
    : m_points(size_t(PointBufferSize))
{
    for (auto &list : m_drawLists)
        list.reserve(2000);
    for (auto &list : m_buildingLists)
        list.reserve(64);
}

MapRenderer::~MapRenderer()
{
    // Detach first: the built-in library, destroyed with us, would otherwise call back into
    // members already gone.
    if (m_noteIcons)
        m_noteIcons->DetachClient(this);
    m_noteIcons = nullptr;
}

void MapRenderer::render(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view)
{
    beginRender(canvas, device, model, view);
    drawLayers(canvas, model, view);
    endRender(canvas);
}

namespace {

// The world rectangle under the device rectangle `device` of `view`.
void deviceWorldRect(const QRect &device, const MapViewport &view, float &x0, float &y0, float &x1, float &y1)
{
    const double unit = 100.0 / view.scale(); // world units per screen pixel
    x0 = float(view.xWind() + device.left() * unit);
    y0 = float(view.yWind() + device.top() * unit);
    x1 = float(view.xWind() + (device.right() + 1) * unit);
    y1 = float(view.yWind() + (device.bottom() + 1) * unit);
}

} // namespace

QRectF MapRenderer::collectRect(const QRect &device, const MapViewport &view) const
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    deviceWorldRect(device, view, x0, y0, x1, y1);
    if (view3DActive(view)) {
        // Room for roofs of up to 70 pixels whose footprints lie outside the view.
        double dx = 0, dy = 0;
        roofOffset(7000.0 / view.scale(), s.options->View3DAngle(), dx, dy);
        x0 = float(x0 - (std::fabs(dx) + 5));
        x1 = float(x1 + (std::fabs(dx) + 5));
        y0 = float(y0 - (std::fabs(dy) + 5));
        y1 = float(y1 + (std::fabs(dy) + 5));
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void MapRenderer::beginBackground(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view)
{
    bind(model, view);
    if (s.options->Texture() && !grass.isNull())
        canvas.fillRect(device, QBrush(grass));
    else
        canvas.fillRect(device, colorFromTColor(s.background));

    m_draw.setCanvas(&canvas);
    m_draw.setAlpha(m_alphaBase);
    if (s.events->OnBeforeRisovan) {
        s.events->OnBeforeRisovan(canvas);
        m_draw.invalidateState();
    }
}

void MapRenderer::beginRender(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view)
{
    beginBackground(canvas, device, model, view);
    const QRectF c = collectRect(device, view);
    collect(model, view, float(c.left()), float(c.top()), float(c.right()), float(c.bottom()), true);
    if (s.events->OnPaintBackground) {
        // The device rectangle's own world rectangle, without the room for roofs.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        deviceWorldRect(device, view, x0, y0, x1, y1);
        s.events->OnPaintBackground(canvas, x0, y0, x1, y1);
        m_draw.invalidateState();
    }
}

void MapRenderer::endRender(QPainter &canvas)
{
    if (m_draw.canvas() != &canvas) {
        m_draw.setCanvas(&canvas);
        m_draw.setAlpha(m_alphaBase);
    }
    if (s.events->OnAfterRisovan) {
        s.events->OnAfterRisovan(canvas);
        m_draw.invalidateState();
    }
}

bool MapRenderer::bandsAllowed() const
{
    const MapRenderEvents &e = *s.events;
    // These draw on the canvas or may leave painter state behind for the layers.
    if (e.OnBeforeRisovan || e.OnPaintBackground || e.OnPixelLineEvent)
        return false;
    const bool perObjectHooks
        = e.OnPaintObject || e.OnPaintPolyLineEvent || e.OnPaintAddress || e.OnHeightObject || e.OnBlinkObject;
    return !perObjectHooks || s.concurrentHooks;
}

bool MapRenderer::sharedCollectAllowed() const
{
    return bandsAllowed() && (!s.events->OnFilteredObject || s.concurrentHooks);
}

void MapRenderer::adoptSource(MapRenderer &source)
{
    // The source's settings and the options it applied, so that both draw alike.
    s = source.s;
    m_appliedOptions = source.m_appliedOptions;
    m_draw.setUseGDIPlus(source.m_draw.useGDIPlus());
    m_draw.setSmoothingMode(source.m_draw.smoothingMode());
    m_draw.setDpi(source.m_draw.dpi());
    m_alphaBase = source.m_alphaBase;
    m_depthLine = source.m_depthLine;
    m_labelProbe = source.m_labelProbe;
    pointRadius = source.pointRadius;
    printing = source.printing;
    printNumberDom = source.printNumberDom;
    conturOnly = source.conturOnly;
    printPixelSize = source.printPixelSize;
    m_source = &source;
}

void MapRenderer::drawBand(QPainter &canvas, MapRenderer &source, int top, int bottom, const MapModel &model,
                           const MapViewport &view)
{
    adoptSource(source);
    m_banded = true;
    m_bandTop = top;
    m_bandBottom = bottom;
    m_draw.setCanvas(&canvas);
    m_draw.setAlpha(m_alphaBase);
    m_draw.setRowWindow(top, bottom);
    drawLayers(canvas, model, view);
    m_draw.setRowWindow(INT_MIN, INT_MAX);
    m_draw.setCanvas(nullptr);
    m_source = nullptr;
    m_banded = false;
    m_bandTop = INT_MIN;
    m_bandBottom = INT_MAX;
}

bool MapRenderer::missesBand(const QPoint *points, int count, int pad)
{
    if (!m_banded || count <= 0)
        return false;
    int top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return missesBand(top - pad, bottom + pad);
}

void MapRenderer::measure(int i)
{
    const TXemMapObjectMem *rec = m_model->ObjectList[size_t(i)];
    const bool twice = (rec->Pen.Flags & 2) && rec->Kind != cText;
    // On a share renderer, which has no canvas: every band test records its rows and answers
    // "outside", so nothing is drawn.
    m_banded = true;
    m_measuring = true;
    m_measureTop = INT_MAX;
    m_measureBottom = INT_MIN;
    drawListed(i, 0);
    if (twice)
        drawListed(i, 1);
    m_measuring = false;
    m_banded = false;
    source().m_reach[size_t(i)] = Reach{m_measureTop, m_measureBottom, twice};
}

void MapRenderer::drawListed(int i, int pass)
{
    // Objects in the lists passed the in-view test against this very rectangle when collected.
    const TXemMapObjectMem *rec = m_model->ObjectList[size_t(i)];
    if (isBlinking(i)) {
        TXemMapObjectMem copy;
        std::memcpy(&copy, rec, sizeof(copy));
        s.events->blinkColours(copy);
        drawObject(copy, copy, rec, pass, true);
    } else {
        drawObject(*rec, *rec, rec, pass, false);
    }
}

void MapRenderer::drawLayers(QPainter &canvas, const MapModel &model, const MapViewport &view)
{
    bind(model, view);
    if (m_draw.canvas() != &canvas) {
        m_draw.setCanvas(&canvas);
        m_draw.setAlpha(m_alphaBase);
    }
    const TXemMapList &objects = m_model->ObjectList;
    const bool buildings = m_view->scale() >= s.options->MinScale3D();
    const MapRenderer &lists = source();
    // A band over measured objects takes only those whose rows reach it, without their records.
    const Reach *reach = m_banded && lists.m_reachValid ? lists.m_reach.data() : nullptr;
    auto inBand = [&](int i) {
        const Reach &r = reach[size_t(i)];
        return r.bottom >= m_bandTop && r.top <= m_bandBottom;
    };
    // The records lie scattered over the heap and a whole-map view draws hundreds of thousands
    // of them: each is asked for from memory a few objects ahead of its turn.
    auto prefetchAhead = [&](const std::vector<int> &items, size_t k) {
        constexpr size_t distance = kPrefetchDistance;
        if (k + distance < items.size() && (!reach || inBand(items[k + distance])))
            __builtin_prefetch(objects[size_t(items[k + distance])]);
        if (k + distance / 2 < items.size() && (!reach || inBand(items[k + distance / 2])))
            if (const TXemMapObjectMem *ahead = objects[size_t(items[k + distance / 2])])
                __builtin_prefetch(ahead->ShapeData);
    };
    for (int list = 0; list < LayerCount; ++list) {
        const std::vector<int> &items = lists.m_drawLists[size_t(list)];
        // The second pass (casings) takes the objects whose pen asks for it, noted while the
        // record is at hand in the first.
        m_secondPass.clear();
        for (size_t k = 0; k < items.size(); ++k) {
            const int i = items[k];
            bool twice = false;
            if (reach) {
                if (!inBand(i))
                    continue;
                twice = reach[size_t(i)].twice;
            } else {
                const TXemMapObjectMem *rec = objects[size_t(i)];
                twice = (rec->Pen.Flags & 2) && rec->Kind != cText;
            }
            prefetchAhead(items, k);
            drawListed(i, 0);
            if (twice)
                m_secondPass.push_back(i);
        }
        for (int i : m_secondPass)
            drawListed(i, 1);
        if (buildings) {
            const std::vector<int> &houses = lists.m_buildingLists[size_t(list)];
            for (size_t k = 0; k < houses.size(); ++k) {
                if (reach && !inBand(houses[k]))
                    continue;
                prefetchAhead(houses, k);
                drawListed(houses[k], 0);
            }
        }
    }
}

// ---- One object ----------------------------------------------------------------------------------

namespace {

// Pixels of a digital line from a to b, both ends included.
template <typename F>
void walkLine(QPoint a, QPoint b, F &&visit)
{
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        visit(x, y);
        if (x == b.x() && y == b.y())
            return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

bool MapRenderer::childShown(const TXemMapObjectMem &c, double k, int objectView)
{
    const double w = std::fabs(double(c.Corners[0].X) - c.Corners[2].X) * k;
    const double h = std::fabs(double(c.Corners[0].Y) - c.Corners[2].Y) * k;
    return c.Kind == cZametka || w > objectView || h > objectView;
}

bool MapRenderer::drawObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, const TXemMapObjectMem *original,
                             int pass, bool blink)
{
    static thread_local int depth = 0;
    if (depth > kMaxGroupDepth)
        return false;
    const int kind = rec.Kind;
    const TXemMapPen pen = rec.Pen;
    const TXemMapBrush brush = rec.Brush;
    const double k = double(float(m_view->zoomFactor() * m_view->outputFactor()));
    const int objectView = s.options->ObjectView();

    if (kind == cGroup) {
        const TXemMapList *children = xem::members(rec);
        if (!children)
            return false;
        if (pass != 0)
            return true; // a group draws both passes of its children in pass 0
        ++depth;
        bool ok = true;
        auto child = [&](const TXemMapObjectMem *c, int childPass) {
            if (!ok)
                return;
            if (blink) {
                TXemMapObjectMem copy;
                std::memcpy(&copy, c, sizeof(copy));
                s.events->blinkColours(copy);
                ok = drawObject(copy, rec, c, childPass, true);
            } else {
                ok = drawObject(*c, rec, c, childPass, false);
            }
        };
        for (const TXemMapObjectMem *c : *children)
            if (c && childShown(*c, k, objectView))
                child(c, 0);
        for (const TXemMapObjectMem *c : *children) {
            if (!c)
                continue;
            const TXemMapPen cp = c->Pen;
            const double w = std::fabs(double(c->Corners[0].X) - c->Corners[2].X) * k;
            if ((cp.Flags & 2) && c->Kind != cZametka && w > objectView)
                child(c, 1);
        }
        --depth;
        return ok;
    }

    if (kind > cBezierFill)
        return true; // an unknown kind draws nothing
    const bool twoPass = (pen.Flags & 2) != 0;
    const bool view3D = kind == cPolygon && view3DActive(*m_view);
    const float height = view3D ? s.events->objectHeight(rec) : 0.0f;
    const bool hasHeight = view3D && height > 0.000001f;

    TXemCanvasPen canvasPen{pen.Color, pen.Style, 1, false};
    if (pen.Width > 0) {
        const double pixels = double(pen.Width) * k;
        if (!(pixels < 2.0e9))
            return false; // a width that does not round to an integer cannot be set up
        canvasPen.Width = roundEven(std::min(pixels, double(kMaxPenPixels)));
    }
    if (twoPass && kind != cLine)
        canvasPen.Width += 2;
    TXemCanvasBrush canvasBrush{brush.Color, brush.Style};
    bool flagBorder = false;
    if (twoPass && !hasHeight) {
        switch (kind) {
        case cPolygon:
        case cEllipse:
        case cBezierFill:
            if (pass == 0)
                canvasBrush.Style = bsClear;
            else
                canvasPen.Style = psClear;
            break;
        case cLine:
        case cBezier:
            if (pass == 0) {
                canvasPen.Color = brush.Color;
                canvasPen.Width += kind == cLine ? 3 : 2;
                flagBorder = true;
            }
            break;
        default:
            break;
        }
    }
    if (conturOnly && (kind == cPolygon || kind == cBezier || kind == cBezierFill))
        canvasBrush.Style = bsClear;
    uint8_t alpha = rec.Alpha;
    if (!blink && s.events->OnPaintObject)
        s.events->OnPaintObject(group, rec, alpha, canvasPen, canvasBrush, flagBorder);
    const uint8_t drawAlpha = uint8_t(roundEven(m_alphaBase * double(alpha) / 255.0));
    m_draw.setAlpha(drawAlpha);
    m_draw.setLineStyle((pen.Flags & 1) ? TDrawObject::SquareCaps : TDrawObject::RoundCaps);
    m_draw.setPen(canvasPen);
    m_draw.setBrush(canvasBrush);

    // How far the pen reaches beyond the points (mitred corners, caps, anti-aliasing), for bands.
    const int pad = canvasPen.Width + 4;
    QPoint *buffer = m_points.data() + 1; // slot 0 stays reserved
    constexpr int capacity = PointBufferSize - 1;
    const TXemPoint *pts = xem::points(rec);
    if (isPointKind(kind) && (rec.PointCount < 0 || (rec.PointCount > 0 && !pts)))
        return false;
    const int pointCount = std::min<int>(rec.PointCount, capacity);
    QPoint roofShift;
    bool labelled = true;

    switch (kind) {
    case cPolygon: {
        const int n = m_view->polylineToDevice(pointCount, pts, buffer);
        if (n < 0)
            return false;
        if (n < 2)
            break;
        if (m_banded) {
            // Walls and roof reach as far from the footprint as the building is high in pixels.
            const int hp = hasHeight ? roundEven(std::min(double(height) * k, 1.0e6)) : 0;
            if (missesBand(buffer, n, pad + std::abs(hp))) {
                if (hp != 0) // the label still sits on the roof
                    roofShift = roofOffset(hp, s.options->View3DAngle());
                break;
            }
        }
        if (hasHeight && raise(buffer, n, height, k, m_building, roofShift)) {
            m_draw.setBrush(TXemCanvasBrush{wallColour(canvasBrush.Color), canvasBrush.Style});
            for (int w = 0; w < m_building.wallCount(); ++w)
                if (m_building.wall(w).front) // a back wall lies under the roof and the front walls
                    m_draw.polygon(m_building.wall(w).points, 4);
            m_draw.setBrush(canvasBrush);
            m_draw.polygon(m_building.roof(), n);
        } else {
            m_draw.polygon(buffer, n);
        }
        break;
    }
    case cLine: {
        const int n = m_view->polylineToDevice(pointCount, pts, buffer);
        if (n < 0)
            return false;
        if (pen.Flags == -1 && s.events->OnPixelLineEvent) {
            labelled = false;
            QPainter *canvas = m_draw.canvas();
            if (!canvas)
                break;
            const QRect device = canvas->device() ? QRect(0, 0, canvas->device()->width(), canvas->device()->height()) : QRect();
            int number = 0;
            for (int i = 0; i + 1 < n; ++i) {
                const QRect box = QRect(buffer[i], buffer[i + 1]).normalized();
                if (!box.adjusted(0, 0, 1, 1).intersects(device))
                    continue;
                walkLine(buffer[i], buffer[i + 1], [&](int x, int y) {
                    s.events->OnPixelLineEvent(rec, x, y, number++, double(m_view->outputFactor()), *canvas);
                });
            }
            m_draw.invalidateState();
            break;
        }
        if (n < 2)
            break;
        int style = xemLineStandart;
        const QPoint *line = buffer;
        int lineCount = n;
        if (s.events->OnPaintPolyLineEvent) {
            m_eventPoints.assign(buffer, buffer + n);
            s.events->OnPaintPolyLineEvent(rec, style, m_eventPoints);
            line = m_eventPoints.data();
            lineCount = int(m_eventPoints.size());
        }
        if (m_banded) {
            int reach = pad;
            if (style == xemLineRailRoad) {
                double rail = std::min(std::max(double(pen.Width), 0.0) * m_view->zoomFactor(), double(kMaxPenPixels));
                if (!(rail >= 0))
                    rail = kMaxPenPixels;
                reach += int((rail + 6) * std::max(1.0, double(m_view->outputFactor()))) + 1;
            }
            if (missesBand(line, lineCount, reach))
                break;
        }
        if (style == xemLineRailRoad) {
            const double of = m_view->outputFactor();
            const bool hairline = pen.Width <= 0.00001f;
            const int base = hairline ? 0 : roundEven(std::min(double(pen.Width) * m_view->zoomFactor(), double(kMaxPenPixels)));
            const int outer = hairline ? 5 : base + 3;
            const int inner = hairline ? 3 : base + 1;
            m_draw.setPen(TXemCanvasPen{canvasPen.Color, psSolid, roundEven(outer * of), false});
            m_draw.polyline(line, lineCount);
            m_draw.setLineStyle(TDrawObject::SquareCaps);
            m_draw.setPen(TXemCanvasPen{canvasBrush.Color, psDash, roundEven(inner * of), true});
            m_draw.polyline(line, lineCount);
        } else {
            m_draw.polyline(line, lineCount);
        }
        break;
    }
    case cPixel: {
        const int n = m_view->polylineToDevicePlain(pointCount, pts, buffer);
        if (n < 0)
            return false;
        const int radius = roundEven(std::min(double(pointRadius) * k, 1.0e6));
        if (missesBand(buffer, n, pad + std::abs(radius)))
            break;
        for (int i = 0; i < n; ++i) {
            if (radius > 0)
                m_draw.ellipse(QRect(buffer[i].x() - radius, buffer[i].y() - radius, 2 * radius, 2 * radius));
            else
                m_draw.dot(buffer[i]);
        }
        break;
    }
    case cText: {
        // The stored record: anchor X, Y at 0 and 4, the size (float) at 13, characters from 21.
        if (!rec.ShapeData || rec.PointCount < kTextRecordOverhead - 1)
            return false;
        float storedSize = 0;
        std::memcpy(&storedSize, static_cast<const char *>(rec.ShapeData) + 13, sizeof(storedSize));
        const double size = double(storedSize) * k;
        if (!std::isfinite(size) || std::fabs(size) >= 2.0e9)
            return false;
        const int pixels = roundEven(size);
        if (pixels <= 4)
            break; // too small to read: the characters are not even decoded
        const TXemMapText text = xem::decodeText(rec);
        if (!finitePoint(text.X, text.Y))
            return false;
        float ax = text.X, ay = text.Y;
        m_view->worldToDevice(ax, ay);
        if (!finitePoint(ax, ay))
            return false;
        const QString &face = text.FontIndex == 1 ? s.options->FontSystem1() : s.options->FontSystem();
        m_draw.setTextObjectFont(face, std::min(pixels, kMaxPenPixels), canvasPen.Color);
        if (m_banded) {
            // Turned about its top-left corner, the text stays within its box's diagonal of it.
            const int reach = m_draw.textReach(text.Text) + std::min(pixels, kMaxPenPixels) + 4;
            if (missesBand(roundEven(ay) - reach, roundEven(ay) + reach))
                break;
        }
        m_draw.text(roundEven(ax), roundEven(ay), twoPass, text.Text, text.Angle);
        break;
    }
    case cBitmap: {
        const TXemMapBitmap *bmp = xem::bitmap(rec);
        if (!bmp)
            return false;
        QPointF corner[4];
        for (int i = 0; i < 4; ++i) {
            float x = bmp->Corners[i].X, y = bmp->Corners[i].Y;
            m_view->worldToDevice(x, y);
            if (!finitePoint(x, y))
                return false;
            corner[i] = QPointF(x, y);
        }
        if (m_banded) {
            const QPointF fourth = corner[0] + corner[2] - corner[1];
            const double top = std::min({corner[0].y(), corner[1].y(), corner[2].y(), fourth.y()});
            const double bottom = std::max({corner[0].y(), corner[1].y(), corner[2].y(), fourth.y()});
            if (missesBand(int(std::floor(top)) - 4, int(std::ceil(bottom)) + 4))
                break;
        }
        const QPointF top = corner[1] - corner[0];
        const QImage image = pictureFor(*bmp, std::hypot(top.x(), top.y()));
        if (!image.isNull()) {
            m_draw.pictureParallelogram(corner[0], corner[1], corner[2], image);
        } else {
            // Placeholder: the outline through the four corners and both diagonals.
            QPoint outline[7];
            for (int i = 0; i < 4; ++i)
                outline[i] = QPoint(roundEven(corner[i].x()), roundEven(corner[i].y()));
            outline[4] = outline[0];
            outline[5] = outline[2];
            m_draw.setLineStyle(TDrawObject::RoundCaps);
            m_draw.setPen(TXemCanvasPen{0xFFFFFF, psDashDot, 1, false});
            m_draw.polyline(outline, 5);
            m_draw.polyline(outline + 4, 2);
            const QPoint other[2] = {outline[1], outline[3]};
            m_draw.polyline(other, 2);
        }
        break;
    }
    case cBezier: {
        const int n = m_view->polylineToDevicePlain(pointCount, pts, buffer);
        if (n < 0)
            return false;
        if (missesBand(buffer, n, pad))
            break;
        m_draw.bezier(buffer, n);
        break;
    }
    case cEllipse: {
        if (rec.PointCount < 4)
            return false;
        QPointF c[4];
        for (int i = 0; i < 4; ++i) {
            float x = pts[i].X, y = pts[i].Y;
            m_view->worldToDevice(x, y);
            if (!finitePoint(x, y))
                return false;
            c[i] = QPointF(x, y);
        }
        if (m_banded) {
            // The curve stays inside the quadrilateral.
            const double top = std::min({c[0].y(), c[1].y(), c[2].y(), c[3].y()});
            const double bottom = std::max({c[0].y(), c[1].y(), c[2].y(), c[3].y()});
            if (missesBand(int(std::floor(top)) - pad, int(std::ceil(bottom)) + pad))
                break;
        }
        // The ellipse inscribed in the quadrilateral: four Bezier arcs through the side midpoints,
        // control points 0.2761423749154 of the side length away from each midpoint.
        constexpr double kappa = 0.2761423749154;
        QPointF mid[4], side[4];
        for (int i = 0; i < 4; ++i) {
            const QPointF a = c[i], b = c[(i + 1) % 4];
            mid[i] = (a + b) / 2;
            side[i] = b - a;
        }
        QPoint curve[13];
        auto at = [](const QPointF &p) { return QPoint(roundEven(p.x()), roundEven(p.y())); };
        curve[0] = at(mid[0]);
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            curve[1 + 3 * i] = at(mid[i] + side[i] * kappa);
            curve[2 + 3 * i] = at(mid[j] - side[j] * kappa);
            curve[3 + 3 * i] = at(mid[j]);
        }
        m_draw.closedBezier(curve, 13);
        break;
    }
    case cZametka:
        if (!drawNote(rec))
            return false;
        labelled = false;
        break;
    case cBezierFill: {
        const int n = m_view->polylineToDevicePlain(pointCount, pts, buffer);
        if (n < 0)
            return false;
        if (missesBand(buffer, n, pad))
            break;
        m_draw.closedBezier(buffer, n);
        break;
    }
    default:
        break;
    }

    if ((kind == cPolygon || kind == cLine)
        && s.showPoints && pts) {
        const int n = m_view->polylineToDevicePlain(pointCount, pts, buffer);
        m_draw.setPen(TXemCanvasPen{0, psSolid, 1, false});
        m_draw.setBrush(TXemCanvasBrush{0xFFFFFF, bsSolid});
        for (int i = 0; i < n; ++i) {
            const QPoint square[4] = {buffer[i] + QPoint(-2, -2), buffer[i] + QPoint(2, -2), buffer[i] + QPoint(2, 2),
                                      buffer[i] + QPoint(-2, 2)};
            m_draw.polygon(square, 4);
        }
    }
    if (labelled)
        drawAddressLabel(rec, original, roofShift, drawAlpha);
    return true;
}

// ---- Pictures --------------------------------------------------------------------------------------

QImage MapRenderer::pictureFor(const TXemMapBitmap &bitmap, double edgePixels)
{
    MapRenderer &owner = source();
    const std::lock_guard<std::mutex> lock(owner.m_cacheLock);
    return owner.pictureForLocked(bitmap, edgePixels);
}

QImage MapRenderer::pictureForLocked(const TXemMapBitmap &bitmap, double edgePixels)
{
    const QByteArray *picture = bitmap.Picture;
    if (!picture || picture->isEmpty())
        return QImage();
    const uint8_t format = bitmap.Format;
    const bool transparent = bitmap.Transparent != 0;
    const int32_t transparentColor = bitmap.TransparentColor;

    int denom = 1;
    PictureEntry *entry = nullptr;
    for (PictureEntry &e : m_pictures)
        if (e.bytes.constData() == picture->constData() && e.bytes.size() == picture->size()) {
            entry = &e;
            break;
        }
    if (format == 1) {
        // A JPEG is decoded at the largest reduction that still covers the drawn size.
        QSize full;
        if (entry && !entry->image.isNull())
            full = entry->image.size() * entry->denom;
        else if (!jpeg::readSize(*picture, full))
            full = QSize();
        if (full.width() > 0) {
            const double ratio = edgePixels / full.width();
            denom = ratio > 0.5 ? 1 : ratio > 0.25 ? 2 : ratio > 0.125 ? 4 : 8;
        }
    }
    if (entry && entry->denom == denom && entry->transparent == transparent && entry->transparentColor == transparentColor) {
        entry->lastUse = ++m_pictureClock;
        return entry->image;
    }
    if (!entry) {
        if (m_pictures.size() >= size_t(kPictureCacheSize)) {
            entry = &*std::min_element(m_pictures.begin(), m_pictures.end(),
                                       [](const PictureEntry &a, const PictureEntry &b) { return a.lastUse < b.lastUse; });
        } else {
            m_pictures.emplace_back();
            entry = &m_pictures.back();
        }
    }
    entry->bytes = *picture;
    entry->denom = denom;
    entry->transparent = transparent;
    entry->transparentColor = transparentColor;
    entry->lastUse = ++m_pictureClock;
    QImage image = format == 1 ? jpeg::decode(*picture, denom) : QImage::fromData(*picture, "BMP");
    if (image.isNull() && format != 1)
        image = QImage::fromData(*picture);
    if (!image.isNull() && transparent) {
        // The transparent colour becomes see-through.
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = colorFromTColor(transparentColor).rgb() & 0xFFFFFF;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    entry->image = image;
    return entry->image;
}

// ---- Paint ------------------------------------------------------------------------------------------

void MapRenderer::paintGuideLines(QPainter &screen, const MapViewport &view)
{
    m_view = &view;
    const int w = view.width(), h = view.height();
    const int stepX = s.options->GuideStepX(), stepY = s.options->GuideStepY();
    QPen pen(colorFromTColor(s.options->GuideColor()));
    pen.setWidth(1);
    pen.setDashPattern({1, 2});
    screen.save();
    screen.setRenderHint(QPainter::Antialiasing, false);
    screen.setPen(pen);
    for (int x = 0; x < w; x += stepX)
        screen.drawLine(x, 0, x, h);
    for (int y = stepY; y < h; y += stepY)
        screen.drawLine(0, y, w, y);
    if (stepX > 20 || stepY > 20) {
        QFont font(s.options->FontSystem());
        font.setPointSize(7);
        screen.setFont(font);
        screen.setPen(colorFromTColor(s.options->GuideColor()));
        const QFontMetrics metrics(font);
        const QLocale locale;
        const double unit = 100.0 / m_view->scale();
        if (stepX > 20)
            for (int x = 0; x < w; x += stepX)
                screen.drawText(x + 2, 2 + metrics.ascent(), locale.toString(m_view->xWind() + x * unit, 'f', 2));
        if (stepY > 20)
            for (int y = stepY; y < h; y += stepY)
                screen.drawText(2, y + 2 + metrics.ascent(), locale.toString(m_view->yWind() + y * unit, 'f', 2));
    }
    screen.restore();
}


// ---- Settings, lists and one object -------------------------------------------------------------

bool MapRenderer::syncOptions(const MapViewport &view, int dpi)
{
    const TXemMapOptions &o = *s.options;
    if (m_appliedOptions == o.changeCount())
        return false;
    m_appliedOptions = o.changeCount();
    m_draw.setUseGDIPlus(o.UseGDIPlus());
    m_draw.setSmoothingMode(o.AntiAliasing());
    m_draw.setDpi(dpi);
    m_alphaBase = o.AlphaBlending();
    float cx = 0, cy = 0;
    view.centre(cx, cy);
    m_depthLine.rebuild(cx, cy, o.View3DAngle());
    measureLabelProbe();
    return true;
}

bool MapRenderer::isBlinking(int index) const
{
    const std::vector<int> *list = s.blinking;
    return list && !list->empty() && std::binary_search(list->begin(), list->end(), index);
}

const std::vector<int> &MapRenderer::drawList(int list) const
{
    static const std::vector<int> empty;
    return list >= 0 && list < LayerCount ? m_drawLists[size_t(list)] : empty;
}

const std::vector<int> &MapRenderer::buildingList(int list) const
{
    static const std::vector<int> empty;
    return list >= 0 && list < LayerCount ? m_buildingLists[size_t(list)] : empty;
}

bool MapRenderer::drawMapObject(const TXemMapObjectMem &object, QPainter &canvas, int pass, const MapModel &model,
                                const MapViewport &view)
{
    bind(model, view);
    QPainter *previous = m_draw.canvas();
    const bool switched = previous != &canvas;
    if (switched) {
        m_draw.setCanvas(&canvas);
        m_draw.setAlpha(m_alphaBase);
    }
    const bool ok = drawObject(object, object, &object, pass, false);
    if (switched)
        m_draw.setCanvas(previous);
    return ok;
}

// ---- Raised buildings ---------------------------------------------------------------------------

bool MapRenderer::view3DActive(const MapViewport &view) const
{
    return s.options->View3D() && view.scale() >= s.options->MinScale3D();
}

bool MapRenderer::raise(const QPoint *footprint, int count, float height, double k, TBuilding3D &out, QPoint &roofShift) const
{
    // The height in device pixels; the roof is the footprint shifted by it, turned by the view angle.
    const int hp = roundEven(std::min(double(height) * k, 1.0e6));
    roofShift = hp != 0 ? roofOffset(hp, s.options->View3DAngle()) : QPoint();
    return hp != 0 && out.build(footprint, count, hp, s.options->View3DAngle(), m_depthLine);
}

bool MapRenderer::buildingGeometry(const TXemMapObjectMem &object, const MapViewport &view, TBuilding3D &out)
{
    out.clear();
    if (object.Kind != cPolygon || !view3DActive(view))
        return false;
    const float height = s.events->objectHeight(object);
    if (!(height > 0.000001f))
        return false;
    const TXemPoint *pts = xem::points(object);
    if (!pts)
        return false;
    QPoint *buffer = m_points.data() + 1;
    const int n = view.polylineToDevice(std::min<int>(object.PointCount, PointBufferSize - 1), pts, buffer);
    if (n < 2)
        return false;
    QPoint roofShift;
    return raise(buffer, n, height, double(view.deviceScale()), out, roofShift);
}
