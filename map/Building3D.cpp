#include "Building3D.h"

#include "Geometry.h"

#include <algorithm>

QPoint roofOffset(int heightPixels, int angleDegrees)
{
    int x = heightPixels, y = 0;
    RotatePointRound(x, y, 0, 0, angleDegrees);
    return QPoint(x, y);
}

void roofOffset(double length, int angleDegrees, double &dx, double &dy)
{
    dx = length;
    dy = 0;
    RotatePoint(dx, dy, 0.0, 0.0, angleDegrees);
}

void TDepthLine::rebuild(double cx, double cy, int angleDegrees)
{
    X1 = cx - 1e9;
    Y1 = cy - 1e9;
    X2 = cx - 1e9;
    Y2 = cy + 1e9;
    RotatePoint(X1, Y1, cx, cy, angleDegrees);
    RotatePoint(X2, Y2, cx, cy, angleDegrees);
}

int TDepthLine::depth(double x, double y) const
{
    return DistanceToLine(X1, Y1, X2, Y2, x, y);
}

void TBuilding3D::clear()
{
    m_raised = false;
    m_count = 0;
    m_offset = QPoint();
}

bool TBuilding3D::build(const QPoint *footprint, int count, int heightPixels, int angleDegrees,
                        const TDepthLine &depthLine)
{
    clear();
    if (heightPixels == 0 || count < 2 || count > MaxPoints || !footprint)
        return false;
    if (m_roof.size() < size_t(count)) {
        // Sized once for the largest building; later buildings reuse the buffers.
        const size_t n = size_t(std::max(count, 64));
        m_footprint.resize(n);
        m_roof.resize(n);
        m_walls.resize(n);
        m_order.resize(n);
    }
    m_offset = roofOffset(heightPixels, angleDegrees);
    for (int i = 0; i < count; ++i) {
        m_footprint[size_t(i)] = footprint[i];
        m_roof[size_t(i)] = footprint[i] + m_offset;
    }
    // Twice the signed area tells the footprint's orientation, and with it the outward side of
    // each edge.
    long long area2 = 0;
    for (int i = 0, j = count - 1; i < count; j = i++)
        area2 += (long long)footprint[j].x() * footprint[i].y() - (long long)footprint[i].x() * footprint[j].y();
    for (int i = 0; i < count; ++i) {
        const int j = i + 1 < count ? i + 1 : 0;
        Wall &w = m_walls[size_t(i)];
        // Outward normal of edge i -> j: (dy, -dx) for a positive area (clockwise on the screen).
        const long long ex = footprint[j].x() - footprint[i].x(), ey = footprint[j].y() - footprint[i].y();
        const long long facing = area2 > 0 ? ey * m_offset.x() - ex * m_offset.y() : ex * m_offset.y() - ey * m_offset.x();
        w.front = area2 == 0 || facing <= 0;
        const QPoint r0 = m_roof[size_t(i)], r1 = m_roof[size_t(j)];
        const QPoint f0 = m_footprint[size_t(i)], f1 = m_footprint[size_t(j)];
        w.points[0] = r0;
        w.points[1] = r1;
        w.points[2] = f1;
        w.points[3] = f0;
        double cx = 0, cy = 0; // stays (0, 0) when the diagonals do not cross strictly inside
        SegmentIntersection(r0.x(), r0.y(), f1.x(), f1.y(), r1.x(), r1.y(), f0.x(), f0.y(), cx, cy);
        w.depth = depthLine.depth(cx, cy);
        m_order[size_t(i)] = i;
    }
    // Largest depth first; equal depths keep the edge order so that a render is repeatable.
    std::sort(m_order.begin(), m_order.begin() + count, [this](int a, int b) {
        const int da = m_walls[size_t(a)].depth, db = m_walls[size_t(b)].depth;
        return da != db ? da > db : a < b;
    });
    m_count = count;
    m_raised = true;
    return true;
}

bool polygonContains(const QPoint *points, int count, QPoint p)
{
    if (count < 3)
        return false;
    bool inside = false;
    const double px = p.x() + 0.5, py = p.y() + 0.5; // the pixel's centre, as a fill covers it
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = points[i].x(), yi = points[i].y();
        const double xj = points[j].x(), yj = points[j].y();
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

bool TBuilding3D::contains(QPoint p) const
{
    if (!m_raised)
        return false;
    if (polygonContains(m_roof.data(), m_count, p))
        return true;
    for (int i = 0; i < m_count; ++i)
        if (polygonContains(m_walls[size_t(i)].points, 4, p))
            return true;
    return false;
}
