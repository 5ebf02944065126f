// SmartSearchIndex: one pass over each table the forgiving search and the hours filter need.

#include "SmartSearchIndex.h"

#include "DataMod.h"
#include "TableScan.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

std::optional<QString> textOrNull(TField &field)
{
    if (field.IsNull())
        return std::nullopt;
    return field.AsString();
}

// The streets of a firm's addresses and the first of them with its house.
struct FirmPlaces {
    QString firstAddress;
    QString streets;
};

QHash<int, QString> streetNames(TDM &dm)
{
    QHash<int, QString> names;
    TableScan scan(dm, "Street.ADT", { QStringLiteral("ID"), QStringLiteral("NAME") });
    if (!scan.ok())
        return names;
    TField &id = scan.field("ID");
    TField &name = scan.field("NAME");
    for (TTableView &v = scan.view(); !v.Eof(); v.Next())
        if (!names.contains(id.AsInteger()))
            names.insert(id.AsInteger(), name.AsString());
    return names;
}

void addCategories(TDM &dm, SmartMatcher &matcher)
{
    TableScan scan(dm, "Kateg.ADT", { QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("Synonym") });
    if (!scan.ok())
        return;
    TField &id = scan.field("ID");
    TField &name = scan.field("NAME");
    TField &synonym = scan.field("Synonym");
    for (TTableView &v = scan.view(); !v.Eof(); v.Next())
        if (!name.AsString().trimmed().isEmpty())
            matcher.addEntry(SmartMatcher::Kind::Category, id.AsInteger(), name.AsString(), synonym.AsString(),
                synonym.AsString());
}

QHash<int, FirmPlaces> addressesAndHours(TDM &dm, const QHash<int, QString> &streets, OpeningHoursIndex &hours)
{
    QHash<int, FirmPlaces> places;
    QStringList fields { QStringLiteral("Link"), QStringLiteral("Street"), QStringLiteral("House"),
        QStringLiteral("StartWorkTime"), QStringLiteral("EndWorkTime"), QStringLiteral("StartPereryv"),
        QStringLiteral("EndPereryv") };
    for (int d = 1; d <= 7; ++d)
        fields << QString::number(d);
    TableScan scan(dm, "Address.ADT", fields);
    if (!scan.ok())
        return places;
    TField &link = scan.field("Link");
    TField &street = scan.field("Street");
    TField &house = scan.field("House");
    TField &start = scan.field("StartWorkTime");
    TField &end = scan.field("EndWorkTime");
    TField &breakStart = scan.field("StartPereryv");
    TField &breakEnd = scan.field("EndPereryv");
    TField *days[7];
    for (int d = 0; d < 7; ++d)
        days[d] = &scan.view().FieldByName(QString::number(d + 1));
    for (TTableView &v = scan.view(); !v.Eof(); v.Next()) {
        if (link.IsNull())
            continue;
        const int firm = link.AsInteger();
        std::array<std::optional<bool>, 7> workDays;
        for (int d = 0; d < 7; ++d)
            if (!days[d]->IsNull())
                workDays[size_t(d)] = days[d]->AsBoolean();
        hours.add(firm, OpeningSchedule::fromFields(
            textOrNull(start), textOrNull(end), textOrNull(breakStart), textOrNull(breakEnd), workDays));
        const QString streetName = streets.value(street.AsInteger());
        if (streetName.isEmpty())
            continue;
        FirmPlaces &p = places[firm];
        if (p.firstAddress.isEmpty())
            p.firstAddress = (streetName + QStringLiteral(", ") + house.AsString().trimmed());
        p.streets += QLatin1Char(' ') + streetName;
    }
    hours.finish();
    return places;
}

void addFirms(TDM &dm, const QHash<int, FirmPlaces> &places, SmartMatcher &matcher)
{
    TableScan scan(dm, "Main.ADT", { QStringLiteral("ID"), QStringLiteral("Name") });
    if (!scan.ok())
        return;
    TField &id = scan.field("ID");
    TField &name = scan.field("Name");
    for (TTableView &v = scan.view(); !v.Eof(); v.Next()) {
        const QString text = name.AsString();
        if (text.trimmed().isEmpty())
            continue;
        const FirmPlaces p = places.value(id.AsInteger());
        matcher.addEntry(SmartMatcher::Kind::Firm, id.AsInteger(), text, p.firstAddress, QString(), p.streets);
    }
}

} // namespace

std::unique_ptr<SmartSearchIndex> SmartSearchIndex::build(TDM &dm)
{
    QElapsedTimer timer;
    timer.start();
    auto index = std::make_unique<SmartSearchIndex>();
    const QHash<int, QString> streets = streetNames(dm);
    for (auto it = streets.cbegin(); it != streets.cend(); ++it)
        index->Matcher.addEntry(SmartMatcher::Kind::Street, it.key(), it.value());
    addCategories(dm, index->Matcher);
    addFirms(dm, addressesAndHours(dm, streets, index->Hours), index->Matcher);
    index->Matcher.finish();
    index->BuildMs = double(timer.nsecsElapsed()) / 1e6;
    return index;
}
