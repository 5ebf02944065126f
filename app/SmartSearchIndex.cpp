// SmartSearchIndex: one pass over each table the forgiving search and the hours filter need.

#include "SmartSearchIndex.h"

#include "DataMod.h"
#include "TableScan.h"
#include "TableTypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTime>

namespace {

// The streets of a firm's addresses and the first of them with its house.
struct FirmPlaces {
    QString firstAddress;
    QString streets;
};

// Maps street ids to names; where an id occurs twice, the first row wins. If the table cannot be
// scanned the map is empty, and then no street entries or firm addresses come about, though
// opening hours are still read.
QHash<int, QString> streetNames(TDM &dm)
{
    QHash<int, QString> names;
    TableScan scan(dm, "Street.ADT", { QStringLiteral("ID"), QStringLiteral("NAME") });
    if (!scan.ok())
        return names;
    TField &id = scan.field("ID");
    // The two fields are bound once and give the values of the row the view stands on, so they are
    // read anew after each Next().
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
    // A category without a name is left out, even if it has synonyms.
    for (TTableView &v = scan.view(); !v.Eof(); v.Next())
        if (!name.AsString().trimmed().isEmpty())
            matcher.addEntry(SmartMatcher::Kind::Category, id.AsInteger(), name.AsString(), synonym.AsString(),
                synonym.AsString());
}

// A query over a table of the publisher's database that gives its values as the table's views
// would (through the declared field types).
class TableQuery
{
public:
    // Any failure, be it an undeclared table or field, a closed database or a refused statement,
    // leaves m_query empty. next() then returns false at once, so callers see a table without rows
    // and need no check of their own.
    TableQuery(TDM &dm, const char *table, const QStringList &fields)
    {
        const TTableDef *def = dm.TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(table));
        TDatabase *db = dm.BaseDatabase();
        if (!def || !db || !db->Connected() || !db->TableExists(def->TableName))
            return;
        QStringList columns;
        for (const QString &name : fields) {
            const TFieldDef *field = def->field(name);
            if (!field)
                return;
            // Fields and columns are collected in the same order, so one column number serves both
            // in value().
            m_fields.push_back(field);
            columns << QLatin1Char('"') + field->Name + QLatin1Char('"');
        }
        // Only declared names go into the statement, never values.
        m_query = std::make_unique<TDatabase::Query>(*db,
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join(QLatin1Char(',')), def->TableName));
        if (!m_query->ok())
            m_query.reset();
    }
    // Anything but a ready row ends the reading, an error as well as the end of the table. value()
    // may be called only after this has returned true.
    bool next() { return m_query && m_query->step() == kSqliteRow; }
    QVariant value(int column) const { return tabletypes::fromStorage(*m_fields[size_t(column)], m_query->value(column)); }

private:
    static constexpr int kSqliteRow = 100; // sqlite3_step: another row is ready
    std::vector<const TFieldDef *> m_fields;
    std::unique_ptr<TDatabase::Query> m_query;
};

// Gives minutes since midnight: 09:30 becomes 9 * 60 + 30 = 570. Midnight is 0, so a missing or
// invalid time is marked by -1.
int16_t minutesOf(const QVariant &time)
{
    const QTime t = time.toTime();
    return time.isNull() || !t.isValid() ? int16_t(-1) : int16_t(t.hour() * 60 + t.minute());
}

// Reads the address table once for two purposes: the schedule of each row goes into `hours`, and
// the street names are gathered by firm for the return value.
QHash<int, FirmPlaces> addressesAndHours(TDM &dm, const QHash<int, QString> &streets, OpeningHoursIndex &hours)
{
    QHash<int, FirmPlaces> places;
    QStringList fields { QStringLiteral("Link"), QStringLiteral("Street"), QStringLiteral("House"),
        QStringLiteral("StartWorkTime"), QStringLiteral("EndWorkTime"), QStringLiteral("StartPereryv"),
        QStringLiteral("EndPereryv") };
    // The day columns are named 1 to 7 and follow the seven fields above, so day d, counted from
    // 0, is read as column 7 + d.
    for (int d = 1; d <= 7; ++d)
        fields << QString::number(d);
    TableQuery rows(dm, "Address.ADT", fields);
    while (rows.next()) {
        const QVariant link = rows.value(0);
        if (link.isNull())
            continue;
        const int firm = link.toInt();
        OpeningSchedule schedule;
        schedule.start = minutesOf(rows.value(3));
        schedule.end = minutesOf(rows.value(4));
        schedule.breakStart = minutesOf(rows.value(5));
        schedule.breakEnd = minutesOf(rows.value(6));
        // Bit d stands for column d + 1: if columns 6 and 7 are false, bits 5 and 6 are set and
        // the mask is 96. A null day is not counted as a day off.
        for (int d = 0; d < 7; ++d) {
            const QVariant day = rows.value(7 + d);
            if (!day.isNull() && !day.toBool())
                schedule.daysOff |= uint8_t(1u << d);
        }
        // Added before the street is looked up, so an address whose street is unknown still
        // contributes its hours.
        hours.add(firm, schedule);
        const QString streetName = streets.value(rows.value(1).toInt());
        if (streetName.isEmpty())
            continue;
        FirmPlaces &p = places[firm];
        // Rows come in rowid order, so this is the earliest address with a known street.
        if (p.firstAddress.isEmpty())
            p.firstAddress = streetName + QStringLiteral(", ") + rows.value(2).toString().trimmed();
        // Each name is preceded by a space, and a street repeats if the firm has two addresses in
        // it.
        p.streets += QLatin1Char(' ') + streetName;
    }
    hours.finish();
    return places;
}

void addFirms(TDM &dm, const QHash<int, FirmPlaces> &places, SmartMatcher &matcher)
{
    TableQuery rows(dm, "Main.ADT", { QStringLiteral("ID"), QStringLiteral("Name") });
    while (rows.next()) {
        const QString text = rows.value(1).toString();
        if (text.trimmed().isEmpty())
            continue;
        const int id = rows.value(0).toInt();
        // A firm without a known address gets empty places here and is still added.
        const FirmPlaces p = places.value(id);
        matcher.addEntry(SmartMatcher::Kind::Firm, id, text, p.firstAddress, QString(), p.streets);
    }
}

} // namespace

// The street names come first because the addresses refer to them by id. The matcher is finished
// only after streets, categories and firms are all in it.
std::unique_ptr<SmartSearchIndex> SmartSearchIndex::build(TDM &dm)
{
    QElapsedTimer timer;
    timer.start();
    auto index = std::make_unique<SmartSearchIndex>();
    const QHash<int, QString> streets = streetNames(dm);
    for (auto it = streets.cbegin(); it != streets.cend(); ++it)
        index->Matcher.addEntry(SmartMatcher::Kind::Street, it.key(), it.value());
    addCategories(dm, index->Matcher);
    // The address pass runs as an argument, so Hours is filled and finished before the first firm
    // is added.
    addFirms(dm, addressesAndHours(dm, streets, index->Hours), index->Matcher);
    index->Matcher.finish();
    // Nanoseconds divided by a million are milliseconds: 2500000 gives 2.5.
    index->BuildMs = double(timer.nsecsElapsed()) / 1e6;
    return index;
}
