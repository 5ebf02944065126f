#pragma once
// The publisher's side of the online update: keys, update databases made from two states of the
// data, signed archives and the list the clients read. The published folder holds only static
// files (update/index.php and its .sig, the archives and their .sig files), so any web server can serve it.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

namespace publish {

struct DiffStats {
    int Changed = 0; // rows marked "M"
    int Deleted = 0; // rows marked "D"
    QDate DateFrom; // DATE_PUBLIC of the old data
    QDate DateTo; // DATE_PUBLIC of the new data
};

// Writes KEYFILE (the secret key, readable by its owner only) and KEYFILE.pub; returns the
// public key's text for gradnik.ini, empty on failure.
QString keygen(const QString &keyFile, QString *error);

// Makes the update database `out` from two publisher databases of the same password: every
// row of NEW that OLD lacks or holds otherwise, marked "M"; every ID of OLD that NEW lacks,
// marked "D" with only its ID. The configuration record carries only the fields that changed
// (the others null). Tables without an ID field are left out.
bool makeUpdateDatabase(const QString &oldFile, const QString &newFile, const QString &password, const QString &out,
    DiffStats *stats, QString *error);

// Archive name by the list's rule: kind letter, DateFrom YYYYMMDD, "_", DateTo YYYYMMDD, ".zip".
QString archiveName(QChar kind, const QDate &from, const QDate &to);

// Zips the files (entry = file name) with the password (AES-256) into folder/update/name and
// writes its signature beside it as name + ".sig".
bool publishArchive(const QString &folder, const QString &name, const QStringList &files, const QString &password,
    const QString &keyFile, QString *error);

// A program update of version `version`: the files (entry = file name) and a file VERSION with the
// version, published as programversion::archiveName(date, version) like publishArchive. `name`
// gets the archive's name. A file of the program named VERSION is refused.
bool publishProgram(const QString &folder, const QStringList &files, const QVersionNumber &version, const QDate &date,
    const QString &password, const QString &keyFile, QString *name, QString *error);

// Writes folder/update/index.php, the signed list of the archives of folder/update (SignedList.h):
// a release number above the one before, the size of each archive and its name, and beside it
// index.php.sig, signed with the secret key of KEYFILE.
bool writeIndex(const QString &folder, const QString &keyFile, QStringList *names, QString *error);

} // namespace publish
