// gradnik-updater: installs a program update. Waits for the guide to end, replaces the
// program's files by those unpacked from a verified update (all or nothing, see
// ProgramReplace.h), removes the unpacked folder and starts the guide again.
//
//   gradnik-updater --wait PID --from DIR --to DIR --start PROGRAM [--workdir DIR]

#include "ProgramReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString from, to, start, workdir;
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
    }
    QTextStream err(stderr);
    if (from.isEmpty() || to.isEmpty()) {
        err << "Использование: gradnik-updater --wait PID --from ПАПКА --to ПАПКА --start ПРОГРАММА [--workdir ПАПКА]\n";
        return 2;
    }
    int code = 0;
    if (!programreplace::waitForProcessEnd(pid, 60000)) {
        err << "gradnik-updater: программа не завершилась, обновление не установлено\n";
        code = 1;
    } else {
        QString error;
        if (programreplace::replaceFiles(from, to, nullptr, &error)) {
            QDir(from).removeRecursively();
        } else {
            err << "gradnik-updater: " << error << "; прежняя версия сохранена\n";
            code = 1;
        }
    }
    if (!start.isEmpty())
        QProcess::startDetached(start, {}, workdir.isEmpty() ? QDir::currentPath() : workdir);
    return code;
}
