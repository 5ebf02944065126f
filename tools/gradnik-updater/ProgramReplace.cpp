#include "ProgramReplace.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <signal.h>
#include <vector>

namespace {

const QString kNew = QStringLiteral(".new");
const QString kBackup = QStringLiteral(".bak");

struct Step {
    QString target;
    bool hadOld = false;
    bool backedUp = false;
    bool placed = false;
};

void rollback(std::vector<Step> &steps)
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->placed)
            QFile::remove(it->target);
        if (it->backedUp)
            QFile::rename(it->target + kBackup, it->target);
        QFile::remove(it->target + kNew);
    }
}

} // namespace

namespace programreplace {

bool replaceFiles(const QString &from, const QString &to, QStringList *replaced, QString *error)
{
    const QDir source(from);
    const QDir target(to);
    QStringList files;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << source.relativeFilePath(it.next());
    files.sort();
    std::vector<Step> steps;
    auto fail = [&](const QString &text) {
        rollback(steps);
        if (error)
            *error = text;
        return false;
    };
    // Stage every file beside its target.
    for (const QString &file : files) {
        Step step;
        step.target = target.filePath(file);
        step.hadOld = QFileInfo::exists(step.target);
        steps.push_back(step);
        if (!QDir().mkpath(QFileInfo(step.target).absolutePath()))
            return fail(QStringLiteral("Не удаётся создать папку для %1").arg(file));
        QFile::remove(step.target + kNew);
        if (!QFile::copy(source.filePath(file), step.target + kNew))
            return fail(QStringLiteral("Не удаётся скопировать %1").arg(file));
        if (step.hadOld)
            QFile::setPermissions(step.target + kNew, QFileInfo(step.target).permissions());
    }
    // Swap them in.
    for (Step &step : steps) {
        if (step.hadOld) {
            QFile::remove(step.target + kBackup);
            if (!QFile::rename(step.target, step.target + kBackup))
                return fail(QStringLiteral("Не удаётся сохранить копию %1").arg(step.target));
            step.backedUp = true;
        }
        if (!QFile::rename(step.target + kNew, step.target))
            return fail(QStringLiteral("Не удаётся заменить %1").arg(step.target));
        step.placed = true;
    }
    for (const Step &step : steps)
        if (step.backedUp)
            QFile::remove(step.target + kBackup);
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
