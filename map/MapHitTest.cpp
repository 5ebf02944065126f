// Hit-testing and picking of map objects under a world point.

#include "MapHitTest.h"

#include "MapRenderEvents.h"
#include "MapRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {


// Inside the quadrilateral of four corners (copied out of the packed record by the caller).
bool insideQuad(const TXemPoint *corners, double x, double y)
{
    return xem::insidePolygon(corners, 4, x, y);
}

// Appends the cubic Bezier segments of a PolyBezier control point list (anchor, control,
// control, anchor, ...) sampled at t = 0, 0.05, ... and the final anchor.
void flattenBezier(const TXemPoint *p, int count, std::vector<TXemPoint> &out)
{
    constexpr double step = 0.05;
    for (int k = 0; 3 * k + 3 < count; ++k) {
        const TXemPoint &a = p[3 * k], &b = p[3 * k + 1], &c = p[3 * k + 2], &d = p[3 * k + 3];
        for (int s = 0; s < 20; ++s) {
            const double t = s * step, u = 1 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            out.push_back({float(w0 * a.X + w1 * b.X + w2 * c.X + w3 * d.X),
                           float(w0 * a.Y + w1 * b.Y + w2 * c.Y + w3 * d.Y)});
        }
    }
    if (count >= 4)
        out.push_back(p[3 * ((count - 1) / 3)]);
}

// The 13 control points of the ellipse inscribed in the quadrilateral of an ellipse object's
// four points: from each side's midpoint the control points lie 0.2761423749154 of the side
// length along the side (the renderer draws the same curve).
void ellipseControlPoints(const TXemPoint *q, TXemPoint (&out)[13])
{
    constexpr double k = 0.2761423749154;
    TXemPoint mid[4];
    double dx[4], dy[4];
    for (int i = 0; i < 4; ++i) {
        const TXemPoint &a = q[i], &b = q[(i + 1) % 4];
        mid[i] = {float((double(a.X) + b.X) / 2), float((double(a.Y) + b.Y) / 2)};
        dx[i] = (double(b.X) - a.X) * k;
        dy[i] = (double(b.Y) - a.Y) * k;
    }
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        out[n++] = mid[i];
        out[n++] = {float(mid[i].X + dx[i]), float(mid[i].Y + dy[i])};
        out[n++] = {float(mid[next].X - dx[next]), float(mid[next].Y - dy[next])};
    }
    out[12] = mid[0];
}

// The built-in icon library for maps that have no library component of their own.
TXemIcon &builtinIcons()
{
    static std::unique_ptr<TXemIcon> icons = [] {
        auto lib = std::make_unique<TXemIcon>();
        loadBuiltinLibrary(*lib);
        return lib;
    }();
    return *icons;
}

// Changes whenever libraries or icons are added to or removed from the component.
uint64_t iconStampOf(const TXemIcon &icons)
{
    uint64_t stamp = uint64_t(quintptr(&icons)) * 1000003u + uint64_t(icons.LibraryCount());
    for (int i = 0; i < icons.LibraryCount(); ++i) {
        const TXemIconList *list = icons.Library(i);
        stamp = stamp * 31u + uint64_t(list ? list->Count() + 1 : 0);
    }
    return stamp;
}

// Bytes of the two names in a stored note record: NameLib and NamePic, ShortString[30] each,
// from offset 8.
constexpr int kNoteNamesOffset = 8;
constexpr int kNoteNamesSize = 62;

} // namespace

TXemIcon &MapHitTest::noteIcons()
{
    TXemIcon &icons = s.icons ? *s.icons : builtinIcons();
    const uint64_t stamp = iconStampOf(icons);
    if (stamp != m_iconStamp) {
        // Libraries changed: forget the sizes and find the largest icon again.
        m_iconStamp = stamp;
        m_iconSizes.clear();
        double half = 16; // the "Error!" picture
        for (int l = 0; l < icons.LibraryCount(); ++l) {
            const QString name = icons.LibraryName(l);
            for (int i = 0; i < icons.IconCount(name); ++i) {
                if (const QImage *picture = icons.GetPictureByIndex(name, i))
                    half = std::max(half, std::max(picture->width(), picture->height()) / 2.0);
            }
        }
        m_maxIconHalf = half;
    }
    return icons;
}

QSizeF MapHitTest::noteIconSize(const TXemMapObjectMem &rec)
{
    TXemIcon &icons = noteIcons();
    const bool keyed = rec.ShapeData && rec.PointCount >= kNoteNamesOffset + kNoteNamesSize;
    const QByteArray key = keyed ? QByteArray::fromRawData(static_cast<const char *>(rec.ShapeData) + kNoteNamesOffset,
                                                           kNoteNamesSize)
                                 : QByteArray();
    if (keyed) {
        const auto it = m_iconSizes.constFind(key);
        if (it != m_iconSizes.constEnd())
            return QSizeF(*it);
    }
    const TXemMapZametka note = xem::decodeNote(rec);
    const QImage *picture = icons.GetPicture(note.NameLib, note.NamePic);
    const QSize size = picture && !picture->isNull() ? picture->size() : QSize(32, 32); // "Error!"
    if (keyed) {
        if (m_iconSizes.size() > 4096)
            m_iconSizes.clear();
        m_iconSizes.insert(QByteArray(key.constData(), key.size()), size);
    }
    return QSizeF(size);
}

bool MapHitTest::hitRecord(const MapViewport &view, float x, float y, const TXemMapObjectMem &rec, int depth)
{
    if (!s.pick->test(rec.Category))
        return false;
    const int kind = rec.Kind;
    const double scale = view.scale();

    // A top-level polygon is raised in the 3D view when it has a height.
    double height = 0;
    if (depth == 0 && kind == cPolygon && s.renderer->view3DActive(view)) {
        height = s.events->objectHeight(rec);
        if (!(height > 0.000001))
            height = 0;
    }

    if (kind != cText && kind != cZametka) {
        float minX, minY, maxX, maxY;
        xem::cornerBox(rec, minX, minY, maxX, maxY);
        double x0 = minX, y0 = minY, x1 = maxX, y1 = maxY;
        if (x1 - x0 == 0) {
            x0 -= 1;
            x1 += 1;
        }
        if (y1 - y0 == 0) {
            y0 -= 1;
            y1 += 1;
        }
        x0 -= height;
        y0 -= height;
        x1 += height;
        y1 += height;
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return false;
    }

    switch (kind) {
    case cPolygon: {
        const TXemPoint *pts = xem::points(rec);
        if (xem::insidePolygon(pts, rec.PointCount, x, y))
            return true;
        if (height > 0 && s.renderer->buildingGeometry(rec, view, m_building)) {
            float sx = x, sy = y;
            view.worldToDevice(sx, sy);
            // The pixel under the point (contains() tests its centre, as a fill covers it).
            return m_building.contains(QPoint(int(std::floor(sx)), int(std::floor(sy))));
        }
        return false;
    }
    case cLine:
    case cBezier: {
        const TXemPoint *pts = xem::points(rec);
        int count = rec.PointCount;
        if (!pts || count < 1)
            return false;
        if (kind == cBezier) {
            m_flat.clear();
            flattenBezier(pts, count, m_flat);
            pts = m_flat.data();
            count = int(m_flat.size());
        }
        const double width = s.options->ZoneFindLine() * 100.0 / scale + rec.Pen.Width;
        if (count == 1)
            return PointNearSegment(width, pts[0].X, pts[0].Y, pts[0].X, pts[0].Y, x, y);
        for (int i = 0; i + 1 < count; ++i) {
            if (PointNearSegment(width, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, x, y))
                return true;
        }
        return false;
    }
    case cPixel: {
        // Point marks: within the mark's radius plus half the line tolerance of some point.
        const TXemPoint *pts = xem::points(rec);
        if (!pts)
            return false;
        const double reach = s.options->ZoneFindLine() * 100.0 / scale / 2 + s.pointRadius + rec.Pen.Width / 2;
        for (int i = 0; i < rec.PointCount; ++i) {
            if (std::hypot(double(pts[i].X) - x, double(pts[i].Y) - y) <= std::max(reach, 0.5))
                return true;
        }
        return false;
    }
    case cText: {
        if (rec.PointCount <= 0 || !rec.ShapeData)
            return false;
        const TXemPoint corners[4] = {rec.Corners[0], rec.Corners[1], rec.Corners[2], rec.Corners[3]};
        return insideQuad(corners, x, y);
    }
    case cBitmap: {
        const TXemMapBitmap *bitmap = xem::bitmap(rec);
        if (!bitmap)
            return false;
        const TXemPoint corners[4] = {bitmap->Corners[0], bitmap->Corners[1], bitmap->Corners[2], bitmap->Corners[3]};
        return insideQuad(corners, x, y);
    }
    case cEllipse: {
        const TXemPoint *pts = xem::points(rec);
        if (!pts || rec.PointCount < 4)
            return false;
        TXemPoint control[13];
        ellipseControlPoints(pts, control);
        m_flat.clear();
        flattenBezier(control, 13, m_flat);
        return xem::insidePolygon(m_flat.data(), int(m_flat.size()), x, y);
    }
    case cZametka: {
        float nx = 0, ny = 0;
        if (!xem::noteAnchor(rec, nx, ny))
            return false;
        const QSizeF icon = noteIconSize(rec);
        const double halfW = icon.width() / 2 * 100.0 / scale;
        const double halfH = icon.height() / 2 * 100.0 / scale;
        return std::fabs(double(x) - nx) <= halfW && std::fabs(double(y) - ny) <= halfH;
    }
    case cGroup: {
        const TXemMapList *children = xem::members(rec);
        if (!children || depth > 64)
            return false;
        for (const TXemMapObjectMem *child : *children) {
            if (child && hitRecord(view, x, y, *child, depth + 1))
                return true;
        }
        return false;
    }
    case cBezierFill: {
        const TXemPoint *pts = xem::points(rec);
        if (!pts || rec.PointCount < 4)
            return false;
        m_flat.clear();
        flattenBezier(pts, rec.PointCount, m_flat);
        return xem::insidePolygon(m_flat.data(), int(m_flat.size()), x, y);
    }
    default:
        return false;
    }
}

std::vector<int> MapHitTest::findObjectsAt(const MapModel &model, const MapViewport &view, float x, float y)
{
    m_found.clear();
    const TXemMapList &list = model.ObjectList;
    const int count = int(list.size());
    if (count == 0)
        return {};

    const bool notesOn = view.scale() >= s.options->MinScaleIcon();
    const bool raisedOn = s.renderer->view3DActive(view);
    const TDepthLine *depthLine = raisedOn ? &s.renderer->depthLine() : nullptr;

    // Half of the largest note icon in world units (notes have no box of their own).
    double noteReach = 0;
    if (notesOn) {
        noteIcons(); // brings maxIconHalf up to date
        noteReach = m_maxIconHalf * 100.0 / view.scale();
    }

    auto consider = [&](int i) {
        const TXemMapObjectMem &rec = *list[size_t(i)];
        // Quick rejection on data of the record itself, a superset of hitRecord's own test: the
        // box (for texts the box of the turned corners) grown by 1 and, for raised polygons, by
        // their height; for notes the largest icon around the note point.
        const int kind = rec.Kind;
        if (kind == cZametka) {
            if (!notesOn)
                return;
            float nx = 0, ny = 0;
            if (!xem::noteAnchor(rec, nx, ny) || std::fabs(double(x) - nx) > noteReach || std::fabs(double(y) - ny) > noteReach)
                return;
        } else {
            // Copies: no reference may bind to a field of the packed record.
            double cx[4], cy[4];
            for (int c = 0; c < 4; ++c) {
                cx[c] = rec.Corners[c].X;
                cy[c] = rec.Corners[c].Y;
            }
            double x0 = std::min(cx[0], cx[2]), x1 = std::max(cx[0], cx[2]);
            double y0 = std::min(cy[0], cy[2]), y1 = std::max(cy[0], cy[2]);
            if (kind == cText) {
                x0 = std::min({x0, cx[1], cx[3]});
                x1 = std::max({x1, cx[1], cx[3]});
                y0 = std::min({y0, cy[1], cy[3]});
                y1 = std::max({y1, cy[1], cy[3]});
            }
            double slack = 1;
            if (raisedOn && kind == cPolygon)
                slack += std::max(double(s.events->objectHeight(rec)), 0.0);
            if (x < x0 - slack || x > x1 + slack || y < y0 - slack || y > y1 + slack)
                return;
        }
        if (s.filter && !s.filter->test(rec.Category))
            return;
        if (!hitRecord(view, x, y, rec, 0))
            return;
        if (s.filter && s.events->OnFilteredObject) {
            bool visible = true;
            s.events->OnFilteredObject(rec, visible);
            if (!visible)
                return;
        }
        Found f{rec.Ploskost, 0, i, i};
        if (raisedOn && rec.Kind == cPolygon && s.events->objectHeight(rec) > 0.000001) {
            int depth = depthLine->depth(rec.Corners[0].X, rec.Corners[0].Y);
            for (int c = 1; c < 4; ++c)
                depth = std::min(depth, depthLine->depth(rec.Corners[c].X, rec.Corners[c].Y));
            f.raised = 1;
            f.key = -depth;
        }
        m_found.push_back(f);
    };

    const TXemMapIndex &index = model.Index;
    if (index.Enabled()) {
        // Reach of an object beyond its box: zero-size boxes grow by 1, notes by half their icon
        // (at most half the largest icon), raised buildings by their roof (the render's 70-pixel
        // margin).
        double reach = std::max(1.0, noteReach);
        if (raisedOn)
            reach += 7000.0 / view.scale() + 5;
        const int c0 = index.columnOf(x - reach), c1 = index.columnOf(x + reach);
        const int r0 = index.rowOf(y - reach), r1 = index.rowOf(y + reach);
        const bool single = c0 == c1 && r0 == r1; // one cell holds every object once
        if (!single) {
            if (m_seen.size() < size_t(count))
                m_seen.resize(size_t(count), 0);
            if (++m_stamp == 0) {
                std::fill(m_seen.begin(), m_seen.end(), 0);
                m_stamp = 1;
            }
        }
        const uint32_t stamp = m_stamp;
        for (int c = c0; c <= c1; ++c) {
            for (int r = r0; r <= r1; ++r) {
                // Candidates sit at random places in memory (list slot, then record): fetching a
                // few ahead overlaps those misses, which otherwise are nearly all of the cost.
                const std::vector<int> &cell = index.cell(c, r);
                const size_t n = cell.size();
                for (size_t k = 0; k < n; ++k) {
                    if (k + 16 < n && unsigned(cell[k + 16]) < unsigned(count))
                        __builtin_prefetch(&list[size_t(cell[k + 16])]);
                    if (k + 8 < n && unsigned(cell[k + 8]) < unsigned(count)) {
                        const char *ahead = reinterpret_cast<const char *>(list[size_t(cell[k + 8])]);
                        __builtin_prefetch(ahead);
                        __builtin_prefetch(ahead + 63);
                    }
                    const int i = cell[k];
                    if (i < 0 || i >= count)
                        continue;
                    if (!single) {
                        if (m_seen[size_t(i)] == stamp)
                            continue;
                        m_seen[size_t(i)] = stamp;
                    }
                    consider(i);
                }
            }
        }
    } else {
        for (int i = 0; i < count; ++i)
            consider(i);
    }

    std::sort(m_found.begin(), m_found.end(), [](const Found &a, const Found &b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.raised != b.raised)
            return a.raised < b.raised;
        if (a.key != b.key)
            return a.key < b.key;
        return a.index < b.index;
    });
    std::vector<int> found;
    found.reserve(m_found.size());
    for (const Found &f : m_found)
        found.push_back(f.index);
    return found;
}

