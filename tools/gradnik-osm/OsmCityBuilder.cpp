/*
 * Builds the city model in one pass over an extract, and the order of steps matters. The centre is
 * found while points are still in degrees, then every geometry is projected in place, and all
 * later distances are in metres. Roads, buildings and address points share the street and town
 * dictionaries, which grow as names turn up, so districts are assigned to streets after the last
 * name is in. Geometry is moved out of the extract as it is used, while its building list is
 * trimmed to match the city's, because the ID file pairs the two by index.
 */
#include "OsmCityBuilder.h"

#include "GeoProjection.h"
#include "OsmNames.h"
#include "XemDictionary.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace osmimport {

using namespace democity;

namespace {

// Every point of the extract, for projecting them in place.
template<typename F>
void forEachLine(OsmExtract &e, F &&f)
{
    // The callback gets each point list exactly once, which matters because buildCity projects in
    // place and a second visit would project metres as if they were degrees. A new geometry in
    // OsmExtract has to be visited here too, or it stays in degrees.
    for (RawRoad &r : e.roads)
        f(r.points);
    for (RawLine &l : e.lines)
        f(l.points);
    auto shapes = [&](std::vector<AreaShape> &list) {
        for (AreaShape &s : list) {
            f(s.outer);
            for (Polygon &h : s.holes)
                f(h);
        }
    };
    for (RawArea &a : e.areas)
        shapes(a.shapes);
    for (RawBuilding &b : e.buildings)
        shapes(b.shapes);
    // A single position is passed as a one-element list and copied back, so callbacks need to
    // handle lists alone.
    auto point = [&](Vec &v) {
        std::vector<Vec> one{v};
        f(one);
        v = one.front();
    };
    for (RawDistrict &d : e.districts) {
        f(d.outline);
        point(d.at);
    }
    for (RawPlace &p : e.places)
        point(p.at);
    for (RawAddressPoint &a : e.addressPoints)
        point(a.at);
    for (OsmPoi &p : e.pois)
        point(p.at);
}

// The middle of the extract: its header's box, else the box of its data.
std::pair<double, double> centreOf(OsmExtract &e)
{
    // The header box counts when it has a positive size and is under 10 degrees wide; otherwise
    // the data decides. A box of 30.0..30.8 by 59.8..60.1 gives the centre (30.4, 59.95).
    if (e.hasHeaderBox && e.boxMaxLon > e.boxMinLon && e.boxMaxLat > e.boxMinLat && e.boxMaxLon - e.boxMinLon < 10)
        return {(e.boxMinLon + e.boxMaxLon) / 2, (e.boxMinLat + e.boxMaxLat) / 2};
    double minLon = 1e9, minLat = 1e9, maxLon = -1e9, maxLat = -1e9;
    forEachLine(e, [&](std::vector<Vec> &pts) {
        for (const Vec &v : pts) {
            minLon = std::min(minLon, v.x);
            maxLon = std::max(maxLon, v.x);
            minLat = std::min(minLat, v.y);
            maxLat = std::max(maxLat, v.y);
        }
    });
    // The minimum still above the maximum means no point was visited.
    if (minLon > maxLon)
        return {0, 0};
    return {(minLon + maxLon) / 2, (minLat + maxLat) / 2};
}

// Buildings found by the point: a coarse grid of their boxes.
class BuildingGrid
{
public:
    // Each building is listed in every 100 m cell its bounding box touches, so a lookup needs to
    // read just one cell. The grid keeps a reference and indices, so the vector has to outlive it
    // and must not change size or order meanwhile.
    explicit BuildingGrid(const std::vector<Building> &buildings) : m_buildings(buildings)
    {
        for (size_t i = 0; i < buildings.size(); ++i) {
            const Polygon &o = buildings[i].outline;
            double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
            for (const Vec &v : o) {
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            }
            // A box longer than 2000 m on a side is left out, so at() does not find that building;
            // the limit also caps an entry at 21 by 21 cells.
            if (o.empty() || maxX - minX > 2000 || maxY - minY > 2000)
                continue;
            for (int64_t cx = cell(minX); cx <= cell(maxX); ++cx)
                for (int64_t cy = cell(minY); cy <= cell(maxY); ++cy)
                    m_cells[key(cx, cy)].push_back(i);
        }
    }
    // The building whose outline holds the point, -1 when none.
    int at(Vec p) const
    {
        const auto it = m_cells.find(key(cell(p.x), cell(p.y)));
        if (it == m_cells.end())
            return -1;
        // Indices were added in ascending order, so where outlines overlap the building with the
        // lowest index wins.
        for (size_t i : it->second)
            if (pointInPolygon(p, m_buildings[i].outline))
                return int(i);
        return -1;
    }

private:
    // Rounding down rather than towards zero keeps cells equal in size across the centre: -50
    // falls in cell -1, 50 in cell 0.
    static int64_t cell(double v) { return int64_t(std::floor(v / 100.0)); }
    // The mask stops the sign bits of a negative y from spilling into the x half: x = 2, y = -1
    // gives 0x2FFFFFFFF.
    static int64_t key(int64_t x, int64_t y) { return (x << 32) ^ (y & 0xFFFFFFFF); }
    const std::vector<Building> &m_buildings;
    std::unordered_map<int64_t, std::vector<size_t>> m_cells;
};

} // namespace

// This text is the lookup key in the ID file, so changing its form would cut new imports off from
// the IDs already stored.
QString keyText(const OsmKey &key) { return QString(QLatin1Char(key.type)) + QString::number(key.id); }

bool buildCity(OsmExtract &e, const QString &name, const IdMemory &previous, City &city, CityBuildStats &stats, QString *error)
{
    // Reusing the earlier origin keeps coordinates comparable between imports, even when the new
    // extract has a different box.
    const auto [lon0, lat0] = previous.origin ? *previous.origin : centreOf(e);
    GeoProjection projection;
    if (!projection.create(lon0, lat0, error))
        return false;
    std::vector<double> xs, ys;
    // From here on the extract holds metres, including the points of interest that stay in it. The
    // two buffers are shared between calls, as forward wants x and y in separate arrays.
    forEachLine(e, [&](std::vector<Vec> &pts) {
        xs.resize(pts.size());
        ys.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            xs[i] = pts[i].x, ys[i] = pts[i].y;
        projection.forward(xs.data(), ys.data(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            pts[i] = {xs[i], ys[i]};
    });
    city.geo.projection = projection.definition();
    city.geo.originLon = lon0;
    city.geo.originLat = lat0;

    auto clean = [&](const QString &text) {
        bool changed = false;
        QString out = toCp1251Letters(text, &changed);
        if (changed)
            ++stats.transliterated;
        return out;
    };

    // The city's name: given, else the largest town of the extract.
    city.name = clean(name);
    if (city.name.isEmpty()) {
        const RawPlace *best = nullptr;
        // The strict comparison keeps the first of equally large towns, which also settles the
        // case where no population is known.
        for (const RawPlace &p : e.places)
            if (p.city && (!best || p.population > best->population))
                best = &p;
        if (best) {
            city.name = clean(best->name);
        } else {
            // No town in the extract: the town most addresses name.
            QHash<QString, int> votes;
            for (const RawBuilding &rb : e.buildings)
                if (!rb.address.city.isEmpty())
                    ++votes[rb.address.city];
            for (const RawAddressPoint &a : e.addressPoints)
                if (!a.address.city.isEmpty())
                    ++votes[a.address.city];
            QString top;
            // QHash has no fixed iteration order, so a tie goes to the name that sorts first: with
            // 40 votes each, the result is the same on every run.
            for (auto it = votes.begin(); it != votes.end(); ++it)
                if (top.isEmpty() || it.value() > votes.value(top) || (it.value() == votes.value(top) && it.key() < top))
                    top = it.key();
            city.name = top.isEmpty() ? QStringLiteral("Город") : clean(top);
        }
    }
    city.headerText = QStringLiteral("Gradnik city from OpenStreetMap");
    city.published = e.newest.isValid() ? e.newest : QDate::currentDate();
    city.params.size = CitySize::Default;

    // Streets: one dictionary entry per name (upper case), from the roads and the addresses.
    QHash<QString, int> streetIndex;
    int16_t nextStreetId = 0;
    // New IDs start one above the highest remembered one: if that is 41, the next new street gets
    // 42. readPrevious drops IDs from 32767 up, so the addition fits int16_t.
    for (auto it = previous.streets.begin(); it != previous.streets.end(); ++it)
        nextStreetId = std::max<int16_t>(nextStreetId, int16_t(it.value() + 1));
    // Returns an index into city.streets, not the street's ID, or -1 when the name is empty or no
    // ID is left. Names are matched in normalized form, and the first spelling met becomes the
    // label.
    auto streetOf = [&](const QString &raw, RoadClass cls) -> int {
        if (raw.isEmpty())
            return -1;
        const QString label = clean(raw);
        const QString key = XemDictionary::normalize(label);
        const auto found = streetIndex.constFind(key);
        if (found != streetIndex.constEnd()) {
            Street &s = city.streets[size_t(*found)];
            if (int(cls) < int(s.cls))
                s.cls = StreetClass(std::min(int(cls), 3));
            return *found;
        }
        // The key has to be normalized the same way as in writeIds, or known streets would get new
        // IDs. A remembered street keeps its ID even when the numbers for new ones have run out.
        int16_t id = previous.streets.value(key, -1);
        if (id < 0) {
            if (nextStreetId >= 32767) {
                ++stats.streetsOverLimit;
                return -1;
            }
            id = nextStreetId++;
        }
        Street s;
        s.id = id;
        s.name = label;
        s.label = label;
        s.grid = false;
        s.district = -1;
        s.cls = cls <= RoadClass::Trunk ? StreetClass::Highway : cls <= RoadClass::Secondary ? StreetClass::Avenue : StreetClass::Street;
        city.streets.push_back(s);
        streetIndex.insert(key, int(city.streets.size() - 1));
        return int(city.streets.size() - 1);
    };
    // Towns of the addresses other than the city itself.
    QHash<QString, int> townIndex;
    // Returns 0 for the city itself or a missing town, else a position in city.towns counted from
    // 1: the first other town gets 1. It compares against city.name, which therefore has to be
    // settled beforehand.
    auto townOf = [&](const QString &raw) -> int {
        if (raw.isEmpty())
            return 0;
        const QString t = clean(raw);
        const QString key = XemDictionary::normalize(t);
        if (key == XemDictionary::normalize(city.name))
            return 0;
        const auto found = townIndex.constFind(key);
        if (found != townIndex.constEnd())
            return *found;
        city.towns.push_back(t);
        townIndex.insert(key, int(city.towns.size()));
        return int(city.towns.size());
    };

    // The map's spatial index covers 64 km each way from the centre: what lies beyond stays out.
    auto tooFar = [&](const std::vector<Vec> &pts) {
        for (const Vec &v : pts)
            if (!(std::abs(v.x) < kPlaneHalfSize && std::abs(v.y) < kPlaneHalfSize)) {
                ++stats.outsidePlane;
                return true;
            }
        return false;
    };
    // Stops at the first far shape, so an object with several counts once. Holes are not tested,
    // as they lie within their outer ring.
    auto shapesTooFar = [&](const std::vector<AreaShape> &shapes) {
        for (const AreaShape &sh : shapes)
            if (tooFar(sh.outer))
                return true;
        return false;
    };
    for (RawRoad &r : e.roads) {
        if (tooFar(r.points))
            continue;
        Road road;
        road.cls = r.cls;
        road.points = std::move(r.points);
        // Road classes after Pedestrian get no dictionary entry, so their names do not use up
        // street IDs.
        road.street = r.cls <= RoadClass::Pedestrian ? streetOf(r.name, r.cls) : -1;
        road.width = roadWidth(r.cls);
        road.oneway = r.oneway;
        road.level = r.level;
        city.roads.push_back(std::move(road));
    }
    for (RawLine &l : e.lines)
        if (!tooFar(l.points))
            city.lines.push_back(LineFeature{l.kind, std::move(l.points), clean(l.name), l.level});
    for (RawArea &a : e.areas)
        if (!shapesTooFar(a.shapes))
            city.areas.push_back(Area{a.kind, std::move(a.shapes), clean(a.name)});

    // Buildings, with their IDs kept from the earlier import where there was one.
    int32_t nextBuildingId = 1;
    // Numbering starts at 1 because 0 stands for "not remembered" in the lookup below; with 812 as
    // the highest remembered ID, new buildings start at 813.
    for (auto it = previous.buildings.begin(); it != previous.buildings.end(); ++it)
        nextBuildingId = std::max(nextBuildingId, it.value() + 1);
    for (RawBuilding &rb : e.buildings) {
        if (shapesTooFar(rb.shapes)) {
            rb.key.type = 0; // not written: no ID is kept for it
            continue;
        }
        Building b;
        // Each building needs at least one shape: the first becomes the outline that address and
        // district lookups use, the others become annexes.
        b.outline = keyholeRing(rb.shapes.front());
        for (size_t k = 1; k < rb.shapes.size(); ++k)
            b.annexes.push_back(keyholeRing(rb.shapes[k]));
        b.use = rb.info.use;
        b.facility = rb.info.facility;
        b.wooden = rb.info.wooden;
        b.floors = rb.info.floors;
        b.height = rb.info.height;
        b.name = clean(rb.name);
        // Without a house number the street is not entered either, and the building stays open to
        // an address point later. House numbers are cut to 11 characters: "12-14 building" becomes
        // "12-14 build".
        if (!rb.address.house.isEmpty()) {
            b.front.street = streetOf(rb.address.street, RoadClass::Residential);
            b.house = clean(rb.address.house).left(11);
            b.town = townOf(rb.address.city);
        }
        std::vector<AreaShape>().swap(rb.shapes); // the model holds the rings now
        const int32_t id = previous.buildings.value(keyText(rb.key), 0);
        b.objectId = id > 0 ? id : nextBuildingId++;
        city.buildings.push_back(std::move(b));
    }
    // The extract's buildings stay in step with the city's, for the IDs written beside them.
    std::erase_if(e.buildings, [](const RawBuilding &rb) { return rb.key.type == 0; });
    // Other objects start at 2,000,000, or higher if building numbers have already passed that, so
    // the two ranges do not overlap.
    city.firstObjectId = std::max(kFirstOtherObjectId, nextBuildingId);

    // Address points give their building its address, when it has none.
    {
        // Created after the last building is added, since it refers to the vector; the loop below
        // changes address fields but no outlines.
        BuildingGrid grid(city.buildings);
        for (const RawAddressPoint &a : e.addressPoints) {
            const int bi = grid.at(a.at);
            // The first point on a building sets its address, and later ones find the house number
            // filled in and are skipped without being counted.
            if (bi < 0 || !city.buildings[size_t(bi)].house.isEmpty()) {
                if (bi < 0)
                    ++stats.addressesOffBuildings;
                continue;
            }
            Building &b = city.buildings[size_t(bi)];
            b.front.street = streetOf(a.address.street, RoadClass::Residential);
            b.house = clean(a.address.house).left(11);
            b.town = townOf(a.address.city);
        }
    }

    // Districts: one per name, an outline where there is one.
    QHash<QString, int> districtIndex;
    for (RawDistrict &d : e.districts) {
        const QString n = clean(d.name);
        const QString key = XemDictionary::normalize(n);
        const auto found = districtIndex.constFind(key);
        if (found != districtIndex.constEnd()) {
            District &have = city.districts[size_t(*found)];
            // A repeated name can only supply the outline the first entry lacked; the label
            // position moves with it so that the two agree.
            if (have.outline.empty() && !d.outline.empty()) {
                have.outline = std::move(d.outline);
                have.labelAt = d.at;
            }
            continue;
        }
        District district;
        district.name = n;
        district.label = n.toUpper();
        district.outline = std::move(d.outline);
        district.labelAt = d.at;
        city.districts.push_back(std::move(district));
        districtIndex.insert(key, int(city.districts.size() - 1));
    }
    // The first outline that holds the point wins at once, even over a nearer label. Otherwise the
    // nearest label under 3000 m away is taken, among districts without a usable outline: of
    // labels 800 m and 500 m away, the second. Returns -1 when nothing fits.
    auto districtAt = [&](Vec p) {
        int nearest = -1;
        double best = 1e300;
        for (size_t k = 0; k < city.districts.size(); ++k) {
            const District &d = city.districts[k];
            if (d.outline.size() >= 3) {
                if (pointInPolygon(p, d.outline))
                    return int(k);
                continue;
            }
            const double dist = length(d.labelAt - p);
            if (dist < best && dist < 3000)
                best = dist, nearest = int(k);
        }
        return nearest;
    };
    // Sized after all streetOf calls, so every street index fits. A street takes its district from
    // the middle point of its first road, points[2] of 5; streets known only from addresses keep
    // -1.
    std::vector<bool> placed(city.streets.size(), false);
    for (const Road &r : city.roads)
        if (r.street >= 0 && !placed[size_t(r.street)]) {
            placed[size_t(r.street)] = true;
            city.streets[size_t(r.street)].district = districtAt(r.points[r.points.size() / 2]);
        }
    // Unlike a street, a building gets index 0 instead of -1 when no district matches.
    for (Building &b : city.buildings)
        b.district = std::max(0, districtAt(polygonCentre(b.outline)));

    for (const RawPlace &p : e.places)
        city.places.push_back(PlaceLabel{p.kind, clean(p.name), p.at});

    // The extent of the city.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto extend = [&](const std::vector<Vec> &pts) {
        for (const Vec &v : pts) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
    };
    for (const Road &r : city.roads)
        extend(r.points);
    for (const Building &b : city.buildings)
        extend(b.outline);
    // Areas set the extent only when there are no roads or buildings, so a forest reaching far out
    // does not stretch a city that has them. With none of these, a 1 km square around the centre
    // is used.
    if (minX > maxX)
        for (const Area &a : city.areas)
            for (const AreaShape &s : a.shapes)
                extend(s.outer);
    if (minX > maxX)
        minX = minY = -500, maxX = maxY = 500;
    city.minX = minX, city.minY = minY, city.maxX = maxX, city.maxY = maxY;
    return true;
}

} // namespace osmimport
