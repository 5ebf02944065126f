#pragma once
// MapPrefetch: the city map's stream read from the project record and inflated on a worker
// thread (BaseWorker) while the start-up goes on with the firm index, the logos and the icon
// libraries; the map control then only has to read the objects out of it.

#include "BaseWorker.h"
#include "RawDeflate.h"

#include <QString>
#include <memory>

class TDatabase;

class MapPrefetch
{
public:
    // Starts reading `column` of the first row (in table order) of `tableName`.
    MapPrefetch(const TDatabase &base, const QString &tableName, const QString &column);
    ~MapPrefetch();
    MapPrefetch(const MapPrefetch &) = delete;
    MapPrefetch &operator=(const MapPrefetch &) = delete;

    // Waits for the worker. False when it could not read the record as the table views would
    // (no connection, an error, a value that is neither blob nor text): the caller then reads it
    // itself. Otherwise `hasMap` tells whether there is a map at all (a record with a non-empty
    // value) and `map` holds it inflated.
    bool take(bool &hasMap, xem::InflateResult &map);

private:
    void read(TDatabase &connection, const QString &tableName, const QString &column);

    // Written by the worker, read after waiting for it.
    bool m_read = false;
    bool m_hasMap = false;
    xem::InflateResult m_map;
    std::unique_ptr<BaseWorker> m_worker; // last: it ends before the results go
};
