// TFrameFirm: the listed firms' addresses marked on the map, and the nearest stop of an address.
// Positions are world units; scales are percentages (100 = one world unit per pixel).

#include "Cp1251.h"
#include "DataMod.h"
#include "FrameFirm.h"
#include "GuideServices.h"
#include "Kartoid.h"
#include "OwnMapObjects.h"

#include <QHash>
#include <QToolButton>
#include <cmath>

namespace {

// Markers are fitted into the view a little smaller than the scale that just fits them.
constexpr double kMarkerFitFactor = 0.9;

struct BoxCentre {
    double x = 0, y = 0;
};

// Takes corners 0 and 2 as opposite ends of the box: X values of 10 and 30 give 20. The floats are
// widened before they are added, so large coordinates are not rounded in the sum.
BoxCentre boxCentre(const TXemMapObjectMem &object)
{
    const float minX = object.Corners[0].X, minY = object.Corners[0].Y;
    const float maxX = object.Corners[2].X, maxY = object.Corners[2].Y;
    return { (double(minX) + double(maxX)) / 2, (double(minY) + double(maxY)) / 2 };
}

} // namespace

// Looks from FirstOwnObject onwards, with a negative value treated as 0. Without a map the result
// is empty.
std::vector<int> TFrameFirm::FirmMarkerIndexes() const
{
    std::vector<int> out;
    TKartoid *k = map();
    for (int i = std::max(0, FirstOwnObject); k && i < k->ObjectCount(); ++i)
        if (k->Object(i)->Category == kMarkerCategory)
            out.push_back(i);
    return out;
}

void TFrameFirm::RemoveFirmMarkers()
{
    TKartoid *k = map();
    if (!k)
        return;
    // Runs from the end, so that a deletion does not shift the objects still to be visited.
    for (int i = k->ObjectCount() - 1; i >= std::max(0, FirstOwnObject); --i) {
        TXemMapObjectMem *object = k->Object(i);
        if (!object || object->Category != kMarkerCategory)
            continue;
        // Markers are posted with Locked set to 1, and the lock is cleared before the deletion.
        object->Locked = 0;
        k->DeleteObject(i, false);
    }
    // placeMarkers passes over entries whose index is 0 or more, so without this reset the
    // addresses would get no marker next time.
    for (TFirmAddress &entry : AddressList)
        entry.MarkerIndex = -1;
}

// Shows or removes the markers and brings the button into line. Asking to show them while they are
// already shown removes the old ones first, so addresses are not marked twice.
void TFrameFirm::ShowFirmsOnMap(bool on)
{
    TKartoid *k = map();
    if (m_markersRunning || !k)
        return;
    // Calls that arrive before the flag is cleared return at once. This covers setChecked below as
    // well, should the button's signal lead back here.
    m_markersRunning = true;
    TDM *d = dm();
    if (on) {
        if (MarkersShown)
            RemoveFirmMarkers();
        std::vector<int> ids;
        for (int row = 1; row < SpisokFirm->rowCount(); ++row)
            if (const auto record = FirmRow(row))
                ids.push_back(record->FirmID);
        d->FilterFirms(std::move(ids));
        if (!AddressList.empty())
            placeMarkers();
    } else if (MarkersShown) {
        RemoveFirmMarkers();
        ButtonShowFirm->setToolTip(QStringLiteral("Показать на карте адреса"));
    }
    k->RedrawMap();
    d->MainTable->setFiltered(false);
    MarkersShown = on;
    ButtonShowFirm->setChecked(on);
    m_markersRunning = false;
}

// Goes through the map's objects once, gives matching AddressList entries a marker at the object's
// centre, and then brings all new markers into view. Entries with no matching object keep a
// negative MarkerIndex.
void TFrameFirm::placeMarkers()
{
    TKartoid *k = map();
    std::vector<int> created;
    // Only the objects that were there before: the new markers are appended after them.
    const int count = k->ObjectCount();
    // AddressList entries by street and house, in list order, so that each map object finds the
    // first entry of its address without scanning the whole list.
    QHash<QString, std::vector<size_t>> entriesAt;
    // The zero character keeps the two parts apart: without it, street "A1" with house "2" and
    // street "A" with house "12" would give the same key.
    for (size_t n = 0; n < AddressList.size(); ++n)
        entriesAt[AddressList[n].Street + QChar(0) + AddressList[n].House].push_back(n);
    for (int i = 0; i < count; ++i) {
        const TXemMapObjectMem *object = k->Object(i);
        // The user's own objects, earlier markers among them, must not count as buildings to be
        // matched.
        if (!object->HasAddress || !object->AddressBlock || ownobjects::isOwnCategory(object->Category))
            continue;
        // The address, and the centre further down, are copied before a new object is posted, so
        // nothing after that depends on the object pointer staying valid.
        const TXemMapAddress address = *object->AddressBlock;
        const QString street = k->StreetName(address.StreetId);
        const QString house = address.House.text();
        const bool first = !street.isEmpty() && !house.isEmpty();
        const bool second = !k->StreetName(address.Street1Id).isEmpty() && !address.House1.text().isEmpty();
        if (!first && !second)
            continue;
        const QString streetKey = cp1251::upper(street);
        const QString houseKey = cp1251::upper(house);
        const float centreX = object->CentreX;
        const float centreY = object->CentreY;
        // Both names are put in upper case first and cut second, in the same order as in
        // appendAddresses; otherwise long names would not match.
        const auto candidates = entriesAt.constFind(
            streetKey.left(TFirmAddress::StreetWidth) + QChar(0) + houseKey.left(TFirmAddress::HouseWidth));
        if (candidates == entriesAt.constEnd())
            continue;
        for (size_t n : *candidates) {
            TFirmAddress &entry = AddressList[n];
            // One map object marks one entry at most. If entries 2 and 5 share an address, the
            // first matching object marks 2 and a second object there marks 5.
            if (entry.MarkerIndex >= 0)
                continue;
            k->NewObject();
            TXemMapObjectMem &buffer = k->BufferObject();
            buffer.Kind = cZametka;
            buffer.Category = kMarkerCategory;
            buffer.Ploskost = kMarkerLayer;
            buffer.Locked = 0;
            TXemMapZametka note;
            note.X = centreX;
            note.Y = centreY;
            note.NameLib = QStringLiteral("ZNAK");
            note.NamePic = QStringLiteral("1");
            k->SetBufferNote(note);
            // The map's own spelling of the address, so that its dictionary gains no new names.
            k->BufferAddress().Street = street;
            k->BufferAddress().House = house;
            k->BufferObject().Locked = 1;
            k->PostObject();
            // The index is read after PostObject, once the marker has its place among the map's
            // objects.
            entry.MarkerIndex = k->BufferIndex();
            created.push_back(entry.MarkerIndex);
            ButtonShowFirm->setToolTip(QStringLiteral("Скрыть адреса на карте"));
            break;
        }
    }
    if (created.empty())
        return;

    // The scale at which all new markers just fit, found without drawing and with the view put back.
    k->LockPaint();
    const double scale = k->Scale();
    const float xWind = k->XWind();
    const float yWind = k->YWind();
    k->ShowObjects(created, int(created.size()) - 1, -1);
    const double fit = k->Scale();
    k->setScale(scale);
    k->setXWind(xWind);
    k->setYWind(yWind);
    k->UnlockPaint();
    // A fitting scale of 200 becomes 180, which leaves some margin around the outermost markers.
    bringIntoView(created, fit * kMarkerFitFactor);
}

// Flies to the objects or jumps there directly, depending on the main window's setting.
// ListCategory switches flying off for a moment, so its markers take the direct way.
void TFrameFirm::bringIntoView(const std::vector<int> &indexes, double scale)
{
    if (indexes.empty())
        return;
    if (m_services->flyEnabled())
        m_services->FlyToObjects(indexes, scale);
    else
        map()->ShowObjects(indexes, int(indexes.size()) - 1, scale);
}

// Finds the stop closest to the address in a straight line between box centres, then selects it,
// shows both places and makes them blink. If the address or a stop is not found, the selection and
// the view stay as they are.
void TFrameFirm::showNearestStop(const QString &town, const QString &street, const QString &house)
{
    TKartoid *k = map();
    if (!k)
        return;
    const int place = k->FindByAddress(-1, town, house, street);
    if (place < 0)
        return;
    const BoxCentre from = boxCentre(*k->Object(place));
    int stop = -1;
    double best = 1e12;
    for (int i = 0; i < k->ObjectCount(); ++i) {
        const TXemMapObjectMem *object = k->Object(i);
        if (object->Category != kStopCategory)
            continue;
        const BoxCentre c = boxCentre(*object);
        const double distance = std::hypot(c.x - from.x, c.y - from.y);
        // The strict comparison keeps the first of two equally distant stops.
        if (distance < best) {
            best = distance;
            stop = i;
        }
    }
    if (stop < 0)
        return;
    // The transport section is given the stop's ID, while the view and blinking calls below work
    // with object indexes.
    m_services->selectEndStop(k->Object(stop)->ID);
    m_services->stopBlinking();
    const std::vector<int> both = { place, stop };
    // The scale is never below 2 percent: 1.5 would become 2, while 40 stays 40.
    bringIntoView(both, std::max(2.0, m_services->findScale()));
    m_services->blinkObjects(both);
}
