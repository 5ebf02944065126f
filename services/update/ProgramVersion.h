#pragma once
// Versions of the program and of program updates. A program update declares its version twice,
// both under the publisher's signature (which covers the archive's name and its bytes):
//
//   - in its name, after the list's fixed positions: "P" DateFrom "_" DateTo "_v" VERSION ".zip",
//     e.g. P20261218_99991231_v1.4.2.zip, so the guide picks one without downloading the others;
//   - in the file VERSION inside the archive, which must say the same.
//
// A program update is installed only when its version is newer than the running program's,
// compared as version numbers (1.10 is newer than 1.9); one that declares no version, or an
// older or equal one, is never installed, whatever its place in the list.

#include "UpdateList.h"

#include <QDate>
#include <QString>
#include <QVersionNumber>
#include <vector>

namespace programversion {

// The file inside a program archive that holds its version.
inline QString versionFileName() { return QStringLiteral("VERSION"); }

// The running program's version.
QVersionNumber running();

// The name of a program update published on `date` with `version`.
QString archiveName(const QDate &date, const QVersionNumber &version);

// The version a program update's name declares; null when it declares none.
QVersionNumber fromName(const QString &archiveName);

// The version text of a VERSION file (one line, blanks ignored); null when it is not one.
QVersionNumber fromText(const QByteArray &text);

// Of the program updates newer than `current`, the newest (the first in list order among
// equals); -1 when there is none.
int newestProgramUpdate(const std::vector<TDownloadFiles> &entries, const QVersionNumber &current);

// The entries without the program updates that are not newer than `current`.
std::vector<TDownloadFiles> withoutStalePrograms(std::vector<TDownloadFiles> entries, const QVersionNumber &current);

} // namespace programversion
