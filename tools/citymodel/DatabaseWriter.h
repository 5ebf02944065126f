#pragma once
// Writes the publisher's database of a city: a new password-protected file with every publisher
// table as the data module declares it, filled in one transaction. Tables the city has nothing
// for stay empty.

#include "CityModel.h"
#include "Directory.h"

#include <QByteArray>
#include <QString>

namespace democity {

struct DatabaseContent {
    const City *city = nullptr;
    const Directory *directory = nullptr;
    QByteArray mapBlob; // the raw-deflate map for Data.adt.DATA
    QByteArray help;    // compiled help for Data.adt.Spravka
};

// Makes `fileName` (it must not exist) keyed with `password` and fills it. False with a message.
bool writePublisherDatabase(const QString &fileName, const QString &password, const DatabaseContent &content, QString &error);

} // namespace democity
