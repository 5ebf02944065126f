// gradnik-updater: installs a program update. Finishes or rolls back a swap an earlier run left
// unfinished, waits for the guide to end, replaces the program's files by those unpacked from a
// verified update (all or nothing, see ProgramReplace.h), removes the unpacked folder and starts
// the guide again. A failure is written to the standard error and, with --report, into that
// file, where the restarted guide finds it.
//
//   gradnik-updater --wait PID --from DIR --to DIR --start PROGRAM [--workdir DIR] [--report FILE]
//   gradnik-updater --recover DIR      only repairs an interrupted swap in DIR

#include "ProgramReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

namespace {

void reportFailure(const QString &reportFile, const QString &text)
{
    QTextStream(stderr) << "gradnik-updater: " << text << "\n";
    if (reportFile.isEmpty())
        return;
    QSaveFile file(reportFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString from, to, start, workdir, report, recover;
    qint64 pid = 0;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString &key = args[i];
        const QString &value = args[i + 1];
        if (key == QLatin1String("--wait"))
            pid = value.toLongLong();
        else if (key == QLatin1String("--from"))
            from = value;
        else if (key == QLatin1String("--to"))
            to = value;
        else if (key == QLatin1String("--start"))
            start = value;
        else if (key == QLatin1String("--workdir"))
            workdir = value;
        else if (key == QLatin1String("--report"))
            report = value;
        else if (key == QLatin1String("--recover"))
            recover = value;
    }
    QString error;
    if (!recover.isEmpty()) {
        if (programreplace::recoverSwap(recover, &error))
            return 0;
        reportFailure(report, error);
        return 1;
    }
    if (from.isEmpty() || to.isEmpty()) {
        QTextStream(stderr) << "Использование: gradnik-updater --wait PID --from ПАПКА --to ПАПКА --start ПРОГРАММА "
                               "[--workdir ПАПКА] [--report ФАЙЛ]\n"
                               "               gradnik-updater --recover ПАПКА\n";
        return 2;
    }
    int code = 0;
    if (!programreplace::recoverSwap(to, &error)) {
        reportFailure(report, error);
        code = 1;
    } else if (!programreplace::waitForProcessEnd(pid, 60000)) {
        reportFailure(report, QStringLiteral("программа не завершилась за минуту, обновление не установлено"));
        code = 1;
    } else if (programreplace::replaceFiles(from, to, nullptr, &error)) {
        QDir(from).removeRecursively();
    } else {
        reportFailure(report, error + QStringLiteral("; прежняя версия сохранена"));
        code = 1;
    }
    if (!start.isEmpty())
        QProcess::startDetached(start, {}, workdir.isEmpty() ? QDir::currentPath() : workdir);
    return code;
}
