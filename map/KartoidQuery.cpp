// Queries of the map control that fill FoundList or change the view: dictionary ids (linked maps
// learn new names), finding objects by id and address, showing a set of objects, and the view
// rectangle that visibility tests use.
#include "Kartoid.h"

#include "Geometry.h"

#include <algorithm>

int16_t TKartoid::StreetId(const QString &name)
{
    // A lookup may also add the name, and `added` reports that. Linked maps are told just in that
    // case, so asking for a known street costs no push.
    bool added = false;
    const int16_t id = m_doc->StreetId(name, added);
    if (added)
        pushChangeToLinkedMaps();
    return id;
}

int16_t TKartoid::TownId(const QString &name)
{
    bool added = false;
    const int16_t id = m_doc->TownId(name, added);
    if (added)
        pushChangeToLinkedMaps();
    return id;
}

// Keeps all matches in FoundList and returns the last of them, or -1 when there are none.
int TKartoid::FindById(int id, bool fromEnd)
{
    m_foundList = m_doc->findById(id, fromEnd);
    const int result = m_foundList.empty() ? -1 : m_foundList.back();
    // Raised after FoundList is filled, for a miss as well as a hit, so the handler can already
    // read the matches.
    if (OnAfterFind)
        OnAfterFind(this, result >= 0);
    return result;
}

// Returns the first match, where FindById returns the last, and raises no event.
int TKartoid::FindByAddress(int category, const QString &town, const QString &house, const QString &street)
{
    m_foundList = m_doc->findByAddress(category, town, house, street, false);
    return m_foundList.empty() ? -1 : m_foundList.front();
}

int TKartoid::FindByAddressByWords(int category, const QString &town, const QString &house, const QString &street)
{
    m_foundList = m_doc->findByAddress(category, town, house, street, true);
    return m_foundList.empty() ? -1 : m_foundList.front();
}

void TKartoid::ShowObjects(const std::vector<int> &indexes, int high, double scale)
{
    if (high < 0)
        return;
    // `high` is the last position to use, not a count; with 3 indexes a `high` of 10 becomes 2.
    const int last = std::min(high, int(indexes.size()) - 1);
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int k = 0; k <= last; ++k) {
        const TXemMapObjectMem *rec = Object(indexes[size_t(k)]);
        if (!rec)
            continue;
        // Opposite corners are enough for the box, and taking the minimum and maximum of both
        // works whichever one is smaller.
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

    // The window origin lies half a view before the box centre: at scale 100 a control 800 pixels
    // wide spans 800 units, so a centre of 1000 gives an origin of 600.
    const double centreX = minX + (double(maxX) - minX) / 2;
    const double centreY = minY + (double(maxY) - minY) / 2;
    setXWind(float(centreX - width() * 100.0 / m_view.scale() / 2));
    setYWind(float(centreY - height() * 100.0 / m_view.scale() / 2));

    // Pixels of the control; a control not laid out yet counts as one pixel wide and high.
    const double w = std::max(width(), 1);
    const double h = std::max(height(), 1);

    double boxW = double(maxX) - minX;
    double boxH = double(maxY) - minY;
    // A box without extent, such as a single point, would otherwise divide by zero below.
    if (boxW == 0)
        boxW = 0.1;
    if (boxH == 0)
        boxH = 0.1;
    // The tighter direction decides: 200 units across 800 pixels allow 400, 300 units down 600
    // pixels allow 200, so 200 is used, capped by m_scaleFind. A `scale` of zero or more replaces
    // this result.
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
    // A bit common to both ends of a diagonal means that both lie beyond the same side of the
    // view. The object counts as visible as soon as one of its diagonals has no such bit.
    if ((code[0] & code[2]) == 0)
        return true;
    return (code[1] & code[3]) == 0;
}
