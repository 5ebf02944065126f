#pragma once
// The steps of installing one update archive, without widgets: download the archive and its
// signature into UPDATE/, check the signature, unpack, merge, log. The update window runs them;
// tests run them against a server on loopback.
//
// Trust: an archive is opened only after its detached signature (UPDATE/<name>.sig, fetched
// from the server beside it) has been checked against the publisher's public key; an archive
// that fails the check is deleted with its signature, and nothing of it is unpacked.

#include "Http.h"
#include "UpdateMerge.h"
#include "UpdateSettings.h"

#include <QString>
#include <QStringList>

class TTableView;

namespace updateinstall {

// UPDATE/ of the working folder (made when missing).
QString updateFolder(const QString &workingFolder);
// Where a program update's files are unpacked: UPDATE/program/.
QString programFolder(const QString &workingFolder);

// Fills the download request for an address and a target; the caller adds proxy, callbacks and
// the stop flag.
HttpDownloadRequest downloadRequest(const QString &url, const QString &target);

// Checks the signature; on failure deletes the archive and its signature.
bool verifyArchive(const TUpdateSettings &settings, const QString &workingFolder, const QString &name, QString *error);

// Checks the signature, unpacks into `folder` with the archive password, deletes the archive
// and its signature. Nothing is unpacked from an archive that fails the check.
bool unpackArchive(const TUpdateSettings &settings, const QString &workingFolder, const QString &name,
    const QString &folder, QStringList *written, QString *error);

// The archive names of the log table (LogUpdate's FileName); the rows of its own that the log
// keeps beside them ("#" first, such as the last list release taken) are left out.
QStringList loggedNames(TTableView &log);
// Appends a name to the log and posts.
bool appendLog(TTableView &log, const QString &name);

} // namespace updateinstall
