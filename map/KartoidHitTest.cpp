// Hit-testing and picking of map objects under a world point.
//
// Tests run in world units, except the raised buildings of the 3D view, whose roof and walls
// exist only in device pixels (the same geometry the renderer draws from).

#include "KartoidInputState.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Even-odd point-in-polygon test on world points, in double.
bool insidePolygon(const TXemPoint *pts, int count, double x, double y)
{
    if (!pts || count < 3)
        return false;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = pts[i].X, yi = pts[i].Y, xj = pts[j].X, yj = pts[j].Y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Inside the quadrilateral of four corners (copied out of the packed record by the caller).
bool insideQuad(const TXemPoint *corners, double x, double y)
{
    return insidePolygon(corners, 4, x, y);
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

TXemIcon &TKartoid::noteIcons()
{
    TXemIcon &icons = m_xemMapIcon ? *m_xemMapIcon : builtinIcons();
    InputState &st = *m_input;
    const uint64_t stamp = iconStampOf(icons);
    if (stamp != st.iconStamp) {
        // Libraries changed: forget the sizes and find the largest icon again.
        st.iconStamp = stamp;
        st.iconSizes.clear();
        double half = 16; // the "Error!" picture
        for (int l = 0; l < icons.LibraryCount(); ++l) {
            const QString name = icons.LibraryName(l);
            for (int i = 0; i < icons.IconCount(name); ++i) {
                if (const QImage *picture = icons.GetPictureByIndex(name, i))
                    half = std::max(half, std::max(picture->width(), picture->height()) / 2.0);
            }
        }
        st.maxIconHalf = half;
    }
    return icons;
}

QSizeF TKartoid::noteIconSize(const TXemMapObjectMem &rec)
{
    TXemIcon &icons = noteIcons();
    InputState &st = *m_input;
    const bool keyed = rec.ShapeData && rec.PointCount >= kNoteNamesOffset + kNoteNamesSize;
    const QByteArray key = keyed ? QByteArray::fromRawData(static_cast<const char *>(rec.ShapeData) + kNoteNamesOffset,
                                                           kNoteNamesSize)
                                 : QByteArray();
    if (keyed) {
        const auto it = st.iconSizes.constFind(key);
        if (it != st.iconSizes.constEnd())
            return QSizeF(*it);
    }
    const TXemMapZametka note = xem::decodeNote(rec);
    const QImage *picture = icons.GetPicture(note.NameLib, note.NamePic);
    const QSize size = picture && !picture->isNull() ? picture->size() : QSize(32, 32); // "Error!"
    if (keyed) {
        if (st.iconSizes.size() > 4096)
            st.iconSizes.clear();
        st.iconSizes.insert(QByteArray(key.constData(), key.size()), size);
    }
    return QSizeF(size);
}

bool TKartoid::hitRecord(float x, float y, const TXemMapObjectMem &rec, int depth)
{
    if (!GetPickBit(rec.Category))
        return false;
    const int kind = rec.Kind;
    const double scale = m_scale;

    // A top-level polygon is raised in the 3D view when it has a height.
    double height = 0;
    if (depth == 0 && kind == cPolygon && view3DActive()) {
        height = objectHeight(rec);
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

    InputState &st = *m_input;
    switch (kind) {
    case cPolygon: {
        const TXemPoint *pts = xem::points(rec);
        if (insidePolygon(pts, rec.PointCount, x, y))
            return true;
        if (height > 0 && buildingGeometry(rec, st.building)) {
            float sx = x, sy = y;
            MapToScreen(sx, sy);
            // The pixel under the point (contains() tests its centre, as a fill covers it).
            return st.building.contains(QPoint(int(std::floor(sx)), int(std::floor(sy))));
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
            st.flat.clear();
            flattenBezier(pts, count, st.flat);
            pts = st.flat.data();
            count = int(st.flat.size());
        }
        const double width = m_options.ZoneFindLine() * 100.0 / scale + rec.Pen.Width;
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
        const double reach = m_options.ZoneFindLine() * 100.0 / scale / 2 + PointRadius() + rec.Pen.Width / 2;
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
        st.flat.clear();
        flattenBezier(control, 13, st.flat);
        return insidePolygon(st.flat.data(), int(st.flat.size()), x, y);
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
            if (child && hitRecord(x, y, *child, depth + 1))
                return true;
        }
        return false;
    }
    case cBezierFill: {
        const TXemPoint *pts = xem::points(rec);
        if (!pts || rec.PointCount < 4)
            return false;
        st.flat.clear();
        flattenBezier(pts, rec.PointCount, st.flat);
        return insidePolygon(st.flat.data(), int(st.flat.size()), x, y);
    }
    default:
        return false;
    }
}

int TKartoid::HitTestObject(float x, float y, int index, const TXemMapList &list)
{
    if (index < 0 || size_t(index) >= list.size() || !list[size_t(index)])
        return -1;
    return hitRecord(x, y, *list[size_t(index)], &list == &m_doc->ObjectList ? 0 : 1) ? index : -1;
}

bool TKartoid::FindObjectsAt(float x, float y)
{
    InputState &st = *m_input;
    m_foundList.clear();
    st.found.clear();
    const TXemMapList &list = m_doc->ObjectList;
    const int count = int(list.size());
    if (count == 0)
        return false;

    const bool notesOn = m_scale >= m_options.MinScaleIcon();
    const bool raisedOn = view3DActive();
    if (raisedOn)
        syncOptions(); // the depth line follows the options
    const TDepthLine *depthLine = raisedOn ? &DepthLine() : nullptr;

    // Half of the largest note icon in world units (notes have no box of their own).
    double noteReach = 0;
    if (notesOn) {
        noteIcons(); // brings maxIconHalf up to date
        noteReach = st.maxIconHalf * 100.0 / m_scale;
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
                slack += std::max(double(objectHeight(rec)), 0.0);
            if (x < x0 - slack || x > x1 + slack || y < y0 - slack || y > y1 + slack)
                return;
        }
        if (m_filter && !GetFilterBit(rec.Category))
            return;
        if (!hitRecord(x, y, rec, 0))
            return;
        if (m_filter && OnFilteredObject) {
            bool visible = true;
            OnFilteredObject(rec, visible);
            if (!visible)
                return;
        }
        InputState::Found f{rec.Ploskost, 0, i, i};
        if (raisedOn && rec.Kind == cPolygon && objectHeight(rec) > 0.000001) {
            int depth = depthLine->depth(rec.Corners[0].X, rec.Corners[0].Y);
            for (int c = 1; c < 4; ++c)
                depth = std::min(depth, depthLine->depth(rec.Corners[c].X, rec.Corners[c].Y));
            f.raised = 1;
            f.key = -depth;
        }
        st.found.push_back(f);
    };

    TXemMapIndex &index = m_doc->Index;
    if (index.Enabled()) {
        // Reach of an object beyond its box: zero-size boxes grow by 1, notes by half their icon
        // (at most half the largest icon), raised buildings by their roof (the render's 70-pixel
        // margin).
        double reach = std::max(1.0, noteReach);
        if (raisedOn)
            reach += 7000.0 / m_scale + 5;
        const int c0 = index.columnOf(x - reach), c1 = index.columnOf(x + reach);
        const int r0 = index.rowOf(y - reach), r1 = index.rowOf(y + reach);
        const bool single = c0 == c1 && r0 == r1; // one cell holds every object once
        if (!single) {
            if (st.seen.size() < size_t(count))
                st.seen.resize(size_t(count), 0);
            if (++st.stamp == 0) {
                std::fill(st.seen.begin(), st.seen.end(), 0);
                st.stamp = 1;
            }
        }
        const uint32_t stamp = st.stamp;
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
                        if (st.seen[size_t(i)] == stamp)
                            continue;
                        st.seen[size_t(i)] = stamp;
                    }
                    consider(i);
                }
            }
        }
    } else {
        for (int i = 0; i < count; ++i)
            consider(i);
    }

    std::sort(st.found.begin(), st.found.end(), [](const InputState::Found &a, const InputState::Found &b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.raised != b.raised)
            return a.raised < b.raised;
        if (a.key != b.key)
            return a.key < b.key;
        return a.index < b.index;
    });
    m_foundList.reserve(st.found.size());
    for (const InputState::Found &f : st.found)
        m_foundList.push_back(f.index);
    return !m_foundList.empty();
}

int TKartoid::PickObjectAt(float x, float y)
{
    FindObjectsAt(x, y);
    const int result = m_foundList.empty() ? -1 : m_foundList.back();
    if (result >= 0) {
        EditObject(result);
        m_input->selected = true;
    } else {
        ClearSelection();
    }
    if (OnAfterLocate)
        OnAfterLocate(this, result >= 0);
    return result;
}
