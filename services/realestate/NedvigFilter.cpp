/*
 * Turns the search panel's values into table conditions and list texts into positions and index
 * names. searchFilter gathers a condition for each value that is filled in and joins them with
 * TFilter::all; agencyFilter and addressFilter build theirs straight from their arguments.
 * moreRoomsText is both the last rooms item and the text searchFilter compares with, so the list
 * and the filter cannot drift apart.
 */
#include "NedvigFilter.h"

#include "Cp1251.h"

#include <vector>

namespace nedvig {

QString moreRoomsText()
{
    return QStringLiteral("больше 4");
}

QStringList roomItems()
{
    return { QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        moreRoomsText() };
}

TFilter searchFilter(const SearchParams &params)
{
    std::vector<TFilter> parts;
    if (params.kind > 0)
        parts.push_back(TFilter::equals(QStringLiteral("Type_Nedvig"), params.kind));
    if (params.rajon > 0)
        parts.push_back(TFilter::equals(QStringLiteral("Rajon"), params.rajon));
    if (params.street > 0)
        parts.push_back(TFilter::equals(QStringLiteral("Street"), params.street));
    // Tested before the number branch, because toInt fails on this text and the condition would be
    // lost.
    if (params.rooms == moreRoomsText()) {
        parts.push_back(TFilter::compare(QStringLiteral("Komnat"), TFilter::Gt, 4));
    } else if (!params.rooms.isEmpty()) {
        bool ok = false;
        const int rooms = params.rooms.toInt(&ok);
        // Text that is no whole number adds no condition, instead of one asking for 0 rooms.
        if (ok)
            parts.push_back(TFilter::equals(QStringLiteral("Komnat"), rooms));
    }
    const struct {
        const char *field;
        TFilter::Op op;
        int value;
    } bounds[] = { { "Cena", TFilter::Gt, params.cenaFrom }, { "Cena", TFilter::Lt, params.cenaTo },
        { "Square_Sum", TFilter::Gt, params.squareFrom }, { "Square_Sum", TFilter::Lt, params.squareTo } };
    // With cenaFrom 1000 and the other bounds 0, the only condition added here is Cena > 1000,
    // which leaves out an offer at exactly 1000.
    for (const auto &bound : bounds)
        if (bound.value > 0)
            parts.push_back(TFilter::compare(QString::fromLatin1(bound.field), bound.op, bound.value));
    if (params.novostroy)
        parts.push_back(TFilter::equals(QStringLiteral("Novostroy"), 1));
    return TFilter::all(parts);
}

int itemContaining(const QStringList &items, const QString &typed)
{
    const QString key = cp1251::upper(typed);
    for (int i = 0; i < items.size(); ++i)
        if (cp1251::upper(items[i]).contains(key))
            return i;
    return -1;
}

QStringList sortItems()
{
    return { QStringLiteral("Комнат"), QStringLiteral("Цена"), QStringLiteral("Площадь"), QStringLiteral("Фирма"),
        QStringLiteral("Этаж") };
}

QString sortIndex(const QString &item)
{
    // Parallel to sortItems(): "Площадь" is at 2 in both. An item added there needs its index at
    // the same position here.
    static const char *const indexes[] = { "KomnatIndex", "CenaIndex", "SquareIndex", "RieltorIndex", "LevelIndex" };
    const int at = int(sortItems().indexOf(item));
    return QString::fromLatin1(indexes[at < 0 ? 0 : at]);
}

TFilter agencyFilter(int agencyId)
{
    return TFilter::equals(QStringLiteral("Rieltor"), agencyId);
}

TFilter addressFilter(int streetId, const QString &house)
{
    return TFilter::all(
        { TFilter::equals(QStringLiteral("Street"), streetId), TFilter::equals(QStringLiteral("House"), house) });
}

} // namespace nedvig
