#pragma once
// OsmRoutes: the public transport of an OSM extract for the directory's transport tables: route
// relations become routes of a transport kind with their stops in order, and the stops of all
// routes become one list in which a stop served by several routes appears once.

#include "OsmTags.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace osmdir {

// The kinds the transport type table lists; the first four are the demo city's.
enum class TransportKind : uint8_t { Bus = 1, Trolleybus = 2, Tram = 3, Minibus = 4, Subway = 5, LightRail = 6, Train = 7 };

// The kind's name in the type table ("Автобус", "Маршрутное такси", "Электропоезд").
QString transportKindName(TransportKind kind);
// The kind of a `route` value (bus, trolleybus, tram, share_taxi, minibus, subway, light_rail,
// train); nullopt for every other (hiking, bicycle, road ...).
std::optional<TransportKind> transportKindOf(const QString &routeValue);

enum class OsmElementType : uint8_t { Node, Way, Relation };

struct OsmElementRef {
    OsmElementType type = OsmElementType::Node;
    int64_t id = 0;
    bool operator==(const OsmElementRef &) const = default;
};

struct OsmMember {
    OsmElementRef ref;
    QString role;
};

struct OsmRelation {
    int64_t id = 0;
    OsmTags tags;
    std::vector<OsmMember> members; // in the relation's order
};

// A node or way that a relation refers to: its tags and, when known, its position (a way's
// centre) in the importer's plane in metres.
struct OsmElement {
    OsmTags tags;
    bool hasPosition = false;
    double x = 0;
    double y = 0;
};

// Finds a member's element; nullptr when the extract does not hold it.
using OsmElementLookup = std::function<const OsmElement *(const OsmElementRef &)>;

struct TransitStop {
    QString name;                       // `name:ru` over `name`; empty when unnamed
    bool hasPosition = false;
    double x = 0;                       // where its platform is, else its stop position
    double y = 0;
    std::vector<OsmElementRef> elements; // the platforms and stop positions that make it
};

struct TransitRoute {
    int64_t relation = 0;
    TransportKind kind = TransportKind::Bus;
    QString ref;                // "12"
    QString name;               // "№ 12 Вокзал — Северный", else `name`, else "№ 12"
    std::vector<int> stops;     // indexes into OsmTransport::stops, in order, each once
    std::vector<int64_t> ways;  // the ways of its line, in order (roles "", forward, backward)
};

struct TransitSummary {
    int routes = 0;
    int routesWithoutStops = 0;
    int stops = 0;
    int stopsWithoutName = 0;
    int missingMembers = 0; // stop members the extract does not hold (a route leaving the area)
};

struct OsmTransport {
    std::vector<TransitStop> stops;
    std::vector<TransitRoute> routes;
    TransitSummary summary;
};

// Two stops of the same name closer than this are one stop (the platforms of the two
// directions on either side of a street).
constexpr double kSameStopMetres = 300;

// Routes from every `type=route` relation of a transport kind, in the order given. A route
// relation without `route`, `ref` or `name` takes it from the `route_master` that lists it; the
// route_master itself adds no route (each direction stays a route of its own). Stops come from
// the stop and platform members in member order; a stop position next to a platform of the same
// name is one stop. Across routes, stops that share a platform or stop position, or have the same
// name and lie within kSameStopMetres, are one stop.
OsmTransport buildTransport(const std::vector<OsmRelation> &relations, const OsmElementLookup &lookup);

} // namespace osmdir
