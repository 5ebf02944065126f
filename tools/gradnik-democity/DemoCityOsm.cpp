/*
 * Turns the laid-out city into OpenStreetMap objects and writes them with libosmium. Points of the
 * plane are converted to longitude and latitude, then handed to a small collector that numbers the
 * objects. Nodes go into the output buffer at once, while ways and relations wait in memory until
 * the end, because they have to follow all the nodes in the file. The writer reports trouble by
 * exceptions, which are turned into an error message, and the partial file is removed.
 */
#include "DemoCityOsm.h"

#include "GeoProjection.h"

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/osm/box.hpp>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <utility>
#include <vector>

namespace democity {

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

// toStdString() encodes as UTF-8, the encoding of OSM text, so Cyrillic names pass through
// unchanged.
std::string utf8(const QString &s) { return s.toStdString(); }

// Collects the city as nodes, then ways, then relations (the order OSM files keep).
class OsmOut
{
public:
    // overwrite::no makes the writer refuse an existing file by itself, in addition to the check
    // in writeCityOsm.
    explicit OsmOut(const osmium::io::File &file, const osmium::io::Header &header) : m_writer(file, header, osmium::io::overwrite::no) {}

    // A node per point; returns the node IDs.
    std::vector<int64_t> nodes(const std::vector<Vec> &points, const osmium::Timestamp &time)
    {
        std::vector<int64_t> ids;
        ids.reserve(points.size());
        for (const Vec &p : points) {
            {
                // The inner block ends the builder's life before commit(): its destructor
                // completes the item in the buffer, and only a complete item may be committed. The
                // other builder blocks in this class follow the same rule.
                osmium::builder::NodeBuilder b{m_buffer};
                // Location takes longitude first, so x must already be the longitude in degrees,
                // not a plane coordinate.
                b.set_id(++m_nodeId).set_version(1).set_timestamp(time).set_location(osmium::Location{p.x, p.y});
            }
            m_buffer.commit();
            ids.push_back(m_nodeId);
            flushIfFull();
        }
        return ids;
    }
    void node(Vec p, const Tags &tags, const osmium::Timestamp &time)
    {
        {
            osmium::builder::NodeBuilder b{m_buffer};
            b.set_id(++m_nodeId).set_version(1).set_timestamp(time).set_location(osmium::Location{p.x, p.y});
            osmium::builder::TagListBuilder t{b};
            for (const auto &[k, v] : tags)
                t.add_tag(k, v);
        }
        m_buffer.commit();
        flushIfFull();
    }
    // A way over new nodes at the points (closed when `closed`); returns its ID.
    int64_t way(const std::vector<Vec> &points, bool closed, Tags tags, const osmium::Timestamp &time)
    {
        PendingWay w;
        w.refs = nodes(points, time);
        // A closed way repeats the first node's ID instead of adding another node: an outline of 4
        // points gives 4 nodes and 5 references.
        if (closed && !w.refs.empty())
            w.refs.push_back(w.refs.front());
        w.tags = std::move(tags);
        w.id = ++m_wayId;
        // The way waits here although its nodes are already in the buffer. Ways do not share
        // nodes, not even where two streets cross at the same point.
        m_ways.push_back(std::move(w));
        return m_wayId;
    }
    void relation(const std::vector<std::pair<int64_t, std::string>> &wayMembers, const Tags &tags)
    {
        // The members must be IDs returned by way(), since finish() writes each of them as a way
        // reference.
        m_relations.push_back({++m_relationId, wayMembers, tags});
    }
    // To be called once, after all objects have been added: it writes the waiting ways, then the
    // relations, and gives the buffer away and closes the writer.
    void finish(const osmium::Timestamp &time)
    {
        for (const PendingWay &w : m_ways) {
            {
                osmium::builder::WayBuilder b{m_buffer};
                b.set_id(w.id).set_version(1).set_timestamp(time);
                {
                    // The node list sits in its own block because it must be closed before the tag
                    // list of the same way is begun; two sub-builders may not be open on one
                    // parent at a time.
                    osmium::builder::WayNodeListBuilder n{b};
                    for (int64_t r : w.refs)
                        n.add_node_ref(r);
                }
                osmium::builder::TagListBuilder t{b};
                for (const auto &[k, v] : w.tags)
                    t.add_tag(k, v);
            }
            m_buffer.commit();
            flushIfFull();
        }
        for (const PendingRelation &r : m_relations) {
            {
                osmium::builder::RelationBuilder b{m_buffer};
                b.set_id(r.id).set_version(1).set_timestamp(time);
                {
                    osmium::builder::RelationMemberListBuilder m{b};
                    for (const auto &[ref, role] : r.members)
                        m.add_member(osmium::item_type::way, ref, role);
                }
                osmium::builder::TagListBuilder t{b};
                for (const auto &[k, v] : r.tags)
                    t.add_tag(k, v);
            }
            m_buffer.commit();
        }
        m_writer(std::move(m_buffer));
        // Closing explicitly lets a late write error surface as an exception that writeCityOsm can
        // report; a destructor could not pass it on.
        m_writer.close();
    }
    // IDs start at 1 and rise by one, so the last ID given out is also the count.
    int64_t nodeCount() const { return m_nodeId; }
    int64_t wayCount() const { return m_wayId; }
    int64_t relationCount() const { return m_relationId; }

private:
    struct PendingWay {
        int64_t id = 0;
        std::vector<int64_t> refs;
        Tags tags;
    };
    struct PendingRelation {
        int64_t id = 0;
        std::vector<std::pair<int64_t, std::string>> members;
        Tags tags;
    };
    void flushIfFull()
    {
        // Flushing at 8 MiB leaves 2 MiB of the 10 MiB buffer for the next object; a larger one
        // makes the buffer grow. The moved-from buffer cannot be written to, so a fresh one
        // replaces it.
        if (m_buffer.committed() > 8 * 1024 * 1024) {
            m_writer(std::move(m_buffer));
            m_buffer = osmium::memory::Buffer{kBufferSize, osmium::memory::Buffer::auto_grow::yes};
        }
    }
    static constexpr size_t kBufferSize = 10 * 1024 * 1024;
    osmium::io::Writer m_writer;
    osmium::memory::Buffer m_buffer{kBufferSize, osmium::memory::Buffer::auto_grow::yes};
    int64_t m_nodeId = 0, m_wayId = 0, m_relationId = 0;
    std::vector<PendingWay> m_ways;
    std::vector<PendingRelation> m_relations;
};

const char *highwayOf(StreetClass cls)
{
    switch (cls) {
    case StreetClass::Highway:
        return "primary";
    case StreetClass::Avenue:
        return "secondary";
    case StreetClass::Street:
        return "residential";
    case StreetClass::Lane:
        return "living_street";
    }
    return "residential";
}

// The facility decides first and the use only when the facility has no value of its own: a school
// in a Public building becomes "school", not "public". Uses without a case, such as Panel, Tower
// and Historic, end as "apartments".
const char *buildingOf(const Building &b)
{
    switch (b.facility) {
    case Facility::School:
        return "school";
    case Facility::Kindergarten:
        return "kindergarten";
    case Facility::Hospital:
    case Facility::Polyclinic:
        return "hospital";
    case Facility::Church:
        return "church";
    case Facility::RailwayStation:
        return "train_station";
    default:
        break;
    }
    switch (b.use) {
    case BuildingUse::Private:
        return b.wooden ? "cabin" : "house";
    case BuildingUse::Commercial:
        return "commercial";
    case BuildingUse::Industrial:
        return "industrial";
    case BuildingUse::Public:
        return "public";
    case BuildingUse::Transport:
        return "train_station";
    default:
        return "apartments";
    }
}

} // namespace

bool writeCityOsm(const City &cityIn, const QString &fileName, OsmWriteReport *report, QString *error)
{
    if (QFileInfo::exists(fileName)) {
        if (error)
            *error = QStringLiteral("файл %1 уже существует").arg(fileName);
        return false;
    }
    osmimport::GeoProjection projection;
    if (!projection.create(kDemoOriginLon, kDemoOriginLat, error))
        return false;
    // Plane -> degrees, every point of the model that is written.
    auto geo = [&](std::vector<Vec> pts) {
        // pts is a copy, so the city model keeps its plane coordinates. inverse() overwrites the
        // two arrays with the result, x becoming longitude and y latitude.
        std::vector<double> xs(pts.size()), ys(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            xs[i] = pts[i].x, ys[i] = pts[i].y;
        projection.inverse(xs.data(), ys.data(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            pts[i] = {xs[i], ys[i]};
        return pts;
    };
    const City &city = cityIn;
    // The first corner supplies the west and south of the header box and the second the east and
    // north. South comes from maxY, as the plane's y grows southwards. Each side gets a margin of
    // 600 plane units.
    std::vector<Vec> corners = geo({{city.minX - 600, city.maxY + 600}, {city.maxX + 600, city.minY - 600}});
    try {
        osmium::io::File file{QFile::encodeName(fileName).toStdString()};
        osmium::io::Header header;
        header.set("generator", "gradnik-democity");
        header.add_box(osmium::Box{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
        OsmOut out(file, header);
        // Every object carries 10:00 UTC of the publishing day rather than the current time, so
        // repeated exports of one city do not differ by their timestamps.
        const osmium::Timestamp time{static_cast<uint32_t>(QDateTime(city.published, QTime(10, 0), Qt::UTC).toSecsSinceEpoch())};

        out.node(geo({{0, 0}}).front(), {{"place", "city"}, {"name", utf8(city.name)}, {"population", "250000"}}, time);
        for (const Street &st : city.streets)
            for (const StreetPart &part : st.parts)
                out.way(geo(part.points), false, {{"highway", highwayOf(st.cls)}, {"name", utf8(st.label)}}, time);
        for (const auto &line : city.railways)
            out.way(geo(line), false, {{"railway", "rail"}}, time);
        if (city.river.size() >= 3)
            out.way(geo(city.river), true, {{"natural", "water"}, {"water", "river"}, {"name", utf8(city.riverName)}}, time);
        for (const Feature &f : city.features) {
            Tags tags;
            bool closed = true;
            switch (f.type) {
            case FeatureType::Park:
                tags = {{"leisure", "park"}};
                break;
            case FeatureType::Forest:
                tags = {{"landuse", "forest"}};
                break;
            case FeatureType::Square:
                tags = {{"place", "square"}};
                break;
            case FeatureType::Pond:
                tags = {{"natural", "water"}};
                break;
            case FeatureType::Pitch:
                tags = {{"leisure", "pitch"}};
                break;
            case FeatureType::Stream:
                tags = {{"waterway", "stream"}};
                // Streams and sidings are lines: closing them would join the last point back to
                // the first.
                closed = false;
                break;
            case FeatureType::Siding:
                tags = {{"railway", "rail"}, {"service", "siding"}};
                closed = false;
                break;
            default:
                // Inside the switch, continue still acts on the loop, so a feature type without a
                // case is left out of the file.
                continue;
            }
            if (f.points.size() < (closed ? 3u : 2u))
                continue;
            if (!f.name.isEmpty())
                tags.emplace_back("name", utf8(f.name));
            out.way(geo(f.points), closed, tags, time);
        }
        for (const Building &b : city.buildings) {
            Tags tags{{"building", buildingOf(b)},
                      {"building:levels", std::to_string(b.floors)},
                      {"height", QString::number(b.height, 'f', 1).toStdString()}};
            // An address needs both a street and a house number; the check also keeps a negative
            // street from being used as an index.
            if (b.front.street >= 0 && !b.house.isEmpty()) {
                tags.emplace_back("addr:street", utf8(city.streets[size_t(b.front.street)].label));
                tags.emplace_back("addr:housenumber", utf8(b.house));
                tags.emplace_back("addr:city", utf8(city.name));
            }
            if (!b.name.isEmpty())
                tags.emplace_back("name", utf8(b.name));
            out.way(geo(b.outline), true, tags, time);
            // Annexes get no address, so the house number appears once per building.
            for (const Polygon &annex : b.annexes)
                out.way(geo(annex), true, {{"building", "yes"}}, time);
        }
        // Districts as administrative boundaries: a relation over the outline's way.
        for (const District &d : city.districts) {
            if (d.outline.size() < 3)
                continue;
            // The outline way has no tags of its own; name and boundary level belong to the
            // relation.
            const int64_t way = out.way(geo(d.outline), true, {}, time);
            out.relation({{way, "outer"}},
                         {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "9"}, {"name", utf8(d.name)}});
        }
        out.finish(time);
        // Taken after finish(), so the counts are reported only once the file has been closed
        // without an error.
        if (report)
            *report = {out.nodeCount(), out.wayCount(), out.relationCount()};
    } catch (const std::exception &e) {
        // By now the unwinding has destroyed the writer, so the partial file is no longer in use
        // when it is removed.
        QFile::remove(fileName);
        if (error)
            *error = QStringLiteral("не удалось записать %1: %2").arg(fileName, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace democity
