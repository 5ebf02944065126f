// gradnik-map convert FILE OUT [--deflate]: any version in, version 14 out (raw-deflated on request).

#include "Commands.h"
#include "MapFile.h"

#include "MapModel.h"
#include "RawDeflate.h"

#include <QSaveFile>

namespace cli {

const char *const kConvertUsage =
    "convert ФАЙЛ ВЫХОД [--deflate]   записать карту любой версии в версии 14 (--deflate: сжать, как в базе)";

// Options are filtered out first, then the whole source is read and parsed before the output is
// touched, so an unreadable map leaves the result file as it was.
int runConvert(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kConvertUsage);
    bool deflate = false;
    QStringList files;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--deflate"))
            deflate = true;
        else if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
        else
            files << arg;
    }
    // Source and result are told apart by position alone, so `--deflate` may stand before, between
    // or after them.
    if (files.size() != 2)
        return usageError(QStringLiteral("нужны два файла: исходная карта и файл результата"), usage);

    MapFile file;
    if (!readMapFileOrSay(files[0], file))
        return kExitFailure;
    MapModel map;
    loadMapFile(map, file);
    // The uncompressed stream is kept beside `bytes` because the report quotes its size when the
    // output is deflated.
    const QByteArray stream = map.save();
    const QByteArray bytes = deflate ? xem::rawDeflate(stream, 9) : stream;

    QSaveFile out(files[1]);
    // QSaveFile writes to a temporary file and puts it under the final name only in commit(). A
    // failed open, short write or failed commit therefore keeps an existing file intact, and
    // source and result may be the same path.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        printError(QStringLiteral("не удалось записать файл %1: %2").arg(files[1], out.errorString()));
        return kExitFailure;
    }
    printOut(QStringLiteral("%1: версия %2 -> 14, объектов %3, записано %4 байт%5\n")
                 .arg(files[1])
                 .arg(file.version)
                 .arg(map.ObjectCount())
                 .arg(bytes.size())
                 .arg(deflate ? QStringLiteral(" (сжато, поток %1 байт)").arg(stream.size()) : QString()));
    return kExitOk;
}

} // namespace cli
