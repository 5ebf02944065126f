#pragma once
// Real-estate markers on the map: one note object (map category 400003, layer 30, icon "2" of
// the library "ZNAK") at the centre of a building whose address an offer of the list has.
//
// Each building is matched to the first listed address that has no marker yet and equals the
// building's first address, or that equals its second address; so a building carries at most
// one marker and an address is marked once by the buildings of its first address. Streets are
// looked up in the map's street dictionary and buildings compared by street ID and house, in one
// walk over the map's objects.

#include "OwnMapObjects.h"

#include <QString>
#include <vector>

class TKartoid;

namespace nedvig {

constexpr int kMarkerCategory = ownobjects::kCategoryEstate;
constexpr int kMarkerLayer = ownobjects::kMarkerLayer;

// One listed address and the index of its marker on the map (-1 = none).
struct MarkerEntry {
    static constexpr int TownWidth = 30;
    static constexpr int StreetWidth = 40;
    static constexpr int HouseWidth = 15;

    int MarkerIndex = -1;
    QString Town;
    QString Street;
    QString House;
};

// Places the markers of the entries (an entry's MarkerIndex is set when a building takes it);
// returns the indexes of the new markers in the order they were placed. Objects of the
// application's own categories (markers, notes, logos) are passed over.
std::vector<int> placeMarkers(TKartoid &map, std::vector<MarkerEntry> &entries);

// Deletes every real-estate marker, walking from the last object to the first, and resets the
// entries' MarkerIndex.
void removeMarkers(TKartoid &map, std::vector<MarkerEntry> &entries);

// Indexes of the real-estate markers on the map.
std::vector<int> markerIndexes(const TKartoid &map);

} // namespace nedvig
