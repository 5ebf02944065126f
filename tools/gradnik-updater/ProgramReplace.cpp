#include "ProgramReplace.h"

#include "SwapJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <unistd.h>

namespace {

using programreplace::step;
using programreplace::SwapJournal;
using programreplace::syncPath;

const QString kNew = QStringLiteral(".new");
const QString kBackup = QStringLiteral(".bak");
constexpr auto kExecutable = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

bool exists(const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// rename(2): atomic, replaces an existing target.
bool renameOver(const QString &from, const QString &to)
{
    step();
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Removes a file of the swap; a folder of that name is none of the swap's and stays.
bool removeFile(const QString &path)
{
    if (!exists(path) || (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()))
        return true;
    step();
    return QFile::remove(path);
}

// The folders holding the journal's files, the program folder first.
QStringList foldersOf(const QString &to, const SwapJournal &journal)
{
    QStringList folders {QDir(to).absolutePath()};
    QSet<QString> seen(folders.begin(), folders.end());
    for (const SwapJournal::Entry &entry : journal.entries) {
        const QString folder = QFileInfo(QDir(to).filePath(entry.path)).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return folders;
}

bool syncFolders(const QString &to, const SwapJournal &journal)
{
    bool ok = true;
    for (const QString &folder : foldersOf(to, journal))
        ok = (!QFileInfo(folder).isDir() || syncPath(folder)) && ok;
    return ok;
}

// Puts every old file back and removes every new one; the journal goes last.
bool rollBack(const QString &to, const SwapJournal &journal)
{
    const QDir root(to);
    bool ok = true;
    for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
        const QString target = root.filePath(it->path);
        if (it->hadOld) {
            // A backup exists once the old file was moved aside: it goes back over whatever
            // stands in its place (the new file, or nothing).
            if (QFileInfo(target + kBackup).isFile())
                ok = renameOver(target + kBackup, target) && ok;
        } else {
            ok = removeFile(target) && ok;
        }
        ok = removeFile(target + kNew) && ok;
    }
    for (auto it = journal.madeDirs.crbegin(); it != journal.madeDirs.crend(); ++it) {
        const QString dir = root.filePath(*it);
        if (QFileInfo(dir).isDir() && QDir(dir).isEmpty()) {
            step();
            QDir().rmdir(dir);
        }
    }
    ok = syncFolders(to, journal) && ok;
    return ok && programreplace::removeJournal(to);
}

// Backups removed, journal removed: the new version stands alone.
bool cleanUp(const QString &to, const SwapJournal &journal)
{
    bool ok = true;
    for (const SwapJournal::Entry &entry : journal.entries)
        if (entry.hadOld)
            ok = removeFile(QDir(to).filePath(entry.path) + kBackup) && ok;
    ok = syncFolders(to, journal) && ok;
    return ok && programreplace::removeJournal(to);
}

// Swaps in every staged file not yet in place, then commits. The staged files are whole (synced
// before the journal turned "swapping").
bool rollForward(const QString &to, SwapJournal journal)
{
    const QDir root(to);
    for (const SwapJournal::Entry &entry : journal.entries) {
        const QString target = root.filePath(entry.path);
        if (!exists(target + kNew))
            continue; // in place already
        if (entry.hadOld && exists(target) && !exists(target + kBackup) && !renameOver(target, target + kBackup))
            return false;
        if (!renameOver(target + kNew, target))
            return false;
    }
    if (!syncFolders(to, journal))
        return false;
    journal.state = SwapJournal::State::Committed;
    return programreplace::writeJournal(to, journal) && cleanUp(to, journal);
}

// Copies a file and syncs the copy. The copy is executable when either the source is or the
// file it will replace is.
bool stageFile(const QString &source, const QString &staged, const QString &target, bool hadOld)
{
    step();
    // Written straight under its staged name (no temporary file of another name that a kill
    // could leave behind).
    QFile in(source);
    QFile out(staged);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    QFileDevice::Permissions permissions = in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (hadOld)
        permissions |= QFileInfo(target).permissions() & kExecutable;
    return out.flush() && out.setPermissions(permissions) && ::fsync(out.handle()) == 0;
}

} // namespace

namespace programreplace {

bool recoverSwap(const QString &folder, QString *error)
{
    SwapJournal journal;
    bool present = false;
    if (!readJournal(folder, journal, &present)) {
        if (error)
            *error = QStringLiteral("Журнал прерванного обновления %1 повреждён; переустановите программу")
                         .arg(journalPath(folder));
        return false;
    }
    if (!present) {
        QFile::remove(journalPath(folder) + QStringLiteral(".tmp"));
        return true;
    }
    bool ok = false;
    switch (journal.state) {
    case SwapJournal::State::Staging:
        ok = rollBack(folder, journal);
        break;
    case SwapJournal::State::Swapping:
        ok = rollForward(folder, journal) || rollBack(folder, journal);
        break;
    case SwapJournal::State::Committed:
        ok = cleanUp(folder, journal);
        break;
    }
    if (!ok && error)
        *error = QStringLiteral("Прерванное обновление программы в папке %1 не удаётся завершить").arg(folder);
    return ok;
}

bool replaceFiles(const QString &from, const QString &to, QStringList *replaced, QString *error)
{
    const QDir source(from);
    const QDir target(to);
    QStringList files;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << source.relativeFilePath(it.next());
    files.sort();

    SwapJournal journal;
    QSet<QString> planned;
    for (const QString &file : files) {
        journal.entries.push_back({file, QFileInfo(target.filePath(file)).isFile()});
        // The folders this file needs that are not there, parents first.
        QStringList missing;
        for (QString dir = QFileInfo(file).path(); dir != QLatin1String("."); dir = QFileInfo(dir).path())
            if (!QFileInfo(target.filePath(dir)).isDir() && !planned.contains(dir))
                missing.prepend(dir);
        for (const QString &dir : missing)
            planned.insert(dir);
        journal.madeDirs << missing;
    }
    auto fail = [&](const QString &text) {
        rollBack(to, journal);
        if (error)
            *error = text;
        return false;
    };
    // Leftovers of an older, unjournalled run are no version of the program.
    for (const QString &file : files) {
        removeFile(target.filePath(file) + kNew);
        removeFile(target.filePath(file) + kBackup);
    }
    if (!writeJournal(to, journal)) {
        removeJournal(to);
        if (error)
            *error = QStringLiteral("Не удаётся записать журнал обновления в папку %1").arg(to);
        return false;
    }
    for (const QString &dir : std::as_const(journal.madeDirs)) {
        step();
        if (!QDir().mkdir(target.filePath(dir)))
            return fail(QStringLiteral("Не удаётся создать папку %1").arg(target.filePath(dir)));
    }
    for (const SwapJournal::Entry &entry : journal.entries) {
        const QString path = target.filePath(entry.path);
        if (!stageFile(source.filePath(entry.path), path + kNew, path, entry.hadOld))
            return fail(QStringLiteral("Не удаётся скопировать %1").arg(entry.path));
    }
    if (!syncFolders(to, journal))
        return fail(QStringLiteral("Не удаётся записать файлы на диск в папке %1").arg(to));
    journal.state = SwapJournal::State::Swapping;
    if (!writeJournal(to, journal))
        return fail(QStringLiteral("Не удаётся записать журнал обновления в папку %1").arg(to));
    for (const SwapJournal::Entry &entry : journal.entries) {
        const QString path = target.filePath(entry.path);
        if (entry.hadOld && !renameOver(path, path + kBackup))
            return fail(QStringLiteral("Не удаётся сохранить копию %1").arg(path));
        if (!renameOver(path + kNew, path))
            return fail(QStringLiteral("Не удаётся заменить %1").arg(path));
    }
    if (!syncFolders(to, journal))
        return fail(QStringLiteral("Не удаётся записать файлы на диск в папке %1").arg(to));
    journal.state = SwapJournal::State::Committed;
    if (!writeJournal(to, journal))
        return fail(QStringLiteral("Не удаётся записать журнал обновления в папку %1").arg(to));
    // The new version is in place; what remains is tidying, finished by the next start if cut.
    cleanUp(to, journal);
    if (replaced)
        *replaced = files;
    return true;
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace programreplace
