// gradnik-map sample OUT [--objects N] [--seed N] [--deflate]: writes a synthetic city map, for
// trying the tools and the program out without the publisher's data.

#include "Commands.h"
#include "SyntheticMap.h"

#include "RawDeflate.h"

#include <QSaveFile>

namespace cli {

const char *const kSampleUsage =
    "sample ВЫХОД [--objects N] [--seed N] [--deflate]   записать пробную карту города (версия 14)";

// Options and the output name may come in either order, and a repeated option keeps its last
// value. A bad command line returns through usageError() before a map is built or a file opened.
int runSample(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kSampleUsage);
    int objects = 2000;
    uint seed = 1;
    bool deflate = false;
    QString outName;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--deflate")) {
            deflate = true;
        } else if (arg == QLatin1String("--objects") || arg == QLatin1String("--seed")) {
            bool ok = false;
            // A missing value leaves ok false, so "--objects" at the end of the line is refused
            // just like "--objects abc". Only the object count has a range: 0 is refused and
            // 5000000 accepted, while a seed may be 0.
            const uint value = i + 1 < args.size() ? args[i + 1].toUInt(&ok) : 0;
            if (!ok || (arg == QLatin1String("--objects") && (value < 1 || value > 5000000)))
                return usageError(QStringLiteral("ключ %1 требует числа").arg(arg), usage);
            if (arg == QLatin1String("--objects"))
                objects = int(value);
            else
                seed = value;
            // Step over the value, or the next pass would take it for the output name.
            ++i;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
        } else if (outName.isEmpty()) {
            outName = arg;
        } else {
            return usageError(QStringLiteral("лишний аргумент \"%1\"").arg(arg), usage);
        }
    }
    if (outName.isEmpty())
        return usageError(QStringLiteral("не указан файл результата"), usage);

    const QByteArray stream = bench::buildSyntheticMapStream(objects, seed);
    const QByteArray bytes = deflate ? xem::rawDeflate(stream, 9) : stream;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or a short write leaves an existing map as it was.
    QSaveFile out(outName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        printError(QStringLiteral("не удалось записать файл %1: %2").arg(outName, out.errorString()));
        return kExitFailure;
    }
    printOut(QStringLiteral("%1: пробная карта, объектов %2, %3 байт\n").arg(outName).arg(objects).arg(bytes.size()));
    return kExitOk;
}

} // namespace cli
