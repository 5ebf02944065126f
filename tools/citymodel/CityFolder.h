#pragma once
// The city folder the guide opens: base/data.dat (the publisher's database, keyed with the
// password in gradnik.ini), gradnik.ini, Default.lib and Znaki.lib.

#include "DatabaseWriter.h"

#include <QString>

#include <cstdint>

namespace democity {

// The settings key of the database password in gradnik.ini (the data module reads it there).
extern const char *const kPasswordKey;

// A database password of ten letters and digits: chosen by `seed`, so that the same seed gives
// the same password.
QString passwordFromSeed(uint64_t seed);
// A new password from the system's random source.
QString freshPassword();
// The password in FOLDER/gradnik.ini, empty when there is none.
QString folderPassword(const QString &folder);

// Writes the city into `outDir` (it must exist): the database is built beside an earlier one and
// put in its place once complete; with `newPassword` the password goes into gradnik.ini and an
// earlier user database (keyed with the old password) is removed; then the icon libraries.
// False with a message.
bool writeCityFolder(const QString &outDir, const QString &password, bool newPassword, const DatabaseContent &content,
                     QString *error);

} // namespace democity
