// Dictionary look-ups and finding objects by id and by address.
#include "MapModel.h"

#include "Geometry.h"
#include "platform/Cp1251.h"

#include <QStringList>

#include <algorithm>

namespace {

// Find-or-add of a normalized name; the id comes from the header counter `nextId`.
int16_t findOrAdd(XemDictionary &dict, const QString &name, int32_t &nextId, bool &added)
{
    // A name that is empty after normalizing gives -1 and uses up no id. With the counter at 7, a
    // new name gets 7 and the counter moves to 8; asking for it again returns 7 with added false
    // and the counter still at 8.
    added = false;
    const QString key = XemDictionary::normalize(name);
    if (key.isEmpty())
        return -1;
    if (!dict.isEmpty()) {
        const int at = dict.indexOf(key);
        if (at >= 0)
            return dict.entries()[size_t(at)].id;
    }
    const auto id = int16_t(nextId);
    dict.add(key, id);
    ++nextId;
    added = true;
    return id;
}

// The first name, in sorted order, that holds all blank-separated words of the query in the
// given order, each word looked for after the end of the previous one's match.
int findByWords(const XemDictionary &dict, const QString &query)
{
    const QString key = XemDictionary::normalize(query);
    if (key.isEmpty())
        return -1;
    // A complete match wins over the word search, which could otherwise stop at a longer name that
    // sorts earlier.
    const int exact = dict.indexOf(key);
    if (exact >= 0)
        return dict.entries()[size_t(exact)].id;
    const QStringList words = key.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // An empty word (two blanks in a row) matches no name.
    if (std::any_of(words.begin(), words.end(), [](const QString &w) { return w.isEmpty(); }))
        return -1;
    for (const XemDictionary::Entry &e : dict.entries()) {
        qsizetype from = 0;
        bool all = true;
        for (const QString &w : words) {
            // Words match anywhere inside a name, not just at word boundaries. The query "a c"
            // fits "abc": a is found at 0, the search goes on from 1 and finds c at 2. The query
            // "c a" does not, because after c the search starts at 3.
            const qsizetype at = e.name.indexOf(w, from, Qt::CaseSensitive);
            if (at < 0) {
                all = false;
                break;
            }
            from = at + w.size();
        }
        if (all)
            return e.id;
    }
    return -1;
}

// Objects at an address, in list order. townId < 0 means no town was given; with a town and no
// street every addressed object of that town matches.
struct AddressQuery {
    // A negative category accepts every category. The street id and the house count only when
    // byStreet is set.
    int category;
    int townId;
    bool byStreet;
    int streetId;
    QString house; // trimmed, upper case
};

// Only the entries of the list itself are tested; members inside a group are not looked at. The
// cheap number comparisons come before the house texts are decoded.
std::vector<int> objectsAtAddress(const TXemMapList &list, const AddressQuery &q)
{
    std::vector<int> found;
    for (size_t i = 0; i < list.size(); ++i) {
        const TXemMapObjectMem *rec = list[i];
        if (!rec || !rec->HasAddress)
            continue;
        const TXemMapAddress *addr = rec->AddressBlock;
        if (!addr)
            continue;
        const int32_t category = rec->Category;
        if (q.category >= 0 && category != q.category)
            continue;
        const int townId = addr->TownId;
        if (q.townId >= 0 && townId != q.townId)
            continue;
        if (q.byStreet) {
            const int streetId = addr->StreetId;
            const int street1Id = addr->Street1Id;
            // An object can have two addresses, and each house number belongs to its own street.
            // With street 3 house 10 and street 8 house 2 stored, a query for street 8 house 2
            // matches, but street 8 house 10 does not. An empty house in the query matches only an
            // empty stored one.
            const bool onStreet = streetId == q.streetId && cp1251::upper(addr->House.text()) == q.house;
            const bool onStreet1 = !onStreet && street1Id == q.streetId
                && cp1251::upper(addr->House1.text()) == q.house;
            if (!onStreet && !onStreet1)
                continue;
        }
        found.push_back(int(i));
    }
    return found;
}

} // namespace

int16_t MapModel::StreetId(const QString &name, bool &added)
{
    // findOrAdd counts up through an int32_t reference, so the header's counter goes through a
    // local and is written back. When nothing was added, the same value returns. TownId works the
    // same way.
    int32_t next = Header.NextStreetId;
    const int16_t id = findOrAdd(StreetDict, name, next, added);
    Header.NextStreetId = next;
    return id;
}

int16_t MapModel::TownId(const QString &name, bool &added)
{
    int32_t next = Header.NextTownId;
    const int16_t id = findOrAdd(TownDict, name, next, added);
    Header.NextTownId = next;
    return id;
}

int MapModel::FindStreetByWords(const QString &name) const
{
    return findByWords(StreetDict, name);
}

int MapModel::FindTownByWords(const QString &name) const
{
    return findByWords(TownDict, name);
}

TAdres MapModel::decodeAddress(const TXemMapObjectMem &rec) const
{
    TAdres out;
    // HasAddress decides even when a block is present, so a record with the flag off gives an
    // empty TAdres.
    if (!rec.HasAddress || !rec.AddressBlock)
        return out;
    const TXemMapAddress address = *rec.AddressBlock;
    out.Town = TownName(address.TownId);
    out.Street = StreetName(address.StreetId);
    out.House = address.House.text().left(12);
    out.Street1 = StreetName(address.Street1Id);
    out.House1 = address.House1.text().left(12);
    return out;
}

std::vector<int> MapModel::findById(int id, bool fromEnd) const
{
    std::vector<int> found;
    const int count = ObjectCount();
    for (int k = 0; k < count; ++k) {
        // Counting from the end reverses the result: with 3 objects the indexes are visited as 2,
        // 1, 0, which puts the object drawn last first. IDs are not assumed unique, so all matches
        // are collected.
        const int i = fromEnd ? count - 1 - k : k;
        const TXemMapObjectMem *rec = ObjectList[size_t(i)];
        if (rec && rec->ID == id)
            found.push_back(i);
    }
    return found;
}

std::vector<int> MapModel::findByAddress(int category, const QString &town, const QString &house, const QString &street,
                                         bool byWords) const
{
    AddressQuery q{category, -1, false, -1, {}};
    const bool townGiven = !town.trimmed().isEmpty();
    if (townGiven) {
        q.townId = byWords ? FindTownByWords(town) : FindTown(town);
        // A town that was given but is unknown ends the search. Going on with -1 would mean "no
        // town given" and match objects in every town.
        if (q.townId < 0)
            return {};
    }
    // Only a town with a blank street turns the street test off; the house is then ignored and all
    // addressed objects of the town match, subject to the category. Without a town the street is
    // looked up even when blank.
    q.byStreet = !townGiven || !street.trimmed().isEmpty();
    if (q.byStreet) {
        q.streetId = byWords ? FindStreetByWords(street) : FindStreet(street);
        if (q.streetId < 0)
            return {};
        // Upper case on both sides makes the comparison of house numbers ignore case, so 12a finds
        // 12A.
        q.house = cp1251::upper(house.trimmed());
    }
    return objectsAtAddress(ObjectList, q);
}
