// The transport network and its indexes (see TransportNetwork.h).

#include "TransportNetwork.h"

#include "DataMod.h"

#include <QStringList>

namespace {

// Every row of a view in its order, with the named fields read into the row cache first.
template<typename RowFn> void forEachRow(TTableView &view, const QStringList &fields, RowFn &&row)
{
    if (!view.Active())
        return;
    view.Prefetch(fields);
    for (view.First(); !view.Eof(); view.Next())
        row(view);
}

} // namespace

void TransportNetwork::loadRoutes(TDM &dm)
{
    std::vector<TransportRoute> routes;
    TTableView &table = *dm.TransportTable;
    TField &id = table.FieldByName(QStringLiteral("ID"));
    TField &name = table.FieldByName(QStringLiteral("Name"));
    TField &type = table.FieldByName(QStringLiteral("TypeStr"));
    TField &idMap = table.FieldByName(QStringLiteral("IdMap"));
    forEachRow(table, { QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Typ"), QStringLiteral("IdMap") },
        [&](TTableView &) { routes.push_back({ id.AsInteger(), name.AsString(), type.AsString(), idMap.AsInteger() }); });
    setRoutes(std::move(routes));
}

void TransportNetwork::loadStops(TDM &dm)
{
    // The link records of all stops in one pass, grouped by stop: within one stop they keep
    // table order, which is the order the stop's detail view (index LINKSTOP) walks them in.
    QHash<int, std::vector<int>> links;
    TTableView scan(QStringLiteral("StopMarchScan"), dm.StopMarchTable->Database(), &dm.StopMarchTable->TableDef());
    if (scan.Open()) {
        TField &stop = scan.FieldByName(QStringLiteral("LinkStop"));
        TField &route = scan.FieldByName(QStringLiteral("March_ID"));
        forEachRow(scan, { QStringLiteral("LinkStop"), QStringLiteral("March_ID") },
            [&](TTableView &) { links[stop.AsInteger()].push_back(route.AsInteger()); });
        scan.Close();
    }

    std::vector<TOstanov> stops;
    TTableView &table = *dm.StopTable;
    TField &id = table.FieldByName(QStringLiteral("ID"));
    TField &name = table.FieldByName(QStringLiteral("Name"));
    forEachRow(table, { QStringLiteral("ID"), QStringLiteral("Name") }, [&](TTableView &) {
        const int stopId = id.AsInteger();
        stops.push_back({ stopId, name.AsString(), links.value(stopId) });
    });
    setStops(std::move(stops));
}

void TransportNetwork::setRoutes(std::vector<TransportRoute> routes)
{
    m_routes = std::move(routes);
    m_routeById.clear();
    m_routeById.reserve(qsizetype(m_routes.size()));
    for (size_t k = m_routes.size(); k-- > 0;)
        m_routeById.insert(m_routes[k].ID, int(k)); // from the end, so the first place stays
}

void TransportNetwork::setStops(std::vector<TOstanov> stops)
{
    m_stops = std::move(stops);
    buildStopIndex();
}

void TransportNetwork::buildStopIndex()
{
    m_stopById.clear();
    m_stopById.reserve(qsizetype(m_stops.size()));
    for (size_t k = m_stops.size(); k-- > 0;)
        m_stopById.insert(m_stops[k].ID, int(k)); // from the end, so the first place stays

    m_routeIndex.clear();
    m_routeIndexById.clear();
    m_routeStopSets.clear();
    for (const TOstanov &stop : m_stops) {
        for (const int routeId : stop.Marshrut) {
            auto it = m_routeIndexById.constFind(routeId);
            int entry;
            if (it == m_routeIndexById.cend()) {
                entry = int(m_routeIndex.size());
                m_routeIndexById.insert(routeId, entry);
                m_routeIndex.push_back({ routeId, {} });
                m_routeStopSets.emplace_back();
            } else {
                entry = *it;
            }
            QSet<int> &served = m_routeStopSets[size_t(entry)];
            if (!served.contains(stop.ID)) {
                served.insert(stop.ID);
                m_routeIndex[size_t(entry)].Ostanov.push_back(stop.ID);
            }
        }
    }
}

const TransportRoute *TransportNetwork::route(int id) const
{
    const auto it = m_routeById.constFind(id);
    return it == m_routeById.cend() ? nullptr : &m_routes[size_t(*it)];
}

const TOstanov *TransportNetwork::stop(int id) const
{
    const auto it = m_stopById.constFind(id);
    return it == m_stopById.cend() ? nullptr : &m_stops[size_t(*it)];
}

TransportSearchResult TransportNetwork::search(int fromStopId, int toStopId) const
{
    TransportSearchResult result;
    const auto from = m_stopById.constFind(fromStopId);
    const auto to = m_stopById.constFind(toStopId);
    if (from == m_stopById.cend() || to == m_stopById.cend() || *from == *to)
        return result;
    const std::vector<int> &first = m_stops[size_t(*from)].Marshrut;
    const std::vector<int> &last = m_stops[size_t(*to)].Marshrut;

    // Direct routes.
    QSet<int> lastRoutes(last.begin(), last.end());
    for (const int a : first)
        if (lastRoutes.contains(a))
            result.DirectRoutes.push_back(a);

    // One change. Every route of either stop has an entry in the route index, since the stop
    // walk met it at that very stop.
    for (const int a : first) {
        const std::vector<int> &stopsOfA = m_routeIndex[size_t(m_routeIndexById.value(a))].Ostanov;
        for (const int b : last) {
            if (a == b)
                continue;
            const QSet<int> &servedByB = m_routeStopSets[size_t(m_routeIndexById.value(b))];
            for (const int c : stopsOfA) {
                if (servedByB.contains(c)) {
                    result.Transfers.push_back({ a, c, b });
                    break;
                }
            }
        }
    }
    return result;
}
