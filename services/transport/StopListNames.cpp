// The stop lists' texts: plain names, and the stops that share a name told apart.

#include "StopListNames.h"

#include "TransportNetwork.h"

#include <algorithm>

namespace transportnames {

namespace {

const QString kArrow = QStringLiteral(" → ");
const QString kTerminus = QStringLiteral(" (конечная)");

// The stops a route serves in travel order: the given order, else the route index's.
const std::vector<int> *routeStops(const TransportNetwork &network, const TravelOrder &order, int routeId)
{
    if (const auto it = order.constFind(routeId); it != order.constEnd())
        return &it.value();
    for (const TMarshrut &route : network.routeIndex())
        if (route.ID == routeId)
            return &route.Ostanov;
    return nullptr;
}

// The first stop after `stop` on one of its routes (in link order) whose name is neither blank
// nor the stop's own; empty when the stop ends each of its routes.
QString nextStopName(const TransportNetwork &network, const TravelOrder &order, const TOstanov &stop)
{
    const QString own = stop.Name.trimmed();
    for (const int routeId : stop.Marshrut) {
        const std::vector<int> *stops = routeStops(network, order, routeId);
        if (!stops)
            continue;
        auto at = std::find(stops->begin(), stops->end(), stop.ID);
        if (at == stops->end())
            continue;
        for (++at; at != stops->end(); ++at) {
            const TOstanov *next = network.stop(*at);
            const QString name = next ? next->Name.trimmed() : QString();
            if (!name.isEmpty() && name != own)
                return name;
        }
    }
    return QString();
}

} // namespace

std::vector<std::pair<QString, int>> stopListItems(const TransportNetwork &network, const TravelOrder &order)
{
    std::vector<const TOstanov *> named;
    QHash<QString, int> sharing; // trimmed name -> stops bearing it
    for (const TOstanov &stop : network.stops()) {
        const QString name = stop.Name.trimmed();
        if (name.isEmpty())
            continue;
        named.push_back(&stop);
        ++sharing[name];
    }

    std::vector<std::pair<QString, int>> items;
    items.reserve(named.size());
    QHash<QString, int> told; // text of a told-apart item -> items bearing it
    for (const TOstanov *stop : named) {
        const QString name = stop->Name.trimmed();
        if (sharing.value(name) < 2) {
            items.emplace_back(stop->Name, stop->ID);
            continue;
        }
        const QString next = nextStopName(network, order, *stop);
        const QString text = next.isEmpty() ? name + kTerminus : name + kArrow + next;
        items.emplace_back(text, stop->ID);
        ++told[text];
    }
    // Texts that still repeat: numbered in table order.
    QHash<QString, int> numbered;
    for (auto &item : items)
        if (told.value(item.first) > 1)
            item.first += QStringLiteral(" (%1)").arg(++numbered[item.first]);
    return items;
}

} // namespace transportnames
