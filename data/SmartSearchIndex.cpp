// SmartSearchIndex: one pass over each table the forgiving search and the hours filter need.

#include "SmartSearchIndex.h"

#include "DataMod.h"
#include "TableEngine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTime>

namespace {

// Builds the search index in one pass over four tables, in an order the data dictates. Street
// names come first, because address rows carry only a street ID; addresses come before firms,
// because a firm's entry takes its shown address and its context streets from them. Each pass
// reads through a TableQuery, which yields no rows when its table or a field is unavailable and
// stops early once the stop flag is set. The passes do not report an early stop, so the build
// checks the flag itself before finishing the matcher.
const char *const kTables[] = { "Street.ADT", "Kateg.ADT", "Address.ADT", "Main.ADT" };

// The streets of a firm's addresses and the first of them with its house.
struct FirmPlaces {
    QString firstAddress;
    QString streets;
};

// A query over a table of the publisher's database, in table order, that gives its values as the
// table's views would (through the declared field types). Reads nothing once `stop` is set.
class TableQuery
{
public:
    // Every failed check returns with m_query still null, so next() gives false at once and the
    // table reads as empty. One undeclared field is enough to drop the whole table. The field
    // pointers lead into source.tables, so the source must outlive the query.
    TableQuery(const SmartSearchIndex::Source &source, const char *table, const QStringList &fields,
        const std::atomic<bool> *stop)
        : m_stop(stop)
    {
        const TTableDef *def = source.table(table);
        TDatabase *db = source.database;
        if (!def || !db || !db->Connected() || !db->TableExists(def->TableName))
            return;
        QStringList columns;
        for (const QString &name : fields) {
            const TFieldDef *field = def->field(name);
            if (!field)
                return;
            m_fields.push_back(field);
            columns << QLatin1Char('"') + field->Name + QLatin1Char('"');
        }
        // Only declared names go into the statement, never values.
        m_query = std::make_unique<TDatabase::Query>(*db,
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join(QLatin1Char(',')), def->TableName));
        if (!m_query->ok())
            m_query.reset();
    }
    // The flag is tested before each step, so a stop takes effect within one row. Call value()
    // only after this has returned true.
    bool next() { return m_query && !stopped() && m_query->step() == kSqliteRow; }
    // The column is the position in the field list given to the constructor; m_fields and the
    // SELECT list are filled in that same order.
    QVariant value(int column) const { return tabletypes::fromStorage(*m_fields[size_t(column)], m_query->value(column)); }
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

private:
    static constexpr int kSqliteRow = 100; // sqlite3_step: another row is ready
    const std::atomic<bool> *m_stop;
    std::vector<const TFieldDef *> m_fields;
    std::unique_ptr<TDatabase::Query> m_query;
};

QHash<int, QString> streetNames(const SmartSearchIndex::Source &source, const std::atomic<bool> *stop)
{
    QHash<int, QString> names;
    TableQuery rows(source, "Street.ADT", { QStringLiteral("ID"), QStringLiteral("NAME") }, stop);
    while (rows.next()) {
        const int id = rows.value(0).toInt();
        // The first row in table order wins when an ID occurs twice.
        if (!names.contains(id))
            names.insert(id, rows.value(1).toString());
    }
    return names;
}

void addCategories(const SmartSearchIndex::Source &source, SmartMatcher &matcher, const std::atomic<bool> *stop)
{
    TableQuery rows(
        source, "Kateg.ADT", { QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("Synonym") }, stop);
    while (rows.next()) {
        const QString name = rows.value(1).toString();
        const QString synonym = rows.value(2).toString();
        // The synonym goes in twice: once as the detail to show, once as text matched like the
        // name.
        if (!name.trimmed().isEmpty())
            matcher.addEntry(SmartMatcher::Kind::Category, rows.value(0).toInt(), name, synonym, synonym);
    }
}

// Minutes since midnight, so 09:30 gives 570 and the largest value is 1439; -1 stands for a null
// or invalid time.
int16_t minutesOf(const QVariant &time)
{
    const QTime t = time.toTime();
    return time.isNull() || !t.isValid() ? int16_t(-1) : int16_t(t.hour() * 60 + t.minute());
}

QHash<int, FirmPlaces> addressesAndHours(const SmartSearchIndex::Source &source, const QHash<int, QString> &streets,
    OpeningHoursIndex &hours, const std::atomic<bool> *stop)
{
    QHash<int, FirmPlaces> places;
    QStringList fields { QStringLiteral("Link"), QStringLiteral("Street"), QStringLiteral("House"),
        QStringLiteral("StartWorkTime"), QStringLiteral("EndWorkTime"), QStringLiteral("StartPereryv"),
        QStringLiteral("EndPereryv") };
    for (int d = 1; d <= 7; ++d)
        fields << QString::number(d);
    TableQuery rows(source, "Address.ADT", fields, stop);
    while (rows.next()) {
        const QVariant link = rows.value(0);
        // A null link would turn into 0 below and file the address under firm 0.
        if (link.isNull())
            continue;
        const int firm = link.toInt();
        OpeningSchedule schedule;
        schedule.start = minutesOf(rows.value(3));
        schedule.end = minutesOf(rows.value(4));
        schedule.breakStart = minutesOf(rows.value(5));
        schedule.breakEnd = minutesOf(rows.value(6));
        // The day fields "1" to "7" follow the seven named ones, so they are columns 7 to 13, and
        // field "6" sets bit 5 (32). Only a stored false marks a day off; a null day counts as a
        // working one.
        for (int d = 0; d < 7; ++d) {
            const QVariant day = rows.value(7 + d);
            if (!day.isNull() && !day.toBool())
                schedule.daysOff |= uint8_t(1u << d);
        }
        // Added before the street is looked at, so an address with an unknown street still counts
        // for the hours.
        hours.add(firm, schedule);
        const QString streetName = streets.value(rows.value(1).toInt());
        if (streetName.isEmpty())
            continue;
        FirmPlaces &p = places[firm];
        // Rows come in rowid order, so this keeps the firm's first address whose street is known.
        if (p.firstAddress.isEmpty())
            p.firstAddress = streetName + QStringLiteral(", ") + rows.value(2).toString().trimmed();
        // The space keeps neighbouring street names apart as words when the matcher cuts up the
        // context.
        p.streets += QLatin1Char(' ') + streetName;
    }
    // Runs after the last add, also when no row was read.
    hours.finish();
    return places;
}

void addFirms(const SmartSearchIndex::Source &source, const QHash<int, FirmPlaces> &places, SmartMatcher &matcher,
    const std::atomic<bool> *stop)
{
    TableQuery rows(source, "Main.ADT", { QStringLiteral("ID"), QStringLiteral("Name") }, stop);
    while (rows.next()) {
        const QString text = rows.value(1).toString();
        if (text.trimmed().isEmpty())
            continue;
        const int id = rows.value(0).toInt();
        // A firm without a usable address gets empty strings here and is still added, findable by
        // name alone.
        const FirmPlaces p = places.value(id);
        matcher.addEntry(SmartMatcher::Kind::Firm, id, text, p.firstAddress, QString(), p.streets);
    }
}

} // namespace

// The pointer leads into the tables vector and holds only while that vector is unchanged.
const TTableDef *SmartSearchIndex::Source::table(const char *name) const
{
    for (const TTableDef &def : tables)
        if (def.TableName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

SmartSearchIndex::Source SmartSearchIndex::sourceOf(TDM &dm)
{
    Source source;
    source.database = dm.BaseDatabase();
    // A table without a declaration is left out; TableQuery then finds no definition and reads it
    // as empty.
    for (const char *name : kTables)
        if (const TTableDef *def = dm.TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(name)))
            source.tables.push_back(*def);
    return source;
}

std::unique_ptr<SmartSearchIndex> SmartSearchIndex::build(TDM &dm) { return build(sourceOf(dm)); }

std::unique_ptr<SmartSearchIndex> SmartSearchIndex::build(const Source &source, const std::atomic<bool> *stop)
{
    QElapsedTimer timer;
    timer.start();
    auto index = std::make_unique<SmartSearchIndex>();
    const QHash<int, QString> streets = streetNames(source, stop);
    // QHash iterates in no fixed order, so the entry numbers of streets may differ between runs.
    for (auto it = streets.cbegin(); it != streets.cend(); ++it)
        index->Matcher.addEntry(SmartMatcher::Kind::Street, it.key(), it.value());
    addCategories(source, index->Matcher, stop);
    // The argument is evaluated before addFirms starts, so the hours are complete and the streets
    // collected by the time firms are read.
    addFirms(source, addressesAndHours(source, streets, index->Hours, stop), index->Matcher, stop);
    // A stop may have cut any pass short, so the partly filled index is dropped. A flag set after
    // the last row was read gives null as well.
    if (stop && stop->load())
        return nullptr;
    index->Matcher.finish();
    index->BuildMs = double(timer.nsecsElapsed()) / 1e6;
    return index;
}
