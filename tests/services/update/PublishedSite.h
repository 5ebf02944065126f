#pragma once
// The publisher's side of the update tests that run a whole guide: a copy of a city folder for the
// client, a publisher database opened for changes, a data update published into a static site
// (gradnik-publish's steps), and the client's gradnik.ini pointed at a server on loopback.

#include "Publish.h"
#include "TableEngine.h"
#include "UpdateList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace publishedsite {

// The database password of a city folder's gradnik.ini.
inline QString password(const QString &folder)
{
    return QSettings(QDir(folder).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat)
        .value(QStringLiteral("Database/Password"))
        .toString();
}

// Writes a file (its folder made first), executable when asked.
inline void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Every file of `from` into `to`, sub-folders too.
inline bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

inline bool openData(TDatabase &db, const QString &path, const QString &password)
{
    db.setDatabaseFileName(path);
    db.setPassword(password);
    db.setAutoIncrementAllowed(false);
    return db.Open(false) == TOpenStatus::Opened;
}

// Publishes the change from oldData to newData as a signed data archive in site/update and
// writes the list. Returns the archive's name; empty with `error` on failure.
inline QString publishDataUpdate(const QString &oldData, const QString &newData, const QString &password,
    const QString &site, const QString &keyFile, const QString &scratch, QString *error)
{
    publish::DiffStats stats;
    const QString database = QDir(scratch).filePath(QStringLiteral("U.dat"));
    if (!QDir().mkpath(scratch)
        || !publish::makeUpdateDatabase(oldData, newData, password, database, &stats, error))
        return {};
    const QString archive = publish::archiveName(QLatin1Char('D'), stats.DateFrom, stats.DateTo);
    const QString named = QDir(scratch).filePath(updatelist::databaseName(archive));
    if (!QFile::rename(database, named) || !publish::publishArchive(site, archive, {named}, password, keyFile, error)
        || !publish::writeIndex(site, keyFile, nullptr, error))
        return {};
    return archive;
}

// The client's [Update] Server and PublicKey.
inline void pointClientAt(const QString &client, const QString &server, const QString &publicKey)
{
    QSettings ini(QDir(client).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Update/Server"), server);
    ini.setValue(QStringLiteral("Update/PublicKey"), publicKey);
}

} // namespace publishedsite
