// Drawing one object: groups and blink colours, then for each part (the shape, the vertex
// marks, the house number) the cull against the band and the emit onto the back end. Measuring
// an object for the bands walks the same parts and keeps only their rows.

#include "MapRendererShape.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxGroupDepth = 64; // deeper nesting is treated as damaged data
// Counts the nested forGroupMembers calls running on this thread; each thread has its own count,
// so groups drawn on several threads don't add up.
thread_local int groupDepth = 0;

// Wall colour of a raised building: red, green and blue of the fill times 0.75.
int32_t wallColour(int32_t color)
{
    // Red sits in the lowest byte and blue in the third, and each is rounded on its own: 255 gives
    // 191.25 and so 191, which turns 0xFFFFFF into 0xBFBFBF.
    const QColor c = colorFromTColor(color);
    return int32_t(roundEven(c.red() * 0.75)) | int32_t(roundEven(c.green() * 0.75)) << 8
        | int32_t(roundEven(c.blue() * 0.75)) << 16;
}

// Pixels of a digital line from a to b, both ends included.
template <typename F>
void walkLine(QPoint a, QPoint b, F &&visit)
{
    int x = a.x(), y = a.y();
    // An integer error term picks the steps; dy is kept negative so that one sum serves both axes.
    // From (0,0) to (3,1), dx = 3, dy = -1 and err starts at 2, and the pixels visited are (0,0),
    // (1,0), (2,1), (3,1).
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        visit(x, y);
        // The end test comes after the visit, so a segment whose ends coincide still yields its
        // one pixel.
        if (x == b.x() && y == b.y())
            return;
        // Taken once per round: both tests must see the error as it was before either step changes
        // it, or diagonal steps go wrong.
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

// ---- Listed objects, groups and blink colours ---------------------------------------------------

template <typename F>
bool MapRenderer::inColours(const TXemMapObjectMem &rec, bool blink, F &&visit)
{
    if (!blink)
        return visit(rec, false);
    // Blink colours go into a byte copy, so the stored record keeps its own. The copy shares the
    // original's pointers, such as ShapeData, and lives only until visit returns; a visitor must
    // not keep its address.
    TXemMapObjectMem copy;
    std::memcpy(&copy, &rec, sizeof(copy));
    s.events->blinkColours(copy);
    return visit(copy, true);
}

// An object in the list stands as its own group. The stored record travels along as the original,
// because r may be a recoloured temporary.
void MapRenderer::drawListed(int i, int pass)
{
    // Objects in the lists passed the in-view test against this very rectangle when collected.
    Q_ASSERT(m_model && size_t(i) < m_model->ObjectList.size());
    const TXemMapObjectMem *rec = m_model->ObjectList[size_t(i)];
    inColours(*rec, isBlinking(i),
              [&](const TXemMapObjectMem &r, bool blink) { return drawObject(r, r, rec, pass, blink); });
}

// Runs the passes the object asks for through the same walk as drawing, with nothing emitted, and
// merges the rows of its parts. A failing pass isn't reported; the rows gathered before the
// failure still count.
void MapRenderer::measure(int i)
{
    Q_ASSERT(m_model && size_t(i) < m_model->ObjectList.size());
    const TXemMapObjectMem *rec = m_model->ObjectList[size_t(i)];
    // Bit 2 of the pen flags asks for a second pass, except for text. Flags of -1 have that bit
    // set too.
    const bool twice = (rec->Pen.Flags & 2) && rec->Kind != cText;
    const bool blink = isBlinking(i);
    Reach reach;
    reach.twice = twice;
    for (int pass = 0; pass <= (twice ? 1 : 0); ++pass)
        inColours(*rec, blink, [&](const TXemMapObjectMem &r, bool b) {
            return measureObject(r, r, rec, pass, b, reach.rows);
        });
    // The result goes into slot i of the renderer that source() returns. Its m_reach must already
    // cover i, since nothing here grows it.
    MapRenderer &owner = source();
    Q_ASSERT(size_t(i) < owner.m_reach.size());
    owner.m_reach[size_t(i)] = reach;
}

bool MapRenderer::childShown(const TXemMapObjectMem &c, double k, int objectView)
{
    // Corners 0 and 2 give the extent, scaled to device pixels by k. One side strictly above the
    // limit is enough: with objectView 4 and k 0.5, a width of 10 gives 5 and is shown, while 8
    // gives exactly 4 and needs the height to pass.
    const double w = std::fabs(double(c.Corners[0].X) - c.Corners[2].X) * k;
    const double h = std::fabs(double(c.Corners[0].Y) - c.Corners[2].Y) * k;
    return c.Kind == cZametka || w > objectView || h > objectView;
}

template <typename F>
bool MapRenderer::forGroupMembers(const TXemMapObjectMem &group, int pass, bool blink, F &&visit)
{
    // Members get their first pass in list order, and only then do those that want one get a
    // second, so second passes lie over the first passes of all their neighbours. The first
    // failure stops the rest and becomes the group's result.
    Q_ASSERT(group.Kind == cGroup);
    const TXemMapList *members = xem::members(group);
    if (!members)
        return false;
    if (pass != 0)
        return true; // a group draws both passes of its members in pass 0
    const double k = double(float(m_view->zoomFactor() * m_view->outputFactor()));
    const int objectView = s.options->ObjectView();
    // Must be matched by the decrement at the end. Nothing between may return early, which is why
    // a failure is kept in ok instead.
    ++groupDepth;
    bool ok = true;
    auto member = [&](const TXemMapObjectMem *c, int memberPass) {
        if (!ok)
            return;
        // The outermost group runs at depth 1, so members are visited down to depth 64. At depth
        // 65 the first member to be drawn fails without being visited, and that failure travels up
        // through every enclosing group.
        ok = groupDepth <= kMaxGroupDepth
            && inColours(*c, blink, [&](const TXemMapObjectMem &r, bool b) { return visit(r, c, memberPass, b); });
    };
    for (const TXemMapObjectMem *c : *members)
        if (c && childShown(*c, k, objectView))
            member(c, 0);
    for (const TXemMapObjectMem *c : *members) {
        if (!c)
            continue;
        const TXemMapPen cp = c->Pen;
        const double w = std::fabs(double(c->Corners[0].X) - c->Corners[2].X) * k;
        // The second pass needs the flag bit and a width above the limit; the height isn't asked.
        // A member that is itself a group returns at once from this call, having drawn both its
        // passes in the first.
        if ((cp.Flags & 2) && c->Kind != cZametka && w > objectView)
            member(c, 1);
    }
    --groupDepth;
    return ok;
}

// ---- The parts of one object ----------------------------------------------------------------------

template <typename Wanted>
bool MapRenderer::drawParts(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, const TXemMapObjectMem *original,
                            int pass, bool blink, Wanted &&wanted)
{
    // Drawing and measuring share this walk and differ only in wanted, which receives the rows of
    // each part and answers whether to emit it. Keeping one walk is what makes the measured rows
    // match the drawn ones.
    Q_ASSERT(m_view && m_model);
    if (rec.Kind == cGroup)
        return forGroupMembers(rec, pass, blink,
                               [&](const TXemMapObjectMem &member, const TXemMapObjectMem *memberOriginal, int memberPass,
                                   bool memberBlink) {
                                   // A member's style is resolved against the group directly
                                   // around it, not the outermost one. The recursion handles
                                   // groups within groups.
                                   return drawParts(member, rec, memberOriginal, memberPass, memberBlink, wanted);
                               });
    if (rec.Kind > cBezierFill)
        return true; // an unknown kind draws nothing
    ObjectStyle style;
    if (!resolveStyle(rec, group, pass, blink, style))
        return false;
    // The style goes onto m_draw before shaping because shapeText then sets its own font there,
    // and emitShape relies on finding that font still in place.
    applyStyle(style);
    ObjectShape shape;
    if (!shapeObject(rec, style, shape))
        return false;
    // This has to happen before the vertex marks are shaped: both may keep their points in
    // m_points, so shaping the marks overwrites the points this shape refers to.
    if (wanted(shape.rows))
        emitShape(shape, style, rec);
    if (s.showPoints) {
        ObjectShape marks;
        shapeVertexMarks(rec, marks);
        // Marks keep the form Nothing for kinds other than polygons and lines, and their empty
        // rows must not reach wanted.
        if (marks.form != ObjectShape::Nothing && wanted(marks.rows))
            emitShape(marks, style, rec);
    }
    // The label is tested with its own rows, so it can be drawn in a band that the shape itself
    // misses. Only labelled and roofShift are read from the shape here, as its points may be gone.
    if (shape.labelled) {
        LabelPlacement label;
        Rows rows;
        if (placeAddressLabel(rec, original, shape.roofShift, label, rows) && wanted(rows))
            drawAddressLabel(label, style.alpha);
    }
    return true;
}

bool MapRenderer::drawObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, const TXemMapObjectMem *original,
                             int pass, bool blink)
{
    return drawParts(rec, group, original, pass, blink, [this](const Rows &rows) { return !missesBand(rows); });
}

bool MapRenderer::measureObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group,
                                const TXemMapObjectMem *original, int pass, bool blink, Rows &rows)
{
    // Answering false suppresses every emit while the rows still add up. Shaping runs in full, so
    // an OnPaintPolyLineEvent handler is called while measuring as well as while drawing.
    return drawParts(rec, group, original, pass, blink, [&rows](const Rows &part) {
        rows.add(part);
        return false;
    });
}

bool MapRenderer::drawMapObject(const TXemMapObjectMem &object, QPainter &canvas, int pass, const MapModel &model,
                                const MapViewport &view)
{
    // Must come first: the walk below needs the model and view that this sets.
    bind(model, view);
    QPainter *previous = m_draw.canvas();
    // On a new canvas the base alpha is set and the former canvas is put back afterwards, also
    // when drawing fails. If the canvas is already current, its state is left alone.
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

// ---- Emitting a shape -------------------------------------------------------------------------------

void MapRenderer::emitShape(const ObjectShape &shape, const ObjectStyle &style, const TXemMapObjectMem &rec)
{
    // Simple forms use the pen and brush that applyStyle left on m_draw; the others set their own
    // before drawing.
    switch (shape.form) {
    case ObjectShape::Nothing:
        break;
    case ObjectShape::Polygon:
        m_draw.polygon(shape.points, shape.count);
        break;
    case ObjectShape::Building:
        emitBuilding(shape, style);
        break;
    case ObjectShape::Polyline:
        m_draw.polyline(shape.points, shape.count);
        break;
    case ObjectShape::Railway:
        emitRailway(shape, style, rec);
        break;
    case ObjectShape::PixelLine:
        emitPixelLine(shape, rec);
        break;
    case ObjectShape::Dots:
        for (int i = 0; i < shape.count; ++i) {
            const QPoint p = shape.points[i];
            // The size is a radius: 5 gives a 10 by 10 box around the point, and a radius rounded
            // to 0 still leaves a single dot.
            if (shape.size > 0)
                m_draw.ellipse(QRect(p.x() - shape.size, p.y() - shape.size, 2 * shape.size, 2 * shape.size));
            else
                m_draw.dot(p);
        }
        break;
    case ObjectShape::Text:
        // The font was set up when the text was measured.
        m_draw.text(shape.anchor.x(), shape.anchor.y(), style.twoPass, shape.text, shape.angle);
        break;
    case ObjectShape::Picture:
        emitPicture(shape);
        break;
    case ObjectShape::Curve:
        m_draw.bezier(shape.points, shape.count);
        break;
    case ObjectShape::ClosedCurve:
        m_draw.closedBezier(shape.points, shape.count);
        break;
    case ObjectShape::Note: {
        Q_ASSERT(shape.image);
        const QImage &image = *shape.image;
        // A note whose target has the image's own size is placed without scaling; the image is the
        // renderer's m_notePicture, which the next note shaped replaces.
        if (shape.target.width() == image.width() && shape.target.height() == image.height())
            m_draw.picture(shape.target.x(), shape.target.y(), image);
        else
            m_draw.pictureRect(shape.target, image);
        break;
    }
    case ObjectShape::VertexMarks:
        // This replaces the object's pen and brush, which is harmless to the shape because it was
        // emitted earlier. The corners reach 2 pixels from the point, within the 4 rows
        // shapeVertexMarks allows.
        m_draw.setPen(TXemCanvasPen{0, psSolid, 1, false});
        m_draw.setBrush(TXemCanvasBrush{0xFFFFFF, bsSolid});
        for (int i = 0; i < shape.count; ++i) {
            const QPoint p = shape.points[i];
            const QPoint square[4] = {p + QPoint(-2, -2), p + QPoint(2, -2), p + QPoint(2, 2), p + QPoint(-2, 2)};
            m_draw.polygon(square, 4);
        }
        break;
    }
}

void MapRenderer::emitBuilding(const ObjectShape &shape, const ObjectStyle &style)
{
    // A footprint of more points than a building holds is drawn flat.
    if (!m_building.build(shape.points, shape.count, shape.size, s.options->View3DAngle(), m_depthLine)) {
        // The fill is still the object's own brush here, since the wall colour is set only after a
        // successful build.
        m_draw.polygon(shape.points, shape.count);
        return;
    }
    m_draw.setBrush(TXemCanvasBrush{wallColour(style.brush.Color), style.brush.Style});
    for (int w = 0; w < m_building.wallCount(); ++w)
        if (m_building.wall(w).front) // a back wall lies under the roof and the front walls
            m_draw.polygon(m_building.wall(w).points, 4);
    m_draw.setBrush(style.brush);
    // Painted last so that it covers the wall parts behind it. The roof has one point for each
    // footprint point, hence the same count.
    m_draw.polygon(m_building.roof(), shape.count);
}

void MapRenderer::emitRailway(const ObjectShape &shape, const ObjectStyle &style, const TXemMapObjectMem &rec)
{
    // A wide solid pen in the pen colour under a narrower dashed one in the brush colour.
    const double of = m_view->outputFactor();
    const float width = rec.Pen.Width;
    const bool hairline = width <= 0.00001f;
    const int base = hairline
        ? 0
        : roundEven(std::min(double(width) * m_view->zoomFactor(), double(ObjectStyle::MaxPenPixels)));
    // The inner pen is 2 narrower, leaving a rim of the solid colour on both sides. Width 2 at
    // zoom 1.5 gives base 3, outer 6 and inner 4; an output factor of 2 makes them 12 and 8.
    // Larger extras here need a larger reach in shapeLine, or bands would cut the line.
    const int outer = hairline ? 5 : base + 3;
    const int inner = hairline ? 3 : base + 1;
    m_draw.setPen(TXemCanvasPen{style.pen.Color, psSolid, roundEven(outer * of), false});
    m_draw.polyline(shape.points, shape.count);
    m_draw.setLineStyle(TDrawObject::SquareCaps);
    m_draw.setPen(TXemCanvasPen{style.brush.Color, psDash, roundEven(inner * of), true});
    m_draw.polyline(shape.points, shape.count);
}

void MapRenderer::emitPixelLine(const ObjectShape &shape, const TXemMapObjectMem &rec)
{
    QPainter *canvas = m_draw.canvas();
    if (!canvas)
        return;
    // Without a paint device the rectangle is empty, nothing intersects it and the handler is
    // never called.
    const QRect device = canvas->device() ? QRect(0, 0, canvas->device()->width(), canvas->device()->height()) : QRect();
    int number = 0;
    for (int i = 0; i + 1 < shape.count; ++i) {
        const QRect box = QRect(shape.points[i], shape.points[i + 1]).normalized();
        if (!box.adjusted(0, 0, 1, 1).intersects(device))
            continue;
        // Both ends are visited, so a point joining two walked segments is reported twice, under
        // two consecutive numbers. The handler is known to exist, as shapeLine chooses this form
        // only when it is set.
        walkLine(shape.points[i], shape.points[i + 1], [&](int x, int y) {
            s.events->OnPixelLineEvent(rec, x, y, number++, double(m_view->outputFactor()), *canvas);
        });
    }
    // The handler paints on the canvas directly and may leave another pen or brush on it, so
    // m_draw must not count on its earlier settings.
    m_draw.invalidateState();
}

void MapRenderer::emitPicture(const ObjectShape &shape)
{
    Q_ASSERT(shape.bitmap);
    const QPointF top = shape.corner[1] - shape.corner[0];
    // The picture is asked for by the device length of its first edge: corners (10,10) and (40,50)
    // give 50 pixels.
    const QImage image = pictureFor(*shape.bitmap, std::hypot(top.x(), top.y()));
    if (!image.isNull()) {
        m_draw.pictureParallelogram(shape.corner[0], shape.corner[1], shape.corner[2], image);
        return;
    }
    // Placeholder: the outline through the four corners and both diagonals.
    QPoint outline[7];
    for (int i = 0; i < 4; ++i)
        outline[i] = QPoint(roundEven(shape.corner[i].x()), roundEven(shape.corner[i].y()));
    // Points 0 to 4 form the closed outline, and points 4 and 5 repeat corners 0 and 2 to form the
    // first diagonal, so one array serves both polylines.
    outline[4] = outline[0];
    outline[5] = outline[2];
    m_draw.setLineStyle(TDrawObject::RoundCaps);
    m_draw.setPen(TXemCanvasPen{0xFFFFFF, psDashDot, 1, false});
    m_draw.polyline(outline, 5);
    m_draw.polyline(outline + 4, 2);
    const QPoint other[2] = {outline[1], outline[3]};
    m_draw.polyline(other, 2);
}
