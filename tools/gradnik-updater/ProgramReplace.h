#pragma once
// Replacing the program's files by the files of a program update, all or nothing.
//
// Every new file is first copied beside its target as "<name>.new"; only when all copies are
// complete is each target renamed to "<name>.bak" and the new file renamed into its place. If any
// step fails, the targets already replaced are put back from their backups and the staged copies
// are removed, so the program folder holds either the old files or the new ones.

#include <QString>
#include <QStringList>

namespace programreplace {

// Files of `from` (recursively, relative paths) into `to`. A replaced file keeps the
// permissions of the file it replaces. On success the backups are removed. `replaced` gets the
// relative paths. False with a Russian text in `error`; the folder is then as before.
bool replaceFiles(const QString &from, const QString &to, QStringList *replaced, QString *error);

// Waits until the process has ended, at most `timeoutMs`. True when it has.
bool waitForProcessEnd(qint64 pid, int timeoutMs);

} // namespace programreplace
