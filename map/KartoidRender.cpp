// Rendering pipeline of the map control: full and region renders into the back buffer, the
// per-layer draw lists, the two passes and the building pass, drawing of every object kind, the
// paint that composes the overlay buffer and puts it on the screen, and option application.
//
// Order of a render (per device rectangle): background, OnBeforeRisovan, collect, background
// picture, then layers -64..64 each with pass 0, pass 1 and the building pass, OnAfterRisovan.

#include "KartoidRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"
#include "platform/JpegDecoder.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Sets a flag for the lifetime of the scope; cleared on every exit path.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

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

KartoidRenderer::KartoidRenderer(TKartoid &m)
    : map(m)
    , points(size_t(TKartoid::PointBufferSize))
{
    for (auto &list : drawLists)
        list.reserve(2000);
    for (auto &list : buildingLists)
        list.reserve(64);
}

KartoidRenderer::~KartoidRenderer()
{
    // Detach first: the built-in library, destroyed with us, would otherwise call back into
    // members already gone.
    if (noteIcons)
        noteIcons->DetachClient(this);
    noteIcons = nullptr;
}

void TKartoid::RendererDeleter::operator()(KartoidRenderer *renderer) const
{
    delete renderer;
}

KartoidRenderer *TKartoid::createRenderer(TKartoid *map)
{
    initControl(*map);
    return new KartoidRenderer(*map);
}

// ---- Options -----------------------------------------------------------------------------------

void TKartoid::syncOptions()
{
    KartoidRenderer &r = *m_render;
    if (r.appliedOptions == m_options.changeCount())
        return;
    r.appliedOptions = m_options.changeCount();
    r.draw.setUseGDIPlus(m_options.UseGDIPlus());
    r.draw.setSmoothingMode(m_options.AntiAliasing());
    r.draw.setDpi(logicalDpiY());
    r.alphaBase = m_options.AlphaBlending();
    float cx = 0, cy = 0;
    GetCenter(cx, cy);
    r.depthLine.rebuild(cx, cy, m_options.View3DAngle());
    r.measureLabelProbe();
    m_fullRedraw = true;
    if (!r.painting)
        update();
}

// ---- Renders -----------------------------------------------------------------------------------

void TKartoid::RedrawMap()
{
    syncOptions();
    // Every caller changed something the picture shows (the model's operations call this too).
    m_fullRedraw = true;
    if (!m_paintEnabled || m_render->rendering)
        return;
    const QRect all(0, 0, std::max(width(), 1), std::max(height(), 1));
    renderTo(&all, 1);
    if (!m_render->painting)
        update();
}

void TKartoid::RedrawRegions(const QRect *rects, int high)
{
    syncOptions();
    if (!m_paintEnabled || m_render->rendering || !rects || high < 0)
        return;
    renderTo(rects, high + 1);
}

void TKartoid::RedrawRect(const QRect &rect)
{
    RedrawRegions(&rect, 0);
}

void TKartoid::markFullRedraw()
{
    m_fullRedraw = true;
    update();
}

bool TKartoid::isRendering() const
{
    return m_render->rendering;
}

bool TKartoid::renderTo(const QRect *rects, int count)
{
    KartoidRenderer &r = *m_render;
    if (r.rendering)
        return false;
    FlagGuard guard(r.rendering);
    QImage &back = Picture();
    const QSize want(std::max(width(), 1), std::max(height(), 1));
    if (back.size() != want)
        back = QImage(want, QImage::Format_RGB32);
    m_outputFactor = 1.0f;
    QPainter canvas(&back);
    const QRect bounds = back.rect();
    for (int i = 0; i < count; ++i) {
        const QRect device = rects[i].intersected(bounds);
        if (device.isEmpty())
            continue;
        canvas.save();
        if (device != bounds)
            canvas.setClipRect(device);
        r.renderRect(canvas, device);
        canvas.restore();
    }
    r.draw.setCanvas(nullptr);
    return true;
}

void KartoidRenderer::renderRect(QPainter &canvas, const QRect &device)
{
    TKartoid &m = map;
    const double unit = 100.0 / m.m_scale; // world units per screen pixel
    const float x0 = float(m.m_xWind + device.left() * unit);
    const float y0 = float(m.m_yWind + device.top() * unit);
    const float x1 = float(m.m_xWind + (device.right() + 1) * unit);
    const float y1 = float(m.m_yWind + (device.bottom() + 1) * unit);
    float cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (m.view3DActive()) {
        // Room for roofs of up to 70 pixels whose footprints lie outside the view.
        double dx = 0, dy = 0;
        roofOffset(7000.0 / m.m_scale, m.m_options.View3DAngle(), dx, dy);
        cx0 = float(cx0 - (std::fabs(dx) + 5));
        cx1 = float(cx1 + (std::fabs(dx) + 5));
        cy0 = float(cy0 - (std::fabs(dy) + 5));
        cy1 = float(cy1 + (std::fabs(dy) + 5));
    }

    if (m.m_options.Texture() && !grass.isNull())
        canvas.fillRect(device, QBrush(grass));
    else
        canvas.fillRect(device, colorFromTColor(m.m_backgroundColor));

    draw.setCanvas(&canvas);
    draw.setAlpha(alphaBase);
    if (m.OnBeforeRisovan) {
        m.OnBeforeRisovan(canvas);
        draw.invalidateState();
    }
    collect(cx0, cy0, cx1, cy1, true);
    if (m.OnPaintBackground) {
        m.OnPaintBackground(canvas, x0, y0, x1, y1);
        draw.invalidateState();
    }
    m.m_outputFactor = 1.0f;
    drawLayers();
    if (m.OnAfterRisovan) {
        m.OnAfterRisovan(canvas);
        draw.invalidateState();
    }
    m.m_fullRedraw = false;
}

void TKartoid::CollectVisibleObjects(float minX, float minY, float maxX, float maxY, bool clearLists)
{
    syncOptions();
    m_render->collect(minX, minY, maxX, maxY, clearLists);
}

const std::vector<int> &TKartoid::DrawLists(int list) const
{
    static const std::vector<int> empty;
    return list >= 0 && list < KartoidRenderer::LayerCount ? m_render->drawLists[size_t(list)] : empty;
}

const std::vector<int> &TKartoid::BuildingLists(int list) const
{
    static const std::vector<int> empty;
    return list >= 0 && list < KartoidRenderer::LayerCount ? m_render->buildingLists[size_t(list)] : empty;
}

void KartoidRenderer::collect(float minX, float minY, float maxX, float maxY, bool clearLists)
{
    TKartoid &m = map;
    if (clearLists) {
        for (auto &list : drawLists)
            list.clear();
        for (auto &list : buildingLists)
            list.clear();
    }
    m.SetViewRect(minX, minY, maxX, maxY);
    const TXemMapList &objects = m.ObjectList();
    const int count = int(objects.size());
    const double zoom = m.m_zoomFactor;
    const double objectView = m.m_options.ObjectView();
    const double lineMin = m.m_options.mpLineWidthMin();
    const bool notesShown = m.m_scale >= m.m_options.MinScaleIcon();
    const bool view3D = m.view3DActive();
    const bool filter = m.Filter();

    // The size tests come before the filter so that OnFilteredObject is asked only about objects
    // that would be drawn; the outcome is the same as testing in the other order.
    auto consider = [&](int i) {
        const TXemMapObjectMem *rec = objects[size_t(i)];
        if (!rec)
            return;
        const int kind = rec->Kind;
        if (kind != cZametka) {
            // In view: the outcodes of the box corners against the rectangle (IsObjectInView).
            const float ax = rec->Corners[0].X, ay = rec->Corners[0].Y;
            const float bx = rec->Corners[2].X, by = rec->Corners[2].Y;
            const int c0 = OutCode(minX, minY, maxX, maxY, ax, ay), c2 = OutCode(minX, minY, maxX, maxY, bx, by);
            if ((c0 & c2) != 0) {
                const int c1 = OutCode(minX, minY, maxX, maxY, rec->Corners[1].X, rec->Corners[1].Y);
                const int c3 = OutCode(minX, minY, maxX, maxY, rec->Corners[3].X, rec->Corners[3].Y);
                if ((c1 & c3) != 0)
                    return;
            }
        }
        const float penWidth = rec->Pen.Width;
        if (kind == cLine && penWidth > 0) {
            if (penWidth * zoom < lineMin)
                return;
        } else if (kind == cZametka) {
            if (!notesShown)
                return;
        } else {
            const double w = std::fabs(double(rec->Corners[0].X) - rec->Corners[2].X) * zoom;
            const double h = std::fabs(double(rec->Corners[0].Y) - rec->Corners[2].Y) * zoom;
            if (w <= objectView && h <= objectView)
                return;
        }
        if (filter) {
            if (!m.GetFilterBit(rec->Category))
                return;
            if (m.OnFilteredObject) {
                bool visible = true;
                m.OnFilteredObject(*rec, visible);
                if (!visible)
                    return;
            }
        }
        const int list = std::clamp(int(rec->Ploskost), -64, 64) + 64;
        if (kind == cPolygon && view3D && m.objectHeight(*rec) > 0.000001f)
            buildingLists[size_t(list)].push_back(i);
        else
            drawLists[size_t(list)].push_back(i);
    };

    // The index pays off for views that see a small part of the map. A rectangle that takes in a
    // quarter of the map's extent or more is served faster by walking the list in order: the
    // records are visited once each, in memory order, with nothing to de-duplicate or sort.
    // Both ways keep the same objects in the same order.
    TXemMapIndex &index = m.MapIndex();
    const TXemMapExtent &extent = m.m_extent;
    const double extentArea = std::max(0.0, double(extent.MaxX) - extent.MinX) * std::max(0.0, double(extent.MaxY) - extent.MinY);
    const double overlapW = std::min(double(maxX), double(extent.MaxX)) - std::max(double(minX), double(extent.MinX));
    const double overlapH = std::min(double(maxY), double(extent.MaxY)) - std::max(double(minY), double(extent.MinY));
    const bool wide = extentArea > 0 && overlapW > 0 && overlapH > 0 && overlapW * overlapH >= extentArea / 4;
    if (index.Enabled() && !wide) {
        // The grid files an object in every cell its box touches and the query already widens
        // by one cell, so the rectangle itself finds every object that can intersect it.
        index.QueryRect(minX, minY, maxX, maxY);
        if (seen.size() < size_t(count))
            seen.resize(size_t(count), 0);
        if (++stamp == 0) { // the stamp wrapped: start the marks afresh
            std::fill(seen.begin(), seen.end(), 0);
            stamp = 1;
        }
        const std::vector<int> &result = index.Result();
        for (int i : result) {
            if (i < 0 || i >= count || seen[size_t(i)] == stamp)
                continue;
            seen[size_t(i)] = stamp;
            consider(i);
        }
        // Cells hand out their entries column by column: restore list order within each layer.
        for (auto &list : drawLists)
            if (list.size() > 1)
                std::sort(list.begin(), list.end());
        for (auto &list : buildingLists)
            if (list.size() > 1)
                std::sort(list.begin(), list.end());
    } else {
        for (int i = 0; i < count; ++i) {
            if (i + kPrefetchDistance < count)
                __builtin_prefetch(objects[size_t(i + kPrefetchDistance)]);
            consider(i);
        }
    }

    if (!view3D)
        return;
    // Far buildings first: the depth of a building is the largest depth of its footprint points.
    for (auto &list : buildingLists) {
        if (list.size() < 2)
            continue;
        depthOrder.clear();
        for (int i : list) {
            const TXemMapObjectMem &rec = *objects[size_t(i)];
            const TXemPoint *pts = xem::points(rec);
            int depth = std::numeric_limits<int>::min();
            for (int p = 0; pts && p < rec.PointCount; ++p) {
                const TXemPoint pt = pts[p];
                depth = std::max(depth, depthLine.depth(pt.X, pt.Y));
            }
            depthOrder.emplace_back(depth, i);
        }
        std::sort(depthOrder.begin(), depthOrder.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (size_t k = 0; k < list.size(); ++k)
            list[k] = depthOrder[k].second;
    }
}

void KartoidRenderer::drawLayers()
{
    TKartoid &m = map;
    const TXemMapList &objects = m.ObjectList();
    const bool buildings = m.m_scale >= m.m_options.MinScale3D();
    // Objects in the lists passed the in-view test against this very rectangle when collected.
    auto drawListed = [&](int i, int pass) {
        const TXemMapObjectMem *rec = objects[size_t(i)];
        if (m.isBlinking(i)) {
            TXemMapObjectMem copy;
            std::memcpy(&copy, rec, sizeof(copy));
            m.blinkColours(copy);
            drawObject(copy, copy, pass, true);
        } else {
            drawObject(*rec, *rec, pass, false);
        }
    };
    // The records lie scattered over the heap and a whole-map view draws hundreds of thousands
    // of them: each is asked for from memory a few objects ahead of its turn.
    auto prefetchAhead = [&](const std::vector<int> &items, size_t k) {
        constexpr size_t distance = kPrefetchDistance;
        if (k + distance < items.size())
            __builtin_prefetch(objects[size_t(items[k + distance])]);
        if (k + distance / 2 < items.size())
            if (const TXemMapObjectMem *ahead = objects[size_t(items[k + distance / 2])])
                __builtin_prefetch(ahead->ShapeData);
    };
    for (int list = 0; list < LayerCount; ++list) {
        const std::vector<int> &items = drawLists[size_t(list)];
        // The second pass (casings) takes the objects whose pen asks for it, noted while the
        // record is at hand in the first.
        secondPass.clear();
        for (size_t k = 0; k < items.size(); ++k) {
            prefetchAhead(items, k);
            const int i = items[k];
            const TXemMapObjectMem *rec = objects[size_t(i)];
            const TXemMapPen pen = rec->Pen;
            const bool twice = (pen.Flags & 2) && rec->Kind != cText;
            drawListed(i, 0);
            if (twice)
                secondPass.push_back(i);
        }
        for (int i : secondPass)
            drawListed(i, 1);
        if (buildings) {
            const std::vector<int> &houses = buildingLists[size_t(list)];
            for (size_t k = 0; k < houses.size(); ++k) {
                prefetchAhead(houses, k);
                drawListed(houses[k], 0);
            }
        }
    }
}

// ---- One object ----------------------------------------------------------------------------------

bool TKartoid::DrawMapObject(const TXemMapObjectMem &object, QPainter &canvas, int pass)
{
    syncOptions();
    KartoidRenderer &r = *m_render;
    QPainter *previous = r.draw.canvas();
    const bool switched = previous != &canvas;
    if (switched) {
        r.draw.setCanvas(&canvas);
        r.draw.setAlpha(r.alphaBase);
    }
    const bool ok = r.drawObject(object, object, pass, false);
    if (switched)
        r.draw.setCanvas(previous);
    return ok;
}

TDrawObject &TKartoid::DrawObject()
{
    return m_render->draw;
}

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

bool KartoidRenderer::drawObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, int pass, bool blink)
{
    static thread_local int depth = 0;
    if (depth > kMaxGroupDepth)
        return false;
    TKartoid &m = map;
    const int kind = rec.Kind;
    const TXemMapPen pen = rec.Pen;
    const TXemMapBrush brush = rec.Brush;
    const double k = double(float(m.m_zoomFactor * m.m_outputFactor));
    const int objectView = m.m_options.ObjectView();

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
                m.blinkColours(copy);
                ok = drawObject(copy, rec, childPass, true);
            } else {
                ok = drawObject(*c, rec, childPass, false);
            }
        };
        for (const TXemMapObjectMem *c : *children) {
            if (!c)
                continue;
            const double w = std::fabs(double(c->Corners[0].X) - c->Corners[2].X) * k;
            const double h = std::fabs(double(c->Corners[0].Y) - c->Corners[2].Y) * k;
            if (c->Kind == cZametka || w > objectView || h > objectView)
                child(c, 0);
        }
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
    const bool view3D = kind == cPolygon && m.view3DActive();
    const float height = view3D ? m.objectHeight(rec) : 0.0f;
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
    if (!blink && m.OnPaintObject)
        m.OnPaintObject(group, rec, alpha, canvasPen, canvasBrush, flagBorder);
    const uint8_t drawAlpha = uint8_t(roundEven(alphaBase * double(alpha) / 255.0));
    draw.setAlpha(drawAlpha);
    draw.setLineStyle((pen.Flags & 1) ? TDrawObject::SquareCaps : TDrawObject::RoundCaps);
    draw.setPen(canvasPen);
    draw.setBrush(canvasBrush);

    QPoint *buffer = points.data() + 1; // slot 0 stays reserved
    constexpr int capacity = TKartoid::PointBufferSize - 1;
    const TXemPoint *pts = xem::points(rec);
    if (isPointKind(kind) && (rec.PointCount < 0 || (rec.PointCount > 0 && !pts)))
        return false;
    const int pointCount = std::min<int>(rec.PointCount, capacity);
    QPoint roofShift;
    bool labelled = true;

    switch (kind) {
    case cPolygon: {
        const int n = m.PolylineToScreen(pointCount, pts, buffer);
        if (n < 0)
            return false;
        if (n < 2)
            break;
        const int hp = hasHeight ? roundEven(std::min(double(height) * k, 1.0e6)) : 0;
        if (hp != 0)
            roofShift = roofOffset(hp, m.m_options.View3DAngle());
        if (hp != 0 && building.build(buffer, n, hp, m.m_options.View3DAngle(), depthLine)) {
            draw.setBrush(TXemCanvasBrush{wallColour(canvasBrush.Color), canvasBrush.Style});
            for (int w = 0; w < building.wallCount(); ++w)
                if (building.wall(w).front) // a back wall lies under the roof and the front walls
                    draw.polygon(building.wall(w).points, 4);
            draw.setBrush(canvasBrush);
            draw.polygon(building.roof(), n);
        } else {
            draw.polygon(buffer, n);
        }
        break;
    }
    case cLine: {
        const int n = m.PolylineToScreen(pointCount, pts, buffer);
        if (n < 0)
            return false;
        if (pen.Flags == -1 && m.OnPixelLineEvent) {
            labelled = false;
            QPainter *canvas = draw.canvas();
            if (!canvas)
                break;
            const QRect device = canvas->device() ? QRect(0, 0, canvas->device()->width(), canvas->device()->height()) : QRect();
            int number = 0;
            for (int i = 0; i + 1 < n; ++i) {
                const QRect box = QRect(buffer[i], buffer[i + 1]).normalized();
                if (!box.adjusted(0, 0, 1, 1).intersects(device))
                    continue;
                walkLine(buffer[i], buffer[i + 1], [&](int x, int y) {
                    m.OnPixelLineEvent(rec, x, y, number++, double(m.m_outputFactor), *canvas);
                });
            }
            draw.invalidateState();
            break;
        }
        if (n < 2)
            break;
        int style = xemLineStandart;
        const QPoint *line = buffer;
        int lineCount = n;
        if (m.OnPaintPolyLineEvent) {
            eventPoints.assign(buffer, buffer + n);
            m.OnPaintPolyLineEvent(rec, style, eventPoints);
            line = eventPoints.data();
            lineCount = int(eventPoints.size());
        }
        if (style == xemLineRailRoad) {
            const double of = m.m_outputFactor;
            const bool hairline = pen.Width <= 0.00001f;
            const int base = hairline ? 0 : roundEven(std::min(double(pen.Width) * m.m_zoomFactor, double(kMaxPenPixels)));
            const int outer = hairline ? 5 : base + 3;
            const int inner = hairline ? 3 : base + 1;
            draw.setPen(TXemCanvasPen{canvasPen.Color, psSolid, roundEven(outer * of), false});
            draw.polyline(line, lineCount);
            draw.setLineStyle(TDrawObject::SquareCaps);
            draw.setPen(TXemCanvasPen{canvasBrush.Color, psDash, roundEven(inner * of), true});
            draw.polyline(line, lineCount);
        } else {
            draw.polyline(line, lineCount);
        }
        break;
    }
    case cPixel: {
        const int n = m.PolylineToScreenPlain(pointCount, pts, buffer);
        if (n < 0)
            return false;
        const int radius = roundEven(std::min(double(pointRadius) * k, 1.0e6));
        for (int i = 0; i < n; ++i) {
            if (radius > 0)
                draw.ellipse(QRect(buffer[i].x() - radius, buffer[i].y() - radius, 2 * radius, 2 * radius));
            else
                draw.dot(buffer[i]);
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
        m.MapToScreen(ax, ay);
        if (!finitePoint(ax, ay))
            return false;
        const QString &face = text.FontIndex == 1 ? m.m_options.FontSystem1() : m.m_options.FontSystem();
        draw.setFont(face, std::min(pixels, kMaxPenPixels), canvasPen.Color, false);
        draw.text(roundEven(ax), roundEven(ay), twoPass, text.Text, text.Angle);
        break;
    }
    case cBitmap: {
        const TXemMapBitmap *bmp = xem::bitmap(rec);
        if (!bmp)
            return false;
        QPointF corner[4];
        for (int i = 0; i < 4; ++i) {
            float x = bmp->Corners[i].X, y = bmp->Corners[i].Y;
            m.MapToScreen(x, y);
            if (!finitePoint(x, y))
                return false;
            corner[i] = QPointF(x, y);
        }
        const QPointF top = corner[1] - corner[0];
        const QImage *image = pictureFor(*bmp, std::hypot(top.x(), top.y()));
        if (image) {
            draw.pictureParallelogram(corner[0], corner[1], corner[2], *image);
        } else {
            // Placeholder: the outline through the four corners and both diagonals.
            QPoint outline[7];
            for (int i = 0; i < 4; ++i)
                outline[i] = QPoint(roundEven(corner[i].x()), roundEven(corner[i].y()));
            outline[4] = outline[0];
            outline[5] = outline[2];
            draw.setLineStyle(TDrawObject::RoundCaps);
            draw.setPen(TXemCanvasPen{0xFFFFFF, psDashDot, 1, false});
            draw.polyline(outline, 5);
            draw.polyline(outline + 4, 2);
            const QPoint other[2] = {outline[1], outline[3]};
            draw.polyline(other, 2);
        }
        break;
    }
    case cBezier: {
        const int n = m.PolylineToScreenPlain(pointCount, pts, buffer);
        if (n < 0)
            return false;
        draw.bezier(buffer, n);
        break;
    }
    case cEllipse: {
        if (rec.PointCount < 4)
            return false;
        QPointF c[4];
        for (int i = 0; i < 4; ++i) {
            float x = pts[i].X, y = pts[i].Y;
            m.MapToScreen(x, y);
            if (!finitePoint(x, y))
                return false;
            c[i] = QPointF(x, y);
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
        draw.closedBezier(curve, 13);
        break;
    }
    case cZametka:
        if (!drawNote(rec))
            return false;
        labelled = false;
        break;
    case cBezierFill: {
        const int n = m.PolylineToScreenPlain(pointCount, pts, buffer);
        if (n < 0)
            return false;
        draw.closedBezier(buffer, n);
        break;
    }
    default:
        break;
    }

    if (m.m_options.ShowPointsObject() && (kind == cPolygon || kind == cLine)
        && (m.Instrument() == iLine || m.Instrument() == iPolygon) && pts) {
        const int n = m.PolylineToScreenPlain(pointCount, pts, buffer);
        draw.setPen(TXemCanvasPen{0, psSolid, 1, false});
        draw.setBrush(TXemCanvasBrush{0xFFFFFF, bsSolid});
        for (int i = 0; i < n; ++i) {
            const QPoint square[4] = {buffer[i] + QPoint(-2, -2), buffer[i] + QPoint(2, -2), buffer[i] + QPoint(2, 2),
                                      buffer[i] + QPoint(-2, 2)};
            draw.polygon(square, 4);
        }
    }
    if (labelled)
        drawAddressLabel(rec, roofShift, drawAlpha);
    return true;
}

// ---- Pictures --------------------------------------------------------------------------------------

const QImage *KartoidRenderer::pictureFor(const TXemMapBitmap &bitmap, double edgePixels)
{
    const QByteArray *picture = bitmap.Picture;
    if (!picture || picture->isEmpty())
        return nullptr;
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
        return entry->image.isNull() ? nullptr : &entry->image;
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
    return entry->image.isNull() ? nullptr : &entry->image;
}

// ---- Paint ------------------------------------------------------------------------------------------

void TKartoid::paintEvent(QPaintEvent *event)
{
    KartoidRenderer &r = *m_render;
    if (r.painting)
        return;
    FlagGuard guard(r.painting);
    syncOptions();
    QImage &back = Picture();
    const QSize want(std::max(width(), 1), std::max(height(), 1));
    if (m_paintEnabled && !r.rendering) {
        if (back.isNull() || (m_fullRedraw && back.size() == want)) {
            const QRect all(QPoint(0, 0), want);
            renderTo(&all, 1);
        } else if (back.size() != want) {
            // Keep what is rendered; render only the new right and bottom strips.
            const QImage old = back;
            back = QImage(want, QImage::Format_RGB32);
            back.fill(colorFromTColor(m_backgroundColor));
            {
                QPainter copy(&back);
                copy.drawImage(0, 0, old);
            }
            QRect strips[2];
            int n = 0;
            if (want.width() > old.width())
                strips[n++] = QRect(old.width(), 0, want.width() - old.width(), want.height());
            if (want.height() > old.height())
                strips[n++] = QRect(0, old.height(), std::min(old.width(), want.width()), want.height() - old.height());
            if (m_fullRedraw) {
                const QRect all(QPoint(0, 0), want);
                renderTo(&all, 1);
            } else if (n > 0) {
                renderTo(strips, n);
            }
        }
    }

    QImage &overlay = r.overlay;
    if (m_paintEnabled && !back.isNull()) {
        if (overlay.size() != back.size() || overlay.format() != back.format())
            overlay = QImage(back.size(), back.format());
        std::memcpy(overlay.bits(), back.constBits(), size_t(back.sizeInBytes()));
        {
            QPainter o(&overlay);
            paintMeasureLine(o);
        }
        if (OnBeforePaint)
            OnBeforePaint(overlay);
        {
            QPainter o(&overlay);
            paintHints(o);
        }
    }
    QPainter screen(this);
    const QRect rect = event ? event->rect() : this->rect();
    if (!overlay.isNull())
        screen.drawImage(rect.topLeft(), overlay, rect);
    else
        screen.fillRect(rect, colorFromTColor(m_backgroundColor));
    if (!m_paintEnabled)
        return;
    if (m_options.mpGuideLines())
        r.paintGuideLines(screen);
    paintControlOverlays(screen);
}

void KartoidRenderer::paintGuideLines(QPainter &screen)
{
    TKartoid &m = map;
    const int w = m.width(), h = m.height();
    const int stepX = m.m_options.GuideStepX(), stepY = m.m_options.GuideStepY();
    QPen pen(colorFromTColor(m.m_options.GuideColor()));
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
        QFont font(m.m_options.FontSystem());
        font.setPointSize(7);
        screen.setFont(font);
        screen.setPen(colorFromTColor(m.m_options.GuideColor()));
        const QFontMetrics metrics(font);
        const QLocale locale;
        const double unit = 100.0 / m.m_scale;
        if (stepX > 20)
            for (int x = 0; x < w; x += stepX)
                screen.drawText(x + 2, 2 + metrics.ascent(), locale.toString(m.m_xWind + x * unit, 'f', 2));
        if (stepY > 20)
            for (int y = stepY; y < h; y += stepY)
                screen.drawText(2, y + 2 + metrics.ascent(), locale.toString(m.m_yWind + y * unit, 'f', 2));
    }
    screen.restore();
}

bool TKartoid::focusNextPrevChild(bool next)
{
    // The map keeps Tab and the arrows for itself.
    return keepsFocusKeys() ? false : QWidget::focusNextPrevChild(next);
}

// ---- Properties ---------------------------------------------------------------------------------------

const QImage &TKartoid::OverlayBuffer() const
{
    return m_render->overlay;
}

const QImage &TKartoid::Grass() const
{
    return m_render->grass;
}

void TKartoid::setGrass(const QImage &picture)
{
    m_render->grass = picture;
    m_fullRedraw = true;
    RedrawMap();
}

float TKartoid::PointRadius() const
{
    return m_render->pointRadius;
}

void TKartoid::setPointRadius(float radius)
{
    m_render->pointRadius = std::isfinite(radius) && radius > 0 ? radius : 0.0f;
    m_fullRedraw = true;
    RedrawMap();
}
