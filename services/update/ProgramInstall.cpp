/*
 * Keeps a small note on disk that carries a program update across the restart. writePending leaves
 * the note before the program ends; at the next start confirmPending compares it with the running
 * version, reports the outcome and removes it. The two file paths under the update folder are the
 * only state shared between the steps.
 */
#include "ProgramInstall.h"

#include "UpdateInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace programinstall {

QString pendingFile(const QString &workingFolder)
{
    return QDir(updateinstall::updateFolder(workingFolder)).filePath(QStringLiteral("program.pending"));
}

QString failureFile(const QString &workingFolder)
{
    return QDir(updateinstall::updateFolder(workingFolder)).filePath(QStringLiteral("program.failed"));
}

bool writePending(const QString &workingFolder, const Pending &pending)
{
    // A reason left by an earlier attempt would otherwise be shown as the cause of this one's
    // failure.
    QFile::remove(failureFile(workingFolder));
    // QSaveFile puts the note in place only at commit, so a failed write leaves no half-written
    // note behind.
    QSaveFile file(pendingFile(workingFolder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("Name=" + pending.Name.toUtf8() + "\nVersion=" + pending.Version.toString().toUtf8() + "\n");
    return file.commit();
}

void clearPending(const QString &workingFolder)
{
    QFile::remove(pendingFile(workingFolder));
    QFile::remove(failureFile(workingFolder));
}

Outcome confirmPending(const QString &workingFolder, const QVersionNumber &running, TTableView *log)
{
    Outcome outcome;
    QFile file(pendingFile(workingFolder));
    // With no readable note the outcome stays None, and nothing is logged or deleted.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return outcome;
    Pending pending;
    for (const QByteArray &line : file.read(4096).split('\n')) {
        if (line.startsWith("Name="))
            pending.Name = QString::fromUtf8(line.mid(5)).trimmed();
        else if (line.startsWith("Version="))
            pending.Version = QVersionNumber::fromString(QString::fromUtf8(line.mid(8)).trimmed());
    }
    file.close();
    // Normalizing drops trailing zeros, so a running 2.1 satisfies a pending 2.1.0, which would
    // otherwise compare as newer. A note lacking its name or a version counts as failed.
    if (!pending.Name.isEmpty() && !pending.Version.isNull()
        && running.normalized() >= pending.Version.normalized()) {
        if (log)
            updateinstall::appendLog(*log, pending.Name);
        outcome.kind = Outcome::Kind::Installed;
        outcome.text = QStringLiteral("Установлено: %1 (версия программы %2)").arg(pending.Name, running.toString());
    } else {
        QString reason;
        QFile failure(failureFile(workingFolder));
        if (failure.open(QIODevice::ReadOnly))
            reason = QString::fromUtf8(failure.read(4096)).trimmed();
        outcome.kind = Outcome::Kind::Failed;
        outcome.text = QStringLiteral("Новая версия программы %1 не установлена%2; обновление будет предложено снова.")
                           .arg(pending.Name, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    }
    // Comes after the failure reason has been read, as it deletes that file too; each note is thus
    // reported at one start only.
    clearPending(workingFolder);
    return outcome;
}

bool canReplaceProgram(const QString &programFolder, const QString &programFile)
{
    // The folder is checked as well as the file, since replacing a file by renaming needs write
    // permission on its folder. A missing path also gives false.
    return ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0
        && ::access(QFile::encodeName(programFile).constData(), W_OK) == 0;
}

} // namespace programinstall
