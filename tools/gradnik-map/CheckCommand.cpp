// gradnik-map check FILE: trial-draws every object of a map as the loader's object check does,
// writes the objects that cannot be drawn to "errors.log" in the current folder and reports how
// many of them the check removed.

#include "Commands.h"
#include "MapFile.h"

#include "Kartoid.h"

namespace cli {

const char *const kCheckUsage =
    "check ФАЙЛ                      проверить объекты карты пробной отрисовкой (журнал errors.log в текущей папке)";

int runCheck(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kCheckUsage);
    QStringList files;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
        files << arg;
    }
    MapFile file;
    int exitCode = kExitOk;
    if (!readSingleMapFile(files, usage, file, exitCode))
        return exitCode;
    TKartoid map;
    map.LockPaint();
    map.LoadFromStream(file.stream, false, 0);
    const int before = map.ObjectCount();
    const int removed = map.CheckObjects();
    printOut(QStringLiteral("%1: проверено объектов %2, удалено %3 (журнал errors.log)\n")
                 .arg(files.front())
                 .arg(before)
                 .arg(removed));
    return kExitOk;
}

} // namespace cli
