#pragma once
// The demo city data set: builds OUT_DIR/base/data.dat (the publisher's database, keyed with the
// password written into OUT_DIR/gradnik.ini), OUT_DIR/Default.lib and OUT_DIR/Znaki.lib. The
// same size and seed give the same city: the same map bytes, the same firms, the same offers.

#include "CityFolder.h"
#include "CityLayout.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace democity {

struct DemoCityOptions {
    CitySize size = CitySize::Default;
    uint64_t seed = 1;
};

// What was built, and how long each step took (milliseconds).
struct DemoCityReport {
    int mapObjects = 0, mapRecords = 0, buildings = 0, streets = 0, districts = 0;
    int firms = 0, addresses = 0, categories = 0, adverts = 0, logos = 0, articles = 0;
    int stops = 0, routes = 0, offers = 0, photos = 0;
    qint64 mapStreamBytes = 0, mapBlobBytes = 0, databaseBytes = 0;
    qint64 layoutMs = 0, mapMs = 0, directoryMs = 0, picturesMs = 0, helpMs = 0, databaseMs = 0, totalMs = 0;
};

// Builds the data set into `outDir` (created when missing; an earlier data.dat is replaced, an
// earlier password in gradnik.ini is kept). False with a message.
bool buildDemoCity(const QString &outDir, const DemoCityOptions &options, DemoCityReport *report, QString *error);

// The map of the city as Data.adt.DATA stores it (raw deflate of the version-14 stream), without
// building anything else.
QByteArray demoCityMapBlob(const DemoCityOptions &options);

} // namespace democity
