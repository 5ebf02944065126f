/*
 * Turns an OpenStreetMap file, or XML in memory, into the lists and counters of an OsmExtract.
 * Both entry points end in readFile, which goes through the input twice: first for the relations
 * that make multipolygons, then for all objects, with Collector sorting them and receiving the
 * finished areas as well. The functions of OsmTags decide what most objects are. Collector writes
 * straight into the caller's OsmExtract, so after a failure it may hold part of the data.
 * Coordinates stay in degrees, longitude first.
 */
#include "OsmReader.h"

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <string_view>

namespace osmimport {

namespace {

using LocationIndex = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
using LocationHandler = osmium::handler::NodeLocationsForWays<LocationIndex>;

// A missing tag arrives as a null pointer and becomes an empty string, as does a tag of spaces
// only, so callers need only test isEmpty().
QString text(const char *value) { return value ? QString::fromUtf8(value).trimmed() : QString(); }

// `name:ru` over `name`.
QString nameOf(const osmium::TagList &tags)
{
    const QString ru = text(tags["name:ru"]);
    return ru.isEmpty() ? text(tags["name"]) : ru;
}

OsmAddress addressOf(const osmium::TagList &tags)
{
    OsmAddress a;
    a.house = text(tags["addr:housenumber"]);
    a.street = text(tags["addr:street"]);
    if (a.street.isEmpty())
        a.street = text(tags["addr:place"]);
    a.city = text(tags["addr:city"]);
    return a;
}

OsmTagPairs tagPairs(const osmium::TagList &tags)
{
    OsmTagPairs pairs;
    pairs.reserve(tags.size());
    for (const osmium::Tag &t : tags)
        pairs.emplace_back(t.key(), t.value());
    return pairs;
}

// Keys that make a point or area a place of interest for the directory and transport sections.
bool isPoi(const osmium::TagList &tags)
{
    static const char *const keys[] = {"amenity", "shop", "office", "craft", "healthcare", "tourism", "leisure", "sport",
                                       "club", "emergency", "historic", "public_transport"};
    for (const char *k : keys)
        if (tags.has_key(k))
            return true;
    const char *h = tags["highway"];
    const char *r = tags["railway"];
    return (h && std::strcmp(h, "bus_stop") == 0) || (r && (std::strcmp(r, "tram_stop") == 0 || std::strcmp(r, "station") == 0 ||
                                                            std::strcmp(r, "halt") == 0));
}

// Gives nothing for other values such as suburb, which isDistrict handles. city is set on every
// call and is true for city and town only.
std::optional<PlaceKind> placeKind(const osmium::TagList &tags, bool &city)
{
    const char *p = tags["place"];
    city = false;
    if (!p)
        return std::nullopt;
    const std::string_view v(p);
    if (v == "city" || v == "town") {
        city = true;
        return PlaceKind::Town;
    }
    if (v == "village" || v == "hamlet")
        return PlaceKind::Village;
    if (v == "locality" || v == "isolated_dwelling")
        return PlaceKind::Locality;
    return std::nullopt;
}

Vec at(const osmium::Location &l) { return {l.lon(), l.lat()}; }

class Collector : public osmium::handler::Handler
{
public:
    Collector(OsmExtract &out, const std::optional<GeoBox> &box, const ProgressFn &progress) : m_out(out), m_box(box), m_progress(progress)
    {
    }

    // One node can give several records: a shop with a house number gives an address point and a
    // point of interest. Nodes are counted before any test, so counts.nodes includes untagged ones
    // and those outside the box.
    void node(const osmium::Node &node) noexcept
    {
        ++m_out.counts.nodes;
        tick();
        noteTime(node);
        if (node.tags().empty())
            return;
        guarded([&] {
            const osmium::Location l = node.location();
            if (!l.valid())
                return;
            if (m_box && !m_box->contains(l.lon(), l.lat())) {
                ++m_out.counts.outsideBox;
                return;
            }
            const osmium::TagList &tags = node.tags();
            const OsmKey key{'n', node.id()};
            bool city = false;
            if (const auto kind = placeKind(tags, city)) {
                RawPlace p;
                p.key = key;
                p.kind = *kind;
                p.city = city;
                p.name = nameOf(tags);
                p.population = tags["population"] ? std::atol(tags["population"]) : 0;
                p.at = at(l);
                if (!p.name.isEmpty())
                    m_out.places.push_back(std::move(p));
            }
            if (isDistrict(tags)) {
                const QString name = nameOf(tags);
                if (!name.isEmpty())
                    m_out.districts.push_back(RawDistrict{key, name, {}, at(l)});
            }
            if (tags.has_key("addr:housenumber"))
                m_out.addressPoints.push_back(RawAddressPoint{key, addressOf(tags), at(l)});
            if (isPoi(tags))
                m_out.pois.push_back(OsmPoi{key, at(l), tagPairs(tags)});
        });
    }

    // A way becomes a road or a line, not both; if both tags are recognised, the road wins. It is
    // kept whole, without clipping, if at least one of its nodes lies in the box.
    void way(const osmium::Way &way) noexcept
    {
        ++m_out.counts.ways;
        tick();
        noteTime(way);
        guarded([&] {
            const osmium::TagList &tags = way.tags();
            const std::optional<RoadClass> road = roadClass(tags);
            const std::optional<LineKind> line = road ? std::nullopt : lineKind(tags);
            if (!road && !line)
                return;
            std::vector<Vec> points;
            points.reserve(way.nodes().size());
            // inside starts true without a box, so the test in the loop stops before it would
            // dereference an empty m_box.
            bool missing = false, inside = !m_box;
            for (const osmium::NodeRef &n : way.nodes()) {
                const osmium::Location l = n.location();
                if (!l.valid()) {
                    missing = true;
                    continue;
                }
                inside = inside || m_box->contains(l.lon(), l.lat());
                points.push_back(at(l));
            }
            if (missing)
                ++m_out.counts.missingNodeWays;
            // With 3 of 5 nodes located, the remaining points are joined across the gap. With 1 of
            // 5 the way is dropped and counted in both missingNodeWays and droppedWays.
            if (points.size() < 2) {
                if (missing)
                    ++m_out.counts.droppedWays;
                return;
            }
            if (!inside) {
                ++m_out.counts.outsideBox;
                return;
            }
            const OsmKey key{'w', way.id()};
            if (road)
                m_out.roads.push_back(RawRoad{key, *road, isOneway(tags), roadLevel(tags), std::move(points), nameOf(tags)});
            else
                m_out.lines.push_back(RawLine{key, *line, roadLevel(tags), std::move(points), nameOf(tags)});
        });
    }

    // Only route relations are taken here; multipolygons come back through area(). The box is not
    // applied, so routes outside it are kept too.
    void relation(const osmium::Relation &relation) noexcept
    {
        ++m_out.counts.relations;
        noteTime(relation);
        guarded([&] {
            const char *type = relation.tags()["type"];
            if (!type || std::strcmp(type, "route") != 0)
                return;
            OsmRouteRelation r;
            r.id = relation.id();
            r.tags = tagPairs(relation.tags());
            for (const osmium::RelationMember &m : relation.members())
                r.members.push_back({osmium::item_type_to_char(m.type()), m.ref(), m.role()});
            m_out.routes.push_back(std::move(r));
        });
    }

    // Receives closed ways and multipolygon relations after assembly. An area gives at most one
    // kind of map record, tried in the order building, ground, boundary, district. All but
    // boundaries can be recorded as a point of interest besides.
    void area(const osmium::Area &area) noexcept
    {
        guarded([&] {
            const osmium::TagList &tags = area.tags();
            const std::optional<BuildingInfo> building = buildingInfo(tags);
            const std::optional<AreaKind> kind = building ? std::nullopt : areaKind(tags);
            const bool district = isDistrict(tags);
            const bool boundary = !district && isOuterBoundary(tags);
            const bool poi = isPoi(tags);
            if (!building && !kind && !district && !boundary && !poi)
                return;
            std::vector<AreaShape> shapes;
            bool inside = !m_box;
            for (const osmium::OuterRing &outer : area.outer_rings()) {
                AreaShape s;
                for (const osmium::NodeRef &n : outer) {
                    s.outer.push_back(at(n.location()));
                    inside = inside || m_box->contains(n.location().lon(), n.location().lat());
                }
                for (const osmium::InnerRing &inner : area.inner_rings(outer)) {
                    Polygon hole;
                    for (const osmium::NodeRef &n : inner)
                        hole.push_back(at(n.location()));
                    s.holes.push_back(std::move(hole));
                }
                shapes.push_back(std::move(s));
            }
            // No outer ring means that the assembler could not build the geometry;
            // create_empty_areas in readFile makes such areas arrive here to be counted.
            if (shapes.empty()) {
                ++m_out.counts.brokenAreas;
                return;
            }
            if (!inside) {
                ++m_out.counts.outsideBox;
                return;
            }
            // Area ids are derived from the source object, 2n for way n and 2n+1 for relation n.
            // orig_id() undoes this, and the letter keeps way 100 apart from relation 100.
            const OsmKey key{area.from_way() ? 'w' : 'r', area.orig_id()};
            const QString name = nameOf(tags);
            if (building) {
                // shapes is copied, not moved, because the point of interest step below still
                // needs the first outline.
                m_out.buildings.push_back(RawBuilding{key, *building, shapes, addressOf(tags), name});
            } else if (kind) {
                m_out.areas.push_back(RawArea{key, *kind, shapes, name});
            } else if (boundary) {
                // One line for each outer ring. The outlines are moved out, so the return must
                // come before the point of interest step, which would read an emptied ring.
                for (AreaShape &s : shapes)
                    m_out.lines.push_back(RawLine{key, LineKind::Boundary, 0, std::move(s.outer), QString()});
                return;
            } else if (district && !name.isEmpty()) {
                // A district in several parts is reduced to its largest outline, without holes.
                // abs() makes the comparison independent of ring direction.
                size_t largest = 0;
                for (size_t i = 1; i < shapes.size(); ++i)
                    if (std::abs(democity::polygonArea(shapes[i].outer)) > std::abs(democity::polygonArea(shapes[largest].outer)))
                        largest = i;
                m_out.districts.push_back(RawDistrict{key, name, shapes[largest].outer, democity::polygonCentre(shapes[largest].outer)});
            }
            if (poi)
                m_out.pois.push_back(OsmPoi{key, democity::polygonCentre(shapes.front().outer), tagPairs(tags)});
        });
    }

private:
    // The handler methods are noexcept, so an exception leaving them would end the program. Caught
    // here, it costs one object and adds to counts.damaged; records pushed before the throw stay.
    template<typename F>
    void guarded(F &&f) noexcept
    {
        try {
            f();
        } catch (const std::exception &) {
            ++m_out.counts.damaged;
        }
    }

    // Runs before any filtering, so the newest time covers the whole file and not just what is
    // kept. Objects without a timestamp are passed over.
    void noteTime(const osmium::OSMObject &o)
    {
        const osmium::Timestamp t = o.timestamp();
        if (t.valid() && t.seconds_since_epoch() > m_newest)
            m_newest = t.seconds_since_epoch();
    }

    // Counts nodes and ways together and reports once per 2,000,000 of them. With an empty
    // progress function the condition stops at its first part, so nothing is counted or called.
    void tick()
    {
        if (m_progress && ++m_ticks % 2000000 == 0)
            m_progress(QStringLiteral("прочитано: %1 точек, %2 линий").arg(m_out.counts.nodes).arg(m_out.counts.ways));
    }

public:
    uint32_t m_newest = 0;

private:
    OsmExtract &m_out;
    std::optional<GeoBox> m_box;
    // Held by reference, so the function passed in must outlive the collector.
    const ProgressFn &m_progress;
    int64_t m_ticks = 0;
};

// Selects the relations and closed ways to assemble: those with at least one of these keys. Others
// never reach Collector::area, so a new key tested there needs an entry here too.
osmium::TagsFilter areaFilter()
{
    osmium::TagsFilter filter{false};
    for (const char *key : {"building", "landuse", "natural", "leisure", "waterway", "water", "amenity", "boundary", "place", "shop",
                            "office", "tourism", "highway", "historic", "healthcare", "craft"})
        filter.add_rule(true, osmium::TagMatcher{key});
    return filter;
}

bool readFile(const osmium::io::File &file, const std::optional<GeoBox> &box, OsmExtract &out, const ProgressFn &progress, QString *error)
{
    auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    try {
        osmium::area::Assembler::config_type config;
        config.create_empty_areas = true;
        osmium::area::MultipolygonManager<osmium::area::Assembler> areas{config, areaFilter()};
        if (progress)
            progress(QStringLiteral("чтение многоугольников..."));
        // First pass. The manager has to know the multipolygon relations and their members before
        // the ways stream past in the second.
        osmium::relations::read_relations(file, areas);

        LocationIndex index;
        LocationHandler locations{index};
        // An extract cut at a border can refer to nodes it does not contain. Without this call the
        // handler would throw at such a way; with it the location stays invalid and way() counts
        // the gap.
        locations.ignore_errors();
        Collector collector(out, box, progress);
        osmium::io::Reader reader{file};
        const osmium::Box headerBox = reader.header().box();
        if (headerBox.valid()) {
            out.hasHeaderBox = true;
            out.boxMinLon = headerBox.bottom_left().lon();
            out.boxMinLat = headerBox.bottom_left().lat();
            out.boxMaxLon = headerBox.top_right().lon();
            out.boxMaxLat = headerBox.top_right().lat();
        }
        // The order of the handlers matters: each object goes to locations first, so a way has its
        // coordinates when collector and the area assembler see it. The callback gets finished
        // areas in buffers and passes them to Collector::area.
        osmium::apply(reader, locations, collector, areas.handler([&collector](osmium::memory::Buffer &&buffer) {
            osmium::apply(buffer, collector);
        }));
        // Closed explicitly so that a late read error is thrown here and reported; the destructor
        // would swallow it.
        reader.close();
        areas.for_each_incomplete_relation([&](const osmium::relations::RelationHandle &) { ++out.counts.incompleteRelations; });
        if (collector.m_newest > 0)
            out.newest = QDateTime::fromSecsSinceEpoch(collector.m_newest, Qt::UTC).date();
    } catch (const std::exception &e) {
        return failed(QStringLiteral("файл повреждён или не является файлом OpenStreetMap (%1)").arg(QString::fromUtf8(e.what())));
    }
    // Refuses a well-formed file without objects. The test relies on out coming in with zero
    // counters.
    if (out.counts.nodes == 0 && out.counts.ways == 0 && out.counts.relations == 0)
        return failed(QStringLiteral("в файле нет данных OpenStreetMap"));
    return true;
}

} // namespace

bool readOsmFile(const QString &path, const std::optional<GeoBox> &box, OsmExtract &out, const ProgressFn &progress, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (error)
            *error = QStringLiteral("файл %1 не найден или недоступен для чтения").arg(path);
        return false;
    }
    const QString lower = path.toLower();
    // libosmium chooses format and compression by the file name, so other endings are refused
    // before it is asked.
    if (!lower.endsWith(QLatin1String(".osm")) && !lower.endsWith(QLatin1String(".osm.pbf")) && !lower.endsWith(QLatin1String(".pbf")) &&
        !lower.endsWith(QLatin1String(".osm.bz2")) && !lower.endsWith(QLatin1String(".osm.gz"))) {
        if (error)
            *error = QStringLiteral("файл %1 не похож на выгрузку OpenStreetMap: ожидается .osm.pbf, .osm или .osm.bz2").arg(path);
        return false;
    }
    try {
        const osmium::io::File file{QFile::encodeName(path).toStdString()};
        return readFile(file, box, out, progress, error);
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("не удалось открыть %1: %2").arg(path, QString::fromUtf8(e.what()));
        return false;
    }
}

bool readOsmXml(const QByteArray &xml, const std::optional<GeoBox> &box, OsmExtract &out, QString *error)
{
    try {
        const osmium::io::File file{xml.constData(), size_t(xml.size()), "osm"};
        // The empty progress function is a temporary that lives until readFile returns, long
        // enough for the collector's reference. The XML bytes must stay valid for both passes.
        return readFile(file, box, out, {}, error);
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("не удалось прочитать данные OpenStreetMap: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace osmimport
