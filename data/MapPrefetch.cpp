// MapPrefetch: the project record's map on the worker.

#include "MapPrefetch.h"

#include "TableEngine.h"

namespace {
constexpr int kSqliteRow = 100; // sqlite3_step: another row is ready
constexpr int kSqliteDone = 101; // sqlite3_step: no more rows
}

MapPrefetch::MapPrefetch(const TDatabase &base, const QString &tableName, const QString &column)
{
    m_worker = std::make_unique<BaseWorker>(base,
        [this, tableName, column](TDatabase &connection, const std::atomic<bool> &) { read(connection, tableName, column); });
}

MapPrefetch::~MapPrefetch() = default;

void MapPrefetch::read(TDatabase &connection, const QString &tableName, const QString &column)
{
    // Only declared names go into the statement, never values; the type is known without reading
    // the value.
    TDatabase::Query first(connection,
        QStringLiteral("SELECT rowid, typeof(\"%1\") FROM \"%2\" ORDER BY rowid LIMIT 1").arg(column, tableName));
    if (!first.ok())
        return;
    const int rc = first.step();
    if (rc == kSqliteDone) { // no record: no map
        m_read = true;
        return;
    }
    if (rc != kSqliteRow)
        return;
    const qint64 rowid = first.int64(0);
    const QString type = first.value(1).toString();
    if (type == QLatin1String("null")) {
        m_read = true;
        return;
    }
    if (type != QLatin1String("blob") && type != QLatin1String("text"))
        return;
    QByteArray bytes;
    if (!connection.readBlob(tableName, column, rowid, bytes))
        return;
    // A text value reaches the views as a string, and its bytes as that string's UTF-8.
    if (type == QLatin1String("text"))
        bytes = QString::fromUtf8(bytes).toUtf8();
    m_read = true;
    m_hasMap = !bytes.isEmpty();
    if (m_hasMap)
        m_map = xem::rawInflate(bytes);
}

bool MapPrefetch::take(bool &hasMap, xem::InflateResult &map)
{
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    const bool read = m_read;
    hasMap = m_hasMap;
    map = std::move(m_map);
    m_map = {};
    m_read = m_hasMap = false; // handed over once
    return read;
}
