// The demo city's frame: size parameters, the street grid, the river, the railway and the
// diagonal avenues, the streets with their names and numbering direction, the blocks with their
// ground, and the districts.

#include "CityLayoutSteps.h"
#include "CityNames.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace democity {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

// The enum picks one fixed row of numbers, so a city size is changed here and nowhere else in this
// code. Default gives 62 * 54 = 3348 blocks and Large 170 * 148 = 25160. Column widths are drawn
// between minBlock and maxBlock, so Default is 8060 to 13020 wide before the grid is bent. A new
// enumerator without a case would keep whatever SizeParams starts with.
SizeParams paramsFor(CitySize size)
{
    SizeParams p;
    p.size = size;
    switch (size) {
    case CitySize::Small:
        p.columns = 6;
        p.rows = 5;
        p.minBlock = 130;
        p.maxBlock = 190;
        p.districtColumns = 2;
        p.districtRows = 1;
        p.avenues = 1;
        p.firms = 40;
        p.routes = 3;
        p.offers = 30;
        p.agencies = 3;
        p.advertisers = 14;
        p.logoFirms = 8;
        p.articles = 1;
        p.housePhotos = 4;
        p.flatPhotoOffers = 6;
        break;
    case CitySize::Default:
        p.columns = 62;
        p.rows = 54;
        p.minBlock = 130;
        p.maxBlock = 210;
        p.districtColumns = 3;
        p.districtRows = 3;
        p.avenues = 2;
        p.firms = 3000;
        p.routes = 30;
        p.offers = 800;
        p.agencies = 15;
        p.advertisers = 120;
        p.logoFirms = 40;
        p.articles = 20;
        p.housePhotos = 60;
        p.flatPhotoOffers = 150;
        break;
    case CitySize::Large:
        p.columns = 170;
        p.rows = 148;
        p.minBlock = 130;
        p.maxBlock = 210;
        p.districtColumns = 5;
        p.districtRows = 3;
        p.avenues = 3;
        p.firms = 50000;
        p.routes = 150;
        p.offers = 20000;
        p.agencies = 60;
        p.advertisers = 800;
        p.logoFirms = 150;
        p.articles = 60;
        p.housePhotos = 300;
        p.flatPhotoOffers = 800;
        break;
    }
    return p;
}

// Matching is exact and case-sensitive. On an unknown word the function returns false and leaves
// size untouched, so a default set by the caller survives.
bool parseCitySize(const QString &text, CitySize &size)
{
    if (text == QLatin1String("small"))
        size = CitySize::Small;
    else if (text == QLatin1String("default"))
        size = CitySize::Default;
    else if (text == QLatin1String("large"))
        size = CitySize::Large;
    else
        return false;
    return true;
}

// Gives back the same words that parseCitySize accepts, so the two must change together. A value
// outside the enum yields a null string.
QString citySizeName(CitySize size)
{
    switch (size) {
    case CitySize::Small:
        return QStringLiteral("small");
    case CitySize::Default:
        return QStringLiteral("default");
    case CitySize::Large:
        return QStringLiteral("large");
    }
    return {};
}

// Walks the line once, moving each point sideways both ways, then joins one side forward with the
// other side backward. Three points give six corners in the order L0 L1 L2 R2 R1 R0. The ring
// doesn't repeat its first point; pathOf closes it.
Polygon bufferPolyline(const std::vector<Vec> &line, double halfWidth)
{
    Polygon left, right;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        // The direction at an inner point runs from its previous to its next neighbour, which
        // averages the bend. At the two ends the index is clamped, so the only adjoining segment
        // decides.
        const Vec a = line[i > 0 ? i - 1 : 0], b = line[i + 1 < n ? i + 1 : n - 1];
        const Vec normal = rightOf(normalized(b - a));
        left.push_back(line[i] - normal * halfWidth);
        right.push_back(line[i] + normal * halfWidth);
    }
    Polygon out = left;
    out.insert(out.end(), right.rbegin(), right.rend());
    return out;
}

// ---- River --------------------------------------------------------------------------------------

double RiverShape::y(double x) const
{
    // Two sine waves are added around y0, so the centreline has exactly one y for every x. That is
    // what lets wet and corridorNear test the river by x alone.
    return y0 + a1 * std::sin(2 * kPi * x / l1 + p1) + a2 * std::sin(2 * kPi * x / l2 + p2);
}

// The sine keeps this between 0.78 and 1.22 times base. layoutCorridors relies on the upper figure
// for the corridor's constant half width.
double RiverShape::halfWidth(double x) const { return base * (1 + 0.22 * std::sin(2 * kPi * x / l3 + p3)); }

bool RiverShape::wet(Vec p, double margin) const
{
    // The vertical gap to the centreline overstates the distance where the river runs aslant, so
    // it is scaled by the cosine of the slope. With slope 0.75 the factor is 1 / 1.25 = 0.8, and a
    // point 50 above the line counts as 40 away.
    const double slope = (y(p.x + 1) - y(p.x - 1)) / 2;
    return std::fabs(p.y - y(p.x)) * (1 / std::sqrt(1 + slope * slope)) < halfWidth(p.x) + margin;
}

Polygon RiverShape::outline(double fromX, double toX, double step, double margin) const
{
    std::vector<Vec> centre, halves;
    for (double x = fromX;; x += step) {
        // Clamping puts the last sample exactly on toX even if step doesn't divide the span: 0 to
        // 100 by 30 samples 0, 30, 60, 90 and 100.
        const double cx = std::min(x, toX);
        centre.push_back({cx, y(cx)});
        if (cx >= toX)
            break;
    }
    Polygon left, right;
    for (size_t i = 0; i < centre.size(); ++i) {
        const Vec a = centre[i > 0 ? i - 1 : 0], b = centre[std::min(i + 1, centre.size() - 1)];
        const Vec normal = rightOf(normalized(b - a));
        const double h = halfWidth(centre[i].x) + margin;
        left.push_back(centre[i] - normal * h);
        right.push_back(centre[i] + normal * h);
    }
    Polygon out = left;
    out.insert(out.end(), right.rbegin(), right.rend());
    return out;
}

// ---- Grid and streets ---------------------------------------------------------------------------

namespace {

QPainterPath pathOf(const Polygon &poly)
{
    QPainterPath path;
    // An empty polygon must give an empty path, because poly[0] is read next.
    if (poly.empty())
        return path;
    path.moveTo(poly[0].x, poly[0].y);
    for (size_t i = 1; i < poly.size(); ++i)
        path.lineTo(poly[i].x, poly[i].y);
    path.closeSubpath();
    return path;
}

double streetWidth(StreetClass cls)
{
    switch (cls) {
    case StreetClass::Lane:
        return 10;
    case StreetClass::Street:
        return 16;
    case StreetClass::Avenue:
        return 28;
    case StreetClass::Highway:
        return 24;
    }
    return 16;
}

} // namespace

// Lays out (columns + 1) * (rows + 1) crossings row by row, from accumulated block sizes, a small
// jitter and a smooth warp. It runs before the other steps, which take the nodes and the bounding
// box from here.
void layoutGrid(LayoutState &s)
{
    City &city = s.city;
    const SizeParams &p = city.params;
    Random rnd = s.rnd.fork(1);
    city.gridColumns = p.columns;
    city.gridRows = p.rows;

    // The leading 0 makes one more grid line than there are blocks, so every block has a line on
    // both sides.
    std::vector<double> xs{0}, ys{0};
    for (int i = 0; i < p.columns; ++i)
        xs.push_back(xs.back() + rnd.range(p.minBlock, p.maxBlock));
    for (int j = 0; j < p.rows; ++j)
        ys.push_back(ys.back() + rnd.range(p.minBlock, p.maxBlock) * 0.85);
    const double w = xs.back(), h = ys.back();
    const double phase1 = rnd.range(0, 2 * kPi), phase2 = rnd.range(0, 2 * kPi), phase3 = rnd.range(0, 2 * kPi);
    const double phase4 = rnd.range(0, 2 * kPi);
    // A gentle bend of the whole grid, so that long streets curve a little.
    const double bend = std::min(1.0, w / 4000);
    const double jitter = p.minBlock * 0.05;
    city.nodes.clear();
    for (int j = 0; j <= p.rows; ++j) {
        for (int i = 0; i <= p.columns; ++i) {
            // Border nodes get no jitter, which keeps the outer edge smooth; they still follow the
            // warp below.
            const bool inner = i > 0 && j > 0 && i < p.columns && j < p.rows;
            // Subtracting half the size puts the origin at the middle of the grid. Later steps
            // depend on this: they use the plain length of a point as its distance from the
            // centre.
            double x = xs[size_t(i)] - w / 2 + (inner ? rnd.range(-jitter, jitter) : 0);
            double y = ys[size_t(j)] - h / 2 + (inner ? rnd.range(-jitter, jitter) : 0);
            // The shift in x depends on y and the shift in y on x, so whole grid lines sway
            // together and neighbouring blocks keep their shape. At full bend the x shift stays
            // within 80 + 40 + 12 = 132.
            const double wx = bend * (80 * std::sin(y / 1500 + phase1) + 40 * std::sin(y / 3300 + phase3)) + 12 * std::sin(y / 700 + phase2);
            const double wy = bend * (65 * std::sin(x / 1800 + phase2) + 30 * std::sin(x / 4100 + phase4)) + 10 * std::sin(x / 800 + phase1);
            city.nodes.push_back({x + wx, y + wy});
        }
    }
    const PointBox nodesBox = boxOf(city.nodes);
    city.minX = nodesBox.minX;
    city.minY = nodesBox.minY;
    city.maxX = nodesBox.maxX;
    city.maxY = nodesBox.maxY;
}

// Needs the bounds from layoutGrid. It fills the river shape, the railway and the list of
// corridors, which layoutStreets later turns into diagonal streets and layoutBlocks cuts out of
// the ground.
void layoutCorridors(LayoutState &s)
{
    City &city = s.city;
    const SizeParams &p = city.params;
    Random rnd = s.rnd.fork(2);
    const double w = city.maxX - city.minX, h = city.maxY - city.minY;

    // The river crosses from west to east south of the centre.
    RiverShape &r = s.river;
    // y grows to the south, so a larger share of the height lies further south. The small city has
    // its river nearer the edge, which leaves more of its few rows on one bank.
    r.y0 = city.minY + h * (p.size == CitySize::Small ? 0.80 : 0.70);
    r.a1 = std::clamp(h * 0.06, 25.0, 900.0);
    // The wavelengths follow the width within limits: a city 10000 wide gets l1 = 7000, l2 = 2590
    // and l3 = 5600. Since they aren't simple multiples of each other, the bends and the changes
    // in width don't fall into step.
    r.l1 = std::clamp(w * 0.7, 600.0, 9000.0);
    r.a2 = r.a1 * 0.4;
    r.l2 = r.l1 * 0.37;
    r.l3 = r.l1 * 0.8;
    r.p1 = rnd.range(0, 2 * kPi);
    r.p2 = rnd.range(0, 2 * kPi);
    r.p3 = rnd.range(0, 2 * kPi);
    r.base = p.size == CitySize::Small ? 22 : p.size == CitySize::Default ? 55 : 75;
    // The river and the railway run on a little past the city.
    const double beyond = std::clamp(0.15 * w, 250.0, 900.0);
    const double riverFrom = city.minX - beyond, riverTo = city.maxX + beyond;
    city.river = r.outline(riverFrom, riverTo, 30, 0);
    Corridor river;
    river.kind = Corridor::River;
    for (double x = riverFrom; x <= riverTo; x += 30)
        river.line.push_back({x, r.y(x)});
    // 1.22 is the peak of RiverShape::halfWidth and 10 is the margin corridorNear adds, so this
    // value covers the river at its widest. For base 55 it is 77.1.
    river.halfWidth = r.base * 1.22 + 10;
    city.corridors.push_back(river);

    // The railway runs across the north of the centre with a gentle bend.
    std::vector<Vec> rail;
    const double yc = city.minY + h * (p.size == CitySize::Small ? 0.18 : 0.28);
    const double slope = p.size == CitySize::Small ? 0.08 : 0.16;
    const double bend = rnd.range(0, 2 * kPi);
    for (double x = city.minX - beyond;; x += 50) {
        const double cx = std::min(x, city.maxX + beyond);
        // x is 0 at the centre, so the slope tilts the track around the middle of the city: with
        // 0.16 it lies 800 further south at x = 5000. The sine adds at most 4% of the height
        // either way.
        rail.push_back({cx, yc + slope * cx + 0.04 * h * std::sin(cx / std::max(1500.0, w * 0.6) + bend)});
        if (cx >= city.maxX + beyond)
            break;
    }
    city.railways.push_back(rail);
    Corridor railway;
    railway.kind = Corridor::Railway;
    railway.line = rail;
    railway.halfWidth = 22;
    city.corridors.push_back(railway);

    // Diagonal avenues through the centre and beside it, from one edge of the grid to another.
    static const double kAngles[] = {38, -42, 72};
    for (int k = 0; k < p.avenues; ++k) {
        const double angle = kAngles[k % 3] * kPi / 180;
        const Vec dir{std::cos(angle), std::sin(angle)};
        // The first avenue passes through the origin; the second and third are shifted by a share
        // of the city's size so that they don't all meet at one point.
        const Vec through = k == 0 ? Vec{0, 0} : Vec{(k == 1 ? -0.12 : 0.18) * w, (k == 1 ? 0.1 : -0.05) * h};
        std::vector<Vec> line;
        // The full diagonal is long enough in both directions to leave the city from any starting
        // point inside it.
        const double reach = std::hypot(w, h);
        const double wobble = rnd.range(0, 2 * kPi);
        for (double t = -reach; t <= reach; t += 60) {
            const Vec q = through + dir * t + rightOf(dir) * (15 * std::sin(t / 700 + wobble));
            // Points outside are skipped and the loop goes on, because the walk starts outside the
            // city and enters it only later. Breaking off here would lose the avenue.
            if (q.x < city.minX + 5 || q.x > city.maxX - 5 || q.y < city.minY + 5 || q.y > city.maxY - 5)
                continue;
            line.push_back(q);
        }
        // A single point has no direction, and neither bufferPolyline nor the numbering of a
        // street could use it.
        if (line.size() < 2)
            continue;
        Corridor avenue;
        avenue.kind = Corridor::Avenue;
        avenue.line = line;
        avenue.halfWidth = streetWidth(StreetClass::Avenue) / 2 + 6;
        city.corridors.push_back(avenue);
    }
}

// Turns the diagonal avenues and then every grid line into named streets. It needs the corridors
// and the river from layoutCorridors. Each street's id equals its index in city.streets, and every
// street stored has at least one part of two or more points.
void layoutStreets(LayoutState &s)
{
    City &city = s.city;
    const SizeParams &p = city.params;
    Random rnd = s.rnd.fork(3);
    const int cols = p.columns, rows = p.rows;
    // One entry for each block edge, -1 where no street runs, as on a segment lost to the river.
    // Horizontal edges are indexed by line * columns + segment, vertical ones by line * rows +
    // segment.
    city.hSegment.assign(size_t(cols) * size_t(rows + 1), -1);
    city.vSegment.assign(size_t(rows) * size_t(cols + 1), -1);
    const bool small = p.size == CitySize::Small;
    const int avenueEvery = small ? 0 : 6;
    const int centreColumn = cols / 2, centreRow = rows / 2;
    const int bridgeEvery = small ? 3 : 3;

    struct Line {
        bool vertical;
        int index;
        StreetClass cls;
        bool bridge;
    };
    std::vector<Line> lines;
    for (int j = 0; j <= rows; ++j) {
        StreetClass cls = StreetClass::Street;
        // Outer lines are highways and every sixth line counted from the centre is an avenue. With
        // 54 rows the avenues are 3, 9, 15 and so on to 51. In the small city avenueEvery is 0,
        // and it is tested before the remainder to avoid dividing by zero.
        if (!small && (j == 0 || j == rows))
            cls = StreetClass::Highway;
        else if (avenueEvery && (j - centreRow) % avenueEvery == 0)
            cls = StreetClass::Avenue;
        lines.push_back({false, j, cls, false});
    }
    for (int i = 0; i <= cols; ++i) {
        StreetClass cls = StreetClass::Street;
        if (!small && (i == 0 || i == cols))
            cls = StreetClass::Highway;
        else if (avenueEvery && (i - centreColumn) % avenueEvery == 0)
            cls = StreetClass::Avenue;
        // Only north-south lines may cross the river, as it runs west to east. Avenues and
        // highways always do, plain streets at every third column from the centre; the others stop
        // at the bank.
        const bool bridge = cls != StreetClass::Street || (i - centreColumn) % bridgeEvery == 0;
        lines.push_back({true, i, cls, bridge});
    }

    // Diagonal avenues get their names first, so that they are the city's "проспекты".
    StreetNamer namer(rnd);
    for (const Corridor &c : city.corridors) {
        if (c.kind != Corridor::Avenue)
            continue;
        Street st;
        st.id = int16_t(city.streets.size());
        st.cls = StreetClass::Avenue;
        st.width = streetWidth(StreetClass::Avenue);
        // Diagonal streets aren't entered in hSegment or vSegment, so no block edge refers to
        // them; they affect blocks only as corridors.
        st.grid = false;
        StreetPart part;
        part.points = c.line;
        double along = 0;
        for (size_t i = 0; i < c.line.size(); ++i) {
            if (i > 0)
                along += length(c.line[i] - c.line[i - 1]);
            part.along.push_back(along);
        }
        // Numbers grow away from the end nearer the centre.
        if (length(c.line.front()) > length(c.line.back()))
            for (double &a : part.along)
                a = along - a;
        st.parts.push_back(part);
        namer.name(st);
        city.streets.push_back(st);
    }

    for (const Line &line : lines) {
        const int segments = line.vertical ? rows : cols;
        auto nodeAt = [&](int k) { return line.vertical ? city.node(line.index, k) : city.node(k, line.index); };
        // Split the grid line into streets of a few kilometres.
        int k = 0;
        while (k < segments) {
            int n = segments;
            if (!small) {
                const bool major = line.cls != StreetClass::Street;
                n = major ? rnd.between(9, 22) : rnd.between(4, 13);
                // A remainder of one or two segments is joined to this street instead of becoming
                // a stub. With 54 segments, k = 45 and n = 7, two would be left, so n becomes 9.
                if (segments - (k + n) < 3)
                    n = segments - k;
            }
            n = std::min(n, segments - k);
            Street st;
            st.id = int16_t(city.streets.size());
            st.cls = line.cls;
            // Only short plain streets can become lanes. In the small city a street spans the
            // whole grid, 5 or 6 segments, so it has none.
            if (st.cls == StreetClass::Street && n <= 4 && rnd.chance(0.45))
                st.cls = StreetClass::Lane;
            st.width = streetWidth(st.cls);
            // Numbering coordinate of every node, growing away from the end nearer the centre.
            std::vector<double> along{0};
            // Wet segments are measured too, so the numbering on the far bank continues past the
            // gap and doesn't start again.
            for (int m = k; m < k + n; ++m)
                along.push_back(along.back() + length(nodeAt(m + 1) - nodeAt(m)));
            // Reversing in place works because the last element, which holds the total, is changed
            // last: {0, 150, 310} becomes {310, 160, 0}.
            if (length(nodeAt(k)) > length(nodeAt(k + n)))
                for (double &a : along)
                    a = along.back() - a;
            StreetPart part;
            // Closes the stretch collected so far and starts an empty one, so that points on two
            // banks never end up joined in one part.
            auto flush = [&]() {
                if (part.points.size() >= 2)
                    st.parts.push_back(part);
                part = StreetPart();
            };
            // The index is noted before the street is stored. It stays right because one dry
            // segment is enough for the street to be kept; if all are wet, nothing was written to
            // the segment tables.
            const int streetIndex = int(city.streets.size());
            for (int m = k; m < k + n; ++m) {
                const Vec a = nodeAt(m), b = nodeAt(m + 1);
                bool dry = true;
                // Samples both ends and three points between them, with room for half the street
                // and 4 more, so a street beside the river doesn't hang over the water.
                if (!line.bridge)
                    for (int q = 0; q <= 4 && dry; ++q)
                        dry = !s.river.wet(a + (b - a) * (q / 4.0), st.width / 2 + 4);
                if (!dry) {
                    flush();
                    continue;
                }
                // The first dry segment after a gap adds both its ends; each later one adds only
                // its far end, since its near end is already there.
                if (part.points.empty()) {
                    part.points.push_back(a);
                    part.along.push_back(along[size_t(m - k)]);
                }
                part.points.push_back(b);
                part.along.push_back(along[size_t(m - k + 1)]);
                if (line.vertical)
                    city.vSegment[size_t(line.index) * size_t(rows) + size_t(m)] = streetIndex;
                else
                    city.hSegment[size_t(line.index) * size_t(cols) + size_t(m)] = streetIndex;
            }
            flush();
            if (!st.parts.empty()) {
                namer.name(st);
                city.streets.push_back(st);
            }
            k += n;
        }
    }
}

// ---- Blocks and districts -----------------------------------------------------------------------

namespace {

// The part of a corridor's area near a box, as a path (empty when the corridor is far).
QPainterPath corridorNear(const LayoutState &s, const Corridor &c, double minX, double minY, double maxX, double maxY)
{
    // The extra 60 beyond the half width allows for the spacing of the centreline points, which
    // are 50 or 60 apart, so a corridor passing between two of them is still noticed.
    const double pad = c.halfWidth + 60;
    if (c.kind == Corridor::River) {
        bool near = false;
        for (double x = minX - pad; x <= maxX + pad && !near; x += 20) {
            const double y = s.river.y(x);
            near = y > minY - pad && y < maxY + pad;
        }
        if (!near)
            return {};
        // The river is drawn anew at a step of 10 for this block only. That is finer than the step
        // of 30 in city.river, and the path stays short.
        return pathOf(s.river.outline(minX - pad, maxX + pad, 10, 10));
    }
    // The first run of centreline points near the box, one point more on each side.
    const size_t n = c.line.size();
    size_t first = n, last = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec v = c.line[i];
        const bool inside = v.x > minX - pad && v.x < maxX + pad && v.y > minY - pad && v.y < maxY + pad;
        if (inside) {
            if (first == n)
                first = i;
            last = i;
        } else if (first != n) {
            break;
        }
    }
    if (first == n)
        return {};
    // Taking one more point on each side carries the strip right across the block. With first = 4
    // and last = 7 the piece holds points 3 to 8; at the ends of the line the range is clamped.
    const std::vector<Vec> piece(c.line.begin() + long(first > 0 ? first - 1 : 0),
                                 c.line.begin() + long(std::min(last + 2, n)));
    return pathOf(bufferPolyline(piece, c.halfWidth));
}

} // namespace

// Makes the blocks row by row, cuts the corridors out of their ground and picks a use for each. It
// needs streets, corridors and railway. city.blocks must start empty, because layoutDistricts
// finds a block by row * columns + column.
void layoutBlocks(LayoutState &s)
{
    City &city = s.city;
    const SizeParams &p = city.params;
    Random rnd = s.rnd.fork(4);
    const double radius = std::hypot(city.maxX - city.minX, city.maxY - city.minY) / 2;
    const std::vector<Vec> &rail = city.railways.front();

    // The block nearest the centre becomes the central square.
    int centreBlock = -1;
    double centreDistance = 1e300;
    for (int j = 0; j < p.rows; ++j) {
        for (int i = 0; i < p.columns; ++i) {
            Block b;
            b.column = i;
            b.row = j;
            b.quad = {city.node(i, j), city.node(i + 1, j), city.node(i + 1, j + 1), city.node(i, j + 1)};
            // Edge e runs from quad[e] to quad[e + 1], so the order here, north, east, south,
            // west, must match the order of the corners. The inset below pairs the two by index.
            b.edgeStreet[0] = city.hStreet(i, j);
            b.edgeStreet[1] = city.vStreet(i + 1, j);
            b.edgeStreet[2] = city.hStreet(i, j + 1);
            b.edgeStreet[3] = city.vStreet(i, j);
            const Vec c = polygonCentre(b.quad);
            if (length(c) < centreDistance) {
                centreDistance = length(c);
                centreBlock = int(city.blocks.size());
            }
            city.blocks.push_back(b);
        }
    }

    for (size_t bi = 0; bi < city.blocks.size(); ++bi) {
        Block &b = city.blocks[bi];
        // Ground: the quad moved in from every street by half its width and a pavement.
        Polygon inset(4);
        Vec offsetPoint[4], dir[4];
        for (int e = 0; e < 4; ++e) {
            const Vec a = b.quad[size_t(e)], c = b.quad[size_t((e + 1) % 4)];
            dir[e] = normalized(c - a);
            const int st = b.edgeStreet[e];
            // A street 16 wide moves the edge in by 8 + 3 = 11, an avenue by 17. An edge without a
            // street still gets 6.
            const double d = st >= 0 ? city.streets[size_t(st)].width / 2 + 3 : 6;
            offsetPoint[e] = a + rightOf(dir[e]) * d;
        }
        for (int e = 0; e < 4; ++e) {
            const int prev = (e + 3) % 4;
            Vec corner;
            // Each new corner is where two neighbouring moved edges cross. If no crossing is
            // found, the moved start of this edge stands in for it.
            if (!lineIntersection(offsetPoint[prev], dir[prev], offsetPoint[e], dir[e], corner))
                corner = offsetPoint[e];
            inset[size_t(e)] = corner;
        }
        const auto [minX, minY, maxX, maxY] = boxOf(b.quad);
        b.inset = inset;
        QPainterPath ground = pathOf(inset);
        const double insetArea = std::fabs(polygonArea(inset));
        bool cut = false, riverCut = false;
        for (const Corridor &c : city.corridors) {
            const QPainterPath area = corridorNear(s, c, minX, minY, maxX, maxY);
            if (area.isEmpty() || !area.intersects(ground))
                continue;
            ground = ground.subtracted(area);
            cut = true;
            riverCut = riverCut || c.kind == Corridor::River;
        }
        if (!cut) {
            b.ground.push_back(inset);
        } else {
            for (const QPolygonF &poly : ground.toFillPolygons()) {
                Polygon piece;
                for (const QPointF &pt : poly)
                    piece.push_back({pt.x(), pt.y()});
                // Qt closes a fill polygon by repeating its first point, while a Polygon here
                // leaves that out. Slivers of 250 or less are then dropped as too small to use.
                if (piece.size() > 3 && piece.front().x == piece.back().x && piece.front().y == piece.back().y)
                    piece.pop_back();
                if (piece.size() >= 3 && std::fabs(polygonArea(piece)) > 250)
                    b.ground.push_back(piece);
            }
        }
        double groundArea = 0;
        for (const Polygon &g : b.ground)
            groundArea += std::fabs(polygonArea(g));

        // Use of the block: historic centre, panel blocks, private houses at the edge, factories
        // along the railway, parks here and there, the embankment along the river.
        const Vec c = polygonCentre(b.quad);
        const double r = length(c) / radius;
        const double railDistance = distanceToPolyline(c, rail);
        // Drawn once for every block before any test, so the use chosen for one block doesn't
        // shift the random numbers of the next.
        const double u = rnd.unit();
        // The order of the tests matters, as u is shared and its limits are cumulative: in the
        // outer ring 8% are parks, 12% industrial, 25% residential and 55% private. A block near
        // the railway that isn't made industrial has u of at least 0.55, so it never becomes a
        // park.
        if (int(bi) == centreBlock)
            b.use = BlockUse::Square;
        else if (riverCut && groundArea < 0.6 * insetArea)
            b.use = BlockUse::Riverside;
        else if (railDistance < 260 && u < 0.55)
            b.use = BlockUse::Industrial;
        else if (r < 0.2)
            b.use = u < 0.08 ? BlockUse::Park : BlockUse::Historic;
        else if (r < 0.55)
            b.use = u < 0.07 ? BlockUse::Park : u < 0.12 ? BlockUse::Industrial : u < 0.16 ? BlockUse::Historic : BlockUse::Residential;
        else
            b.use = u < 0.08 ? BlockUse::Park : u < 0.2 ? BlockUse::Industrial : u < 0.45 ? BlockUse::Residential : BlockUse::Private;
        // A chequerboard rule turns every other private block residential, so a small city doesn't
        // consist mostly of private houses at its edge.
        if (p.size == CitySize::Small && b.use == BlockUse::Private && (b.column + b.row) % 2 == 0)
            b.use = BlockUse::Residential;
        // Comes last so that it overrides every other use, even the central square: a block wholly
        // covered by corridors has nothing to build on.
        if (b.ground.empty())
            b.use = BlockUse::Riverside;
    }
    s.centreBlock = centreBlock;
}

// Divides the grid into rectangles of blocks, names them by position and assigns every block and
// street to one. It needs s.centreBlock and the finished blocks and streets.
void layoutDistricts(LayoutState &s)
{
    City &city = s.city;
    const SizeParams &p = city.params;
    const int dc = p.districtColumns, dr = p.districtRows;
    std::vector<int> colEdge, rowEdge;
    // Multiplying before dividing spreads the remainder and makes the last edge equal the column
    // count, so no block is left out. 62 columns in 3 districts give the edges 0, 20, 41 and 62.
    for (int k = 0; k <= dc; ++k)
        colEdge.push_back(p.columns * k / dc);
    for (int k = 0; k <= dr; ++k)
        rowEdge.push_back(p.rows * k / dr);

    struct Range {
        int c0, c1, r0, r1;
    };
    std::vector<Range> ranges;
    for (int y = 0; y < dr; ++y)
        for (int x = 0; x < dc; ++x)
            ranges.push_back({colEdge[size_t(x)], colEdge[size_t(x + 1)], rowEdge[size_t(y)], rowEdge[size_t(y + 1)]});

    // Names: the district of the central square is the centre; the one south of the river is
    // beyond it; the one the railway crosses most near the middle is the railway district.
    const Block &centre = city.blocks[size_t(s.centreBlock)];
    std::vector<Vec> middles;
    for (const Range &r : ranges)
        middles.push_back(polygonCentre({city.node(r.c0, r.r0), city.node(r.c1, r.r1)}));
    std::vector<QString> names(ranges.size());
    QStringList pool = districtNames();
    // A name given out by rule leaves the pool, so the filling step below can't use it again.
    auto take = [&pool](const QString &name) {
        pool.removeAll(name);
        return name;
    };
    int centreIndex = 0;
    for (size_t k = 0; k < ranges.size(); ++k)
        if (centre.column >= ranges[k].c0 && centre.column < ranges[k].c1 && centre.row >= ranges[k].r0 &&
            centre.row < ranges[k].r1)
            centreIndex = int(k);
    names[size_t(centreIndex)] = take(QStringLiteral("Центральный"));
    // Among the districts whose middle lies south of the river, the southernmost wins. There may
    // be none, for instance with a single row of districts, and then the name stays in the pool.
    int southIndex = -1;
    for (size_t k = 0; k < ranges.size(); ++k)
        if (int(k) != centreIndex && middles[k].y > s.river.y(middles[k].x) &&
            (southIndex < 0 || middles[k].y > middles[size_t(southIndex)].y))
            southIndex = int(k);
    if (southIndex >= 0)
        names[size_t(southIndex)] = take(QStringLiteral("Заречный"));
    int railIndex = -1;
    double railBest = 1e300;
    for (size_t k = 0; k < ranges.size(); ++k) {
        if (!names[k].isEmpty())
            continue;
        const double d = distanceToPolyline(middles[k], city.railways.front());
        if (d < railBest) {
            railBest = d;
            railIndex = int(k);
        }
    }
    if (railIndex >= 0)
        names[size_t(railIndex)] = take(QStringLiteral("Железнодорожный"));
    // takeFirst needs a list that isn't empty, so districtNames must have enough entries for all
    // districts. Large has 5 * 3 = 15.
    for (QString &n : names)
        if (n.isEmpty())
            n = pool.takeFirst();

    for (size_t k = 0; k < ranges.size(); ++k) {
        const Range &r = ranges[k];
        District d;
        d.name = names[k];
        // The four loops walk the border clockwise, each leaving its last corner to the next, so
        // no node appears twice. A district of 20 by 18 blocks gets 76 points. Neighbours share
        // their border nodes and leave no gap.
        for (int i = r.c0; i < r.c1; ++i)
            d.outline.push_back(city.node(i, r.r0));
        for (int j = r.r0; j < r.r1; ++j)
            d.outline.push_back(city.node(r.c1, j));
        for (int i = r.c1; i > r.c0; --i)
            d.outline.push_back(city.node(i, r.r1));
        for (int j = r.r1; j > r.r0; --j)
            d.outline.push_back(city.node(r.c0, j));
        d.labelAt = polygonCentre(d.outline);
        d.mailBase = 658000 + int(k) * 20;
        // Prefixes run from 2 to 9 and then repeat, so the ninth district has 2 again. They can't
        // identify a district in the large city.
        d.phonePrefix = 2 + int(k) % 8;
        city.districts.push_back(d);
        for (int j = r.r0; j < r.r1; ++j)
            for (int i = r.c0; i < r.c1; ++i)
                city.blocks[size_t(j) * size_t(p.columns) + size_t(i)].district = int(k);
    }
    for (Street &st : city.streets) {
        // The middle point of the middle part stands for the whole street, even one that crosses
        // several districts. layoutStreets keeps no street without parts, so both lookups have
        // something to find.
        const StreetPart &part = st.parts[st.parts.size() / 2];
        const Vec mid = part.points[part.points.size() / 2];
        int best = 0;
        double bestDistance = 1e300;
        for (size_t k = 0; k < city.districts.size(); ++k) {
            // A district containing the point settles it at once. The nearest label counts only if
            // the point lies in no outline, which can happen at the city's edge.
            if (pointInPolygon(mid, city.districts[k].outline)) {
                best = int(k);
                break;
            }
            const double d = length(mid - city.districts[k].labelAt);
            if (d < bestDistance) {
                bestDistance = d;
                best = int(k);
            }
        }
        st.district = best;
    }
}

} // namespace democity
