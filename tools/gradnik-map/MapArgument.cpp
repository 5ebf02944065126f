// The map file a command works on: checked on the command line, then read, saying why it cannot be.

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
    if (!readMapFileOrSay(files.front(), file)) {
        exitCode = kExitFailure;
        return false;
    }
    return true;
}

bool readMapFileOrSay(const QString &path, MapFile &file)
{
    QString error;
    if (readMapFile(path, file, error))
        return true;
    printError(error);
    return false;
}

} // namespace cli
