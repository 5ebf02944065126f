// The one map file a command works on: checked on the command line, then read.

#include "Commands.h"
#include "MapFile.h"

namespace cli {

bool readSingleMapFile(const QStringList &files, const QString &usage, MapFile &file, int &exitCode)
{
    if (files.size() != 1) {
        exitCode = usageError(
            files.isEmpty() ? QStringLiteral("не указан файл карты") : QStringLiteral("укажите один файл карты"), usage);
        return false;
    }
    QString error;
    if (!readMapFile(files.front(), file, error)) {
        printError(error);
        exitCode = kExitFailure;
        return false;
    }
    return true;
}

} // namespace cli
