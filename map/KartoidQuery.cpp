// Dictionary look-ups, finding objects by id and by address, showing a set of objects, and the
// view rectangle that visibility tests use.
#include "Kartoid.h"

#include "Geometry.h"
#include "platform/Cp1251.h"

#include <QStringList>

#include <algorithm>

namespace {

// Find-or-add of a normalized name; the id comes from the header counter `nextId`.
int16_t findOrAdd(XemDictionary &dict, const QString &name, int32_t &nextId, bool &added)
{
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

std::vector<std::pair<QString, int>> dictionaryPairs(const XemDictionary &dict)
{
    std::vector<std::pair<QString, int>> out;
    out.reserve(dict.entries().size());
    for (const XemDictionary::Entry &e : dict.entries())
        out.emplace_back(e.name, e.id);
    return out;
}

// Objects at an address, in list order. townId < 0 means no town was given; with a town and no
// street every addressed object of that town matches.
struct AddressQuery {
    int category;
    int townId;
    bool byStreet;
    int streetId;
    QString house; // trimmed, upper case
};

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

int16_t TKartoid::StreetId(const QString &name)
{
    int32_t next = m_doc->Header.NextStreetId;
    bool added = false;
    const int16_t id = findOrAdd(m_doc->StreetDict, name, next, added);
    if (added) {
        m_doc->Header.NextStreetId = next;
        pushChangeToLinkedMaps();
    }
    return id;
}

int16_t TKartoid::TownId(const QString &name)
{
    int32_t next = m_doc->Header.NextTownId;
    bool added = false;
    const int16_t id = findOrAdd(m_doc->TownDict, name, next, added);
    if (added) {
        m_doc->Header.NextTownId = next;
        pushChangeToLinkedMaps();
    }
    return id;
}

int TKartoid::FindStreet(const QString &name) const
{
    return m_doc->StreetDict.idOf(XemDictionary::normalize(name));
}

int TKartoid::FindTown(const QString &name) const
{
    return m_doc->TownDict.idOf(XemDictionary::normalize(name));
}

int TKartoid::FindStreetByWords(const QString &name) const
{
    return findByWords(m_doc->StreetDict, name);
}

int TKartoid::FindTownByWords(const QString &name) const
{
    return findByWords(m_doc->TownDict, name);
}

QString TKartoid::StreetName(int id) const
{
    return m_doc->StreetDict.nameOf(id);
}

QString TKartoid::TownName(int id) const
{
    return m_doc->TownDict.nameOf(id);
}

std::vector<std::pair<QString, int>> TKartoid::GetStreets() const
{
    return dictionaryPairs(m_doc->StreetDict);
}

std::vector<std::pair<QString, int>> TKartoid::GetTowns() const
{
    return dictionaryPairs(m_doc->TownDict);
}

int TKartoid::FindById(int id, bool fromEnd)
{
    m_foundList.clear();
    const TXemMapList &list = m_doc->ObjectList;
    const int count = int(list.size());
    for (int k = 0; k < count; ++k) {
        const int i = fromEnd ? count - 1 - k : k;
        const TXemMapObjectMem *rec = list[size_t(i)];
        if (rec && rec->ID == id)
            m_foundList.push_back(i);
    }
    const int result = m_foundList.empty() ? -1 : m_foundList.back();
    if (OnAfterFind)
        OnAfterFind(this, result >= 0);
    return result;
}

int TKartoid::FindByAddress(int category, const QString &town, const QString &house, const QString &street)
{
    m_foundList.clear();
    AddressQuery q{category, -1, false, -1, {}};
    const bool townGiven = !town.trimmed().isEmpty();
    if (townGiven) {
        q.townId = FindTown(town);
        if (q.townId < 0)
            return -1;
    }
    q.byStreet = !townGiven || !street.trimmed().isEmpty();
    if (q.byStreet) {
        q.streetId = FindStreet(street);
        if (q.streetId < 0)
            return -1;
        q.house = cp1251::upper(house.trimmed());
    }
    m_foundList = objectsAtAddress(m_doc->ObjectList, q);
    return m_foundList.empty() ? -1 : m_foundList.front();
}

int TKartoid::FindByAddressByWords(int category, const QString &town, const QString &house, const QString &street)
{
    m_foundList.clear();
    AddressQuery q{category, -1, false, -1, {}};
    const bool townGiven = !town.trimmed().isEmpty();
    if (townGiven) {
        q.townId = FindTownByWords(town);
        if (q.townId < 0)
            return -1;
    }
    q.byStreet = !townGiven || !street.trimmed().isEmpty();
    if (q.byStreet) {
        q.streetId = FindStreetByWords(street);
        if (q.streetId < 0)
            return -1;
        q.house = cp1251::upper(house.trimmed());
    }
    m_foundList = objectsAtAddress(m_doc->ObjectList, q);
    return m_foundList.empty() ? -1 : m_foundList.front();
}

void TKartoid::ShowObjects(const std::vector<int> &indexes, int high, double scale)
{
    if (high < 0)
        return;
    const int last = std::min(high, int(indexes.size()) - 1);
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int k = 0; k <= last; ++k) {
        const TXemMapObjectMem *rec = Object(indexes[size_t(k)]);
        if (!rec)
            continue;
        const float x0 = rec->Corners[0].X, y0 = rec->Corners[0].Y;
        const float x2 = rec->Corners[2].X, y2 = rec->Corners[2].Y;
        if (!any) {
            minX = maxX = x0;
            minY = maxY = y0;
            any = true;
        }
        minX = std::min({minX, x0, x2});
        maxX = std::max({maxX, x0, x2});
        minY = std::min({minY, y0, y2});
        maxY = std::max({maxY, y0, y2});
    }
    if (!any)
        return;

    const double centreX = minX + (double(maxX) - minX) / 2;
    const double centreY = minY + (double(maxY) - minY) / 2;
    setXWind(float(centreX - width() * 100.0 / m_scale / 2));
    setYWind(float(centreY - height() * 100.0 / m_scale / 2));

    // Pixels of the control; a control not laid out yet counts as one pixel wide and high.
    const double w = std::max(width(), 1);
    const double h = std::max(height(), 1);

    double boxW = double(maxX) - minX;
    double boxH = double(maxY) - minY;
    if (boxW == 0)
        boxW = 0.1;
    if (boxH == 0)
        boxH = 0.1;
    double fit = std::min(100 / (boxW / w), 100 / (boxH / h));
    if (fit > m_scaleFind)
        fit = m_scaleFind;
    setScale(scale >= 0 ? scale : fit);
}

void TKartoid::SetViewRect(float minX, float minY, float maxX, float maxY)
{
    m_viewRect[0] = minX;
    m_viewRect[1] = minY;
    m_viewRect[2] = maxX;
    m_viewRect[3] = maxY;
}

int TKartoid::PointOutCode(float x, float y) const
{
    return OutCode(m_viewRect[0], m_viewRect[1], m_viewRect[2], m_viewRect[3], x, y);
}

bool TKartoid::IsObjectInView(const TXemMapList &list, int index) const
{
    if (index < 0 || index >= int(list.size()) || !list[size_t(index)])
        return false;
    const TXemMapObjectMem &rec = *list[size_t(index)];
    int code[4];
    for (int i = 0; i < 4; ++i)
        code[i] = PointOutCode(rec.Corners[i].X, rec.Corners[i].Y);
    if ((code[0] & code[2]) == 0)
        return true;
    return (code[1] & code[3]) == 0;
}
