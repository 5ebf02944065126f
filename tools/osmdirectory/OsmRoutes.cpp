// OsmRoutes: route relations to routes and one list of stops.

#include "OsmRoutes.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace osmdir {

namespace {

enum class MemberKind : uint8_t { Other, Stop, Platform, Path };

// What a member is to the route, by its role, and for members without a role by the tags of
// the node (older relations list their stops that way).
MemberKind memberKind(const OsmMember &member, const OsmElement *element)
{
    // Roles are compared in lower case and by prefix, so "stop_exit_only" counts as a stop and
    // "platform_entry_only" as a platform.
    QString role = member.role.trimmed().toLower();
    for (const char *direction : { "forward:", "backward:" }) // older roles "forward:stop"
        if (role.startsWith(QLatin1String(direction)))
            role = role.mid(qsizetype(qstrlen(direction)));
    if (role.startsWith(u"stop"))
        return MemberKind::Stop;
    if (role.startsWith(u"platform"))
        return MemberKind::Platform;
    // Any other role gives Other, and buildTransport() then skips the member without counting it.
    const bool pathRole = role.isEmpty() || role == u"forward" || role == u"backward" || role == u"hail_and_ride";
    if (!pathRole)
        return MemberKind::Other;
    // Decided without looking at the way's tags, so a way with one of these roles always joins the
    // route's line, even when the lookup does not know it.
    if (member.ref.type == OsmElementType::Way)
        return MemberKind::Path;
    // A node without a role can be judged only by its tags. If the lookup has no element for it,
    // it falls through to Other and is not counted as missing.
    if (member.ref.type == OsmElementType::Node && element) {
        // public_transport is asked first and wins over highway and railway when a node carries
        // several of these tags.
        const QString pt = tag(element->tags, QStringLiteral("public_transport"));
        if (pt == u"platform")
            return MemberKind::Platform;
        if (pt == u"stop_position")
            return MemberKind::Stop;
        const QString highway = tag(element->tags, QStringLiteral("highway"));
        const QString railway = tag(element->tags, QStringLiteral("railway"));
        if (highway == u"bus_stop")
            return MemberKind::Platform;
        if (railway == u"tram_stop" || railway == u"halt" || railway == u"station" || railway == u"stop")
            return MemberKind::Stop;
    }
    return MemberKind::Other;
}

struct RouteStop {
    MemberKind kind = MemberKind::Stop;
    TransitStop stop;
};

uint qHashRef(const OsmElementRef &ref)
{
    // OSM numbers nodes, ways and relations separately, so the type is mixed in to spread objects
    // of different types that share an id.
    return uint(qHash(ref.id) ^ (uint(ref.type) * 0x9E3779B9u));
}

struct RefHash {
    size_t operator()(const OsmElementRef &ref) const { return qHashRef(ref); }
};

// The one list of stops of all routes.
class StopRegistry
{
public:
    // Writes straight into the caller's vector, which must outlive the registry. Stops are
    // referred to by index, since pointers would dangle when the vector grows; no stop may be
    // removed or reordered while the registry is in use.
    explicit StopRegistry(std::vector<TransitStop> &stops) : m_stops(stops) {}

    // Returns the index of the stop, merging it into a known one where possible. A shared OSM
    // element decides first, then the same name within kSameStopMetres; otherwise the stop is new.
    // This is how several routes come to point at one stop.
    int add(const TransitStop &stop)
    {
        int found = -1;
        for (const OsmElementRef &ref : stop.elements) {
            const auto it = m_byElement.find(ref);
            if (it != m_byElement.end()) {
                found = it->second;
                break;
            }
        }
        // Without both a name and a position, a stop can be recognised only by its elements, so
        // unnamed stops are never merged by being close.
        if (found < 0 && !stop.name.isEmpty() && stop.hasPosition) {
            // Candidates are tried in the order they were added and the first within range is
            // taken, not the nearest.
            for (int candidate : m_byName.value(stop.name)) {
                const TransitStop &c = m_stops[size_t(candidate)];
                if (c.hasPosition && std::hypot(c.x - stop.x, c.y - stop.y) <= kSameStopMetres) {
                    found = candidate;
                    break;
                }
            }
        }
        if (found < 0) {
            m_stops.push_back(stop);
            found = int(m_stops.size()) - 1;
            if (!stop.name.isEmpty())
                m_byName[stop.name].append(found);
        } else {
            // The reference holds because this branch adds nothing to m_stops. The known stop
            // keeps its name and any position it has; only a missing position is filled in.
            TransitStop &into = m_stops[size_t(found)];
            for (const OsmElementRef &ref : stop.elements)
                if (std::find(into.elements.begin(), into.elements.end(), ref) == into.elements.end())
                    into.elements.push_back(ref);
            if (!into.hasPosition && stop.hasPosition) {
                into.hasPosition = true;
                into.x = stop.x;
                into.y = stop.y;
            }
        }
        // Registers all elements, so a later route that lists just one of them finds this stop.
        // emplace() leaves existing entries alone: an element stays with the stop it was first
        // given.
        for (const OsmElementRef &ref : stop.elements)
            m_byElement.emplace(ref, found);
        return found;
    }

private:
    std::vector<TransitStop> &m_stops;
    std::unordered_map<OsmElementRef, int, RefHash> m_byElement;
    QHash<QString, QList<int>> m_byName;
};

QString routeName(const QString &ref, const OsmTags &tags)
{
    const QString from = tag(tags, QStringLiteral("from"));
    const QString to = tag(tags, QStringLiteral("to"));
    // The composed form goes before the tagged name: ref 12 from "Вокзал" to "Парк" gives "№ 12
    // Вокзал — Парк". With parts missing, the name comes next, then the number alone, then the two
    // ends; with none of these the result is empty.
    if (!ref.isEmpty() && !from.isEmpty() && !to.isEmpty())
        return QStringLiteral("№ %1 %2 — %3").arg(ref, from, to);
    const QString name = russianName(tags);
    if (!name.isEmpty())
        return name;
    if (!ref.isEmpty())
        return QStringLiteral("№ ") + ref;
    if (!from.isEmpty() && !to.isEmpty())
        return from + QStringLiteral(" — ") + to;
    return QString();
}

} // namespace

QString transportKindName(TransportKind kind)
{
    switch (kind) {
    case TransportKind::Bus:
        return QStringLiteral("Автобус");
    case TransportKind::Trolleybus:
        return QStringLiteral("Троллейбус");
    case TransportKind::Tram:
        return QStringLiteral("Трамвай");
    case TransportKind::Minibus:
        return QStringLiteral("Маршрутное такси");
    case TransportKind::Subway:
        return QStringLiteral("Метро");
    case TransportKind::LightRail:
        return QStringLiteral("Скоростной трамвай");
    case TransportKind::Train:
        return QStringLiteral("Электропоезд");
    }
    return QString();
}

std::optional<TransportKind> transportKindOf(const QString &routeValue)
{
    // The whole value is compared, so a list such as "bus;tram" has no kind, and buildTransport()
    // leaves the relation out.
    const QString v = routeValue.trimmed().toLower();
    if (v == u"bus")
        return TransportKind::Bus;
    if (v == u"trolleybus")
        return TransportKind::Trolleybus;
    if (v == u"tram")
        return TransportKind::Tram;
    if (v == u"share_taxi" || v == u"minibus")
        return TransportKind::Minibus;
    if (v == u"subway")
        return TransportKind::Subway;
    if (v == u"light_rail")
        return TransportKind::LightRail;
    if (v == u"train")
        return TransportKind::Train;
    return std::nullopt;
}

OsmTransport buildTransport(const std::vector<OsmRelation> &relations, const OsmElementLookup &lookup)
{
    OsmTransport out;
    StopRegistry registry(out.stops);

    // What a route relation may take from the route_master that lists it.
    QHash<int64_t, const OsmTags *> masterOf;
    // A pass of its own, because a route_master may stand after its routes in the list. The first
    // master to list a route wins. The map stores pointers into relations, which stays unchanged
    // during the call.
    for (const OsmRelation &r : relations)
        if (tag(r.tags, QStringLiteral("type")) == u"route_master")
            for (const OsmMember &m : r.members)
                if (m.ref.type == OsmElementType::Relation && !masterOf.contains(m.ref.id))
                    masterOf.insert(m.ref.id, &r.tags);

    for (const OsmRelation &relation : relations) {
        if (tag(relation.tags, QStringLiteral("type")) != u"route")
            continue;
        // A copy, since tags of the master may be added to it. They only fill gaps: a route
        // without a ref under a master with ref 12 gets 12, while its own ref would stay.
        OsmTags tags = relation.tags;
        if (const OsmTags *master = masterOf.value(relation.id))
            for (const char *key : { "route", "ref", "name", "name:ru" })
                if (tag(tags, QLatin1String(key)).isEmpty() && !tag(*master, QLatin1String(key)).isEmpty())
                    tags.insert(QLatin1String(key), tag(*master, QLatin1String(key)));
        const std::optional<TransportKind> kind = transportKindOf(tags.value(QStringLiteral("route")));
        // Leaves before any member is read, so a relation of an unsupported kind adds no stops and
        // no counts to the summary.
        if (!kind)
            continue;

        TransitRoute route;
        route.relation = relation.id;
        route.kind = *kind;
        route.ref = tag(tags, QStringLiteral("ref"));
        route.name = routeName(route.ref, tags);

        std::vector<RouteStop> memberStops;
        // Limits a merge to two members. After a stop and its platform are joined, prev keeps the
        // kind of the first, so a second platform of the same name would be merged too; with the
        // flag it starts a new entry.
        bool lastPaired = false;
        for (const OsmMember &member : relation.members) {
            const OsmElement *element = lookup ? lookup(member.ref) : nullptr;
            const MemberKind kindOfMember = memberKind(member, element);
            if (kindOfMember == MemberKind::Path) {
                // Ways keep the order of the members and are taken without needing the looked-up
                // element, so missingMembers counts stops and platforms only.
                route.ways.push_back(member.ref.id);
                continue;
            }
            if (kindOfMember == MemberKind::Other)
                continue;
            if (!element) {
                ++out.summary.missingMembers;
                continue;
            }
            RouteStop s;
            s.kind = kindOfMember;
            s.stop.name = russianName(element->tags);
            s.stop.hasPosition = element->hasPosition;
            s.stop.x = element->x;
            s.stop.y = element->y;
            s.stop.elements.push_back(member.ref);
            // A stop position and its platform side by side with one name are one stop; the
            // platform's place is where people wait.
            if (!memberStops.empty() && !lastPaired) {
                RouteStop &prev = memberStops.back();
                if (prev.kind != s.kind && !s.stop.name.isEmpty() && prev.stop.name == s.stop.name) {
                    // Whichever of the two is the platform, in either order of the members. When
                    // the platform comes second and has no position, the stop keeps its own.
                    const RouteStop &platform = s.kind == MemberKind::Platform ? s : prev;
                    // Both elements stay with the joined stop, so another route that lists only
                    // the platform or only the stop position reaches the same registry entry.
                    prev.stop.elements.push_back(member.ref);
                    if (platform.stop.hasPosition) {
                        prev.stop.hasPosition = true;
                        prev.stop.x = platform.stop.x;
                        prev.stop.y = platform.stop.y;
                    }
                    lastPaired = true;
                    continue;
                }
            }
            lastPaired = false;
            memberStops.push_back(std::move(s));
        }
        // Registered only after pairing, so that both elements of a pair reach the registry
        // together.
        for (const RouteStop &s : memberStops) {
            const int index = registry.add(s.stop);
            // Each stop appears once per route, at its first place: a circular route that ends
            // where it began does not list that stop again.
            if (std::find(route.stops.begin(), route.stops.end(), index) == route.stops.end())
                route.stops.push_back(index);
        }
        // Such a route is counted but still kept, with its ways.
        if (route.stops.empty())
            ++out.summary.routesWithoutStops;
        out.routes.push_back(std::move(route));
    }
    // Totals are taken after all routes are read, as the stop list grows and merges until then.
    out.summary.routes = int(out.routes.size());
    out.summary.stops = int(out.stops.size());
    out.summary.stopsWithoutName
        = int(std::count_if(out.stops.begin(), out.stops.end(), [](const TransitStop &s) { return s.name.isEmpty(); }));
    return out;
}

} // namespace osmdir
