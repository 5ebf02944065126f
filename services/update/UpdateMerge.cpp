/*
 * Applies the rows of an update database to the live one, table by table, inside a single
 * transaction. MergeUpdateDatabase opens the update, fixes the table order and calls MergeTable
 * for each table both sides have. MergeTable pairs the columns by name, loads the live IDs into an
 * IdIndex and walks the update rows, sending "M" rows to UpsertRecord and deleting for "D". The
 * index has to follow each insert and delete, because later rows of the same update are looked up
 * in it. Counts and changed tables gather in one TMergeResult, which is cleared again when the
 * merge fails.
 */
#include "UpdateMerge.h"

#include "TableCache.h"
#include "TableEngine.h"
#include "TableSql.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <vector>

namespace {

using tablesql::quoteIdentifier;

// Kept in capitals because table names are put through toUpper before they are compared with it.
const QString kConfigTable = QStringLiteral("DATA.ADT");
const QString kFlag = QStringLiteral("FlagModify");
const QString kId = QStringLiteral("ID");
const QString kDatePublic = QStringLiteral("DATE_PUBLIC");

struct Column {
    QString update; // name in the update table
    QString live; // name in the live table
};

QString databaseError(TDatabase &db, const QString &table)
{
    return QStringLiteral("Ошибка базы данных в таблице %1: %2").arg(table, db.LastError());
}

// Runs one changing statement through the connection's statement pool (a merge runs the same
// few statements thousands of times).
bool run(TDatabase &db, const QString &sql, const std::vector<QVariant> &binds)
{
    // Only SQLITE_DONE counts as success, so a constraint error or a busy database makes the merge
    // fail instead of losing the row.
    TDatabase::Query q(db, sql);
    return q.ok() && q.bind(binds) && q.step() == SQLITE_DONE;
}

// Fields of the update table that the live table has too (case ignored).
std::vector<Column> commonColumns(const TTableDef &update, const TTableDef &live)
{
    std::vector<Column> columns;
    // Update columns unknown to the live table are left out, and live columns the update lacks
    // keep their value in an updated row.
    for (const TFieldDef &field : update.Fields)
        if (const TFieldDef *other = live.field(field.Name))
            columns.push_back({field.Name, other->Name});
    return columns;
}

QString columnList(const std::vector<Column> &columns, bool updateSide)
{
    // Both sides list the columns in the same order, which is what lets a value read at position i
    // be written to column i.
    QStringList names;
    for (const Column &c : columns)
        names << quoteIdentifier(updateSide ? c.update : c.live);
    return names.join(QStringLiteral(", "));
}

bool insertRow(TDatabase &live, const QString &table, const std::vector<Column> &columns,
    const std::vector<QVariant> &values)
{
    QStringList marks;
    for (size_t i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return run(live, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteIdentifier(table), columnList(columns, false), marks.join(QStringLiteral(", "))),
        values);
}

bool updateRow(TDatabase &live, const QString &table, const std::vector<Column> &columns,
    const std::vector<QVariant> &values, qint64 rowid)
{
    QStringList sets;
    std::vector<QVariant> binds;
    for (size_t i = 0; i < columns.size(); ++i) {
        sets << quoteIdentifier(columns[i].live) + QStringLiteral(" = ?");
        binds.push_back(values[i]);
    }
    // Happens for a configuration record in which no field is left to write; an UPDATE without a
    // SET list would be a syntax error.
    if (sets.isEmpty())
        return true;
    // The rowid goes last because its placeholder stands in the WHERE clause, after those of the
    // SET list.
    binds.push_back(rowid);
    return run(live,
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdentifier(table), sets.join(QStringLiteral(", "))),
        binds);
}

// The live rows by ID, read once per table: looking each update row up with a query would read
// the whole table every time wherever ID has no index. Rows with the same ID keep rowid order, so
// the first one is the row a lookup by ID finds first.
class IdIndex
{
public:
    // False on a database error.
    bool load(TDatabase &live, const QString &table, const QString &idColumn)
    {
        m_rows.clear();
        TDatabase::Query q(live,
            QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(quoteIdentifier(idColumn), quoteIdentifier(table)));
        if (!q.ok())
            return false;
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            // Rows without an ID are left out, so no update row can match them.
            const QVariant id = q.value(1);
            if (!id.isNull())
                m_rows[key(id)].push_back(q.int64(0));
        }
        // The loop also ends on an error; only SQLITE_DONE proves that the whole table was read. A
        // partial index would make existing rows look new and insert them twice.
        return rc == SQLITE_DONE;
    }
    // rowid of the first live row with the ID, or -1.
    qint64 first(const QVariant &id) const
    {
        // With -1 for a NULL ID, an "M" row is appended and a "D" row does nothing.
        if (id.isNull())
            return -1;
        const auto it = m_rows.constFind(key(id));
        return it == m_rows.cend() || it->isEmpty() ? -1 : it->front();
    }
    void inserted(const QVariant &id, qint64 rowid)
    {
        if (!id.isNull())
            m_rows[key(id)].push_back(rowid);
    }
    void removedFirst(const QVariant &id)
    {
        // Only the first rowid goes, the one just deleted. If two live rows share ID 7, a second
        // "D" row for 7 then finds the other one.
        const auto it = m_rows.find(key(id));
        if (it != m_rows.end() && !it->isEmpty())
            it->pop_front();
    }

private:
    // The column compares numbers as numbers: 5, 5.0 and "5" are the same ID.
    static QString key(const QVariant &id)
    {
        bool integral = false;
        const qlonglong n = id.toLongLong(&integral);
        if (integral)
            return QStringLiteral("i%1").arg(n);
        bool real = false;
        // Reached by text such as "5.0", which is no whole number to toLongLong but equals 5 as a
        // double, so it gets the key "i5" like the number 5.
        const double d = id.toDouble(&real);
        if (real && d == double(qlonglong(d)))
            return QStringLiteral("i%1").arg(qlonglong(d));
        // The "s" prefix keeps texts apart from numbers: the text "i5" becomes "si5" and cannot
        // meet the key of number 5.
        return QLatin1Char('s') + id.toString();
    }
    QHash<QString, QList<qint64>> m_rows;
};

// UpsertRecord: the configuration record takes only the values the update gives; any other
// table gets the whole row, replacing the row with the same ID or appended.
bool UpsertRecord(TDatabase &live, const QString &table, const std::vector<Column> &columns,
    const std::vector<QVariant> &values, int idColumn, IdIndex &ids, TMergeResult &result)
{
    // Must come before the ID lookup further down, since idColumn may be -1 for this table. Its
    // record is found by position, as the first row by rowid.
    if (table.toUpper() == kConfigTable) {
        qint64 rowid = -1;
        QVariant livePublic;
        {
            // The inner block ends this query before the same table is written.
            TDatabase::Query q(live,
                QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid LIMIT 1")
                    .arg(quoteIdentifier(kDatePublic), quoteIdentifier(table)));
            if (!q.ok())
                return false;
            const int rc = q.step();
            if (rc == SQLITE_ROW) {
                rowid = q.int64(0);
                livePublic = q.value(1);
            } else if (rc != SQLITE_DONE) {
                return false;
            }
        }
        // An empty table has nothing to preserve, so the whole row goes in, NULLs included.
        if (rowid < 0) {
            ++result.Written;
            return insertRow(live, table, columns, values);
        }
        std::vector<Column> given;
        std::vector<QVariant> givenValues;
        for (size_t i = 0; i < columns.size(); ++i) {
            // A NULL means the update gives no value, so the live one stays.
            if (values[i].isNull())
                continue;
            // Dates are ISO texts: text order is time order.
            if (columns[i].live.compare(kDatePublic, Qt::CaseInsensitive) == 0 && !livePublic.isNull()
                && values[i].toString() < livePublic.toString())
                continue;
            given.push_back(columns[i]);
            givenValues.push_back(values[i]);
        }
        ++result.Written;
        return updateRow(live, table, given, givenValues, rowid);
    }
    const QVariant &id = values[size_t(idColumn)];
    const qint64 rowid = ids.first(id);
    // Counted before the write is known to succeed; MergeUpdateDatabase sets the counts back to
    // zero if it does not.
    ++result.Written;
    if (rowid >= 0)
        return updateRow(live, table, columns, values, rowid);
    if (!insertRow(live, table, columns, values))
        return false;
    // Has to be read right after the insert, before another insert on this connection changes it.
    // Once indexed, a later "M" row with the same ID updates this row instead of adding a second
    // one.
    ids.inserted(id, sqlite3_last_insert_rowid(live.handle()));
    return true;
}

// A larger page cache for the time of a merge; the connection's own size comes back after.
class MergeCache
{
public:
    explicit MergeCache(TDatabase &db)
        : m_db(db)
    {
        // If the size cannot be read, m_size stays 0 and the setting is neither changed nor
        // restored.
        TDatabase::Query q(db, QStringLiteral("PRAGMA cache_size"));
        if (q.ok() && q.step() == SQLITE_ROW)
            m_size = q.int64(0);
        if (m_size)
            db.execute(QStringLiteral("PRAGMA cache_size = -131072")); // 128 MiB at most
    }
    ~MergeCache()
    {
        if (m_size)
            m_db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_size));
    }
    // A copy would restore the size a second time, possibly while the merge still needs the large
    // cache.
    MergeCache(const MergeCache &) = delete;
    MergeCache &operator=(const MergeCache &) = delete;

private:
    TDatabase &m_db;
    qint64 m_size = 0;
};

} // namespace

const QStringList &mergeTableOrder()
{
    // Spelling in capitals or small letters does not matter, as the caller compares without regard
    // to case. A name missing from either database is skipped.
    static const QStringList order = {QStringLiteral("Main.ADT"), QStringLiteral("Address.ADT"),
        QStringLiteral("Reklama.ADT"), QStringLiteral("Tovar.ADT"), QStringLiteral("MapBanners.ADT"),
        QStringLiteral("Kateg.ADT"), QStringLiteral("Town.ADT"), QStringLiteral("Street.ADT"),
        QStringLiteral("Data.adt"), QStringLiteral("AddonInfo.ADT"), QStringLiteral("Stop.ADT"),
        QStringLiteral("StopMarch.ADT"), QStringLiteral("TypeTransport.ADT"), QStringLiteral("Firm.ADT"),
        QStringLiteral("Nedvigimost.ADT"), QStringLiteral("Nedvigimost_KvartPhoto.ADT"),
        QStringLiteral("Nedvigimost_photo.ADT"), QStringLiteral("Rajon.ADT"), QStringLiteral("Nedvig_Material.ADT"),
        QStringLiteral("Type_Sanuzel.ADT"), QStringLiteral("Type_Appartment.ADT"), QStringLiteral("Type_Balkon.ADT"),
        QStringLiteral("Type_House.ADT")};
    return order;
}

bool MergeTable(TDatabase &update, TDatabase &live, const QString &updateTable, const QString &liveTable,
    TMergeResult &result)
{
    TTableDef updateDef, liveDef;
    if (!update.ReadStructure(updateTable, updateDef) || !live.ReadStructure(liveTable, liveDef)) {
        result.Error = QStringLiteral("Не удаётся прочитать структуру таблицы %1").arg(liveTable);
        return false;
    }
    const std::vector<Column> columns = commonColumns(updateDef, liveDef);
    // Looked up in the update's own fields, not among the shared columns, so the live table need
    // not have FlagModify.
    const int flagIndex = updateDef.fieldIndex(kFlag);
    // An index into columns, and so into each row's values; it stays -1 unless both tables have an
    // ID.
    int idColumn = -1;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].update.compare(kId, Qt::CaseInsensitive) == 0)
            idColumn = int(i);
    const bool config = liveTable.toUpper() == kConfigTable;
    if (flagIndex < 0 || (!config && idColumn < 0))
        return true; // nothing in it can be applied
    // result runs on over all tables, so comparing with these starting counts tells whether this
    // table changed.
    const int writtenBefore = result.Written, deletedBefore = result.Deleted;
    IdIndex ids;
    if (!config && !ids.load(live, liveTable, columns[size_t(idColumn)].live)) {
        result.Error = databaseError(live, liveTable);
        return false;
    }

    // The flag is column 0 and the shared columns start at 1, hence the + 1 when values are read.
    // Rowid order makes the later of two "M" rows with the same ID win.
    TDatabase::Query rows(update,
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
            .arg(quoteIdentifier(updateDef.Fields[size_t(flagIndex)].Name), columnList(columns, true),
                quoteIdentifier(updateTable)));
    if (!rows.ok()) {
        result.Error = databaseError(update, updateTable);
        return false;
    }
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        // Blanks around the flag are ignored, but its case is not: "m" matches neither branch.
        const QString flag = rows.value(0).toString().trimmed();
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            values.push_back(rows.value(int(i) + 1));
        bool ok = true;
        if (flag == QLatin1String("M")) {
            ok = UpsertRecord(live, liveTable, columns, values, idColumn, ids, result);
        } else if (flag == QLatin1String("D") && !config) {
            const QVariant &id = values[size_t(idColumn)];
            const qint64 rowid = ids.first(id);
            // A row already gone is no error, which lets the same update be merged again.
            if (rowid >= 0) {
                ok = run(live, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(liveTable)),
                    {rowid});
                ids.removedFirst(id);
                ++result.Deleted;
            }
        }
        if (!ok) {
            result.Error = databaseError(live, liveTable);
            return false;
        }
    }
    // A read error in the update must fail the table too; otherwise the rows read so far would be
    // committed as if they were all.
    if (rc != SQLITE_DONE) {
        result.Error = databaseError(update, updateTable);
        return false;
    }
    if (result.Written != writtenBefore || result.Deleted != deletedBefore)
        result.Tables << liveTable;
    return true;
}

TMergeResult MergeUpdateDatabase(TDatabase &live, const QString &updateFile, const QString &password)
{
    TMergeResult result;
    const QString name = QFileInfo(updateFile).fileName();
    if (!QFileInfo::exists(updateFile)) {
        result.Error = QStringLiteral("Нет файла обновления %1").arg(name);
        return result;
    }
    TDatabase update(QStringLiteral("UPDATE"));
    update.setDatabaseFileName(updateFile);
    update.setPassword(password);
    update.setAutoIncrementAllowed(false);
    if (update.Open(false) != TOpenStatus::Opened) {
        result.Error = QStringLiteral("Файл обновления %1 не открывается: %2").arg(name, update.LastError());
        return result;
    }
    const QStringList updateTables = update.TableNames();
    const QStringList liveTables = live.TableNames();
    // Returns the name as the searched list spells it, or an empty string, so each database is
    // queried with its own spelling.
    auto find = [](const QStringList &list, const QString &table) {
        for (const QString &t : list)
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                return t;
        return QString();
    };
    QStringList order = mergeTableOrder();
    QStringList rest;
    for (const QString &t : updateTables)
        if (find(order, t).isEmpty())
            rest << t;
    rest.sort(Qt::CaseInsensitive);
    order += rest;

    // An update touches pages all over the file: with the usual small page cache they would be
    // written out (and encrypted) several times inside the one transaction.
    const MergeCache cache(live);
    // Declared after the cache and therefore destroyed before it: a rollback is over when the old
    // cache size returns.
    TTransaction transaction(live);
    if (!transaction.active()) {
        result.Error = QStringLiteral("Не удаётся начать запись в базу: %1").arg(live.LastError());
        return result;
    }
    for (const QString &table : order) {
        const QString updateTable = find(updateTables, table);
        const QString liveTable = find(liveTables, table);
        if (updateTable.isEmpty() || liveTable.isEmpty())
            continue;
        if (!MergeTable(update, live, updateTable, liveTable, result)) {
            // The rollback undoes earlier tables as well, so their counts and names are dropped
            // while Error keeps the reason.
            result.Written = result.Deleted = 0;
            result.Tables.clear();
            return result; // the transaction rolls back
        }
    }
    if (!transaction.commit()) {
        result.Error = QStringLiteral("Не удаётся сохранить обновление в базе: %1").arg(live.LastError());
        result.Written = result.Deleted = 0;
        result.Tables.clear();
        return result;
    }
    // Done only after the commit, so a merge that was rolled back leaves the row caches alone.
    for (const QString &table : result.Tables)
        live.cacheFor(table)->reset();
    result.Ok = true;
    return result;
}
