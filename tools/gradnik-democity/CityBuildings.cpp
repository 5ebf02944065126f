// Buildings of the demo city: each block is filled by its use (perimeter blocks with corner and
// courtyard buildings in the centre, panel slabs with schools and kindergartens in the middle
// ring, private houses at the edge, factory sites along the railway), public buildings get their
// names, and every building is numbered on its street.

#include "CityLayoutSteps.h"
#include "CityNames.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace democity {

namespace {

// One side of a block's inset quad: points are (s along the side, d into the block).
struct Side {
    // A side runs from its start corner `p` along the unit vector `u`; `n` is the right-hand
    // normal of `u`, taken as pointing into the block. Side e ends where side e + 1 begins, so a
    // corner belongs to the end of one side and the start of the next.
    Vec p, u, n;
    double len = 0;
    // -1 marks a side without a street. Most fillers put no row of buildings along such a side.
    int street = -1;
    Vec at(double s, double d) const { return p + u * s + n * d; }
    Polygon rect(double s0, double s1, double d0, double d1) const { return {at(s0, d0), at(s1, d0), at(s1, d1), at(s0, d1)}; }
};

// One convex part of a building already standing in the block, with its bounding box kept so that
// distant pairs are ruled out before the dearer overlap test.
struct Placed {
    Polygon part;
    double minX, minY, maxX, maxY;
};

void box(const Polygon &poly, double &minX, double &minY, double &maxX, double &maxY)
{
    const PointBox b = boxOf(poly);
    minX = b.minX;
    minY = b.minY;
    maxX = b.maxX;
    maxY = b.maxY;
}

// Moves every vertex by `by` along the ray from the average of the vertices, outwards when
// positive and inwards when negative. The move is measured along that ray, not square to the
// sides: growing a 40 by 30 rectangle by 2 shifts a corner by 1.6 and 1.2.
Polygon grown(const Polygon &poly, double by)
{
    Vec c{0, 0};
    for (const Vec &v : poly)
        c = c + v;
    c = c * (1.0 / double(poly.size()));
    Polygon out;
    for (const Vec &v : poly)
        out.push_back(v + normalized(v - c) * by);
    return out;
}

// Places candidate buildings into one block, refusing those that leave its ground or touch a
// building placed before.
class BlockFiller
{
public:
    // A filler serves one block: it copies the geometry of the four sides but keeps references to
    // the city and the random generator, so both must outlive it.
    BlockFiller(LayoutState &s, int blockIndex, Random &rnd) : m_city(s.city), m_block(blockIndex), m_rnd(rnd)
    {
        const Block &b = m_city.blocks[size_t(blockIndex)];
        for (int e = 0; e < 4; ++e) {
            Side &side = m_sides[e];
            side.p = b.inset[size_t(e)];
            const Vec q = b.inset[size_t((e + 1) % 4)];
            side.u = normalized(q - side.p);
            side.n = rightOf(side.u);
            side.len = length(q - side.p);
            side.street = b.edgeStreet[e];
        }
    }

    // The index is masked to 0..3, so callers can pass `e + 1` or `e + 3` for the next and the
    // previous side without wrapping it themselves: 3 + 1 gives side 0, 0 + 3 gives side 3.
    const Side &side(int e) const { return m_sides[e & 3]; }
    const Block &block() const { return m_city.blocks[size_t(m_block)]; }

    // Tests every part against the ground and against the buildings placed before, and changes
    // nothing, so it also serves for trials. Parts of the candidate are not compared with each
    // other, because the wings of one building have to touch. A concave building must come split
    // into convex parts.
    bool fits(const std::vector<Polygon> &parts, double gap = 2.0) const
    {
        const Block &b = block();
        for (const Polygon &part : parts) {
            // Every corner and every side's middle must stand on the block's ground (probed a
            // little inside, so that a wall on the ground's edge counts as standing on it).
            const Polygon inner = grown(part, -0.5);
            for (size_t i = 0; i < inner.size(); ++i) {
                const Vec probes[2] = {inner[i], (inner[i] + inner[(i + 1) % inner.size()]) * 0.5};
                for (const Vec &v : probes) {
                    // The ground may consist of several polygons; a probe passes when one of them
                    // holds it, so the probes of one part may stand on different pieces.
                    bool on = false;
                    for (const Polygon &g : b.ground)
                        if (pointInPolygon(v, g)) {
                            on = true;
                            break;
                        }
                    if (!on)
                        return false;
                }
            }
            // The gap is added to the candidate alone; the stored parts keep their true size.
            // Growing both would double the distance asked for.
            const Polygon wide = grown(part, gap);
            double minX, minY, maxX, maxY;
            box(wide, minX, minY, maxX, maxY);
            for (const Placed &p : m_placed)
                if (!(p.maxX < minX || p.minX > maxX || p.maxY < minY || p.minY > maxY) && convexOverlap(wide, p.part))
                    return false;
        }
        return true;
    }

    // Adds the building when it fits; its frontage is the given side's street, and the
    // neighbouring side's street when it stands at the corner.
    bool place(Building b, const std::vector<Polygon> &parts, int sideIndex, double gap = 2.0, int street = -1)
    {
        // The test comes before any change, so a refused building leaves neither parts nor a city
        // entry behind and the caller can try again elsewhere.
        if (!fits(parts, gap))
            return false;
        // Callers without a block side (index -1) hand over the street directly, or leave it at -1
        // for numberBuildings to find the nearest one. With a side index this value is replaced by
        // the side's street below.
        b.front.street = street;
        // All parts are remembered separately, so a later building can still use the open space of
        // an L or a courtyard if it keeps its gap.
        for (const Polygon &part : parts) {
            Placed p{part, 0, 0, 0, 0};
            box(part, p.minX, p.minY, p.maxX, p.maxY);
            m_placed.push_back(p);
        }
        b.block = m_block;
        b.district = block().district;
        if (sideIndex >= 0) {
            const Side &sd = side(sideIndex);
            b.front.street = sd.street;
            // The previous side is looked at before the next one and the first match ends the
            // search, so a building gets at most one corner street even if it reaches both ends of
            // its side.
            for (int k : {sideIndex + 3, sideIndex + 1}) {
                const Side &other = side(k);
                if (other.street < 0 || other.street == sd.street)
                    continue;
                // The building counts as standing at the corner when some vertex of its outline
                // lies less than 7 units from the neighbouring side. Only the street is noted
                // here; numberBuildings works out the position along it.
                double nearest = 1e300;
                for (const Vec &v : b.outline)
                    nearest = std::min(nearest, distanceToSegment(v, other.p, other.p + other.u * other.len));
                if (nearest < 7) {
                    b.corner.street = other.street;
                    break;
                }
            }
        }
        m_city.buildings.push_back(std::move(b));
        return true;
    }

    // The generator is shared by reference with layoutBuildings, so an added or removed draw in
    // any filler changes what the later buildings and blocks receive.
    Random &rnd() { return m_rnd; }

private:
    City &m_city;
    int m_block;
    Random &m_rnd;
    Side m_sides[4];
    // Holds the buildings of this block alone; those of neighbouring blocks are not compared. They
    // are kept apart by the ground each block allows.
    std::vector<Placed> m_placed;
};

// The height is the storeys plus 1.5 for the roof above two floors, or 1.0 otherwise, capped at
// 75. Nine floors of 2.8 give 26.7; 22 floors of 3.5 would give 78.5 and become 75.
Building makeBuilding(BuildingUse use, int floors, double storey, Polygon outline)
{
    Building b;
    b.use = use;
    b.floors = floors;
    b.height = std::min(75.0, floors * storey + (floors > 2 ? 1.5 : 1.0));
    b.outline = std::move(outline);
    return b;
}

// An L-shaped building in the corner where side `prev` ends and side `next` begins.
bool placeCorner(BlockFiller &f, int prev, int next, double a, double b, double t, BuildingUse use, int floors, double storey)
{
    const Side &sn = f.side(next), &sp = f.side(prev);
    // The shared corner is the start of `next`. The direction of `prev` is reversed below, so both
    // arms are measured away from this point: `a` along `next`, `b` back along `prev`.
    const Vec c = sn.p;
    const Vec u = sn.u, w = sp.u * -1.0;
    // The inner corner is where the two lines lying `t` inside the block meet. This keeps both
    // arms `t` deep when the streets do not cross at a right angle; parallel sides have no such
    // point and the corner is refused.
    Vec inner;
    if (!lineIntersection(c + sn.n * t, u, c + sp.n * t, w, inner))
        return false;
    const Vec a1 = c + u * a, a2 = c + u * a + sn.n * t, b1 = c + w * b + sp.n * t, b2 = c + w * b;
    Polygon outline{c, a1, a2, inner, b1, b2};
    // The L is cut along the line from the outer to the inner corner into two quads, one per arm,
    // since the overlap test works on convex shapes.
    std::vector<Polygon> parts{{c, a1, a2, inner}, {c, inner, b1, b2}};
    Building bd = makeBuilding(use, floors, storey, outline);
    // Registered on `next`. The outline also touches `prev`, which place() checks first, so that
    // street becomes the second frontage when it differs.
    return f.place(bd, parts, next);
}

// A building around a courtyard: one ring drawn as a keyhole outline (outer ring, a cut to the
// inner ring, the inner ring backwards), four wings for the overlap tests.
bool placeCourtyard(BlockFiller &f, int sideIndex, double s0, double width, double depth, double wing, int floors)
{
    const Side &sd = f.side(sideIndex);
    const Vec o0 = sd.at(s0, 0), o1 = sd.at(s0 + width, 0), o2 = sd.at(s0 + width, depth), o3 = sd.at(s0, depth);
    const Vec i0 = sd.at(s0 + wing, wing), i1 = sd.at(s0 + width - wing, wing), i2 = sd.at(s0 + width - wing, depth - wing),
              i3 = sd.at(s0 + wing, depth - wing);
    // `o0` and `i0` occur twice: the path goes from the outer ring to the inner one at that corner
    // and returns over the same cut when the outline closes. The inner ring runs the other way
    // round so that the courtyard counts as a hole.
    Polygon outline{o0, o1, o2, o3, o0, i0, i3, i2, i1, i0};
    // The front and back wings take the full width and the side wings fill the depth between them,
    // so the four meet without overlapping. Width and depth must both exceed twice `wing`; the
    // smallest courtyard asked for, 38 by 32 with wings of 11, leaves a yard of 16 by 10.
    std::vector<Polygon> parts{sd.rect(s0, s0 + width, 0, wing), sd.rect(s0, s0 + width, depth - wing, depth),
                               sd.rect(s0, s0 + wing, wing, depth - wing),
                               sd.rect(s0 + width - wing, s0 + width, wing, depth - wing)};
    return f.place(makeBuilding(BuildingUse::Historic, floors, 3.5, outline), parts, sideIndex);
}

// `r` is the distance from the city's centre as a share of half the city's diagonal. The chance of
// a tower is drawn only below 0.08, so blocks farther out use one draw less.
int historicFloors(Random &rnd, double r)
{
    if (r < 0.08 && rnd.chance(0.12))
        return rnd.between(12, 22); // a tower of the business centre
    return r < 0.12 ? rnd.between(4, 7) : rnd.between(3, 5);
}

// Works from the corners inwards: the L-shaped corner buildings go first and reserve their
// lengths, then each street side is filled with a row between them, and a yard house comes last
// because it needs whatever room remains.
void fillHistoric(BlockFiller &f, double r)
{
    Random &rnd = f.rnd();
    const double t = rnd.range(11, 15);
    // Lengths already taken at the start and at the end of each side. One corner building writes
    // to two sides: the start of side k and the end of the side before it.
    double startUsed[4] = {0, 0, 0, 0}, endUsed[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int prev = (k + 3) % 4;
        if (f.side(k).street < 0 || f.side(prev).street < 0)
            continue;
        const double a = rnd.range(16, 26), b = rnd.range(16, 26);
        if (rnd.chance(0.85) && placeCorner(f, prev, k, a, b, t, BuildingUse::Historic, historicFloors(rnd, r), 3.5)) {
            startUsed[k] = a + 1;
            endUsed[prev] = b + 1;
        } else {
            // Without a corner building the row begins beyond the depth of the neighbouring row,
            // roughly `t`, so that its first house does not run into the houses facing the other
            // street.
            startUsed[k] = t + 3;
        }
    }
    for (int e = 0; e < 4; ++e) {
        const Side &sd = f.side(e);
        if (sd.street < 0)
            continue;
        double s = startUsed[e];
        const double end = sd.len - endUsed[e];
        // Each pass either places something and moves past it or steps on by 6, so the loop ends
        // even on a side where nothing fits.
        while (end - s >= 12) {
            const double left = end - s;
            if (left >= 48 && rnd.chance(0.1)) {
                const double width = std::min(left, rnd.range(38, 48)), depth = rnd.range(32, 40);
                // A refused courtyard does not move `s`; the same spot is tried below with an
                // ordinary house.
                if (placeCourtyard(f, e, s, width, depth, 11, historicFloors(rnd, r))) {
                    s += width + rnd.range(0, 3);
                    continue;
                }
            }
            // A remainder too short for another house is added to this one: with 30 left and a
            // width of 20, the last 10 would stay empty, so the house becomes 30 wide.
            double w = std::min(left, rnd.range(12, 26));
            if (left - w < 12)
                w = left;
            const double depth = rnd.range(11, 16);
            const bool commercial = r < 0.15 && rnd.chance(0.25);
            Building b = makeBuilding(commercial ? BuildingUse::Commercial : BuildingUse::Historic, historicFloors(rnd, r), 3.5,
                                      sd.rect(s, s + w, 0, depth));
            if (!f.place(b, {b.outline}, e)) {
                // The step of 6 is shorter than the narrowest house, so a gap behind an obstacle
                // is probed at several places, with new measures drawn each time.
                s += 6;
                continue;
            }
            s += w + (rnd.chance(0.15) ? rnd.range(2, 6) : 0);
        }
    }
    // A small house in the courtyard now and then.
    const Side &n = f.side(0);
    const Side &w = f.side(3);
    if (n.len > 110 && w.len > 90 && rnd.chance(0.5)) {
        // An 18 by 12 house centred on half of side 0 and half of side 3. If side 0 has no street,
        // its frontage stays at -1 and the nearest street is looked up at numbering.
        const double s0 = n.len / 2 - 9, d0 = w.len / 2 - 6;
        Building b = makeBuilding(BuildingUse::Historic, 2, 3.2, n.rect(s0, s0 + 18, d0, d0 + 12));
        f.place(b, {b.outline}, 0, 4);
    }
}

// One draw picks between 5, 9 and 12 to 16 floors. Nearer the centre than 0.35 the shares are 15,
// 60 and 25 percent; farther out 45, 40 and 15 percent, so low slabs prevail at the edge.
int panelFloors(Random &rnd, double r)
{
    const double u = rnd.unit();
    if (r < 0.35)
        return u < 0.15 ? 5 : u < 0.75 ? 9 : rnd.between(12, 16);
    return u < 0.45 ? 5 : u < 0.85 ? 9 : rnd.between(12, 16);
}

// Centres the building on half the length of the main side and half the length of the side next to
// it. A building that does not fit is dropped without another try, although layoutBuildings has
// already taken it from the quota.
void placeFacility(BlockFiller &f, int mainSide, Facility facility)
{
    Random &rnd = f.rnd();
    const Side &sd = f.side(mainSide);
    const Side &cross = f.side(mainSide + 1);
    const double mid = sd.len / 2, depthMid = cross.len / 2;
    Building b;
    std::vector<Polygon> parts;
    switch (facility) {
    case Facility::School: {
        // A П-shaped school: the main wing and two side wings towards the street.
        const double w = std::min(64.0, sd.len - 40), d = 40, t = 14;
        // `d0` is the edge towards the main side's street. The main wing lies at the far end of
        // the depth, which leaves the yard between the side wings open to the street.
        const double s0 = mid - w / 2, d0 = depthMid - d / 2;
        const Polygon outline{sd.at(s0, d0), sd.at(s0 + t, d0), sd.at(s0 + t, d0 + d - t), sd.at(s0 + w - t, d0 + d - t),
                              sd.at(s0 + w - t, d0), sd.at(s0 + w, d0), sd.at(s0 + w, d0 + d), sd.at(s0, d0 + d)};
        parts = {sd.rect(s0, s0 + w, d0 + d - t, d0 + d), sd.rect(s0, s0 + t, d0, d0 + d - t), sd.rect(s0 + w - t, s0 + w, d0, d0 + d - t)};
        b = makeBuilding(BuildingUse::Public, 3, 3.6, outline);
        break;
    }
    case Facility::Kindergarten: {
        const double w = 42, d = 22;
        const double s0 = mid - w / 2, d0 = depthMid - d / 2;
        b = makeBuilding(BuildingUse::Public, 2, 3.4, sd.rect(s0, s0 + w, d0, d0 + d));
        parts = {b.outline};
        break;
    }
    case Facility::Polyclinic:
    case Facility::Hospital: {
        const bool hospital = facility == Facility::Hospital;
        const double a = hospital ? 80 : 56, c = hospital ? 56 : 40, t = hospital ? 16 : 14;
        const double s0 = mid - a / 2, d0 = depthMid - c / 2;
        const Polygon outline{sd.at(s0, d0), sd.at(s0 + a, d0), sd.at(s0 + a, d0 + t), sd.at(s0 + t, d0 + t), sd.at(s0 + t, d0 + c),
                              sd.at(s0, d0 + c)};
        // The L is covered by the front wing over its full width and the side wing behind it,
        // which starts at depth `t` so that the two only share an edge.
        parts = {sd.rect(s0, s0 + a, d0, d0 + t), sd.rect(s0, s0 + t, d0 + t, d0 + c)};
        b = makeBuilding(BuildingUse::Public, hospital ? rnd.between(6, 9) : rnd.between(4, 5), 3.6, outline);
        break;
    }
    // Other facilities have no shape here, so the function leaves before an empty building could
    // reach place().
    default:
        return;
    }
    b.facility = facility;
    f.place(b, parts, mainSide, 4);
}

void fillResidential(BlockFiller &f, double r, Facility middle)
{
    Random &rnd = f.rnd();
    // The pair of opposite sides with the greater total length carries the long slabs, sides 0 and
    // 2 or sides 1 and 3; the shorter slabs go on the other pair.
    const bool wide = f.side(0).len + f.side(2).len >= f.side(1).len + f.side(3).len;
    const int mains[2] = {wide ? 0 : 1, wide ? 2 : 3};
    // A corner building now and then.
    if (rnd.chance(0.25)) {
        const int k = rnd.between(0, 3), prev = (k + 3) % 4;
        if (f.side(k).street >= 0 && f.side(prev).street >= 0)
            placeCorner(f, prev, k, rnd.range(40, 70), rnd.range(30, 50), 13, BuildingUse::Panel, panelFloors(rnd, r), 2.8);
    }
    for (int e : mains) {
        const Side &sd = f.side(e);
        if (sd.street < 0)
            continue;
        const double setback = rnd.range(8, 16), depth = rnd.range(12, 14);
        // Both ends stay clear by the slab's depth plus 14, leaving room for slabs along the
        // crossing streets. With a depth of 13 a side of 200 has a span of 146.
        const double span = sd.len - 2 * (depth + 14);
        if (span < 30)
            continue;
        if (rnd.chance(0.06)) { // point towers of a newer estate
            for (double s = 20; s + 22 < sd.len - 20; s += rnd.range(40, 55)) {
                Building b = makeBuilding(BuildingUse::Tower, rnd.between(17, 24), 3.0, sd.rect(s, s + 22, setback, setback + 22));
                f.place(b, {b.outline}, e, 6);
            }
            continue;
        }
        const double len = std::min(span, rnd.range(60, 150));
        // Two slabs need at least 60 each and a gap of 25, hence a span above 145. A span of 146
        // then gives two slabs of 60.5; otherwise one slab stands at a random place within the
        // span.
        const bool two = span > 2 * 60 + 25 && rnd.chance(0.5);
        const double l1 = two ? (span - 25) / 2 : len;
        const double s0 = depth + 14 + (two ? 0 : rnd.range(0, span - len));
        for (int k = 0; k < (two ? 2 : 1); ++k) {
            const double s = s0 + k * (l1 + 25);
            Building b = makeBuilding(BuildingUse::Panel, panelFloors(rnd, r), 2.8, sd.rect(s, s + l1, setback, setback + depth));
            f.place(b, {b.outline}, e, 6);
        }
    }
    // Shorter slabs along the other two sides.
    for (int e : {mains[0] + 1, (mains[0] + 3) % 4}) {
        const Side &sd = f.side(e);
        if (sd.street < 0 || !rnd.chance(0.8))
            continue;
        // Taking 70 off and centring the slab leaves at least 35 at each end. That clears the
        // slabs on the main sides, which reach at most 16 + 14 = 30 into the block.
        const double len = std::min(sd.len - 70, rnd.range(36, 70));
        if (len < 30)
            continue;
        const double s = (sd.len - len) / 2, setback = rnd.range(8, 14);
        Building b = makeBuilding(BuildingUse::Panel, panelFloors(rnd, r), 2.8, sd.rect(s, s + len, setback, setback + 13));
        f.place(b, {b.outline}, e, 6);
    }
    // The middle of the block is filled after its edges, so slabs placed before take precedence
    // over a school or hospital that comes too close to them.
    if (middle != Facility::None) {
        placeFacility(f, mains[0], middle);
    } else if (rnd.chance(0.5)) {
        const Side &sd = f.side(mains[0]);
        const Side &cross = f.side(mains[0] + 1);
        const double len = std::min(sd.len - 70, rnd.range(50, 90));
        if (len > 30) {
            const double s = (sd.len - len) / 2, d = cross.len / 2 - 6;
            Building b = makeBuilding(BuildingUse::Panel, panelFloors(rnd, r), 2.8, sd.rect(s, s + len, d, d + 12));
            f.place(b, {b.outline}, mains[0], 8);
        }
    }
}

// Divides every street side into plots of random width and tries one house in each.
void fillPrivate(BlockFiller &f)
{
    Random &rnd = f.rnd();
    for (int e = 0; e < 4; ++e) {
        const Side &sd = f.side(e);
        if (sd.street < 0)
            continue;
        double s = 2;
        while (s + 14 < sd.len) {
            const double plot = rnd.range(16, 22);
            const double w = rnd.range(7, 11), d = rnd.range(7, 10), setback = rnd.range(3, 7);
            // The house is shifted within its plot with at least 2 kept free on both sides: on a
            // plot of 20 a house 8 wide starts between 2 and 10, so it ends at 18 at the latest.
            const double x = s + rnd.range(2, std::max(2.5, plot - w - 2));
            const bool brick = rnd.chance(0.2);
            Building b = makeBuilding(BuildingUse::Private, rnd.chance(0.3) ? 2 : 1, brick ? 3.0 : 2.8,
                                      sd.rect(x, x + w, setback, setback + d));
            b.wooden = !brick;
            f.place(b, {b.outline}, e, 3);
            // The step is the whole plot whether or not the house was accepted, so a refused one
            // leaves an empty plot.
            s += plot;
        }
    }
}

// Throws buildings at random street sides until the wanted number stands or twelve attempts are
// used up. An attempt also counts when the side has no street or is shorter than 60, so a block
// may end with fewer buildings or none.
void fillIndustrial(BlockFiller &f)
{
    Random &rnd = f.rnd();
    const int wanted = rnd.between(1, 4);
    bool site = rnd.chance(0.3);
    int made = 0;
    for (int attempt = 0; attempt < 12 && made < wanted; ++attempt) {
        const int e = rnd.between(0, 3);
        const Side &sd = f.side(e);
        if (sd.street < 0 || sd.len < 60)
            continue;
        const double w = std::min(sd.len - 30, rnd.range(40, 110)), d = rnd.range(24, 60), setback = rnd.range(10, 20);
        // The lower bound of 15.5 keeps the range from collapsing: on a side of 60 the width is
        // capped at 30, and 60 - 30 - 15 leaves exactly 15.
        const double s = rnd.range(15, std::max(15.5, sd.len - w - 15));
        const int floors = rnd.between(1, 3);
        Building b = makeBuilding(BuildingUse::Industrial, floors, rnd.range(5, 7), sd.rect(s, s + w, setback, setback + d));
        std::vector<Polygon> parts{b.outline};
        if (rnd.chance(0.25)) { // an L: a wing back into the block
            // The wing is at most 24 wide, while the hall is at least 30 on the shortest side
            // allowed, so the outline stays an L.
            const double t = std::min(d, 24.0), extra = rnd.range(20, 45);
            b.outline = {sd.at(s, setback), sd.at(s + w, setback), sd.at(s + w, setback + d), sd.at(s + t, setback + d),
                         sd.at(s + t, setback + d + extra), sd.at(s, setback + d + extra)};
            parts = {sd.rect(s, s + w, setback, setback + d), sd.rect(s, s + t, setback + d, setback + d + extra)};
        }
        if (site) {
            // A works: the main hall with sheds and a boiler house, drawn as one group.
            for (int k = 0; k < 3; ++k) {
                const double aw = rnd.range(10, 24), ad = rnd.range(8, 16);
                const double as = s + rnd.range(0, std::max(1.0, w - aw)), adep = setback + d + 8 + rnd.range(0, 20);
                const Polygon annex = sd.rect(as, as + aw, adep, adep + ad);
                // The annex is tried together with the parts accepted so far. An accepted one goes
                // into both lists: `parts` reserves its ground, `annexes` keeps it with the
                // building.
                std::vector<Polygon> trial = parts;
                trial.push_back(annex);
                if (f.fits(trial, 3)) {
                    parts.push_back(annex);
                    b.annexes.push_back(annex);
                }
            }
        }
        if (f.place(b, parts, e, 6)) {
            ++made;
            // At most one works per block. The flag is cleared only on success, so a refused works
            // is tried again with the next attempt.
            site = false;
        }
    }
}

// Centres a single hall on the given side, with at least 10 free at both ends. A side without a
// street, too short a side or a refusal by place() leaves the block without the hall.
void placeNamedHall(BlockFiller &f, int e, double w, double d, double setback, Facility facility, BuildingUse use, int floors, double storey)
{
    const Side &sd = f.side(e);
    if (sd.street < 0 || sd.len < w + 20)
        return;
    const double s = (sd.len - w) / 2;
    Building b = makeBuilding(use, floors, storey, sd.rect(s, s + w, setback, setback + d));
    b.facility = facility;
    f.place(b, {b.outline}, e, 4);
}

// Buildings facing a diagonal avenue where it crosses the block, on both sides of it.
void fillAvenueFronts(BlockFiller &f, const City &city, double r)
{
    Random &rnd = f.rnd();
    const Block &blk = f.block();
    const auto [minX, minY, maxX, maxY] = boxOf(blk.quad);
    for (size_t si = 0; si < city.streets.size(); ++si) {
        const Street &st = city.streets[si];
        // Streets of the grid already border the blocks and are served by the fillers that go by
        // sides; here only the others count.
        if (st.grid)
            continue;
        for (const StreetPart &part : st.parts) {
            for (size_t i = 1; i < part.points.size(); ++i) {
                const Vec a = part.points[i - 1], b = part.points[i];
                // Skips segments whose bounding box, with a margin of 10, misses the block's. This
                // is a cheap filter; whether a house really stands in the block is decided in
                // fits().
                if (std::max(a.x, b.x) < minX - 10 || std::min(a.x, b.x) > maxX + 10 || std::max(a.y, b.y) < minY - 10 ||
                    std::min(a.y, b.y) > maxY + 10)
                    continue;
                const Vec u = normalized(b - a);
                const double len = length(b - a);
                for (int side : {1, -1}) {
                    const Vec n = rightOf(u) * double(side);
                    // Distance of the front wall from the street's axis: half the width plus 7, so
                    // 22 for a street 30 wide.
                    const double d0 = st.width / 2 + 7;
                    double s = 0;
                    while (s < len) {
                        const double w = rnd.range(16, 34), depth = rnd.range(12, 16);
                        const Polygon rect{a + u * s + n * d0, a + u * (s + w) + n * d0, a + u * (s + w) + n * (d0 + depth),
                                           a + u * s + n * (d0 + depth)};
                        const bool commercial = r < 0.3 && rnd.chance(0.3);
                        Building bd = makeBuilding(commercial ? BuildingUse::Commercial : r < 0.3 ? BuildingUse::Historic : BuildingUse::Panel,
                                                   r < 0.3 ? historicFloors(rnd, r) : panelFloors(rnd, r), r < 0.3 ? 3.5 : 2.8, rect);
                        // No block side is involved, so the index is -1 and the avenue itself is
                        // handed over as the frontage; such a building gets no corner street.
                        if (f.place(bd, {rect}, -1, 2.0, int(si)))
                            s += w + rnd.range(1, 5);
                        else
                            s += 6;
                    }
                }
            }
        }
    }
}

// Gives an empty string for facilities that carry no number. Schools and kindergartens draw from
// the generator, so the order of the calls affects the names.
QString ordinalName(Facility f, int number, Random &rnd)
{
    switch (f) {
    case Facility::School: {
        const double u = rnd.unit();
        if (u < 0.12)
            return QStringLiteral("Гимназия № %1").arg(number);
        if (u < 0.2)
            return QStringLiteral("Лицей № %1").arg(number);
        return QStringLiteral("Средняя общеобразовательная школа № %1").arg(number);
    }
    case Facility::Kindergarten:
        return QStringLiteral("Детский сад № %1 «%2»").arg(number).arg(words::single(rnd));
    case Facility::Polyclinic:
        return QStringLiteral("Городская поликлиника № %1").arg(number);
    case Facility::Hospital:
        return QStringLiteral("Городская клиническая больница № %1").arg(number);
    default:
        return {};
    }
}

} // namespace

// Fills the blocks first, then turns existing buildings into missing institutions and one-off
// public buildings, and names them last, when every facility is settled. Blocks, streets and at
// least one railway with points must be in place. House numbers are left to numberBuildings, which
// needs the finished list.
void layoutBuildings(LayoutState &s)
{
    City &city = s.city;
    Random rnd = s.rnd.fork(5);
    // Half the diagonal of the city's bounds, the measure for `r` below. Distances are taken from
    // the origin, which serves as the city's centre.
    const double radius = std::hypot(city.maxX - city.minX, city.maxY - city.minY) / 2;

    // The railway station stands by the tracks on the side of the centre.
    const std::vector<Vec> &rail = city.railways.front();
    size_t nearest = 0;
    for (size_t i = 0; i < rail.size(); ++i)
        if (length(rail[i]) < length(rail[nearest]))
            nearest = i;

    // Quotas of the public buildings placed into blocks.
    int residentialBlocks = 0;
    for (const Block &b : city.blocks)
        residentialBlocks += b.use == BlockUse::Residential;
    // At least one of each is planned, however small the city. Schools and kindergartens follow
    // the residential blocks, 90 of them giving 10 and 11; the other two follow all blocks, 270 of
    // them giving 3 polyclinics and 1 hospital.
    int schoolsLeft = std::max(1, residentialBlocks / 9), kindergartensLeft = std::max(1, residentialBlocks / 8);
    int polyclinicsLeft = std::max(1, int(city.blocks.size()) / 90), hospitalsLeft = std::max(1, int(city.blocks.size()) / 260);

    for (size_t bi = 0; bi < city.blocks.size(); ++bi) {
        Block &blk = city.blocks[bi];
        // A block without ground could take no building, since every probe in fits() would fail.
        if (blk.ground.empty())
            continue;
        BlockFiller f(s, int(bi), rnd);
        const double r = length(polygonCentre(blk.quad)) / radius;
        // Blocks are tried in their order until one accepts the station. It comes first within its
        // block, so nothing else can occupy its place there.
        if (s.stationBlock < 0) {
            // Try to put the station into this block: beside the tracks nearest the centre.
            const size_t a = nearest > 0 ? nearest - 1 : 0, c = std::min(nearest + 1, rail.size() - 1);
            const Vec dir = normalized(rail[c] - rail[a]);
            Vec normal = rightOf(dir);
            // The normal is turned towards the origin, which puts the station on the centre's side
            // of the tracks whichever way the line's points run.
            if (dot(normal, Vec{0, 0} - rail[nearest]) < 0)
                normal = normal * -1.0;
            const bool small = city.params.size == CitySize::Small;
            const double w = small ? 60 : 90, d = small ? 16 : 22;
            // The place nearest the centre is tried first, then places along the track in steps of
            // 60 to either side.
            for (double shift : {0.0, 60.0, -60.0, 120.0, -120.0, 180.0, -180.0}) {
                const Vec base = rail[nearest] + dir * shift + normal * 32;
                if (!pointInPolygon(base + normal * (d / 2), blk.quad))
                    continue;
                const Polygon outline{base - dir * (w / 2), base + dir * (w / 2), base + dir * (w / 2) + normal * d, base - dir * (w / 2) + normal * d};
                Building b = makeBuilding(BuildingUse::Transport, 3, 4.5, outline);
                b.facility = Facility::RailwayStation;
                b.name = QStringLiteral("Железнодорожный вокзал «%1»").arg(QString::fromUtf8(kCityName));
                if (f.place(b, {outline}, -1, 3)) {
                    s.stationBlock = int(bi);
                    break;
                }
            }
        }
        // Fronts along the diagonal avenues that cross the block.
        if (blk.use != BlockUse::Park && blk.use != BlockUse::Riverside && blk.use != BlockUse::Square)
            fillAvenueFronts(f, city, r);
        switch (blk.use) {
        case BlockUse::Historic:
            fillHistoric(f, r);
            break;
        case BlockUse::Residential: {
            Facility middle = Facility::None;
            // One draw is held against rising limits: 3 percent hospital, 4 polyclinic, 13 school,
            // 14 kindergarten, the rest nothing. When a quota is used up its share passes on to
            // the next kind: 0.01 without hospitals left gives a polyclinic.
            const double u = rnd.unit();
            if (hospitalsLeft > 0 && u < 0.03) {
                middle = Facility::Hospital;
                --hospitalsLeft;
            } else if (polyclinicsLeft > 0 && u < 0.07) {
                middle = Facility::Polyclinic;
                --polyclinicsLeft;
            } else if (schoolsLeft > 0 && u < 0.2) {
                middle = Facility::School;
                --schoolsLeft;
            } else if (kindergartensLeft > 0 && u < 0.34) {
                middle = Facility::Kindergarten;
                --kindergartensLeft;
            }
            fillResidential(f, r, middle);
            break;
        }
        case BlockUse::Private:
            fillPrivate(f);
            break;
        case BlockUse::Industrial:
            fillIndustrial(f);
            break;
        case BlockUse::Square:
            placeNamedHall(f, 0, 80, 22, 8, Facility::Administration, BuildingUse::Public, 5, 4.2);
            placeNamedHall(f, 2, 56, 36, 10, Facility::Theatre, BuildingUse::Public, 4, 5.5);
            break;
        case BlockUse::Park:
        case BlockUse::Riverside:
            break;
        }
    }

    // Institutions every city has: where the quotas placed none (small cities), the biggest panel
    // building takes the part.
    for (Facility f : {Facility::School, Facility::Kindergarten, Facility::Polyclinic, Facility::Hospital}) {
        if (std::any_of(city.buildings.begin(), city.buildings.end(), [f](const Building &b) { return b.facility == f; }))
            continue;
        // A pointer into the vector is good enough here, as no building is added while it is held.
        // Areas are compared by absolute value, because their sign depends on the direction of the
        // outline.
        Building *best = nullptr;
        for (Building &b : city.buildings)
            if (b.facility == Facility::None && (b.use == BuildingUse::Panel || b.use == BuildingUse::Historic) &&
                (!best || std::fabs(polygonArea(b.outline)) > std::fabs(polygonArea(best->outline))))
                best = &b;
        if (best) {
            // Setting the facility also takes the building out of the search for the next
            // institution, so one building never fills two parts. It is named further down with
            // the others.
            best->facility = f;
            best->use = BuildingUse::Public;
        }
    }

    // One-off public buildings: the biggest historic or panel buildings nearest the centre.
    struct OneOff {
        Facility facility;
        const char *name;
        int floors;
    };
    // The order matters: a small city takes the first five, so the sports palace and the second
    // cinema appear in larger ones only.
    const OneOff oneOffs[] = {
        {Facility::Museum, "Краеведческий музей", 3},
        {Facility::Library, "Центральная городская библиотека им. А. С. Пушкина", 3},
        {Facility::Cinema, "Кинотеатр «Октябрь»", 3},
        {Facility::Market, "Центральный рынок", 2},
        {Facility::Church, "Храм Покрова Пресвятой Богородицы", 3},
        {Facility::SportsPalace, "Дворец спорта «Олимп»", 3},
        {Facility::Cinema, "Кинотеатр «Россия»", 3},
    };
    // Indices of ordinary buildings with an area above 350, sorted by distance from the centre.
    // Those made into institutions above are left out by their facility.
    std::vector<size_t> candidates;
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        const Building &b = city.buildings[i];
        if (b.facility == Facility::None && (b.use == BuildingUse::Historic || b.use == BuildingUse::Panel) &&
            std::fabs(polygonArea(b.outline)) > 350)
            candidates.push_back(i);
    }
    std::sort(candidates.begin(), candidates.end(), [&city](size_t a, size_t b) {
        return length(polygonCentre(city.buildings[a].outline)) < length(polygonCentre(city.buildings[b].outline));
    });
    size_t next = 0;
    const int oneOffCount = city.params.size == CitySize::Small ? 5 : int(std::size(oneOffs));
    for (int k = 0; k < oneOffCount && next < candidates.size(); ++k) {
        Building &b = city.buildings[candidates[next]];
        // Skips up to three candidates after each pick, so the public buildings spread out instead
        // of standing side by side.
        next += 1 + size_t(rnd.between(0, 3));
        b.facility = oneOffs[k].facility;
        b.name = QString::fromUtf8(oneOffs[k].name);
        b.use = BuildingUse::Public;
        b.floors = oneOffs[k].floors;
        b.height = b.floors * 4.5 + 2;
    }

    // Names of the numbered institutions.
    std::map<Facility, int> numbers;
    for (Building &b : city.buildings) {
        if (b.facility == Facility::Administration)
            b.name = QStringLiteral("Администрация города %1а").arg(QString::fromUtf8(kCityName));
        else if (b.facility == Facility::Theatre)
            b.name = QStringLiteral("Драматический театр им. А. П. Чехова");
        else if (b.name.isEmpty() && b.facility != Facility::None)
            b.name = ordinalName(b.facility, ++numbers[b.facility], rnd);
    }
}

// ---- Numbering ---------------------------------------------------------------------------------

namespace {

// Where a point lies along a street: the numbering coordinate, the side and the distance.
bool frontageOn(const Street &st, Vec p, Frontage &out)
{
    // The nearest segment over all parts of the street decides, the first one on a tie. The result
    // holds position, side and distance but not the street, which callers set themselves; a street
    // without segments gives false and leaves `out` as it was.
    double best = 1e300;
    for (const StreetPart &part : st.parts) {
        for (size_t i = 1; i < part.points.size(); ++i) {
            double t = 0;
            const double d = distanceToSegment(p, part.points[i - 1], part.points[i], &t);
            if (d >= best)
                continue;
            best = d;
            // The numbering coordinate is interpolated between the segment's ends: from 100 to 200
            // at a quarter of the way gives 125.
            const double a0 = part.along[i - 1], a1 = part.along[i];
            out.along = a0 + (a1 - a0) * t;
            Vec dir = part.points[i] - part.points[i - 1];
            // Points may be stored against the direction of numbering. Turning the direction
            // towards the growing coordinate keeps odd and even on the same sides along the whole
            // street.
            if (a1 < a0)
                dir = dir * -1.0;
            const Vec foot = part.points[i - 1] + (part.points[i] - part.points[i - 1]) * t;
            // Odd numbers on the left when walking from the street's start, even on the right.
            out.side = cross(dir, p - foot) > 0 ? 2 : 1;
            out.depth = d;
        }
    }
    return best < 1e300;
}

QString letter(int k)
{
    // Nine letters in order; an index beyond the last one gives the last letter again.
    static const QString letters = QStringLiteral("АБВГДЕЖИК");
    return QString(letters[std::min<int>(k, int(letters.size()) - 1)]);
}

} // namespace

// Works in two passes: every building is projected onto its street, and onto the second street at
// a corner, and entered in a list for that side of the street; then each list is sorted and
// numbered from the street's start.
void numberBuildings(City &city)
{
    // Streets near every point, for buildings placed without a street of their own.
    constexpr double cell = 250;
    QHash<qint64, std::vector<int>> near;
    // Packs the two cell indices into one key. The cast to 32 unsigned bits keeps a negative `cy`
    // from spreading its sign over the half that holds `cx`.
    auto key = [](int cx, int cy) { return (qint64(cx) << 32) ^ qint64(uint32_t(cy)); };
    for (size_t si = 0; si < city.streets.size(); ++si)
        for (const StreetPart &part : city.streets[si].parts)
            for (const Vec &v : part.points) {
                // Rounding down, not towards zero, keeps cells the same size around the origin: x
                // = -10 falls into cell -1, not into cell 0 with x = 10.
                std::vector<int> &list = near[key(int(std::floor(v.x / cell)), int(std::floor(v.y / cell)))];
                // Looking at the last entry is enough to avoid duplicates, because streets are
                // entered one after another.
                if (list.empty() || list.back() != int(si))
                    list.push_back(int(si));
            }

    struct Entry {
        int building;
        bool corner;
        double along;
        double depth;
    };
    // Two lists per street, odd side first: street 7 has its odd side at 14 and its even side at
    // 15.
    std::vector<std::vector<Entry>> sides(city.streets.size() * 2);
    for (size_t bi = 0; bi < city.buildings.size(); ++bi) {
        Building &b = city.buildings[bi];
        const Vec c = polygonCentre(b.outline);
        if (b.front.street < 0) {
            // Searches the building's cell and the eight around it, then takes the street with the
            // smallest distance to the building's centre. If no street has a point there, the
            // building stays without a street and a number.
            double best = 1e300;
            const int cx = int(std::floor(c.x / cell)), cy = int(std::floor(c.y / cell));
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int si : near.value(key(cx + dx, cy + dy))) {
                        Frontage f;
                        if (frontageOn(city.streets[size_t(si)], c, f) && f.depth < best) {
                            best = f.depth;
                            b.front = f;
                            b.front.street = si;
                        }
                    }
        } else {
            const int si = b.front.street;
            frontageOn(city.streets[size_t(si)], c, b.front);
            b.front.street = si;
        }
        if (b.corner.street >= 0) {
            const int si = b.corner.street;
            frontageOn(city.streets[size_t(si)], c, b.corner);
            b.corner.street = si;
        }
        if (b.front.street < 0)
            continue;
        // A corner building is entered twice, once per street, and so takes a number on both.
        sides[size_t(b.front.street) * 2 + size_t(b.front.side - 1)].push_back({int(bi), false, b.front.along, b.front.depth});
        if (b.corner.street >= 0)
            sides[size_t(b.corner.street) * 2 + size_t(b.corner.side - 1)].push_back({int(bi), true, b.corner.along, b.corner.depth});
    }

    for (size_t k = 0; k < sides.size(); ++k) {
        std::vector<Entry> &list = sides[k];
        if (list.empty())
            continue;
        const Street &st = city.streets[k / 2];
        const int parity = int(k % 2) == 0 ? 1 : 2;
        // Depth is measured from the street's axis to the building's centre. On a street 20 wide,
        // everything up to 45 belongs to the front row.
        const double frontLimit = st.width / 2 + 3 + 32;
        std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) { return a.along < b.along; });
        // Filled in the order of the sorted list, so it is sorted by position as well, which the
        // binary search below relies on.
        std::vector<std::pair<double, int>> fronts; // along, number
        int number = parity;
        for (const Entry &e : list) {
            // Buildings too deep are left for the second loop, except at a corner, where the
            // building gets a full number whatever its depth.
            if (e.depth > frontLimit && !e.corner)
                continue;
            Building &b = city.buildings[size_t(e.building)];
            (e.corner ? b.house1 : b.house) = QString::number(number);
            fronts.push_back({e.along, number});
            number += 2;
        }
        // Buildings behind the front row take the number of the nearest front building with a
        // letter: 12А, 12Б.
        std::map<int, int> letters;
        for (const Entry &e : list) {
            if (e.depth <= frontLimit || e.corner)
                continue;
            Building &b = city.buildings[size_t(e.building)];
            // Without a front row the first building behind takes a plain number and becomes the
            // reference for the rest: three such buildings on an odd side get 1, 1А and 1Б.
            if (fronts.empty()) {
                b.house = QString::number(number);
                fronts.push_back({e.along, number});
                number += 2;
                continue;
            }
            // Finds the first front building at or beyond this position; house numbers start at 1,
            // so the 0 in the pair sorts before an equal position. The one before is taken instead
            // if it is nearer or there is none beyond: 130 between 100 and 150 goes to 150.
            auto it = std::lower_bound(fronts.begin(), fronts.end(), std::make_pair(e.along, 0));
            if (it == fronts.end() || (it != fronts.begin() && e.along - (it - 1)->first < it->first - e.along))
                --it;
            const int base = it->second;
            // The count is kept per number, so letters start at А for each front building and
            // follow the position along the street.
            b.house = QString::number(base) + letter(letters[base]++);
        }
    }
    // A corner whose second number could not be given stays a plain building.
    for (Building &b : city.buildings)
        if (b.house1.isEmpty())
            b.corner = Frontage();
}

} // namespace democity
