#include "TableCache.h"

#include "TableSql.h"

#include <QMutex>

std::shared_ptr<TableCache> TableCache::forTable(const QString &fileKey, const QString &tableName)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<TableCache>> registry;
    const QString key = fileKey + QLatin1Char('\n') + tableName.toUpper();
    QMutexLocker lock(&mutex);
    std::shared_ptr<TableCache> cache = registry.value(key).lock();
    if (!cache) {
        cache = std::make_shared<TableCache>(tableName);
        registry.insert(key, cache);
    }
    return cache;
}

bool TableCache::ensureRows(sqlite3 *db)
{
    if (m_rowsLoaded)
        return true;
    tablesql::Statement stmt(db, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid")
                                     .arg(tablesql::quoteIdentifier(m_tableName)));
    if (!stmt.ok())
        return false;
    std::vector<qint64> rowids;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW)
        rowids.push_back(stmt.int64(0));
    if (rc != SQLITE_DONE)
        return false;
    m_rowids = std::move(rowids);
    m_rowIndex.clear();
    m_rowIndex.reserve(qsizetype(m_rowids.size()));
    for (size_t i = 0; i < m_rowids.size(); ++i)
        m_rowIndex.insert(m_rowids[i], int(i));
    m_rowsLoaded = true;
    return true;
}

TableCache::Column *TableCache::column(const QString &columnName) const
{
    const auto it = m_columns.constFind(columnName.toUpper());
    return it == m_columns.constEnd() ? nullptr : it.value().get();
}

TableCache::Column *TableCache::ensureColumn(sqlite3 *db, const QString &columnName)
{
    if (Column *existing = column(columnName))
        return existing;
    if (!ensureRows(db))
        return nullptr;
    tablesql::Statement stmt(db, QStringLiteral("SELECT rowid, %1 FROM %2")
                                     .arg(tablesql::quoteIdentifier(columnName),
                                          tablesql::quoteIdentifier(m_tableName)));
    if (!stmt.ok())
        return nullptr;
    auto col = std::make_shared<Column>();
    col->values.resize(m_rowids.size());
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        const int row = rowOf(stmt.int64(0));
        if (row >= 0)
            col->values[size_t(row)] = stmt.value(1);
    }
    if (rc != SQLITE_DONE)
        return nullptr;
    Column *raw = col.get();
    m_columns.insert(columnName.toUpper(), std::move(col));
    return raw;
}

int TableCache::findFirst(sqlite3 *db, const QString &columnName, const QVariant &key)
{
    if (key.isNull())
        return -1;
    Column *col = ensureColumn(db, columnName);
    if (!col)
        return -1;
    KeyIndex &index = m_keyIndexes[columnName.toUpper()];
    if (index.generation != m_generation) {
        index.integers.clear();
        index.texts.clear();
        // Walk backwards so the first row of equal keys wins.
        for (int row = int(m_rowids.size()) - 1; row >= 0; --row) {
            if (m_rowIndex.value(m_rowids[size_t(row)], -1) != row)
                continue; // deleted
            const QVariant &v = col->values[size_t(row)];
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                index.integers.insert(v.toLongLong(), row);
            else
                index.texts.insert(v.toString(), row);
        }
        index.generation = m_generation;
    }
    const int type = key.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Bool)
        return index.integers.value(key.toLongLong(), -1);
    if (type == QMetaType::Double) {
        const double d = key.toDouble();
        if (d == double(qint64(d)))
            return index.integers.value(qint64(d), -1);
    }
    return index.texts.value(key.toString(), -1);
}

void TableCache::noteInsert(qint64 rowid, const QHash<QString, QVariant> &values)
{
    ++m_generation;
    if (!m_rowsLoaded)
        return;
    if (m_rowIndex.contains(rowid)) { // a rowid the cache still holds: start over rather than guess
        reset();
        return;
    }
    const int row = int(m_rowids.size());
    m_rowids.push_back(rowid);
    m_rowIndex.insert(rowid, row);
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it)
        it.value()->values.push_back(values.value(it.key()));
}

void TableCache::noteUpdate(qint64 rowid, const QHash<QString, QVariant> &values)
{
    ++m_generation;
    const int row = rowOf(rowid);
    if (row < 0)
        return;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (Column *col = column(it.key()))
            col->values[size_t(row)] = it.value();
}

void TableCache::noteDelete(qint64 rowid)
{
    ++m_generation;
    const int row = rowOf(rowid);
    if (row < 0)
        return;
    m_rowIndex.remove(rowid);
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it)
        it.value()->values[size_t(row)] = QVariant();
}

void TableCache::reset()
{
    ++m_generation;
    ++m_epoch;
    m_rowsLoaded = false;
    m_rowids.clear();
    m_rowIndex.clear();
    m_columns.clear();
    m_keyIndexes.clear();
}
