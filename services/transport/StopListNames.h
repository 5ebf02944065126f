#pragma once
// The texts of the stop lists' items ("Начальная остановка", "Конечная остановка"). A stop whose
// name no other stop bears is listed by its name as stored. Stops that share a name (a stop on
// each side of a street, say) would give items nobody can tell apart; each of them is listed
// with the stop that follows it in the direction of travel: "Алтайский проспект → Бульвар
// Писарева". A stop that ends every route it serves reads "(конечная)" instead; texts that still
// repeat get a number, " (2)", in the stops' table order. Every item carries its stop's ID, so
// the search itself is the same whatever the text.

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class TransportNetwork;

namespace transportnames {

// Route ID -> the IDs of the stops it serves in the order of travel. A route missing here is
// taken in the order of the network's route index (the order its stops stand in the table).
using TravelOrder = QHash<int, std::vector<int>>;

// Items (text, stop ID) of both stop lists for the network's stops with a name that is not
// blank, in table order (the lists sort them).
std::vector<std::pair<QString, int>> stopListItems(const TransportNetwork &network, const TravelOrder &order);

} // namespace transportnames
