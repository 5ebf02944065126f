#pragma once
// In-memory copy of one table's rows for the table views (internal to the table layer).
//
// Views scroll through lists of row positions in this cache instead of reading rows one by one
// from the file: the cache keeps every row's rowid and, column by column as views first need
// them, the stored values of the non-blob fields. Every write the table layer makes patches the
// cache in place and advances its generation, so views can tell that their own row lists are
// out of date. All connections of the process to the same file share one cache per table.
// A rolled-back transaction or a change of structure resets the cache; it is then filled again
// on demand.

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3;

class TableCache
{
public:
    struct Column {
        std::vector<QVariant> values; // one per cache row, stored form
    };

    // The shared cache of `tableName` in the file with the canonical path `fileKey`.
    static std::shared_ptr<TableCache> forTable(const QString &fileKey, const QString &tableName);

    explicit TableCache(QString tableName) : m_tableName(std::move(tableName)) {}

    const QString &tableName() const { return m_tableName; }
    // Advances on every change of the rows.
    quint64 generation() const { return m_generation; }
    // Advances on every reset; row positions and column pointers of an older epoch are void.
    quint64 epoch() const { return m_epoch; }

    // Reads the rowids of the table if they are not known yet. False on a database error.
    bool ensureRows(sqlite3 *db);
    bool rowsLoaded() const { return m_rowsLoaded; }
    // Position of the row with that rowid, or -1 (unknown or deleted).
    int rowOf(qint64 rowid) const { return m_rowIndex.value(rowid, -1); }
    qint64 rowid(int row) const { return m_rowids[size_t(row)]; }
    int rowCount() const { return int(m_rowids.size()); }

    // The column with that (stored) name, read from the table if needed; nullptr on error.
    Column *ensureColumn(sqlite3 *db, const QString &columnName);
    Column *column(const QString &columnName) const;

    // First live row whose column holds `key` (stored form), or -1. The key index of a column is
    // built on first use and rebuilt after the rows change.
    int findFirst(sqlite3 *db, const QString &columnName, const QVariant &key);

    // Patches after writes that have succeeded. Values are keyed by upper-case column name.
    void noteInsert(qint64 rowid, const QHash<QString, QVariant> &values);
    void noteUpdate(qint64 rowid, const QHash<QString, QVariant> &values);
    void noteDelete(qint64 rowid);
    // Drops everything (after a rollback, a change of structure or a write made outside the
    // views).
    void reset();

private:
    struct KeyIndex {
        quint64 generation = ~quint64(0);
        QHash<qint64, int> integers;
        QHash<QString, int> texts;
    };

    QString m_tableName;
    quint64 m_generation = 1;
    quint64 m_epoch = 1;
    bool m_rowsLoaded = false;
    std::vector<qint64> m_rowids;
    QHash<qint64, int> m_rowIndex;
    QHash<QString, std::shared_ptr<Column>> m_columns; // upper-case name -> values
    QHash<QString, KeyIndex> m_keyIndexes;
};
