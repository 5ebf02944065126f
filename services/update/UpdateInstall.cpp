/*
 * Handles one update archive inside UPDATE/: names its paths, checks its signature, unpacks it and
 * keeps the log of installed names. unpackArchive calls verifyArchive itself, so the check comes
 * right before the archive is opened. Both delete the archive and its .sig when they reject it,
 * and unpacking deletes them on success too, so what remains is the unpacked content. The log
 * functions open the table when it is not active yet.
 */
#include "UpdateInstall.h"

#include "Signature.h"
#include "TableView.h"
#include "Zip.h"

#include <QDir>
#include <QFile>

namespace {

QString signatureName(const QString &name) { return name + QStringLiteral(".sig"); }

void removeArchive(const QString &folder, const QString &name)
{
    QFile::remove(QDir(folder).filePath(name));
    QFile::remove(QDir(folder).filePath(signatureName(name)));
}

} // namespace

namespace updateinstall {

QString updateFolder(const QString &workingFolder)
{
    const QString folder = QDir(workingFolder).filePath(QStringLiteral("UPDATE"));
    QDir().mkpath(folder);
    return folder;
}

QString programFolder(const QString &workingFolder)
{
    return QDir(updateFolder(workingFolder)).filePath(QStringLiteral("program"));
}

HttpDownloadRequest downloadRequest(const QString &url, const QString &target)
{
    HttpDownloadRequest request;
    request.Url = url;
    request.TargetFile = target;
    return request;
}

bool verifyArchive(const TUpdateSettings &settings, const QString &workingFolder, const QString &name, QString *error)
{
    const QString folder = updateFolder(workingFolder);
    QFile sigFile(QDir(folder).filePath(signatureName(name)));
    QByteArray sig;
    // sig stays empty when the file is missing, cannot be opened or holds 4096 bytes or more, and
    // the check below then runs with that empty value.
    if (sigFile.open(QIODevice::ReadOnly) && sigFile.size() < 4096)
        sig = signature::fromText(QString::fromLatin1(sigFile.readAll()));
    sigFile.close();
    if (settings.PublicKey.isEmpty()) {
        if (error)
            *error = QStringLiteral("Архив %1 отклонён: в gradnik.ini не задан ключ издателя (Update/PublicKey)")
                         .arg(name);
    } else if (signature::verifyFile(settings.PublicKey, name, QDir(folder).filePath(name), sig)) {
        return true;
    } else if (error) {
        *error = QStringLiteral("Архив %1 отклонён: подпись издателя неверна или отсутствует").arg(name);
    }
    removeArchive(folder, name);
    return false;
}

bool unpackArchive(const TUpdateSettings &settings, const QString &workingFolder, const QString &name,
    const QString &folder, QStringList *written, QString *error)
{
    if (!verifyArchive(settings, workingFolder, name, error))
        return false;
    const QString updates = updateFolder(workingFolder);
    const bool ok = ziparchive::extractAll(QDir(updates).filePath(name), settings.ArchivePassword, folder, written, error);
    // Removed whether or not extraction worked, so a new try has to download the pair again.
    removeArchive(updates, name);
    return ok;
}

QStringList loggedNames(TTableView &log)
{
    QStringList names;
    // A log that cannot be opened gives an empty list, the same answer as a log without names.
    if (!log.Active() && !log.Open())
        return names;
    for (log.First(); !log.Eof(); log.Next()) {
        const QString name = log.FieldByName(QStringLiteral("FileName")).AsString();
        if (!name.startsWith(QLatin1Char('#')))
            names << name;
    }
    return names;
}

bool appendLog(TTableView &log, const QString &name)
{
    if (!log.Active() && !log.Open())
        return false;
    // The chain stops at the first step that fails, so a row whose name was not set is not posted.
    return log.Append() && log.FieldByName(QStringLiteral("FileName")).setAsString(name) && log.Post();
}

} // namespace updateinstall
