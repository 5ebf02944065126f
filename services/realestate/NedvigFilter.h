#pragma once
// The real-estate search as a structured condition on Nedvigimost.ADT: what the search panel
// holds (kind, district, street, rooms, price and area ranges, new buildings only) becomes
// comparisons with bound values. Bounds are exclusive; a bound of 0 is no bound.

#include "TableFilter.h"

#include <QString>
#include <QStringList>

namespace nedvig {

// The rooms item that stands for five rooms and more.
QString moreRoomsText();
// The items of the rooms list: an empty first item, "1" .. "4", "больше 4".
QStringList roomItems();

struct SearchParams {
    int kind = 0; // Type_Nedvig ID; 0 or less: any kind
    int rajon = 0; // district ID; 0: "Все"
    int street = 0; // street ID; 0: "Все"
    QString rooms; // an item of roomItems(); empty: any number
    int cenaFrom = 0; // thousands of roubles
    int cenaTo = 0;
    int squareFrom = 0; // square metres
    int squareTo = 0;
    bool novostroy = false;
};

// The conditions in this order: kind, district, street, rooms, price from / to, area from / to,
// new buildings. Empty when nothing is asked for.
TFilter searchFilter(const SearchParams &params);

// The index of the first item whose text, upper-cased, contains the typed text, upper-cased; -1
// when none does (an empty text matches the first item).
int itemContaining(const QStringList &items, const QString &typed);

// The order of the list for an item of the sort list ("Комнат", "Цена", "Площадь", "Фирма",
// "Этаж"): the index of Nedvigimost.ADT. Unknown items sort by rooms.
QString sortIndex(const QString &item);
QStringList sortItems();

// Offers of one agency (the agency link), of one address (a pick of a marker).
TFilter agencyFilter(int agencyId);
TFilter addressFilter(int streetId, const QString &house);

} // namespace nedvig
