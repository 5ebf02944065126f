#pragma once
// Handing a program update to gradnik-updater and learning, at the next start, whether it took.
//
// Before the guide starts the updater and ends, it notes the update as pending
// (UPDATE/program.pending: the archive's name and version). The update is written to the log
// only when the restarted guide finds itself at that version or newer; otherwise the updater
// failed (it leaves its reason in UPDATE/program.failed), nothing is logged, and the update is
// offered again.
//
// A guide whose program folder the user cannot write (installed by the system's package
// manager) never starts a program update: the package manager updates it.

#include <QString>
#include <QVersionNumber>

class TTableView;

namespace programinstall {

struct Pending {
    QString Name;
    QVersionNumber Version;
};

QString pendingFile(const QString &workingFolder);
// Where gradnik-updater writes why it failed (its --report).
QString failureFile(const QString &workingFolder);

bool writePending(const QString &workingFolder, const Pending &pending);
void clearPending(const QString &workingFolder);

// What the start of the guide makes of a pending update.
struct Outcome {
    enum class Kind { None, Installed, Failed };
    Kind kind = Kind::None;
    QString text; // Russian, for the update window's log
};

// Confirms a pending update against the running version: logs its name when the program is at
// that version or newer, and clears the note either way.
Outcome confirmPending(const QString &workingFolder, const QVersionNumber &running, TTableView *log);

// Whether the user may replace the program's files: the program folder and the program file
// are writable.
bool canReplaceProgram(const QString &programFolder, const QString &programFile);

} // namespace programinstall
