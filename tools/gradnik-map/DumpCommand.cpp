// gradnik-map dump [--json] FILE: the contents of a map as text or as one JSON document.

#include "Commands.h"
#include "MapDump.h"
#include "MapFile.h"

#include "MapModel.h"

#include <cstdio>

namespace cli {

const char *const kDumpUsage = "dump [--json] ФАЙЛ              содержимое карты: текстом для человека или одним документом JSON";

int runDump(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kDumpUsage);
    bool json = false;
    QStringList files;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--json"))
            json = true;
        else if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
        else
            files << arg;
    }
    MapFile file;
    int exitCode = kExitOk;
    // The helper has already printed the reason and chosen between the usage and failure codes, so
    // the code is only passed on.
    if (!readSingleMapFile(files, usage, file, exitCode))
        return exitCode;
    MapModel map;
    loadMapFile(map, file);

    OutputBuffer out(stdout);
    if (json) {
        // The version is handed over separately because both writers report the one read from the
        // file, not a field of the map's header.
        mapdump::writeJson(out, map, file.version);
    } else {
        // This line belongs to the text form only; in the JSON form it would break the single
        // document. The size is that of the unpacked stream in both wordings.
        out.putText(QStringLiteral("Файл: %1 (%2)\n")
                    .arg(files.front(), file.deflated ? QStringLiteral("сжатый поток, распаковано %1 байт").arg(file.stream.size())
                                                      : QStringLiteral("поток карты, %1 байт").arg(file.stream.size())));
        mapdump::writeText(out, map, file.version);
    }
    // A failed flush becomes a failure code, so a script does not take an incomplete dump for a
    // good one.
    if (!out.flush()) {
        printError(QStringLiteral("не удалось записать результат"));
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace cli
