#pragma once
// The HTML rows of the transport section's grid and its anchors: the help shown at start, the
// result of a journey search, and the card of a stop picked on the map. Field values are put in
// as they are stored.
//
// Anchors: "#M_" + route ID shows the route, "#O_" + stop ID shows the stop.

#include "TransportNetwork.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace transporthtml {

// The title row and the help row written at start.
QString titleRow();
QString helpRow();

// The rows of a search result in the order they are written, without the empty row the grid
// always ends with: the heading naming both stops; the direct routes (a line saying there are
// none, or a caption and one row joining every route that still has its Transport.ADT row); and,
// when there are variants with a change, their caption and one row per variant, where a route
// or stop without its row reads "<маршрут не найден>" or " <остановка пересадки не обнаружена>".
QStringList searchResultRows(const TransportNetwork &network, const TransportSearchResult &result, int fromId,
    const QString &fromName, int toId, const QString &toName);

// One route link of a stop card: the route ID of a link record and the kind and name looked up
// for it.
struct StopCardRoute {
    int MarchId = 0;
    QString TypeSTR;
    QString MarchSTR;
};
// The stop card: the stop's name and a link per link record.
QString stopCardHtml(const QString &stopName, const std::vector<StopCardRoute> &routes);

enum class AnchorKind { None, Route, Stop };
struct TransportAnchor {
    AnchorKind kind = AnchorKind::None;
    int id = 0;
};
// The route or stop an anchor names; None for another anchor, an empty or a non-numeric
// argument.
TransportAnchor parseAnchor(const QString &anchor);

} // namespace transporthtml
