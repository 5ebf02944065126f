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

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3;

struct sqlite3_stmt;

class TableCache
{
public:
    // The stored values of one column, one per cache row, kept compactly: a type tag and eight
    // bytes per cell; texts and bytes live as UTF-8 / raw bytes in one growing buffer (a cell
    // holds its offset and length there). Values come out in stored form (int or qint64,
    // double, QString, QByteArray, or null).
    class Column
    {
    public:
        int size() const { return int(m_tags.size()); }
        QVariant value(int row) const;
        bool isNull(int row) const { return m_tags[size_t(row)] == Null; }
        // The UTF-8 bytes of a text cell, without making a QString of them (valid until the
        // column changes); false for a cell that holds anything else.
        bool textAt(int row, QByteArrayView &text) const
        {
            if (m_tags[size_t(row)] != Text)
                return false;
            const qint64 data = m_data[size_t(row)];
            text = QByteArrayView(m_bytes.constData() + (data >> 32), qsizetype(data & 0xFFFFFFFF));
            return true;
        }
        // The number of an integer cell; false for a cell that holds anything else.
        bool integerAt(int row, qint64 &value) const
        {
            if (m_tags[size_t(row)] != Integer)
                return false;
            value = m_data[size_t(row)];
            return true;
        }
        // Appends / overwrites from the current row of a statement.
        void append(sqlite3_stmt *stmt, int column);
        void set(int row, sqlite3_stmt *stmt, int column);
        void append(const QVariant &value);
        void set(int row, const QVariant &value);
        void resize(int rows);
        void reserve(int rows);

    private:
        enum Tag : uint8_t { Null, Integer, Real, Text, Bytes };
        void store(size_t row, sqlite3_stmt *stmt, int column);
        void store(size_t row, const QVariant &value);
        qint64 keep(const char *data, qsizetype size);

        std::vector<uint8_t> m_tags;
        std::vector<qint64> m_data; // integer, double bits, or (offset << 32 | length) in m_bytes
        QByteArray m_bytes;
    };

    // The shared cache of `tableName` in the file with the canonical path `fileKey`.
    static std::shared_ptr<TableCache> forTable(const QString &fileKey, const QString &tableName);

    explicit TableCache(QString tableName)
        : m_tableName(std::move(tableName))
    {
    }

    const QString &tableName() const { return m_tableName; }
    // Advances on every change of the rows.
    quint64 generation() const { return m_generation; }
    // Advances on every reset; row positions and column pointers of an older epoch are void.
    quint64 epoch() const { return m_epoch; }

    // Reads the rowids of the table if they are not known yet. False on a database error.
    bool ensureRows(sqlite3 *db);
    bool rowsLoaded() const { return m_rowsLoaded; }
    // Position of the live row with that rowid, or -1 (unknown or deleted).
    int rowOf(qint64 rowid) const
    {
        // Rowids are usually 1, 2, 3, ...: then the position is the rowid less one.
        if (rowid >= 1 && rowid <= qint64(m_rowids.size()) && m_rowids[size_t(rowid - 1)] == rowid)
            return m_live[size_t(rowid - 1)] ? int(rowid - 1) : -1;
        return indexedRowOf(rowid);
    }
    qint64 rowid(int row) const { return m_rowids[size_t(row)]; }
    int rowCount() const { return int(m_rowids.size()); }
    bool live(int row) const { return m_live[size_t(row)] != 0; }
    // Rows are held in ascending rowid order (as read, and as the engine hands out new rowids).
    bool inRowidOrder() const { return m_sorted; }

    // The column with that (stored) name, read from the table if needed; nullptr on error.
    Column *ensureColumn(sqlite3 *db, const QString &columnName);
    // Reads the columns that are not loaded yet in one pass over the table. False on error.
    bool ensureColumns(sqlite3 *db, const QStringList &columnNames);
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

    int indexedRowOf(qint64 rowid) const;

    QString m_tableName;
    quint64 m_generation = 1;
    quint64 m_epoch = 1;
    bool m_rowsLoaded = false;
    bool m_sorted = true;
    std::vector<qint64> m_rowids;
    std::vector<char> m_live;
    // rowid -> position, built on the first look-up the dense rule cannot answer.
    mutable QHash<qint64, int> m_rowIndex;
    mutable bool m_rowIndexBuilt = false;
    QHash<QString, std::shared_ptr<Column>> m_columns; // upper-case name -> values
    QHash<QString, KeyIndex> m_keyIndexes;
};
