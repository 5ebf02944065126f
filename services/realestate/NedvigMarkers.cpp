/*
 * Ties the listed addresses to buildings on the map. placeMarkers first indexes the entries by
 * street ID and house, then walks the map's objects, asks entriesAt for the entries at each
 * building's two addresses and has postMarker append the marker. The entry then keeps the new
 * object's index in MarkerIndex. removeMarkers and markerIndexes go by category instead, so they
 * also find markers that no entry knows of.
 */
#include "NedvigMarkers.h"

#include "Cp1251.h"
#include "Kartoid.h"

#include <QHash>
#include <algorithm>

namespace nedvig {

namespace {

    // Entries by the map's street ID, then by house upper-cased; each list in entry order.
    using HouseEntries = QHash<QString, std::vector<size_t>>;

    // The pointer leads into byStreet and holds only while that hash is unchanged; placeMarkers
    // fills it completely before the first lookup. The key must be made as there, upper-cased and
    // then cut to HouseWidth, or equal houses would not meet.
    const std::vector<size_t> *entriesAt(
        const QHash<int, HouseEntries> &byStreet, int streetId, const TXemShortString<12> &house)
    {
        const auto street = byStreet.constFind(streetId);
        if (street == byStreet.constEnd())
            return nullptr;
        const auto found = street->constFind(cp1251::upper(house.text()).left(MarkerEntry::HouseWidth));
        return found == street->constEnd() ? nullptr : &*found;
    }

    // Appends a locked note object of the marker category with that address.
    void postMarker(TKartoid &map, const TXemMapZametka &note, const QString &street, const QString &house)
    {
        map.NewObject();
        TXemMapObjectMem &marker = map.BufferObject();
        marker.Locked = 0;
        marker.Kind = cZametka;
        marker.Category = kMarkerCategory;
        marker.Ploskost = kMarkerLayer;
        map.SetBufferNote(note);
        TAdres &address = map.BufferAddress();
        address.Street = street;
        address.House = house;
        // Fetched anew, so that nothing depends on the earlier reference outlasting the calls in
        // between.
        map.BufferObject().Locked = 1;
        map.PostObject();
    }

} // namespace

std::vector<int> placeMarkers(TKartoid &map, std::vector<MarkerEntry> &entries)
{
    QHash<int, HouseEntries> byStreet;
    for (size_t n = 0; n < entries.size(); ++n) {
        const int streetId = map.FindStreet(entries[n].Street);
        // An entry with no street ID on this map or without a house stays out of the index, so no
        // building can take it.
        if (streetId >= 0 && !entries[n].House.isEmpty())
            byStreet[streetId][cp1251::upper(entries[n].House).left(MarkerEntry::HouseWidth)].push_back(n);
    }
    std::vector<int> created;
    if (byStreet.isEmpty())
        return created;
    // Only the objects that were there before: the new markers are appended after them.
    const int count = map.ObjectCount();
    for (int i = 0; i < count; ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        if (!object->HasAddress || !object->AddressBlock || ownobjects::isOwnCategory(object->Category))
            continue;
        const TXemMapAddress &address = *object->AddressBlock;
        const std::vector<size_t> *first = entriesAt(byStreet, address.StreetId, address.House);
        const std::vector<size_t> *second = entriesAt(byStreet, address.Street1Id, address.House1);
        // One past the last index means no match. Being larger than any real index, it also lets
        // std::min below choose the earlier entry: 7 by the first address and 3 by the second give
        // 3.
        size_t match = entries.size();
        if (first) {
            for (size_t n : *first)
                if (entries[n].MarkerIndex < 0) {
                    match = n;
                    break;
                }
        }
        // The second address offers its front entry even if that one has a marker already; its
        // MarkerIndex then moves on to the newer marker, and created holds both.
        if (second && !second->empty())
            match = std::min(match, second->front());
        if (match == entries.size())
            continue;
        MarkerEntry &entry = entries[match];
        // The street name must come from the address that matched; an entry found under both
        // counts as the first.
        const int streetId = first && std::find(first->begin(), first->end(), match) != first->end()
            ? address.StreetId
            : address.Street1Id;
        TXemMapZametka note;
        note.X = object->CentreX;
        note.Y = object->CentreY;
        note.NameLib = QStringLiteral("ZNAK");
        note.NamePic = QStringLiteral("2");
        // The map's own spelling of the street, so that its dictionary gains no new names.
        postMarker(map, note, map.StreetName(streetId), entry.House);
        entry.MarkerIndex = map.BufferIndex();
        created.push_back(entry.MarkerIndex);
    }
    return created;
}

void removeMarkers(TKartoid &map, std::vector<MarkerEntry> &entries)
{
    // Backwards, so that a deletion cannot shift the objects still to be visited.
    for (int i = map.ObjectCount() - 1; i >= 0; --i) {
        TXemMapObjectMem *object = map.Object(i);
        if (!object || object->Category != kMarkerCategory)
            continue;
        // postMarker locked the marker; the lock is lifted before the deletion.
        object->Locked = 0;
        map.DeleteObject(i, false);
    }
    for (MarkerEntry &entry : entries)
        entry.MarkerIndex = -1;
}

std::vector<int> markerIndexes(const TKartoid &map)
{
    std::vector<int> out;
    for (int i = 0; i < map.ObjectCount(); ++i)
        if (map.Object(i)->Category == kMarkerCategory)
            out.push_back(i);
    return out;
}

} // namespace nedvig
