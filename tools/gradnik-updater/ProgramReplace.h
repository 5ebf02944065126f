#pragma once
// Replacing the program's files by the files of a program update, all or nothing, even across a
// kill or a power cut.
//
// The swap keeps a journal in the program folder (SwapJournal.h). In order:
//   1. the journal is written in the state "staging", naming every file and whether it had an
//      old version, and the folders the new files need;
//   2. every new file is copied beside its target as "<name>.new" and synced, then the folders;
//   3. the journal turns "swapping" (the point of no return: every new file is whole on disk);
//   4. each target is renamed to "<name>.bak" and its new file renamed into its place; the
//      folders are synced;
//   5. the journal turns "committed"; the backups are removed; the journal is removed.
// A failure during the run puts every old file back. An interrupted run is repaired by
// recoverSwap() at the next start of the updater or the launcher: a swap still "staging" is
// rolled back (the staged copies removed), one "swapping" is finished (rolled back if finishing
// fails), one "committed" is cleaned up. The folder then holds the old version or the new one.
//
// A new file is executable when the update's file is (the archive marks it so) or the file it
// replaces was.

#include <QString>
#include <QStringList>
#include <functional>

namespace programreplace {

// Files of `from` (recursively, relative paths) into `to`. `replaced` gets the relative paths.
// False with a Russian text in `error`; the folder is then as before.
bool replaceFiles(const QString &from, const QString &to, QStringList *replaced, QString *error);

// Finishes or rolls back a swap interrupted in `folder`. True when the folder is whole (no
// journal, or the repair succeeded); false with a Russian text in `error`.
bool recoverSwap(const QString &folder, QString *error);

// Called before every change the swap makes to the file system (a copy, a rename, a removal, a
// journal write). For tests that stop the swap at a chosen step; none by default.
void setStepHook(std::function<void()> hook);

// Waits until the process has ended, at most `timeoutMs`. True when it has.
bool waitForProcessEnd(qint64 pid, int timeoutMs);

} // namespace programreplace
