// The journey search with indexes rebuilt per search and linear look-ups (see
// TransportSearchLiteral.h).

#include "TransportSearchLiteral.h"

#include "DataMod.h"

#include <algorithm>

namespace {

// Of several stops with the same ID the first place wins; -1 means that no stop has it.
int findStop(const std::vector<TOstanov> &stops, int id)
{
    for (size_t k = 0; k < stops.size(); ++k)
        if (stops[k].ID == id)
            return int(k);
    return -1;
}

int findRoute(const std::vector<TMarshrut> &routes, int id)
{
    for (size_t k = 0; k < routes.size(); ++k)
        if (routes[k].ID == id)
            return int(k);
    return -1;
}

bool holds(const std::vector<int> &list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Works in three steps: a walk over both tables fills the stop list, the stop list is turned into
// the route index, and the search then reads only these two local lists.
TransportSearchResult literalSearchRoutes(TDM &dm, int fromStopId, int toStopId)
{
    // The stop index: every stop with the routes of its link records.
    std::vector<TOstanov> ostanovki;
    TTableView &stops = *dm.StopTable;
    TTableView &links = *dm.StopMarchTable;
    // The walk moves the data module's own cursors and leaves StopTable at its end, so a caller
    // must not count on its current row afterwards.
    for (stops.First(); !stops.Eof(); stops.Next()) {
        TOstanov stop;
        stop.ID = stops.FieldByName(QStringLiteral("ID")).AsInteger();
        // There is no test for the stop here: the rows are this stop's only because the detail
        // table follows the current row of StopTable.
        for (links.First(); !links.Eof(); links.Next())
            stop.Marshrut.push_back(links.FieldByName(QStringLiteral("March_ID")).AsInteger());
        ostanovki.push_back(std::move(stop));
    }
    // The route index.
    std::vector<TMarshrut> marshruty;
    for (const TOstanov &stop : ostanovki) {
        for (const int routeId : stop.Marshrut) {
            int k = findRoute(marshruty, routeId);
            // A route gets its entry at the first stop that links to it, so each route ID stands
            // once in the index.
            if (k < 0) {
                marshruty.push_back({ routeId, {} });
                k = int(marshruty.size()) - 1;
            }
            std::vector<int> &served = marshruty[size_t(k)].Ostanov;
            if (!holds(served, stop.ID))
                served.push_back(stop.ID);
        }
    }

    TransportSearchResult result;
    const int i = findStop(ostanovki, fromStopId);
    const int j = findStop(ostanovki, toStopId);
    // Since findStop gives the first place, equal IDs always end in equal positions and yield an
    // empty result.
    if (i < 0 || j < 0 || i == j)
        return result;
    const TOstanov &first = ostanovki[size_t(i)];
    const TOstanov &last = ostanovki[size_t(j)];
    for (const int a : first.Marshrut)
        if (holds(last.Marshrut, a))
            result.DirectRoutes.push_back(a);
    for (const int a : first.Marshrut) {
        for (const int b : last.Marshrut) {
            // Neither look-up can give -1, because the index was built from these same route
            // lists.
            const int entryA = findRoute(marshruty, a);
            const int entryB = findRoute(marshruty, b);
            if (entryA == entryB)
                continue;
            // Say route 5 serves stops 1, 2, 3 and route 9 serves 2, 3, 4: the walk over route 5's
            // list skips 1 and stops at 2, giving { 5, 2, 9 }; stop 3 is not reported.
            for (const int c : marshruty[size_t(entryA)].Ostanov) {
                if (holds(marshruty[size_t(entryB)].Ostanov, c)) {
                    result.Transfers.push_back({ a, c, b });
                    break;
                }
            }
        }
    }
    return result;
}
