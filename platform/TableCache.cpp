/*
 * Keeps a table's columns in memory, loads them from SQLite on demand and finds rows by rowid or
 * by a column's value. The first load fixes the row list; a column asked for later is read by its
 * own query and merged onto those rows, so row numbers hold until reset(). noteInsert, noteUpdate
 * and noteDelete carry writes into the loaded columns and raise m_generation, which makes
 * findFirst rebuild its index. Deleted rows keep their slot and are marked dead in m_live.
 */
#include "TableCache.h"

#include "TableSql.h"

#include <QMutex>
#include <cstring>

QVariant TableCache::Column::value(int row) const
{
    const qint64 data = m_data[size_t(row)];
    switch (m_tags[size_t(row)]) {
    case Integer:
        // Numbers that fit 32 bits come back as int, larger ones such as 3000000000 as qint64, so
        // callers must expect both types.
        return data >= INT32_MIN && data <= INT32_MAX ? QVariant(int(data)) : QVariant(qint64(data));
    case Real: {
        double d;
        // The slot holds the double's bit pattern, not a converted number; store() writes it the
        // same way.
        std::memcpy(&d, &data, sizeof d);
        return QVariant(d);
    }
    case Text:
        return QVariant(QString::fromUtf8(m_bytes.constData() + (data >> 32), qsizetype(data & 0xFFFFFFFF)));
    case Bytes:
        return QVariant(QByteArray(m_bytes.constData() + (data >> 32), qsizetype(data & 0xFFFFFFFF)));
    default:
        return {};
    }
}

// Appends the bytes to the column's shared buffer and packs their place into one slot, offset in
// the high 32 bits and size in the low: 3 bytes at offset 10 give (10 << 32) | 3. Overwriting a
// value appends again and leaves the old bytes in the buffer.
qint64 TableCache::Column::keep(const char *data, qsizetype size)
{
    const qint64 offset = m_bytes.size();
    m_bytes.append(data, size);
    return (offset << 32) | qint64(size);
}

void TableCache::Column::store(size_t row, sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        m_tags[row] = Integer;
        m_data[row] = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        m_tags[row] = Real;
        std::memcpy(&m_data[row], &d, sizeof d);
        break;
    }
    case SQLITE_TEXT: {
        // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
        // form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        m_tags[row] = Text;
        m_data[row] = keep(text, sqlite3_column_bytes(stmt, column));
        break;
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        m_tags[row] = Bytes;
        m_data[row] = keep(bytes, sqlite3_column_bytes(stmt, column));
        break;
    }
    default:
        m_tags[row] = Null;
        m_data[row] = 0;
    }
}

void TableCache::Column::store(size_t row, const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        m_tags[row] = Null;
        m_data[row] = 0;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        m_tags[row] = Integer;
        m_data[row] = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        m_tags[row] = Real;
        std::memcpy(&m_data[row], &d, sizeof d);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        m_tags[row] = Bytes;
        m_data[row] = keep(bytes.constData(), bytes.size());
        break;
    }
    // Types not listed above, such as dates, are kept as their text.
    default: {
        const QByteArray text = value.toString().toUtf8();
        m_tags[row] = Text;
        m_data[row] = keep(text.constData(), text.size());
    }
    }
}

void TableCache::Column::append(sqlite3_stmt *stmt, int column)
{
    // Tags and data grow together, because value() reads both at the same row.
    m_tags.push_back(Null);
    m_data.push_back(0);
    store(m_tags.size() - 1, stmt, column);
}

void TableCache::Column::set(int row, sqlite3_stmt *stmt, int column) { store(size_t(row), stmt, column); }

void TableCache::Column::append(const QVariant &value)
{
    m_tags.push_back(Null);
    m_data.push_back(0);
    store(m_tags.size() - 1, value);
}

void TableCache::Column::set(int row, const QVariant &value) { store(size_t(row), value); }

void TableCache::Column::resize(int rows)
{
    // Added rows start as null, so a row that a later query does not return reads as null.
    m_tags.resize(size_t(rows), Null);
    m_data.resize(size_t(rows), 0);
}

void TableCache::Column::reserve(int rows)
{
    m_tags.reserve(size_t(rows));
    m_data.reserve(size_t(rows));
}

std::shared_ptr<TableCache> TableCache::forTable(const QString &fileKey, const QString &tableName)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<TableCache>> registry;
    // The upper-cased name lets "Firms" and "FIRMS" share one cache.
    const QString key = fileKey + QLatin1Char('\n') + tableName.toUpper();
    QMutexLocker lock(&mutex);
    // The registry holds weak pointers: a cache lives while some caller keeps it, and after that
    // the next call makes a new one. The mutex guards the registry, not the contents of a cache.
    std::shared_ptr<TableCache> cache = registry.value(key).lock();
    if (!cache) {
        cache = std::make_shared<TableCache>(tableName);
        registry.insert(key, cache);
    }
    return cache;
}

int TableCache::indexedRowOf(qint64 rowid) const
{
    if (!m_rowIndexBuilt) {
        m_rowIndex.clear();
        m_rowIndex.reserve(qsizetype(m_rowids.size()));
        // A later row overwrites an earlier one, so a rowid deleted and inserted again leads to
        // its new slot.
        for (size_t i = 0; i < m_rowids.size(); ++i)
            m_rowIndex.insert(m_rowids[i], int(i));
        m_rowIndexBuilt = true;
    }
    const int row = m_rowIndex.value(rowid, -1);
    // Deleted rows stay in the index and are filtered out here.
    return row >= 0 && m_live[size_t(row)] ? row : -1;
}

// An empty column list makes ensureColumns read the rowids alone.
bool TableCache::ensureRows(sqlite3 *db) { return m_rowsLoaded || ensureColumns(db, QStringList()); }

TableCache::Column *TableCache::column(const QString &columnName) const
{
    const auto it = m_columns.constFind(columnName.toUpper());
    return it == m_columns.constEnd() ? nullptr : it.value().get();
}

TableCache::Column *TableCache::ensureColumn(sqlite3 *db, const QString &columnName)
{
    // The pointer belongs to m_columns and must not be kept across reset(), which noteInsert may
    // also call.
    if (Column *existing = column(columnName))
        return existing;
    return ensureColumns(db, {columnName}) ? column(columnName) : nullptr;
}

bool TableCache::ensureColumns(sqlite3 *db, const QStringList &columnNames)
{
    QStringList missing;
    for (const QString &name : columnNames)
        if (!column(name) && !missing.contains(name, Qt::CaseInsensitive))
            missing << name;
    if (m_rowsLoaded && missing.isEmpty())
        return true;
    // The rowid takes result column 0, which is why column c is read at c + 1 below.
    QStringList select {QStringLiteral("rowid")};
    for (const QString &name : missing)
        select << tablesql::quoteIdentifier(name);
    tablesql::Statement stmt(db,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
            .arg(select.join(QLatin1String(", ")), tablesql::quoteIdentifier(m_tableName)));
    if (!stmt.ok())
        return false;
    const int count = int(missing.size());
    std::vector<std::shared_ptr<Column>> columns;
    for (int c = 0; c < count; ++c) {
        columns.push_back(std::make_shared<Column>());
        // With rows already known the column gets its full size and is filled by row number; on
        // the first load it starts empty and grows by append.
        columns.back()->resize(m_rowsLoaded ? int(m_rowids.size()) : 0);
    }
    std::vector<qint64> rowids;
    size_t next = 0; // merge position in m_rowids (both are in rowid order)
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        const qint64 rowid = stmt.int64(0);
        if (!m_rowsLoaded) {
            rowids.push_back(rowid);
            for (int c = 0; c < count; ++c)
                columns[size_t(c)]->append(stmt.get(), c + 1);
            continue;
        }
        int row = -1;
        // With cached rowids 1, 3, 5 and a result of 1, 2, 3, the 2 moves next to the slot of 3
        // and finds no match; the 3 then matches that slot.
        while (next < m_rowids.size() && m_rowids[next] < rowid)
            ++next;
        // Rows appended out of rowid order break the merge, so an unsorted cache falls back to a
        // lookup by rowid.
        if (next < m_rowids.size() && m_rowids[next] == rowid && m_live[next])
            row = int(next);
        else if (!m_sorted)
            row = rowOf(rowid);
        // A database row the cache does not know is skipped, which keeps all columns on the same
        // rows.
        if (row < 0)
            continue;
        for (int c = 0; c < count; ++c)
            columns[size_t(c)]->set(row, stmt.get(), c + 1);
    }
    // Nothing has been stored in the cache up to here, so a failed read leaves it as it was.
    if (rc != SQLITE_DONE)
        return false;
    if (!m_rowsLoaded) {
        m_rowids = std::move(rowids);
        m_live.assign(m_rowids.size(), 1);
        m_rowIndex.clear();
        m_rowIndexBuilt = false;
        m_sorted = true;
        m_rowsLoaded = true;
        // Columns loaded earlier (none, after a reset) would be misaligned: there are none here.
    }
    for (int c = 0; c < count; ++c)
        m_columns.insert(missing[c].toUpper(), std::move(columns[size_t(c)]));
    return true;
}

int TableCache::findFirst(sqlite3 *db, const QString &columnName, const QVariant &key)
{
    // As in SQL, a null key equals nothing, not even a null cell.
    if (key.isNull())
        return -1;
    Column *col = ensureColumn(db, columnName);
    if (!col)
        return -1;
    KeyIndex &index = m_keyIndexes[columnName.toUpper()];
    // Any noted write or reset since the last build makes the whole index stale.
    if (index.generation != m_generation) {
        index.integers.clear();
        index.texts.clear();
        // Walk backwards so the first row of equal keys wins.
        for (int row = int(m_rowids.size()) - 1; row >= 0; --row) {
            if (!m_live[size_t(row)])
                continue;
            if (col->isNull(row))
                continue;
            const QVariant v = col->value(row);
            if (v.isNull())
                continue;
            // Integers and the rest are indexed apart, so the number 5 and the text "5" are
            // different keys.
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
    // A whole double is sought among the integers, so 5.0 finds 5, while 5.5 goes on to the text
    // "5.5".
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
    // Without loaded rows there is nothing to keep in step.
    if (!m_rowsLoaded)
        return;
    if (rowOf(rowid) >= 0) { // a rowid the cache still holds: start over rather than guess
        reset();
        return;
    }
    // Equality counts too: a deleted last rowid may come back, and its dead slot is still in the
    // list.
    if (!m_rowids.empty() && rowid <= m_rowids.back())
        m_sorted = false;
    const int row = int(m_rowids.size());
    m_rowids.push_back(rowid);
    m_live.push_back(1);
    if (m_rowIndexBuilt)
        m_rowIndex.insert(rowid, row);
    // Every loaded column must grow by one row. Values are looked up by the upper-case column
    // name, so the caller's keys must be upper case; a column without an entry gets null.
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it)
        it.value()->append(values.value(it.key()));
}

void TableCache::noteUpdate(qint64 rowid, const QHash<QString, QVariant> &values)
{
    ++m_generation;
    const int row = rowOf(rowid);
    if (row < 0)
        return;
    // Values of columns not loaded are passed over. Names may be in any letter case here, since
    // column() folds them.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (Column *col = column(it.key()))
            col->set(row, it.value());
}

void TableCache::noteDelete(qint64 rowid)
{
    ++m_generation;
    const int row = rowOf(rowid);
    if (row < 0)
        return;
    // The slot stays, so the numbers of the rows after it do not shift.
    m_live[size_t(row)] = 0;
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it)
        it.value()->set(row, QVariant());
}

void TableCache::reset()
{
    ++m_generation;
    // Noted writes raise the generation alone; the epoch moves here, when row numbers taken
    // earlier lose their meaning.
    ++m_epoch;
    m_rowsLoaded = false;
    m_sorted = true;
    m_rowids.clear();
    m_live.clear();
    m_rowIndex.clear();
    m_rowIndexBuilt = false;
    m_columns.clear();
    m_keyIndexes.clear();
}
