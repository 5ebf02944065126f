// Plane geometry of the city model: distances, point in polygon, overlaps, areas.

#include "CityModel.h"

#include <algorithm>
#include <cmath>

namespace democity {

// Projects p onto the line through a and b and clamps the fraction, so beyond an end the nearest
// point is that end. For a (0, 0), b (10, 0) and p (13, 4) the raw 1.3 becomes 1 and the distance
// is 5.
double distanceToSegment(Vec p, Vec a, Vec b, double *t)
{
    const Vec ab = b - a;
    const double l2 = dot(ab, ab);
    // A segment of almost no length counts as the point a, which also avoids a division by zero.
    double s = l2 > 1e-12 ? dot(p - a, ab) / l2 : 0;
    s = std::clamp(s, 0.0, 1.0);
    if (t)
        *t = s;
    return length(p - (a + ab * s));
}

// With fewer than two points there is no segment to measure and the result stays 1e300.
double distanceToPolyline(Vec p, const std::vector<Vec> &line)
{
    double best = 1e300;
    for (size_t i = 1; i < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line[i - 1], line[i]));
    return best;
}

bool pointInPolygon(Vec p, const Polygon &poly)
{
    bool inside = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec a = poly[i], b = poly[j];
        // The half-open comparison counts a vertex on the ray for one side only, so it does not
        // flip the result twice by mistake. A horizontal edge fails it, which keeps the divisor
        // from being zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool convexOverlap(const Polygon &a, const Polygon &b)
{
    auto separated = [](const Polygon &p, const Polygon &q) {
        const size_t n = p.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec edge = p[(i + 1) % n] - p[i];
            // The axis is not scaled to unit length: both projections grow by the same factor, so
            // comparing them still works.
            const Vec axis{-edge.y, edge.x};
            double pMin = 1e300, pMax = -1e300, qMin = 1e300, qMax = -1e300;
            for (const Vec &v : p) {
                const double d = dot(v, axis);
                pMin = std::min(pMin, d);
                pMax = std::max(pMax, d);
            }
            for (const Vec &v : q) {
                const double d = dot(v, axis);
                qMin = std::min(qMin, d);
                qMax = std::max(qMax, d);
            }
            // Polygons that merely touch count as separated, so neighbours sharing an edge do not
            // overlap.
            if (pMax <= qMin || qMax <= pMin)
                return true;
        }
        return false;
    };
    return !separated(a, b) && !separated(b, a);
}

bool lineIntersection(Vec p, Vec u, Vec q, Vec v, Vec &out)
{
    const double d = cross(u, v);
    // The limit applies to the raw cross product, so it depends on the lengths of u and v too. On
    // false, out is left as it was.
    if (std::fabs(d) < 1e-9)
        return false;
    const double s = cross(q - p, v) / d;
    out = p + u * s;
    return true;
}

double polygonArea(const Polygon &poly)
{
    double a = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i)
        a += cross(poly[i], poly[(i + 1) % n]);
    return a / 2;
}

// An empty polygon gives (0, 0), because the limits of the empty box cancel out.
Vec polygonCentre(const Polygon &poly)
{
    const PointBox b = boxOf(poly);
    return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
}

Polygon keyholeRing(const AreaShape &shape)
{
    Polygon ring = shape.outer;
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
        ring.pop_back();
    for (const Polygon &holeIn : shape.holes) {
        Polygon hole = holeIn;
        if (hole.size() > 1 && hole.front().x == hole.back().x && hole.front().y == hole.back().y)
            hole.pop_back();
        if (hole.size() < 3 || ring.empty())
            continue;
        size_t bi = 0, bj = 0;
        double best = 1e300;
        for (size_t i = 0; i < ring.size(); ++i)
            for (size_t j = 0; j < hole.size(); ++j) {
                const Vec d = ring[i] - hole[j];
                const double d2 = dot(d, d);
                if (d2 < best) {
                    best = d2;
                    bi = i;
                    bj = j;
                }
            }
        Polygon joined;
        joined.reserve(ring.size() + hole.size() + 2);
        // The new ring runs to vertex bi, once round the hole from bj back to bj, then on from bi
        // again. The two repeated vertices make the cut: 4 ring and 4 hole points give 10, and 11
        // once closed. A later hole may join at a vertex of an earlier one.
        joined.insert(joined.end(), ring.begin(), ring.begin() + std::ptrdiff_t(bi + 1));
        for (size_t k = 0; k <= hole.size(); ++k)
            joined.push_back(hole[(bj + k) % hole.size()]);
        joined.insert(joined.end(), ring.begin() + std::ptrdiff_t(bi), ring.end());
        ring = std::move(joined);
    }
    if (!ring.empty())
        ring.push_back(ring.front());
    return ring;
}

double polylineLength(const std::vector<Vec> &line)
{
    double l = 0;
    for (size_t i = 1; i < line.size(); ++i)
        l += length(line[i] - line[i - 1]);
    return l;
}

Vec pointAlong(const std::vector<Vec> &line, double distance)
{
    if (line.empty())
        return {};
    double walked = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const double l = length(line[i] - line[i - 1]);
        if (walked + l >= distance && l > 0)
            return line[i - 1] + (line[i] - line[i - 1]) * (std::max(0.0, distance - walked) / l);
        walked += l;
    }
    return line.back();
}

} // namespace democity
