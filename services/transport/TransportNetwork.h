#pragma once
// The public-transport network as the transport section searches it: the routes of Transport.ADT,
// the stops of Stop.ADT with their route links (StopMarch.ADT), and the stop and route indexes
// with hashed look-ups, built once per data load. A search between two stops gives the direct
// routes and every variant with one change, in a fixed order and with duplicates kept:
//
//   - Stops are kept in Stop.ADT's natural order; each stop's routes in the order of its link
//     records (the LINKSTOP order: link records of one stop in table order), a duplicated link
//     giving a duplicated entry.
//   - A route's stops are the stops that link to it, each once, in the order in which the stop
//     walk meets them.
//   - A stop ID or route ID standing more than once is found at its first place.
//   - Direct routes: each route of the first stop, in order, that also serves the last stop.
//   - One change: for each route a of the first stop and, within it, each route b of the last
//     stop (both in link order), unless a and b are the same route, the first stop of a's stop
//     list that b also serves, if any. No ranking and no removal of duplicates.
//   - The same stop as first and last, or a stop the network does not hold, gives nothing.

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

class TDM;

// One route (a Transport.ADT row).
struct TransportRoute {
    int ID = 0;
    QString Name;
    QString TypeStr; // the kind of transport (TypeTransport.ADT Name by Typ)
    int IdMap = 0; // ID of the route's line object on the map
};

// One stop: a Stop.ADT row and the March_ID of each of its link records, in link order.
struct TOstanov {
    int ID = 0;
    QString Name;
    std::vector<int> Marshrut;
};

// One route as the index sees it: the stops it serves, each once, in order of first appearance.
struct TMarshrut {
    int ID = 0;
    std::vector<int> Ostanov;
};

// One variant with a change: board Marshrut1 at the first stop, change at Ostanov, ride
// Marshrut2 to the last stop.
struct TPeresadka {
    int Marshrut1 = 0;
    int Ostanov = 0;
    int Marshrut2 = 0;
    bool operator==(const TPeresadka &other) const = default;
};

struct TransportSearchResult {
    std::vector<int> DirectRoutes; // route IDs
    std::vector<TPeresadka> Transfers;
    bool operator==(const TransportSearchResult &other) const = default;
};

class TransportNetwork
{
public:
    // Reads Transport.ADT (with its TypeStr look-up) through the data module's TransportTable.
    void loadRoutes(TDM &dm);
    // Reads Stop.ADT in natural order and the link records of every stop, then builds the indexes.
    void loadStops(TDM &dm);
    // For tests and tools: the routes and the stops (in table order) given directly.
    void setRoutes(std::vector<TransportRoute> routes);
    void setStops(std::vector<TOstanov> stops);

    const std::vector<TransportRoute> &routes() const { return m_routes; }
    const std::vector<TOstanov> &stops() const { return m_stops; }
    // The index of routes, in order of first appearance in the stop walk.
    const std::vector<TMarshrut> &routeIndex() const { return m_routeIndex; }

    // The first Transport.ADT row with that ID, or nullptr.
    const TransportRoute *route(int id) const;
    // The first Stop.ADT row with that ID, or nullptr.
    const TOstanov *stop(int id) const;

    // SearchRoutes between two stop IDs.
    TransportSearchResult search(int fromStopId, int toStopId) const;

private:
    void buildStopIndex();

    std::vector<TransportRoute> m_routes;
    QHash<int, int> m_routeById; // route ID -> first position in m_routes

    std::vector<TOstanov> m_stops;
    QHash<int, int> m_stopById; // stop ID -> first position in m_stops
    std::vector<TMarshrut> m_routeIndex;
    QHash<int, int> m_routeIndexById; // route ID -> position in m_routeIndex
    // Per entry of m_routeIndex: the stops it serves, for membership tests.
    std::vector<QSet<int>> m_routeStopSets;
};
